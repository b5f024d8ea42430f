// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/support/session.h"
#include "data/fileio.h"
#include "data/streams.h"
#include "tests/support/fixture.h"
#include "ui/glyphs.h"
#include "ui/headless.h"
#include "ui/platform.h"

namespace {

// A fresh graphics screen painted dark grey, so that whatever a drawing leaves
// untouched is told apart from the black and white it writes.
class Glyphs : public ::testing::Test {
protected:
    void SetUp() override {
        headless_reset();
        platform_reset();
        reset_program_state();
        ASSERT_TRUE(set_video_mode(VIDEO_GRAPHICS));
        draw_color(8);
        fill_rect(0, 0, 639, 479);
    }
    void TearDown() override { close_data_files(); }
    FixtureDir dir;
};

// A font whose glyph number k (in file order) carries k in binary on its
// second pixel row and nothing else, so a drawing tells which glyph was read.
std::string numbered_font(int glyphs, int bytes_per_row, int rows) {
    std::string f;
    for (int k = 0; k < glyphs; ++k) {
        std::string g(size_t(bytes_per_row * rows), '\0');
        g[size_t(bytes_per_row)] = char(k >> 8);
        g[size_t(bytes_per_row) + 1] = char(k & 0xFF);
        f += g;
    }
    return f;
}

// The glyph number drawn at (x, y): the 16 pixels of its second row, ink being
// the given colour.
int drawn_number(int x, int y, int ink) {
    int k = 0;
    for (int i = 0; i < 16; ++i) k = k * 2 + (pixel_at(x + i, y + 1) == ink ? 1 : 0);
    return k;
}

TEST(GlyphOffsets, Table) {
    struct Case { const char* name; uint8_t b1, b2; long f24, f16; };
    const Case cases[] = {
        {"first code", 0xA1, 0xA1, 0, 0},
        {"last column of row A1", 0xA1, 0xFE, 93 * 72, 93 * 32},
        {"row A7", 0xA7, 0xA1, 6 * 94 * 72, 6 * 94 * 32},
        {"f16 row A8 aliases A1", 0xA8, 0xA1, 7 * 94 * 72, 0},
        {"f16 row AE aliases A7", 0xAE, 0xA2, 13 * 94 * 72 + 72, 6 * 94 * 32 + 32},
        {"f24 row AA reads B0, f16 row AA reads A3", 0xAA, 0xA1, 9 * 94 * 72, 2 * 94 * 32},
        {"f16 row AF reads B0", 0xAF, 0xA1, 14 * 94 * 72, 7 * 94 * 32},
        {"first hanzi", 0xB0, 0xA1, 0xEDF0, 0x5240},
        {"a later hanzi", 0xD6, 0xD0, (38 * 94 + 47) * 72 + 0xEDF0, (38 * 94 + 47) * 32 + 0x5240},
        {"last code", 0xFE, 0xFE, (78 * 94 + 93) * 72 + 0xEDF0, (78 * 94 + 93) * 32 + 0x5240},
        {"first byte below A1", 0xA0, 0xA1, -1, -1},
        {"second byte below A1", 0xB0, 0x41, -1, -1},
        {"byte FF", 0xB0, 0xFF, -1, -1},
        {"no code", 0x00, 0x00, -1, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(f24_offset(c.b1, c.b2), c.f24) << c.name;
        EXPECT_EQ(f16_offset(c.b1, c.b2), c.f16) << c.name;
    }
}

// The fixture font's glyphs are one-pixel frames of ink around the cell.
TEST_F(Glyphs, Glyph24IsBlackInkOnAWhiteCellAtAByteBoundary) {
    write_fonts();
    xf24ptr = tl_open("tarnelo.f24", "rb");
    const uint8_t code[3] = {0xB0, 0xA1, 0};
    struct Case { int x, left; };
    for (Case c : {Case{15, 8}, Case{120, 120}, Case{7, 0}}) {
        draw_color(8);
        fill_rect(0, 0, 639, 479);
        draw_glyph24(code, 100, c.x);
        SCOPED_TRACE("x = " + std::to_string(c.x));
        EXPECT_EQ(pixel_at(c.left, 100), 0);         // frame corner: ink
        EXPECT_EQ(pixel_at(c.left + 23, 123), 0);
        EXPECT_EQ(pixel_at(c.left + 1, 101), 15);    // inside: white
        EXPECT_EQ(pixel_at(c.left + 22, 122), 15);
        EXPECT_EQ(pixel_at(c.left + 24, 110), 8);    // beside the cell: untouched
        EXPECT_EQ(pixel_at(c.left + 5, 99), 8);
        EXPECT_EQ(pixel_at(c.left + 5, 124), 8);
        if (c.left > 0) {
            EXPECT_EQ(pixel_at(c.left - 1, 110), 8);
        }
    }
}

TEST_F(Glyphs, Glyph16IsWhiteInkOnABlackCell) {
    write_fonts();
    xf16ptr = tl_open("tarnelo.f16", "rb");
    const uint8_t code[3] = {0xD6, 0xD0, 0};
    draw_glyph16(code, 200, 43);  // starts at 40
    EXPECT_EQ(pixel_at(40, 200), 15);
    EXPECT_EQ(pixel_at(55, 215), 15);
    EXPECT_EQ(pixel_at(41, 201), 0);
    EXPECT_EQ(pixel_at(54, 214), 0);
    EXPECT_EQ(pixel_at(39, 205), 8);
    EXPECT_EQ(pixel_at(56, 205), 8);
    EXPECT_EQ(pixel_at(45, 216), 8);
}

TEST_F(Glyphs, RowAliasesReadTheGlyphsTheFileHoldsThere) {
    // Glyph numbers: f24 rows A1-A9 are 0-845, B0 starts at 846; f16 rows
    // A1-A7 are 0-657, B0 starts at 658.
    write_file("tarnelo.f24", numbered_font(846 + 6 * 94, 3, 24));
    write_file("tarnelo.f16", numbered_font(658 + 94, 2, 16));
    xf24ptr = tl_open("tarnelo.f24", "rb");
    xf16ptr = tl_open("tarnelo.f16", "rb");
    struct Case { const char* name; uint8_t b1, b2; bool f24; int glyph; };
    const Case cases[] = {
        {"f24 AA A1 is B0 A1", 0xAA, 0xA1, true, 846},
        {"f24 AF A3 is B5 A3", 0xAF, 0xA3, true, 846 + 5 * 94 + 2},
        {"f24 A9 FE is the last of row A9", 0xA9, 0xFE, true, 845},
        {"f16 A8 A1 is A1 A1", 0xA8, 0xA1, false, 0},
        {"f16 AE A5 is A7 A5", 0xAE, 0xA5, false, 6 * 94 + 4},
        {"f16 AF A2 is B0 A2", 0xAF, 0xA2, false, 659},
        {"f16 B0 A2", 0xB0, 0xA2, false, 659},
    };
    for (const Case& c : cases) {
        const uint8_t code[3] = {c.b1, c.b2, 0};
        if (c.f24) {
            draw_glyph24(code, 0, 0);
            EXPECT_EQ(drawn_number(0, 0, 0), c.glyph) << c.name;
        } else {
            draw_glyph16(code, 0, 0);
            EXPECT_EQ(drawn_number(0, 0, 15), c.glyph) << c.name;
        }
    }
}

// A code the file does not reach, a damaged code or a missing font draws an
// empty cell: never the bytes of the glyph drawn before it.
TEST_F(Glyphs, UnreachableGlyphsDrawEmptyCells) {
    // Two whole glyphs and part of a third.
    write_file("tarnelo.f24", std::string(72 * 2 + 40, '\xFF'));
    write_file("tarnelo.f16", std::string(32 * 2 + 10, '\xFF'));
    struct Case { const char* name; uint8_t b1, b2; bool open; };
    const Case cases[] = {
        {"offset past the end", 0xB0, 0xA1, true},
        {"glyph cut short by the end", 0xA1, 0xA3, true},
        {"first byte outside the code range", 0x41, 0xA1, true},
        {"second byte outside the code range", 0xA1, 0xFF, true},
        {"font failed to open", 0xA1, 0xA1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        xf24ptr = c.open ? tl_open("tarnelo.f24", "rb") : nullptr;
        xf16ptr = c.open ? tl_open("tarnelo.f16", "rb") : nullptr;
        const uint8_t full[3] = {0xA1, 0xA1, 0};
        const uint8_t code[3] = {c.b1, c.b2, 0};
        if (c.open) {  // the glyph buffer holds solid ink now
            draw_glyph24(full, 0, 0);
            ASSERT_EQ(pixel_at(5, 5), 0);
        }
        draw_glyph24(code, 0, 0);
        draw_glyph16(code, 100, 0);
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 24; ++x) ASSERT_EQ(pixel_at(x, y), 15) << x << "," << y;
        for (int y = 100; y < 116; ++y)
            for (int x = 0; x < 16; ++x) ASSERT_EQ(pixel_at(x, y), 0) << x << "," << y;
        close_data_files();
    }
}

TEST_F(Glyphs, RadicalTakesXBeforeYAndDrawsTheBitmapGiven) {
    uint8_t bitmap[72] = {};
    bitmap[0] = 0x80;    // top-left pixel
    bitmap[71] = 0x01;   // bottom-right pixel
    draw_radical(bitmap, 15, 60, 200);  // x 60 -> 56
    EXPECT_EQ(pixel_at(56, 200), 0);
    EXPECT_EQ(pixel_at(79, 223), 0);
    EXPECT_EQ(pixel_at(57, 200), 15);
    EXPECT_EQ(pixel_at(78, 223), 15);
    EXPECT_EQ(pixel_at(80, 210), 8);
    EXPECT_EQ(pixel_at(60, 224), 8);
}

TEST_F(Glyphs, ChartGridDrawsTwentyOneLinesAndRestoresTheAdapter) {
    draw_color(15);
    fill_rect(0, 0, 639, 479);
    draw_chart_grid();
    int lines = 0;
    for (int x = 0; x < 640; ++x)
        if (pixel_at(x, 200) == 0) {
            ++lines;
            EXPECT_EQ((x - 32) % 24, 0) << x;
            EXPECT_EQ(pixel_at(x, 16), 0) << x;
            EXPECT_EQ(pixel_at(x, 369), 0) << x;
            EXPECT_EQ(pixel_at(x, 15), 15) << x;
            EXPECT_EQ(pixel_at(x, 370), 15) << x;
        }
    EXPECT_EQ(lines, 21);
    EXPECT_EQ(pixel_at(512, 200), 0);
    EXPECT_EQ(pixel_at(536, 200), 15);
    // The seven other pixels of each byte keep their colour.
    EXPECT_EQ(pixel_at(33, 200), 15);
    EXPECT_EQ(pixel_at(39, 200), 15);

    // Write mode 0 and bit mask 0xFF are back: a glyph paints its whole cell.
    write_fonts();
    xf24ptr = tl_open("tarnelo.f24", "rb");
    draw_color(8);
    fill_rect(0, 0, 639, 479);
    const uint8_t code[3] = {0xB0, 0xA1, 0};
    draw_glyph24(code, 100, 32);
    EXPECT_EQ(pixel_at(32, 100), 0);
    EXPECT_EQ(pixel_at(33, 101), 15);
    EXPECT_EQ(pixel_at(40, 101), 15);
}

}  // namespace
