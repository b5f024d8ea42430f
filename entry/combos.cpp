// STUB: to be replaced by the real implementation.
#include "entry/combos.h"
int32_t combo_offsets[5][10];
int16_t combo_count, combo_page, combo_row, combo_column, combo_line;
ComboRecord combo_buffer;
uint8_t combo_codes[100][3];
void load_combos(RecordOffset) {}
void draw_combo_panel(int) {}
void show_combo_page(int16_t) {}
void draw_combo_line() {}
void browse_combos() {}
void combos_reset() {}
