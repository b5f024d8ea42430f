// SPDX-License-Identifier: GPL-2.0-or-later
// The portable display adapter: four planes of video memory with the map-mask,
// mode and bit-mask registers and the latches, the drawing operations on top of
// them, and the text layer (text window, position, colour, console output in
// the 8x16 CP437 font). A backend only turns the planes into pixels
// (compose_frame) and shows them.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "ui/backend.h"
#include "ui/platform.h"

namespace {

constexpr int kWidth = 640, kHeight = 480;
constexpr int kRowBytes = kWidth / 8;            // 80 bytes a pixel row
constexpr long kPlaneBytes = kRowBytes * kHeight;  // 38400
constexpr int kTextRows = kHeight / 16, kTextCols = kWidth / 8;  // 30 x 80

const uint8_t kFont[256][16] = {
#include "ui/font8x16.inc"
};

// ---- Video memory and registers (written by the video_* calls) -------------
uint8_t planes[4][kPlaneBytes];
uint8_t latches[4];
int reg_plane_mask = 15;
int reg_write_mode = 0;
int reg_bit_mask = 255;
int video_mode = VIDEO_TEXT;

// ---- Graphics state (written by set_viewport, set_clip, draw_color) ---------
int origin_x = 0, origin_y = 0;
int clip_x1 = 0, clip_y1 = 0, clip_x2 = kWidth - 1, clip_y2 = kHeight - 1;
int graphics_color = 15;

// ---- Text layer (written by text_window, text_position, out_text, ...) -------
// The window in 1-based screen cells; the position 1-based inside it.
int win_r1 = 1, win_c1 = 1, win_r2 = kTextRows, win_c2 = kTextCols;
int text_row = 1, text_col = 1;
int text_colour = 7;
bool cursor_on = false;
// What text output last wrote in each cell, for the headless views.
char text_shadow[kTextRows][kTextCols + 1];

void blank_shadow() {
    for (auto& row : text_shadow) {
        std::memset(row, ' ', kTextCols);
        row[kTextCols] = 0;
    }
}
const bool shadow_ready = (blank_shadow(), true);

// Direct colour into every plane, bypassing the registers: what the drawing
// operations do (write mode 0, all planes, all bits).
void put_pixel(int x, int y, int c) {
    long at = long(y) * kRowBytes + x / 8;
    uint8_t bit = uint8_t(0x80 >> (x & 7));
    for (int p = 0; p < 4; ++p) {
        if (c & (1 << p)) planes[p][at] |= bit;
        else planes[p][at] &= uint8_t(~bit);
    }
}

// Pixels x1..x2 of screen row y (already clipped) in colour c.
void fill_span(int y, int x1, int x2, int c) {
    const long row = long(y) * kRowBytes;
    auto fill_byte = [&](int xb, uint8_t mask) {
        for (int p = 0; p < 4; ++p) {
            if (c & (1 << p)) planes[p][row + xb] |= mask;
            else planes[p][row + xb] &= uint8_t(~mask);
        }
    };
    const int b1 = x1 / 8, b2 = x2 / 8;
    if (b1 == b2) {
        fill_byte(b1, uint8_t((0xFF >> (x1 & 7)) & (0xFF << (7 - (x2 & 7)))));
        return;
    }
    fill_byte(b1, uint8_t(0xFF >> (x1 & 7)));
    fill_byte(b2, uint8_t(0xFF << (7 - (x2 & 7))));
    // The whole bytes between, a plane at a time.
    for (int p = 0; p < 4; ++p) std::memset(&planes[p][row + b1 + 1], (c & (1 << p)) ? 0xFF : 0, size_t(b2 - b1 - 1));
}

// A cell counts as covered by a rectangle of screen pixels when its centre
// pixel lies inside; a fill that only grazes a cell edge (the viewport origin
// at (1,1) makes that common) leaves its character standing.
void blank_covered_cells(int x1, int y1, int x2, int y2) {
    for (int r = 0; r < kTextRows; ++r) {
        int cy = r * 16 + 8;
        if (cy < y1 || cy > y2) continue;
        for (int c = 0; c < kTextCols; ++c) {
            int cx = c * 8 + 4;
            if (cx >= x1 && cx <= x2) text_shadow[r][c] = ' ';
        }
    }
}

// Fills a rectangle of screen pixels, clipped to the clip region.
void fill_screen_rect(int x1, int y1, int x2, int y2, int c) {
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    x1 = std::max(x1, clip_x1); y1 = std::max(y1, clip_y1);
    x2 = std::min(x2, clip_x2); y2 = std::min(y2, clip_y2);
    if (x1 > x2 || y1 > y2) return;
    for (int y = y1; y <= y2; ++y) fill_span(y, x1, x2, c);
    blank_covered_cells(x1, y1, x2, y2);
    screen_dirty = true;
}

void plot_screen(int x, int y) {
    if (x < clip_x1 || x > clip_x2 || y < clip_y1 || y > clip_y2) return;
    put_pixel(x, y, graphics_color);
}

// Draws character ch whole into screen cell (row, col), 0-based: glyph in the
// text colour on colour 0. Text is neither clipped nor offset by the viewport.
void draw_cell(int row, int col, uint8_t ch) {
    for (int line = 0; line < 16; ++line) {
        long at = long(row * 16 + line) * kRowBytes + col;
        uint8_t g = kFont[ch][line];
        for (int p = 0; p < 4; ++p) planes[p][at] = (text_colour & (1 << p)) ? g : 0;
    }
    text_shadow[row][col] = ch == 0 ? ' ' : char(ch);
    screen_dirty = true;
}

// Cells c1..c2 (0-based screen columns) of screen row r to colour 0.
void clear_cells(int r, int c1, int c2) {
    for (int line = 0; line < 16; ++line) {
        long at = long(r * 16 + line) * kRowBytes;
        for (int p = 0; p < 4; ++p) std::memset(&planes[p][at + c1], 0, size_t(c2 - c1 + 1));
    }
    for (int c = c1; c <= c2; ++c) text_shadow[r][c] = ' ';
    screen_dirty = true;
}

// The window's rows move up one; its last row becomes colour 0. A cell is one
// byte wide in every plane, so the window's columns are whole bytes.
void scroll_window() {
    int c1 = win_c1 - 1, n = win_c2 - win_c1 + 1;
    for (int r = win_r1 - 1; r < win_r2 - 1; ++r) {
        for (int line = 0; line < 16; ++line) {
            long to = long(r * 16 + line) * kRowBytes + c1;
            long from = to + 16L * kRowBytes;
            for (int p = 0; p < 4; ++p) std::memmove(&planes[p][to], &planes[p][from], size_t(n));
        }
        std::memcpy(&text_shadow[r][c1], &text_shadow[r + 1][c1], size_t(n));
    }
    clear_cells(win_r2 - 1, c1, win_c2 - 1);
}

void next_line() {
    text_col = 1;
    if (text_row < win_r2 - win_r1 + 1) {
        ++text_row;
    } else {
        scroll_window();
    }
}

void put_text_char(uint8_t ch) {
    if (video_mode == VIDEO_TEXT) backend_text_out(ch);
    if (ch == '\n') {
        next_line();
    } else if (ch == 7) {
        beep();
    } else {
        draw_cell(win_r1 + text_row - 2, win_c1 + text_col - 2, ch);
        if (++text_col > win_c2 - win_c1 + 1) next_line();
    }
    if (cursor_on) screen_dirty = true;
}

int clamp(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

}  // namespace

bool screen_dirty = false;

const uint8_t vga_palette[16][3] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
};

