// SPDX-License-Identifier: GPL-2.0-or-later
// The display adapter, the text layer, the keyboard and the mouse driver on
// the headless backend.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/session.h"
#include "ui/backend.h"
#include "ui/headless.h"
#include "ui/platform.h"
#include "ui/sdl/keymap.h"

namespace {

class Platform : public ::testing::Test {
protected:
    void SetUp() override {
        headless_reset();
        platform_reset();
        ASSERT_TRUE(set_video_mode(VIDEO_GRAPHICS));
    }
};

// Colours of the 8 pixels of byte `offset`, leftmost first, as hex digits.
std::string byte_colours(long offset) {
    static const char hex[] = "0123456789abcdef";
    std::string s;
    int x0 = int(offset % 80) * 8, y = int(offset / 80);
    for (int i = 0; i < 8; ++i) s += hex[pixel_at(x0 + i, y)];
    return s;
}

// Paints byte `offset` as the colours given (8 hex digits) through write mode 2
// with one pixel selected at a time.
void paint_byte(long offset, const char* colours) {
    write_mode(2);
    for (int i = 0; i < 8; ++i) {
        bit_mask(0x80 >> i);
        video_read(offset);
        char c = colours[i];
        video_write(offset, uint8_t(c <= '9' ? c - '0' : c - 'a' + 10));
    }
    write_mode(0);
    bit_mask(255);
}

// ---- Video memory -----------------------------------------------------------

TEST_F(Platform, VideoWritesThroughTheRegisters) {
    struct Case {
        const char* name;
        const char* before;   // the byte's 8 pixel colours before
        int mode, planes, mask;
        uint8_t value;
        bool latch;           // video_read before the write
        const char* after;
    };
    const Case kCases[] = {
        {"mode 2 colours the masked pixels, latches keep the rest",
         "12345678", 2, 15, 0x0F, 0x0C, true, "1234cccc"},
        {"mode 2 single pixel", "ffffffff", 2, 15, 0x80, 0x00, true, "0fffffff"},
        {"mode 2 without a read takes unselected pixels from stale latches",
         "77777777", 2, 15, 0x0F, 0x01, false, "00001111"},
        {"mode 2 reaches only the planes in the map mask",
         "00000000", 2, 0x3, 0xFF, 0x0F, true, "33333333"},
        {"mode 0 writes the byte into every reached plane",
         "00000000", 0, 15, 0xFF, 0xA5, true, "f0f00f0f"},
        {"mode 0 into plane 2 only, bit mask from the latches",
         "11111111", 0, 0x4, 0xF0, 0xFF, true, "55551111"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        paint_byte(0, c.before);
        video_read(40);                  // blank: stale latches are zero
        write_mode(c.mode);
        plane_mask(c.planes);
        bit_mask(c.mask);
        if (c.latch) video_read(0);
        video_write(0, c.value);
        write_mode(0);
        plane_mask(15);
        bit_mask(255);
        EXPECT_EQ(byte_colours(0), c.after);
    }
}

TEST_F(Platform, VideoReadReturnsPlaneZeroAndIgnoresBadOffsets) {
    paint_byte(5, "13131313");  // plane 0 set everywhere, plane 1 on odd colours
    EXPECT_EQ(video_read(5), 0xFF);
    EXPECT_EQ(video_read(-1), 0);
    EXPECT_EQ(video_read(38400), 0);
    video_write(38400, 0xFF);  // no write past the planes
    video_write(-1, 0xFF);
    EXPECT_EQ(byte_colours(5), "13131313");
}

// ---- Drawing ----------------------------------------------------------------

TEST_F(Platform, DrawingIsRelativeToTheViewportAndClipped) {
    set_viewport(100, 50, 199, 99);
    draw_color(12);
    fill_rect(-10, -10, 1000, 1000);   // clipped to the viewport
    EXPECT_EQ(pixel_at(100, 50), 12);
    EXPECT_EQ(pixel_at(199, 99), 12);
    EXPECT_EQ(pixel_at(99, 50), 0);
    EXPECT_EQ(pixel_at(200, 99), 0);
    EXPECT_EQ(pixel_at(100, 100), 0);

    draw_color(4);
    plot(0, 0);                        // viewport origin
    EXPECT_EQ(pixel_at(100, 50), 4);
    draw_line(0, 10, 99, 10);
    EXPECT_EQ(pixel_at(150, 60), 4);
    frame_rect(10, 20, 20, 30);
    EXPECT_EQ(pixel_at(110, 70), 4);
    EXPECT_EQ(pixel_at(120, 80), 4);
    EXPECT_EQ(pixel_at(115, 75), 12);  // inside the frame untouched

    set_clip(0, 0, 639, 479);          // the origin stays
    plot(-100, -50);
    EXPECT_EQ(pixel_at(0, 0), 4);
}

// A fill sets its span's edge bytes under a mask and the bytes between
// whole: spans within one byte, across two, and over many, on a row of
// another colour, every pixel of the row checked.
TEST_F(Platform, FillSpansExactlyTheirPixels) {
    struct Case { int x1, x2; };
    const Case cases[] = {{3, 5}, {7, 8}, {8, 15}, {0, 7}, {5, 20}, {9, 630}, {0, 639}};
    set_viewport(0, 0, 639, 479);
    for (const Case& c : cases) {
        draw_color(9);
        fill_rect(0, 10, 639, 10);
        draw_color(6);
        fill_rect(c.x1, 10, c.x2, 10);
        for (int x = 0; x < 640; ++x)
            ASSERT_EQ(pixel_at(x, 10), x >= c.x1 && x <= c.x2 ? 6 : 9) << c.x1 << "-" << c.x2 << " at " << x;
        EXPECT_EQ(pixel_at(c.x1, 9), 0) << "the row above is untouched";
    }
}

TEST_F(Platform, ClearScreenForms) {
    struct Case { const char* name; int form; bool screen_corner, clip_inside, window_inside; bool home; };
    const Case kCases[] = {
        {"0 whole screen", CLEAR_SCREEN, true, true, true, true},
        {"1 clip region only", CLEAR_CLIP, false, true, false, false},
        {"2 text window only", CLEAR_WINDOW, false, false, true, true},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        platform_reset();
        set_viewport(0, 0, 639, 479);
        draw_color(9);
        fill_rect(0, 0, 639, 479);
        set_clip(200, 200, 299, 299);
        text_window(2, 2, 3, 10);       // pixels x 8-79, y 16-47
        text_color(14);
        out_text("abc");
        clear_screen(c.form);
        EXPECT_EQ(pixel_at(639, 479) == 0, c.screen_corner);
        EXPECT_EQ(pixel_at(250, 250) == 0, c.clip_inside);
        EXPECT_EQ(pixel_at(70, 40) == 0, c.window_inside);
        int row, col;
        get_text_position(&row, &col);
        EXPECT_EQ(row == 1 && col == 1, c.home);
        EXPECT_EQ(headless_text_row(2).substr(1, 3) == "   ", c.window_inside);
    }
}

// ---- Text layer -------------------------------------------------------------

TEST_F(Platform, TextCellIsGlyphOnBlackAtItsScreenCell) {
    draw_color(9);
    fill_rect(0, 0, 639, 479);
    set_viewport(1, 1, 638, 478);      // text ignores the viewport and the clip
    set_clip(300, 300, 310, 310);
    text_color(15);
    text_position(3, 5);
    out_char(0xDB);                     // full block
    out_char(' ');
    for (int y = 32; y < 48; ++y) {
        EXPECT_EQ(pixel_at(32, y), 15) << y;  // the full block
        EXPECT_EQ(pixel_at(44, y), 0);                    // the blank cell is colour 0
    }
    EXPECT_EQ(pixel_at(31, 40), 9);
    EXPECT_EQ(pixel_at(48, 40), 9);
    EXPECT_EQ(headless_text_row(3).substr(4, 2), "\xDB ");
}

TEST_F(Platform, TextWrapsAndScrollsInsideItsWindow) {
    draw_color(2);
    fill_rect(0, 0, 639, 479);
    text_window(5, 11, 7, 14);          // 3 rows of 4 columns
    text_color(15);
    out_text("abcdefgh");               // fills two rows; position goes to row 3
    int row, col;
    get_text_position(&row, &col);
    EXPECT_EQ(row, 3);
    EXPECT_EQ(col, 1);
    out_text("ij\nkl");                 // "\n" on the last row scrolls
    EXPECT_EQ(screen_row(5).substr(10), "efgh");
    EXPECT_EQ(screen_row(6).substr(10), "ij");
    EXPECT_EQ(screen_row(7).substr(10), "kl");
    get_text_position(&row, &col);
    EXPECT_EQ(row, 3);
    EXPECT_EQ(col, 3);
    out_text("mn");                     // last cell of the last row scrolls at once
    EXPECT_EQ(screen_row(5).substr(10), "ij");
    EXPECT_EQ(screen_row(6).substr(10), "klmn");
    EXPECT_EQ(screen_row(7), "");
    get_text_position(&row, &col);
    EXPECT_EQ(row, 3);
    EXPECT_EQ(col, 1);
    // The scrolled-in row is colour 0 inside the window only; outside stays.
    EXPECT_EQ(pixel_at(10 * 8, 6 * 16 + 8), 0);
    EXPECT_EQ(pixel_at(10 * 8 - 1, 6 * 16 + 8), 2);
    EXPECT_EQ(pixel_at(14 * 8, 6 * 16 + 8), 2);
    EXPECT_EQ(pixel_at(100, 4 * 16 - 1), 2);
    // The pixels moved with the text: row 5's third cell held "g" on black; it
    // now shows what row 6's never-written third cell held, the background.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 8; ++x) ASSERT_EQ(pixel_at(10 * 8 + 16 + x, 4 * 16 + y), 2);
}

TEST_F(Platform, ControlBytesAndUmlaut) {
    text_color(15);
    out_text("\x81" "\x01");
    EXPECT_EQ(headless_text_row(1).substr(0, 2), "\x81\x01");
    EXPECT_EQ(pixel_at(0, 2), 15);       // the dots of ü
    EXPECT_EQ(pixel_at(2, 2), 0);
    out_char(7);
    EXPECT_EQ(headless_beeps(), 1);
    int row, col;
    get_text_position(&row, &col);
    EXPECT_EQ(col, 3);                   // the bell takes no cell
}

TEST_F(Platform, FillBlanksTheCellsItCovers) {
    text_color(15);
    out_text("hello");
    draw_color(8);
    fill_rect(16, 0, 39, 15);            // cells 3-5 of row 1
    EXPECT_EQ(screen_row(1), "he");
    set_viewport(1, 1, 638, 478);
    out_text("\nrow2");
    fill_rect(0, 0, 7, 15);              // screen y 1-16: grazes row 2 by one line
    EXPECT_EQ(screen_row(2), "row2");
}

TEST_F(Platform, CursorIsAnOverlay) {
    text_color(14);
    text_position(2, 3);
    text_cursor(true);
    std::vector<uint8_t> frame(640 * 480);
    compose_frame(frame.data());
    EXPECT_EQ(frame[20 * 640 + 20], 14);
    EXPECT_EQ(pixel_at(20, 20), 0);      // the planes hold no cursor
    text_cursor(false);
    compose_frame(frame.data());
    EXPECT_EQ(frame[20 * 640 + 20], 0);
}

TEST_F(Platform, VideoModes) {
    EXPECT_TRUE(set_video_mode(VIDEO_TEXT));
    headless_set_display(false);
    EXPECT_FALSE(set_video_mode(VIDEO_GRAPHICS));
    int w, h;
    video_config(&w, &h);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);
}

// ---- Keyboard ------------------------------------------------------------------

TEST_F(Platform, KeyboardQueueAndHeldKey) {
    script_key('a');
    script_ext(72);
    EXPECT_TRUE(key_ready());           // delivers 'a'
    EXPECT_TRUE(unread_key('z'));
    EXPECT_FALSE(unread_key('y'));      // one slot
    flush_keys();                       // drops 'a', keeps 'z'
    EXPECT_TRUE(key_ready());
    EXPECT_EQ(read_key(), 'z');
    EXPECT_EQ(read_key(), 0);           // extended key: 0 then the scan code
    EXPECT_EQ(read_key(), 72);
    EXPECT_THROW(key_ready(), ScriptDone);
    beep();
    EXPECT_EQ(headless_beeps(), 1);
}

TEST_F(Platform, AltLettersAreSetOneScanCodes) {
    const std::pair<char, int> kCases[] = {{'a', 30}, {'P', 25}, {'x', 45}, {'z', 44}, {'m', 50}};
    for (auto [letter, scan] : kCases) {
        script_alt(letter);
        EXPECT_EQ(read_key(), 0);
        EXPECT_EQ(read_key(), scan) << letter;
    }
}

// ---- Window keyboard translation ----------------------------------------------

TEST(KeyMap, KeyPresses) {
    using namespace keymap;
    struct Case {
        const char* name; int scancode; bool alt, numlock; int count, b0, b1; bool swallow; bool ctrl = false;
        bool shift = false;
    };
    const Case kCases[] = {
        {"Enter", SC_RETURN, false, false, 1, 13, 0, false},
        {"keypad Enter", SC_KP_ENTER, false, true, 1, 13, 0, false},
        {"ESC", SC_ESCAPE, false, false, 1, 27, 0, false},
        {"Backspace", SC_BACKSPACE, false, false, 1, 8, 0, false},
        {"Tab", SC_TAB, false, false, 1, 9, 0, false},
        {"Up", SC_UP, false, false, 2, 0, 72, false},
        {"Down", SC_DOWN, false, false, 2, 0, 80, false},
        {"Left", SC_LEFT, false, false, 2, 0, 75, false},
        {"Right", SC_RIGHT, false, false, 2, 0, 77, false},
        {"Page Up", SC_PAGEUP, false, false, 2, 0, 73, false},
        {"Page Down", SC_PAGEDOWN, false, false, 2, 0, 81, false},
        {"keypad 9 is Page Up without Num Lock", SC_KP_9, false, false, 2, 0, 73, false},
        {"keypad 3 is Page Down", SC_KP_3, false, false, 2, 0, 81, false},
        {"keypad 8 is Up", SC_KP_8, false, false, 2, 0, 72, false},
        {"keypad 9 with Num Lock types a digit as text", SC_KP_9, false, true, 0, 0, 0, false},
        {"Alt+A", SC_A, true, false, 2, 0, 30, true},
        {"Alt+P", SC_A + ('p' - 'a'), true, false, 2, 0, 25, true},
        {"Alt+X", SC_A + ('x' - 'a'), true, false, 2, 0, 45, true},
        {"Alt+Z", SC_Z, true, false, 2, 0, 44, true},
        {"plain letter comes as text", SC_A, false, false, 0, 0, 0, false},
        {"Alt+Up is still Up", SC_UP, true, false, 2, 0, 72, false},
        {"F1", SC_F1, false, false, 2, 0, 59, false},
        {"F10", SC_F10, false, false, 2, 0, 68, false},
        {"F11", SC_F11, false, false, 2, 0, 133, false},
        {"F12", SC_F12, false, false, 2, 0, 134, false},
        {"Home", SC_HOME, false, false, 2, 0, 71, false},
        {"End", SC_END, false, false, 2, 0, 79, false},
        {"Insert", SC_INSERT, false, false, 2, 0, 82, false},
        {"Delete", SC_DELETE, false, false, 2, 0, 83, false},
        {"Ctrl+A", SC_A, false, false, 1, 1, 0, true, true},
        {"Ctrl+Z", SC_Z, false, false, 1, 26, 0, true, true},
        {"Ctrl+Alt+A is Alt+A", SC_A, true, false, 2, 0, 30, true, true},
        {"Ctrl+Insert is Ctrl+C", SC_INSERT, false, false, 1, 3, 0, false, true},
        {"Shift+Insert is Ctrl+V", SC_INSERT, false, false, 1, 22, 0, false, false, true},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        KeyBytes k = key_down(c.scancode, c.alt, c.numlock, c.ctrl, c.shift);
        ASSERT_EQ(k.count, c.count);
        if (c.count >= 1) {
            EXPECT_EQ(k.b[0], c.b0);
        }
        if (c.count == 2) {
            EXPECT_EQ(k.b[1], c.b1);
        }
        EXPECT_EQ(key_swallows_text(c.scancode, c.alt, c.ctrl), c.swallow);
    }
}

TEST(KeyMap, TextEvents) {
    struct Case { const char* name; const char* utf8; std::string want; };
    const Case kCases[] = {
        {"ASCII as is", "aZ 9~", "aZ 9~"},
        {"u with diaeresis is 0x81", "l\xC3\xBC", "l\x81"},
        {"the code page's letters as its bytes", "\xC3\xA9\xC3\xA4\xC3\xB6\xC3\xA7\xC3\x87", "\x82\x84\x94\x87\x80"},
        {"its signs and box pieces too (three bytes)", "\xE2\x82\xA7\xE2\x95\xAC\xC2\xA0", "\x9E\xCE\xFF"},
        {"Latin-1 the code page lacks dropped", "\xC3\x80\xC2\xA9x", "x"},
        {"a hanzi (three bytes) dropped whole", "\xE4\xB8\xAD!", "!"},
        {"an emoji (four bytes) dropped whole", "\xF0\x9F\x98\x80" "a", "a"},
        {"controls dropped", "\x7F\x01" "b", "b"},
        {"a truncated sequence at the end", "c\xC3", "c"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        uint8_t out[32];
        int n = keymap::key_text(c.utf8, out, 32);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(out), size_t(n)), c.want);
    }
    uint8_t small[2];
    EXPECT_EQ(keymap::key_text("abcdef", small, 2), 2);  // never past the buffer
}

