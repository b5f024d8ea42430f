// SPDX-License-Identifier: GPL-2.0-or-later
// The compound-word line editor and the writing of lines.
#pragma once
#include <cstdint>

#include "data/records.h"

// The line editor's state kept across a lookup started from it.
struct ComboResume {
    int16_t column, row, line, page;
    RecordOffset owner;
    uint8_t combotext[40];
};
extern ComboResume combo_resume;

void open_new_combo();
void open_combo();
int edit_combo_line(int mode);  // 1 new line, 2 listed line; 1 = a lookup was asked for
void start_combo_lookup();
void end_combo_lookup();
void append_combo();
void rewrite_combo();
// At start-up: an empty tlcombos.dat (one just made) gets its header line
// and the line's index entry, as tlredex writes them.
void start_combos_file();

void comboedit_reset();
