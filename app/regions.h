// The fixed screen regions: menu bar on row 1, work area on rows 2-24, message
// window on rows 25-30. Each clearing resets the zones of what it clears.
#pragma once

void draw_lookup_menu();    // menu level 1, edit_mode 0
void clear_work();          // rows 2-30; sets the clip region below the menu bar
void clear_upper_work();    // rows 2-24
void clear_left_work();     // columns 1-37 of rows 2-24, beside the compound-word panel
void open_message_window(); // rows 25-30, columns 3-79, as the text window
void draw_combos_button();  // "[coMbos list]" on row 23, zone 11