// ---- Mouse driver -------------------------------------------------------------

namespace {
struct Call { int event, buttons, x, y; };
std::vector<Call> calls;
void record(int event, int buttons, int x, int y) { calls.push_back({event, buttons, x, y}); }
}  // namespace

TEST_F(Platform, DriverClampsAndMasks) {
    calls.clear();
    ASSERT_TRUE(mousedrv_reset());
    mousedrv_install(record, 2 | 4);
    mouse_event(1, 0, 10, 10);          // movement: not in the mask
    mouse_event(2, 1, -25, 487);        // letterbox: clamped to the screen
    mousedrv_limit_x(100, 200);
    mousedrv_limit_y(300, 50);          // reversed pair taken in order
    mouse_event(4, 0, 5, 400);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].x, 0);
    EXPECT_EQ(calls[0].y, 479);
    EXPECT_EQ(calls[0].buttons, 1);
    EXPECT_EQ(calls[1].x, 100);
    EXPECT_EQ(calls[1].y, 300);
    mousedrv_set_position(400, 240);
    int b, x, y;
    mousedrv_state(&b, &x, &y);
    EXPECT_EQ(x, 200);
    EXPECT_EQ(y, 240);

    ASSERT_TRUE(mousedrv_reset());      // drops the handler
    mouse_event(2, 1, 10, 10);
    EXPECT_EQ(calls.size(), 2u);
    headless_set_mouse(false);
    EXPECT_FALSE(mousedrv_reset());
}

