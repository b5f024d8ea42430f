// The compound-word panel: a character's lines of tlcombos.dat, ten to a page,
// five pages.
#pragma once
#include <cstdint>

#include "data/records.h"

extern int32_t combo_offsets[5][10];  // line offsets in tlcombos.dat by page and slot; 0 = empty
extern int16_t combo_count;           // tlcombos.dex entries found for the character
extern int16_t combo_page;            // the page shown, 0-4
extern int16_t combo_row, combo_column;  // panel text position of the cursor / the line drawn
extern int16_t combo_line;            // the line under the cursor, 1-10
extern ComboRecord combo_buffer;      // the line read last; the line being edited
extern uint8_t combo_codes[100][3];   // GB code of each hanzi cell of the page, by zone id - 20

void load_combos(RecordOffset offset);
void draw_combo_panel(int colour);
void show_combo_page(int16_t page);
void draw_combo_line();
void browse_combos();

// combo_row, combo_column := the text position read back.
void read_back_combo_position();

void combos_reset();
