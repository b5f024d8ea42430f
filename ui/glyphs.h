// SPDX-License-Identifier: GPL-2.0-or-later
// Chinese characters and radicals drawn straight into video memory, a byte
// (eight pixels) at a time; x is used as x / 8. Callers hide the pointer.
#pragma once
#include <cstdint>

// Byte offset of the glyph of (b1, b2) in tarnelo.f24 / tarnelo.f16, or -1
// for a byte outside 0xA1-0xFE. Rows AA-AF (f24) and A8-AF (f16) alias as the
// font files' layout makes them.
long f24_offset(uint8_t b1, uint8_t b2);
long f16_offset(uint8_t b1, uint8_t b2);

void draw_glyph24(const uint8_t* code, int y, int x);  // ink 0 on 15, from xf24ptr
void draw_glyph16(const uint8_t* code, int y, int x);  // ink 15 on 0, from xf16ptr
// A radical of the chart: its 24x24 bitmap (72 bytes), ink 0 on 15, through
// the planes of mask.
void draw_radical(const uint8_t* bitmap, int mask, int x, int y);
void draw_chart_grid();                                // the radical chart's 21 vertical lines