// ---- Display -----------------------------------------------------------------

bool set_video_mode(int mode) {
    if (mode == VIDEO_GRAPHICS) {
        if (!backend_open()) return false;
        adapter_reset();
        video_mode = VIDEO_GRAPHICS;
        screen_dirty = true;
        return true;
    }
    if (mode == VIDEO_TEXT) {
        backend_close();
        video_mode = VIDEO_TEXT;
        return true;
    }
    return false;
}

void video_config(int* width, int* height) {
    *width = kWidth;
    *height = kHeight;
}

void text_window(int r1, int c1, int r2, int c2) {
    r1 = clamp(r1, 1, kTextRows); r2 = clamp(r2, 1, kTextRows);
    c1 = clamp(c1, 1, kTextCols); c2 = clamp(c2, 1, kTextCols);
    if (r1 > r2 || c1 > c2) return;  // an empty window is refused, as the console does
    win_r1 = r1; win_c1 = c1; win_r2 = r2; win_c2 = c2;
    text_row = text_col = 1;
    if (cursor_on) screen_dirty = true;
}

void text_position(int row, int col) {
    text_row = clamp(row, 1, win_r2 - win_r1 + 1);
    text_col = clamp(col, 1, win_c2 - win_c1 + 1);
    if (cursor_on) screen_dirty = true;
}

void get_text_position(int* row, int* col) {
    *row = text_row;
    *col = text_col;
}

void text_color(int c) { text_colour = c & 15; }
void draw_color(int c) { graphics_color = c & 15; }

void out_text(const char* s) {
    if (!s) return;
    for (; *s; ++s) put_text_char(uint8_t(*s));
}

void out_char(int ch) { put_text_char(uint8_t(ch)); }

