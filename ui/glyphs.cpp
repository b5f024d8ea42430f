// SPDX-License-Identifier: GPL-2.0-or-later
#include "ui/glyphs.h"

#include <cstring>

#include "data/fileio.h"
#include "data/gbtext.h"
#include "data/streams.h"
#include "ui/platform.h"

// Both font files are glyph arrays in GB 2312 order with no header, 94 glyphs
// to a row. tarnelo.f24 holds rows A1-A9 (846 glyphs, 0xEDF0 bytes) and then
// rows B0 onward; tarnelo.f16 holds rows A1-A7 (658 glyphs, 0x5240 bytes) and
// then rows B0 onward. The missing rows are not skipped in the arithmetic:
// f24 rows AA-AF read rows B0-B5, f16 rows A8-AE read A1-A7 and AF reads B0.
namespace {

constexpr long kGlyph24Bytes = 72;   // 24 rows of 3 bytes
constexpr long kGlyph16Bytes = 32;   // 16 rows of 2 bytes
constexpr long kRowBytes = 80;       // bytes of one pixel row in a plane

// Reads size bytes of a glyph at offset into buf. Anything that cannot be read
// whole (no font, an offset past the end: a short read, a failed seek) leaves
// the buffer all zero: an empty cell, never stale bytes of an earlier glyph.
void read_glyph(FILE* font, long offset, uint8_t* buf, long size) {
    // One positioned read: a seek on the buffered stream would drop its
    // buffer and refill it for every glyph of a grid.
    if (offset < 0 || tl_pread(font, buf, size_t(size), offset) != size) std::memset(buf, 0, size_t(size));
}

// One byte of a glyph row into video memory; bytes that would fall outside the
// plane are dropped (the glyph is clipped to the screen, nothing else is hit).
void put_byte(long row, long column_byte, uint8_t value) {
    if (row < 0 || row >= 480 || column_byte < 0 || column_byte >= kRowBytes) return;
    video_write(row * kRowBytes + column_byte, value);
}

// Writes a bitmap of `rows` rows of `width` bytes at pixel row y and x rounded
// down to a byte, inverted or as it is. The caller has set the plane mask; the
// adapter is in write mode 0 with bit mask 0xFF, so every byte is written whole.
void blit(const uint8_t* bits, int rows, int width, int y, int x, bool invert) {
    long column_byte = x >= 0 ? x / 8 : -1;
    for (int r = 0; r < rows; ++r)
        for (int b = 0; b < width; ++b) {
            uint8_t v = bits[r * width + b];
            put_byte(long(y) + r, column_byte + b, invert ? uint8_t(~v) : v);
        }
}

}  // namespace

long f24_offset(uint8_t b1, uint8_t b2) {
    if (!gb_byte(b1) || !gb_byte(b2)) return -1;
    int32_t column = b2 - 0xA1;
    if (b1 < 0xB0) return (int32_t(b1 - 0xA1) * 94 + column) * kGlyph24Bytes;
    return (int32_t(b1 - 0xB0) * 94 + column) * kGlyph24Bytes + 0xEDF0;
}

long f16_offset(uint8_t b1, uint8_t b2) {
    if (!gb_byte(b1) || !gb_byte(b2)) return -1;
    int32_t column = b2 - 0xA1;
    if (b1 < 0xA8) return (int32_t(b1 - 0xA1) * 94 + column) * kGlyph16Bytes;
    if (b1 < 0xB0) return (int32_t(b1 - 0xA8) * 94 + column) * kGlyph16Bytes;
    return (int32_t(b1 - 0xB0) * 94 + column) * kGlyph16Bytes + 0x5240;
}

namespace {

// A glyph of `rows` rows of `width` bytes at offset of font, through all planes.
void draw_font_glyph(FILE* font, long offset, int rows, int width, int y, int x, bool invert) {
    uint8_t glyph[kGlyph24Bytes];
    read_glyph(font, offset, glyph, long(rows) * width);
    plane_mask(15);
    blit(glyph, rows, width, y, x, invert);
}

}  // namespace

// Inverted: ink pixels colour 0, the rest of the 24x24 cell colour 15.
void draw_glyph24(const uint8_t* code, int y, int x) {
    draw_font_glyph(xf24ptr, code ? f24_offset(code[0], code[1]) : -1, 24, 3, y, x, true);
}

// As stored: ink colour 15 on a black 16x16 cell.
void draw_glyph16(const uint8_t* code, int y, int x) {
    draw_font_glyph(xf16ptr, code ? f16_offset(code[0], code[1]) : -1, 16, 2, y, x, false);
}

void draw_radical(const uint8_t* bitmap, int mask, int x, int y) {
    plane_mask(mask);
    blit(bitmap, 24, 3, y, x, true);
}

void draw_chart_grid() {
    // Write mode 2 with bit mask 0x80: the low four bits of the written byte
    // colour the leftmost pixel of the byte only; the read before each write
    // loads the latches, so the byte's other seven pixels keep their colours.
    write_mode(2);
    plane_mask(0xFF);
    bit_mask(0x80);
    for (int x = 32; x <= 520; x += 24)
        for (int y = 16; y <= 369; ++y) {
            long offset = long(y) * kRowBytes + x / 8;
            video_read(offset);
            video_write(offset, 0);
        }
    bit_mask(0xFF);
    write_mode(0);
}
