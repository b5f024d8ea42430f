// SPDX-License-Identifier: GPL-2.0-or-later
// The compound-word line editor: the cursor over the panel, and one line of
// it typed over in place. What it changes waits for the save (entry/save.h).
#pragma once

// The cursor loop over the panel that show_combo_page(0) has just drawn. Enter
// (or a click on a line) hands the line under the cursor to the line editor:
// a listed line to open_combo, a row below the list to open_new_combo. ESC, or
// a click on EXIT, removes the panel; the list context stays 'b', so the page
// keys of the main loop bring the panel back.
void browse_combos();
void open_new_combo();
void open_combo();
int edit_combo_line(int mode);  // 1 new line, 2 listed line; 1 = a lookup was asked for
void start_combo_lookup();
void end_combo_lookup();

void comboedit_reset();
