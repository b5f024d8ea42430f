// SPDX-License-Identifier: GPL-2.0-or-later
#include "lookup/radicals.h"

#include <cstdio>
#include <cstring>

#include "data/fileio.h"
#include "data/streams.h"
#include "ui/glyphs.h"
#include "ui/mouse.h"
#include "ui/platform.h"
#include "ui/screen.h"
#include "ui/zones.h"

RadicalChartEntry current_radical;
int chart_screen = 0;

namespace {

// Chart cells take zone ids 19 up; 254 and 255 have fixed meanings, so a
// screen draws at most 235 records. The first screen is the file's first 235
// records, the second the records after them.
constexpr int kMaxChartRecords = ZONE_EXIT_TO_DOS - ZONE_PANEL;
constexpr int kPerColumn = 11;

// Reads the next chart record; a short read (the end of the chart) leaves
// entry as it was, so a torn trailing record never reaches current_radical.
bool read_chart_record(RadicalChartEntry& entry) {
    RadicalChartEntry next;
    if (tl_read(&next, sizeof next, xradchartptr) != sizeof next) return false;
    entry = next;
    return true;
}

// The second screen's cells stop below the page codes, which its caption
// carries.
int cells_on(int screen) { return screen == 0 ? kMaxChartRecords : ZONE_PAGE_UP - ZONE_PANEL; }

bool second_screen_exists() {
    return tl_valid_offset(xradchartptr, int64_t(kMaxChartRecords) * int64_t(sizeof(RadicalChartEntry)),
                           sizeof(RadicalChartEntry));
}

// Draws the records of a screen column by column, each cell its zone from 19;
// the first screen writes under each full column its last radical's number.
void draw_chart_cells(int screen) {
    text_window(24, 2, 24, 70);  // the number row under the chart
    tl_seek(xradchartptr, long(screen) * kMaxChartRecords * long(sizeof(RadicalChartEntry)));
    int x = 8, y = 16, column = 1, drawn = 0;
    ZoneId zone = ZONE_PANEL;
    while (drawn < cells_on(screen) && read_chart_record(current_radical)) {
        text_position(1, column);
        draw_radical(current_radical.chart_bitmap, 15, x, y);
        // Each rectangle reaches one cell into the radical below and the column
        // to the right; the later radical overwrites the shared cells, so every
        // radical owns the gap under its bitmap.
        zone_fill(int16_t(x / 8 + 1), int16_t(y / 16 + 1), int16_t((x + 24) / 8 + 1),
                  int16_t((y + 32) / 16 + 1), zone);
        y += 32;
        ++zone;
        ++drawn;
        if (drawn % kPerColumn == 0) {
            if (screen == 0) {
                // A full column: its last radical's number goes under it.
                char number[8];
                std::snprintf(number, sizeof number, "%d", current_radical.chart_radical);
                for (const char* p = number; *p; ++p) out_char(*p);
            }
            column += 3;
            x += 24;
            y = 16;
        }
    }
    draw_chart_grid();
}

// Draws a screen and its message; the second screen's says what its forms
// are and how to go back ("<Page Down>" is also a button).
void show_chart_screen(int screen) {
    list_context = 'r';
    chart_screen = screen;
    mouse_hide();
    draw_chart_cells(screen);
    open_message_window();
    if (screen == 0) {
        out_text("Select radical content of the character you are looking up.");
    } else {
        out_text("Side and simplified forms: each finds the characters of its radical.");
        text_position(2, 1);
        out_text("<Page Down> the whole chart");
        zone_fill(MESSAGE_LEFT, MESSAGE_TOP + 1, MESSAGE_LEFT + 10, MESSAGE_TOP + 1, ZONE_PAGE_DOWN);
    }
    mouse_show();
}

}  // namespace

void show_radical_chart() { show_chart_screen(0); }

bool turn_chart(int code, ZoneId zone) {
    // A page key comes with zone 255; on the first screen a click on cell 181
    // or 182 carries 200 or 201 as its zone and code, and is that cell.
    const bool caption = chart_screen == 1 && zone == ZONE_PAGE_DOWN;
    if (zone != ZONE_NONE && !caption) return false;
    const int screen = code == ZONE_PAGE_UP ? 1 : code == ZONE_PAGE_DOWN ? 0 : -1;
    if (screen < 0) return false;
    if (screen != chart_screen && (screen == 0 || second_screen_exists())) {
        clear_work();
        show_chart_screen(screen);
    }
    return true;
}

int chart_record_at(ZoneId zone) {
    const int cell = int(zone) - ZONE_PANEL;
    if (cell < 0 || cell >= cells_on(chart_screen)) return -1;
    return chart_screen * kMaxChartRecords + cell;
}

bool find_radical(int16_t n) {
    // The record already loaded is kept without reading. A zeroed buffer (no
    // record read yet) is not radical 0 of the chart.
    if (current_radical.chart_radical == n && n != 0) return true;
    tl_seek(xradchartptr, 0);
    RadicalChartEntry entry;
    while (read_chart_record(entry)) {
        if (entry.chart_radical == n) {
            current_radical = entry;
            return true;
        }
    }
    return false;
}

void radicals_reset() {
    std::memset(&current_radical, 0, sizeof current_radical);
    chart_screen = 0;
}
