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

namespace {

// Chart cells take zone ids 19 up; 254 and 255 have fixed meanings, so a
// longer chart file is drawn up to its 235th record.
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

}  // namespace

void show_radical_chart() {
    list_context = 'r';
    mouse_hide();
    text_window(24, 2, 24, 70);  // the number row under the chart
    tl_seek(xradchartptr, 0);
    int x = 8, y = 16, column = 1, drawn = 0;
    ZoneId zone = ZONE_PANEL;
    while (drawn < kMaxChartRecords && read_chart_record(current_radical)) {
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
            // A full column: its last radical's number goes under it.
            char number[8];
            std::snprintf(number, sizeof number, "%d", current_radical.chart_radical);
            for (const char* p = number; *p; ++p) out_char(*p);
            column += 3;
            x += 24;
            y = 16;
        }
    }
    draw_chart_grid();
    open_message_window();
    out_text("Select radical content of the character you are looking up.");
    mouse_show();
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

void radicals_reset() { std::memset(&current_radical, 0, sizeof current_radical); }
