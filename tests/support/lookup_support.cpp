// SPDX-License-Identifier: GPL-2.0-or-later
#include "tests/support/lookup_support.h"

#include "app/startup.h"
#include "tests/support/fixture.h"
#include "tests/support/session.h"
#include "ui/glyphs.h"
#include "ui/headless.h"
#include "ui/platform.h"
#include "ui/screen.h"

// Prepares sessions for the lookup tests and compares screen pixels with bitmaps cut from data
// files in the current directory. Both ways of starting call new_session first, so input is queued
// after them.
void start_at_lookup_screen() {
    new_session();
    script_key(13);  // any key leaves the title screen
}

void open_harness() {
    new_session();
    init_display();
    open_data_files();
    message_window_text();
}

// Records are 76 bytes, so radical 2 starts at byte 76.
std::string chart_bitmap(int r) { return read_file("tarnelo3.rad").substr(size_t(r - 1) * 76, 72); }

std::string glyph_bitmap(uint16_t gb) {
    long at = f24_offset(uint8_t(gb >> 8), uint8_t(gb & 0xFF));
    return read_file("tarnelo.f24").substr(size_t(at), 72);
}

bool cell_shows(int x, int y, const std::string& bitmap) {
    if (bitmap.size() != 72) return false;
    for (int r = 0; r < 24; ++r)
        for (int c = 0; c < 24; ++c) {
            // Three bytes a row, highest bit leftmost: r = 1, c = 10 reads bit 5 of byte 4.
            bool ink = (uint8_t(bitmap[size_t(r * 3 + c / 8)]) >> (7 - c % 8)) & 1;
            if (pixel_at(x + c, y + r) != (ink ? 0 : 15)) return false;
        }
    return true;
}

std::set<int> cell_colours(int row, int col) {
    std::set<int> s;
    // Row 2 spans y 16-31; column 3 spans x 16-23.
    for (int y = 16 * (row - 1); y < 16 * row; ++y)
        for (int x = 8 * (col - 1); x < 8 * col; ++x) s.insert(pixel_at(x, y));
    return s;
}

std::string row_text(int row, int col, int n) { return headless_text_row(row).substr(size_t(col - 1), size_t(n)); }