void fill_rect(int x1, int y1, int x2, int y2) {
    fill_screen_rect(x1 + origin_x, y1 + origin_y, x2 + origin_x, y2 + origin_y, graphics_color);
}

void frame_rect(int x1, int y1, int x2, int y2) {
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    draw_line(x1, y1, x2, y1);
    draw_line(x1, y2, x2, y2);
    draw_line(x1, y1, x1, y2);
    draw_line(x2, y1, x2, y2);
}

void draw_line(int x1, int y1, int x2, int y2) {
    x1 += origin_x; x2 += origin_x; y1 += origin_y; y2 += origin_y;
    int dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1);
    int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
    int err = dx + dy;
    for (;;) {
        plot_screen(x1, y1);
        if (x1 == x2 && y1 == y2) break;
        int e2 = 2 * err;
        if (e2 >= dy) { err += dy; x1 += sx; }
        if (e2 <= dx) { err += dx; y1 += sy; }
    }
    screen_dirty = true;
}

void plot(int x, int y) {
    plot_screen(x + origin_x, y + origin_y);
    screen_dirty = true;
}

void set_viewport(int x1, int y1, int x2, int y2) {
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    origin_x = x1;
    origin_y = y1;
    set_clip(x1, y1, x2, y2);
}

void set_clip(int x1, int y1, int x2, int y2) {
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    clip_x1 = clamp(x1, 0, kWidth - 1); clip_x2 = clamp(x2, 0, kWidth - 1);
    clip_y1 = clamp(y1, 0, kHeight - 1); clip_y2 = clamp(y2, 0, kHeight - 1);
}

void clear_screen(int form) {
    switch (form) {
    case CLEAR_SCREEN:
        for (auto& p : planes) std::memset(p, 0, sizeof p);
        blank_shadow();
        text_row = text_col = 1;
        screen_dirty = true;
        break;
    case CLEAR_CLIP:
        fill_screen_rect(clip_x1, clip_y1, clip_x2, clip_y2, 0);
        break;
    case CLEAR_WINDOW:
        for (int r = win_r1 - 1; r < win_r2; ++r) clear_cells(r, win_c1 - 1, win_c2 - 1);
        text_row = text_col = 1;
        break;
    default:
        break;
    }
}

void text_cursor(bool on) {
    if (cursor_on != on) screen_dirty = true;
    cursor_on = on;
}

// ---- Video memory --------------------------------------------------------------

void plane_mask(int m) { reg_plane_mask = m & 15; }
void write_mode(int m) { reg_write_mode = (m == 2) ? 2 : 0; }
void bit_mask(int m) { reg_bit_mask = m & 255; }

uint8_t video_read(long offset) {
    if (offset < 0 || offset >= kPlaneBytes) return 0;
    for (int p = 0; p < 4; ++p) latches[p] = planes[p][offset];
    return latches[0];
}

// Write mode 0: each plane the map mask reaches takes the byte. Write mode 2:
// the byte's low four bits are a colour, plane p takes bit p of it for every
// pixel. In both, the bit mask selects the pixels that change; the others come
// from the latches, which hold whatever the last video_read loaded.
void video_write(long offset, uint8_t value) {
    if (offset < 0 || offset >= kPlaneBytes) return;
    uint8_t sel = uint8_t(reg_bit_mask);
    for (int p = 0; p < 4; ++p) {
        if (!(reg_plane_mask & (1 << p))) continue;
        uint8_t data = reg_write_mode == 2 ? ((value & (1 << p)) ? 0xFF : 0x00) : value;
        planes[p][offset] = uint8_t((data & sel) | (latches[p] & ~sel));
    }
    screen_dirty = true;
}

int pixel_at(int x, int y) {
    if (x < 0 || x >= kWidth || y < 0 || y >= kHeight) return 0;
    long at = long(y) * kRowBytes + x / 8;
    int shift = 7 - (x & 7), c = 0;
    for (int p = 0; p < 4; ++p) c |= ((planes[p][at] >> shift) & 1) << p;
    return c;
}

// ---- Screen snapshot ---------------------------------------------------------

static_assert(sizeof(ScreenSnapshot::planes) == sizeof planes, "snapshot planes");
static_assert(sizeof(ScreenSnapshot::text) == kTextRows * kTextCols, "snapshot text cells");

