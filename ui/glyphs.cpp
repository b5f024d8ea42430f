// STUB: to be replaced by the real implementation.
#include "ui/glyphs.h"
long f24_offset(uint8_t, uint8_t) { return -1; }
long f16_offset(uint8_t, uint8_t) { return -1; }
void draw_glyph24(const uint8_t*, int, int) {}
void draw_glyph16(const uint8_t*, int, int) {}
void draw_radical(int, int, int) {}
void draw_chart_grid() {}