uint32_t be32(const std::string& s, size_t at) {
    return uint32_t(uint8_t(s[at])) << 24 | uint32_t(uint8_t(s[at + 1])) << 16 |
           uint32_t(uint8_t(s[at + 2])) << 8 | uint32_t(uint8_t(s[at + 3]));
}

// CRC-32 as PNG chunks carry it (reflected polynomial 0xEDB88320), bit by bit.
uint32_t crc32_of(const std::string& bytes) {
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char b : bytes) {
        crc ^= b;
        for (int k = 0; k < 8; ++k) crc = (crc & 1) ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
    }
    return ~crc;
}

// The dump is a valid PNG of the composed picture: signature, IHDR (640x480,
// 8-bit palette), PLTE, IDAT, IEND, each chunk's CRC right, and the zlib
// stream of stored blocks holding, row by row after a filter byte 0, exactly
// the frame the backend composes (pointer included).
TEST_F(Platform, PngOfTheScreen) {
    draw_color(4);
    fill_rect(0, 0, 319, 239);
    text_color(14);
    text_position(20, 30);
    out_text("tarnelo \x81 \x01\x02\x03");
    mousedrv_show();
    mousedrv_set_position(330, 250);
    save_screen("platform_png");
    std::string path = std::string(TL_BINARY_DIR) + "/screens/platform_png.png";
    FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    std::string png;
    char buf[65536];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) png.append(buf, n);
    std::fclose(f);

    // 480 rows of 641 bytes in five stored blocks of at most 65535: 307680 bytes,
    // 2 + 5 * 5 + 4 bytes of zlib framing; four chunks of 12 bytes' framing.
    constexpr size_t kRaw = 480 * 641, kZlib = 2 + 5 * 5 + kRaw + 4;
    ASSERT_EQ(png.size(), 8 + (12 + 13) + (12 + 48) + (12 + kZlib) + 12);
    EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1A\n");
    std::vector<std::string> types;
    std::string idat;
    size_t at = 8;
    while (at + 12 <= png.size()) {
        const uint32_t length = be32(png, at);
        ASSERT_LE(at + 12 + length, png.size());
        const std::string type = png.substr(at + 4, 4), data = png.substr(at + 8, length);
        EXPECT_EQ(be32(png, at + 8 + length), crc32_of(type + data)) << type;
        if (type == "IHDR") {
            ASSERT_EQ(length, 13u);
            EXPECT_EQ(be32(data, 0), 640u);
            EXPECT_EQ(be32(data, 4), 480u);
            EXPECT_EQ(data.substr(8), std::string("\x08\x03\x00\x00\x00", 5));
        }
        if (type == "IDAT") idat = data;
        types.push_back(type);
        at += 12 + length;
    }
    EXPECT_EQ(at, png.size());
    EXPECT_EQ(types, (std::vector<std::string>{"IHDR", "PLTE", "IDAT", "IEND"}));

    ASSERT_EQ(idat.size(), kZlib);
    std::string raw;
    for (size_t p = 2; p + 5 <= idat.size() - 4;) {
        const size_t n = uint8_t(idat[p + 1]) | size_t(uint8_t(idat[p + 2])) << 8;
        const size_t ones = uint8_t(idat[p + 3]) | size_t(uint8_t(idat[p + 4])) << 8;
        ASSERT_EQ(n ^ ones, 0xFFFFu);
        raw += idat.substr(p + 5, n);
        p += 5 + n;
        EXPECT_EQ(idat[p - 5 - n] == 1, p == idat.size() - 4) << "only the last block is marked final";
    }
    ASSERT_EQ(raw.size(), kRaw);
    uint32_t a = 1, b = 0;
    for (unsigned char c : raw) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    EXPECT_EQ(be32(idat, idat.size() - 4), b << 16 | a) << "Adler-32";
    std::vector<uint8_t> frame(640 * 480);
    compose_frame(frame.data());
    for (int y = 0; y < 480; ++y) {
        ASSERT_EQ(raw[size_t(y) * 641], 0) << "filter of row " << y;
        ASSERT_EQ(raw.compare(size_t(y) * 641 + 1, 640, reinterpret_cast<const char*>(&frame[size_t(y) * 640]),
                              640),
                  0)
            << "row " << y;
    }
    EXPECT_EQ(uint8_t(raw[1]), 4) << "the red fill at (0, 0)";
}

}  // namespace