namespace {
// Every field of a snapshot paired with the state it holds, named once for
// both directions: kept = live when saving, live = kept when restoring.
template <bool Save, class Snapshot>
void transfer(Snapshot& s) {
    auto io = [](auto& live, auto& kept) {
        if constexpr (Save) kept = live;
        else live = kept;
    };
    io(reg_plane_mask, s.plane_mask);
    io(reg_write_mode, s.write_mode);
    io(reg_bit_mask, s.bit_mask);
    io(origin_x, s.origin_x);
    io(origin_y, s.origin_y);
    io(clip_x1, s.clip_x1);
    io(clip_y1, s.clip_y1);
    io(clip_x2, s.clip_x2);
    io(clip_y2, s.clip_y2);
    io(graphics_color, s.graphics_colour);
    io(win_r1, s.win_r1);
    io(win_c1, s.win_c1);
    io(win_r2, s.win_r2);
    io(win_c2, s.win_c2);
    io(text_row, s.text_row);
    io(text_col, s.text_col);
    io(text_colour, s.text_colour);
    io(cursor_on, s.cursor);
}
}  // namespace

void screen_snapshot(ScreenSnapshot* out) {
    std::memcpy(out->planes, planes, sizeof planes);
    std::memcpy(out->latches, latches, sizeof latches);
    for (int r = 0; r < kTextRows; ++r) std::memcpy(out->text[r], text_shadow[r], kTextCols);
    transfer<true>(*out);
}

void screen_restore(const ScreenSnapshot& in) {
    std::memcpy(planes, in.planes, sizeof planes);
    std::memcpy(latches, in.latches, sizeof latches);
    for (int r = 0; r < kTextRows; ++r) std::memcpy(text_shadow[r], in.text[r], kTextCols);
    transfer<false>(in);
    screen_dirty = true;
}

// ---- For the backends ------------------------------------------------------------

const char* adapter_text_row(int row) {
    static const char blank[kTextCols + 1] =
        "                                                                                ";
    if (row < 1 || row > kTextRows) return blank;
    return text_shadow[row - 1];
}

namespace {
// expand[p][b]: the eight pixels of plane byte b as colour bits of plane p,
// leftmost pixel first in memory, so a row byte becomes 8 pixels in four ORs.
uint64_t expand[4][256];
const bool expand_ready = [] {
    for (int p = 0; p < 4; ++p)
        for (int b = 0; b < 256; ++b) {
            uint8_t px[8];
            for (int i = 0; i < 8; ++i) px[i] = uint8_t(((b >> (7 - i)) & 1) << p);
            std::memcpy(&expand[p][b], px, 8);
        }
    return true;
}();
}  // namespace

void compose_frame(uint8_t* out) {
    for (long at = 0; at < kPlaneBytes; ++at) {
        uint64_t v = expand[0][planes[0][at]] | expand[1][planes[1][at]] |
                     expand[2][planes[2][at]] | expand[3][planes[3][at]];
        std::memcpy(out + at * 8, &v, 8);
    }
    if (cursor_on) {
        int r = win_r1 + text_row - 2, c = win_c1 + text_col - 2;
        if (r >= 0 && r < kTextRows && c >= 0 && c < kTextCols) {
            for (int y = r * 16; y < r * 16 + 16; ++y)
                std::memset(out + y * kWidth + c * 8, text_colour, 8);
        }
    }
    int px, py;
    if (!backend_shows_pointer() && mousedrv_pointer_visible(&px, &py)) {
        for (int dy = 0; dy < kPointerArrowRows; ++dy) {
            for (int dx = 0; pointer_arrow[dy][dx]; ++dx) {
                int x = px + dx, y = py + dy;
                if (x >= kWidth || y >= kHeight) continue;
                char k = pointer_arrow[dy][dx];
                if (k == 'X') out[y * kWidth + x] = 0;
                else if (k == 'o') out[y * kWidth + x] = 15;
            }
        }
    }
}

void adapter_reset() {
    for (auto& p : planes) std::memset(p, 0, sizeof p);
    std::memset(latches, 0, sizeof latches);
    reg_plane_mask = 15;
    reg_write_mode = 0;
    reg_bit_mask = 255;
    origin_x = origin_y = 0;
    clip_x1 = clip_y1 = 0;
    clip_x2 = kWidth - 1;
    clip_y2 = kHeight - 1;
    graphics_color = 15;
    win_r1 = win_c1 = 1;
    win_r2 = kTextRows;
    win_c2 = kTextCols;
    text_row = text_col = 1;
    text_colour = 7;
    cursor_on = false;
    blank_shadow();
    screen_dirty = true;
}

void platform_reset() {
    adapter_reset();
    video_mode = VIDEO_TEXT;
    keyboard_reset();
    mousedrv_reset_state();
}

const char* const pointer_arrow[kPointerArrowRows] = {
    "X",          "XX",          "XoX",         "XooX",
    "XoooX",      "XooooX",      "XoooooX",     "XooooooX",
    "XoooooooX",  "XooooooooX",  "XoooooXXXXX", "XooXooX",
    "XoX XooX",   "XX  XooX",    "X    XooX",   "     XooX",
    "      XX",
};
