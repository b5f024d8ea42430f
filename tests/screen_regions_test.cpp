// SPDX-License-Identifier: GPL-2.0-or-later
// The screen regions' exact edges: each clearing paints its rectangle, one
// pixel in from the drawing origin, resets the zones it covers and leaves its
// neighbours alone.
#include <gtest/gtest.h>

#include "data/streams.h"
#include "tests/support/fixture.h"
#include "tests/support/session.h"
#include "ui/headless.h"
#include "ui/mouse.h"
#include "ui/platform.h"
#include "ui/screen.h"
#include "ui/zones.h"

namespace {

constexpr int kMarker = 3;     // a colour no region uses
constexpr ZoneId kStale = 77;  // a zone id no region sets

struct Pixel { int x, y, want; };
struct Cell { int row, col; ZoneId want; };
struct Region {
    const char* name;
    void (*clear)();
    Pixel pixels[8];   // the first and last pixel inside on each side, with the one outside
    Cell cells[4];
};

TEST(Regions, EachClearingPaintsAndResetsExactlyItsRectangle) {
    FixtureDir dir;
    write_standard_fixture();
    new_session();
    script_key(' ');
    ASSERT_EQ(run_session(), -1);  // the lookup screen

    const Region regions[] = {
        {"work area", clear_upper_work,
         {{6, 100, 8}, {5, 100, kMarker}, {639, 100, 8}, {100, 17, 8}, {100, 16, kMarker},
          {100, 378, 8}, {100, 379, kMarker}, {100, 400, kMarker}},
         {{2, 1, 0}, {24, 79, 0}, {25, 40, kStale}, {10, 80, kStale}}},
        {"left work area", clear_left_work,
         {{6, 100, 8}, {5, 100, kMarker}, {307, 100, 8}, {308, 100, kMarker}, {100, 17, 8},
          {100, 16, kMarker}, {100, 378, 8}, {100, 379, kMarker}},
         {{2, 1, 0}, {24, 37, 0}, {24, 38, kStale}, {25, 10, kStale}}},
        {"message window", open_message_window,
         {{6, 400, 7}, {5, 400, kMarker}, {635, 400, 7}, {636, 400, kMarker}, {100, 381, 7},
          {100, 380, kMarker}, {100, 473, 7}, {100, 474, kMarker}},
         {{25, 1, 0}, {30, 79, 0}, {24, 40, kStale}, {30, 80, kStale}}},
    };
    for (const Region& r : regions) {
        SCOPED_TRACE(r.name);
        mouse_hide();
        draw_color(kMarker);
        fill_rect(-1, 15, 638, 478);  // screen pixels 0-639, 16-479
        mouse_show();
        zone_fill(1, 2, 80, 30, kStale);
        r.clear();
        for (const Pixel& p : r.pixels) EXPECT_EQ(pixel_at(p.x, p.y), p.want) << p.x << "," << p.y;
        for (const Cell& c : r.cells) EXPECT_EQ(zone_at(c.row, c.col), c.want) << c.row << "," << c.col;
    }
    close_data_files();
}

}  // namespace
