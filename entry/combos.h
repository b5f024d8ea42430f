// SPDX-License-Identifier: GPL-2.0-or-later
// The compound-word panel: a character's lines of tlcombos.dat, ten to a page,
// five pages.
#pragma once
#include <cstdint>

#include "data/records.h"

// The panel shows ten lines a page, five pages: the first 50 lines of a character.
enum { COMBO_PAGES = 5, COMBO_SLOTS = 10 };

extern int32_t combo_offsets[COMBO_PAGES][COMBO_SLOTS];  // line offsets in tlcombos.dat by page and slot; 0 = empty
extern int16_t combo_count;           // tlcombos.dex entries found for the character
extern int16_t combo_page;            // the page shown, 0-4
extern int16_t combo_row, combo_column;  // panel text position of the cursor / the line drawn
extern int16_t combo_line;            // the line under the cursor, 1-10
// The line draw_combo_line draws: each line a page display reads, or the open
// line of the line editor when it is drawn again (the editor keeps its own copy).
extern ComboRecord combo_buffer;
extern uint8_t combo_codes[100][3];   // GB code of each hanzi cell of the page, by zone id - 20

void load_combos(RecordOffset offset);
void draw_combo_panel(int colour);
void show_combo_page(int16_t page);
void draw_combo_line();
void draw_lookup_button();  // "[Lookup]", zone CMD_LOOKUP, in the panel's text window

// combo_row, combo_column := the text position read back.
void read_back_combo_position();

void combos_reset();
