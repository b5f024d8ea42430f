// SPDX-License-Identifier: GPL-2.0-or-later
// The screen layer below the features: the fixed regions (menu bar on row 1,
// work area on rows 2-24, message window on rows 25-30), the error report, and
// the screen-mode state that every subsystem reads. Each clearing resets the
// zones of what it clears.
#pragma once
#include <cstdint>

#include "ui/platform.h"
#include "ui/zones.h"

// Which list the dynamic zones belong to: 'c' result grid, 'b' compound-word
// panel, 'r' radical chart, '#' on-screen key pad. Written by the searches,
// the chart, the panel and the pads.
extern char list_context;
// The first dynamic zone id the compound-word panel has not given to a hanzi
// cell; a result grid beside the panel numbers its cells from here. Written by
// the panel's page display and reset by the line editor's lookup.
extern ZoneId next_zone_id;
// The result grid fills the work area, so the Page keys page it. Set by the
// grid's display; cleared by clear_work, clear_upper_work and clear_left_work.
extern uint8_t grid_shown;
// 0 title screen, 1 lookup menu, 2 edit menu. Written by show_title,
// draw_lookup_menu and draw_edit_menu.
extern int16_t menu_level;
// The edit menu, the line editor or a lookup from it is active. Written by
// the edit commands, the line editor and draw_lookup_menu.
extern uint8_t edit_mode;
// 1: no line edit open; 0: combo_buffer holds an open edit. Written by the
// compound-word editor and the save.
extern uint8_t combo_saved;
// A lookup was started from the line editor: clearing the work area redraws
// "[coMbos list]". Written by the line editor's lookup and its end.
extern uint8_t combo_list_mode;

// The message window: text rows 25-30, columns 3-79.
enum { MESSAGE_TOP = 25, MESSAGE_LEFT = 3, MESSAGE_BOTTOM = 30, MESSAGE_RIGHT = 79 };

void draw_lookup_menu();    // menu level 1, edit_mode 0
void draw_edit_menu();      // menu level 2, edit_mode 1
void clear_work();          // rows 2-30; sets the clip region below the menu bar
void clear_upper_work();    // rows 2-24
void clear_left_work();     // columns 1-37 of rows 2-24, beside the compound-word panel
void open_message_window(); // cleared, and the text window
// Counts every clearing of the message window, so that what a caller drew in
// it can be known to be still there.
extern uint32_t message_window_count;
void message_window_text(); // the text window, as drawn
void draw_combos_button();  // "[coMbos list]" on row 23, zone 11

// The error report: the message, ": ", the system's text for errno and a
// newline on standard error, and the same line in the message window, which it
// opens (a window user sees no terminal). Does not wait.
void error_report(const char* message);
// Waits until a key is ready, leaving it unread (polling loop).
void wait_for_key();
// As wait_for_key; meanwhile the zone of each pointer event goes once to
// on_click, which turns the clicks it knows into keys (unread_key) or acts on
// them, and is then taken as handled. A click on the background has pushed
// Enter by itself.
template <class OnClick>
void wait_for_key_or_click(OnClick on_click) {
    while (!key_ready()) {
        const ZoneId zone = current_zone;
        if (zone == ZONE_NONE) continue;
        current_zone = ZONE_NONE;
        on_click(zone);
    }
}

void screen_reset();
