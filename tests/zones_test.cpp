// SPDX-License-Identifier: GPL-2.0-or-later
// The hot-zone map, the pointer handler and the layer over the mouse driver.
#include <gtest/gtest.h>

#include "ui/backend.h"
#include "ui/headless.h"
#include "ui/mouse.h"
#include "ui/platform.h"
#include "ui/zones.h"

namespace {

// Drives the zone map and the pointer handler through the headless backend, so no real mouse is
// needed. Each test starts with a fresh map, a reset driver and the handler installed for event
// mask 2, the press events. Tests fill rectangles of cells with zone numbers, feed in events by
// pixel and then read the shared globals the handler leaves behind: row, column, zone, event and
// buttons. Those globals outlive a test, which is why both setup and teardown reset them.
class Zones : public ::testing::Test {
protected:
    void SetUp() override {
        headless_reset();
        platform_reset();
        zones_reset();
        mouse_reset_state();
        ASSERT_TRUE(zone_map_create());
        ASSERT_EQ(mouse_reset(), 1);
        event_mask = 2;
        mouse_handler(event_mask);
    }
    void TearDown() override {
        zones_reset();
        mouse_reset_state();
    }
};

TEST_F(Zones, ClickReadsTheCellUnderIt) {
    zone_fill(1, 1, 1, 1, 7);
    zone_fill(80, 30, 80, 30, 9);
    zone_fill(2, 1, 2, 1, 5);
    struct Case { const char* name; int x, y; int row, col; ZoneId zone; };
    // A cell is 8 pixels wide and 16 high, and rows and columns count from 1: pixel (320, 240)
    // gives column 320/8+1 = 41 and row 240/16+1 = 16.
    const Case kCases[] = {
        {"top left pixel", 0, 0, 1, 1, 7},
        {"last pixel of cell (1,1)", 7, 15, 1, 1, 7},
        {"first pixel of cell (1,2)", 8, 0, 1, 2, 5},
        {"bottom right pixel", 639, 479, 30, 80, 9},
        {"outside the screen is clamped", 700, 500, 30, 80, 9},
        {"an untouched cell holds 255", 320, 240, 16, 41, ZONE_NONE},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // Cleared before each click so that a zone left by the case before cannot pass. In the
        // case that expects ZONE_NONE, the row and column checks show that the handler ran.
        current_zone = ZONE_NONE;
        mouse_event(2, 1, c.x, c.y);
        EXPECT_EQ(pointer_row, c.row);
        EXPECT_EQ(pointer_column, c.col);
        EXPECT_EQ(current_zone, c.zone);
        EXPECT_EQ(pointer_event, 2);
        EXPECT_EQ(pointer_buttons, 1);
    }
    EXPECT_TRUE(unread_key('x'));       // no Enter was pushed by any of them
}

TEST_F(Zones, BackgroundClickPushesOneEnter) {
    zone_fill(1, 1, 80, 30, ZONE_BACKGROUND);
    script_click(100, 100);
    EXPECT_TRUE(key_ready());            // the press: Enter held back
    EXPECT_EQ(current_zone, ZONE_BACKGROUND);
    // With one Enter already waiting, this press must not queue another; the single 13 read below
    // proves it.
    mouse_event(2, 1, 200, 200);         // a second click before the Enter is read
    EXPECT_EQ(current_zone, ZONE_BACKGROUND);
    EXPECT_EQ(read_key(), 13);
    EXPECT_FALSE(key_ready());           // the release is not in mask 2: no second Enter
    EXPECT_THROW(read_key(), ScriptDone);
}

TEST_F(Zones, MaskSelectsTheEventsThatReachTheHandler) {
    zone_fill(1, 1, 80, 30, 1);
    mouse_event(1, 0, 100, 100);         // movement, mask 2
    EXPECT_EQ(current_zone, ZONE_NONE);
    mouse_event(4, 0, 100, 100);         // release
    EXPECT_EQ(current_zone, ZONE_NONE);
    // 31 sets the five lowest bits, so event 1, which mask 2 kept out, now passes. The mask takes
    // effect through the mouse_handler call, made here as in the setup.
    event_mask = 31;
    mouse_handler(event_mask);
    mouse_event(1, 1, 100, 100);
    EXPECT_EQ(current_zone, 1);
    EXPECT_EQ(pointer_event, 1);
}

TEST_F(Zones, HandlerDropsACallWhileOneRuns) {
    zone_fill(1, 1, 80, 30, 3);
    // Simulates a call arriving in the middle of another. The handler is called directly, so the
    // mask plays no part; the dropped call leaves current_zone alone, and a completed one sets the
    // flag back to 0.
    handler_busy = 1;
    pointer_handler(2, 1, 100, 100);
    EXPECT_EQ(current_zone, ZONE_NONE);
    handler_busy = 0;
    pointer_handler(2, 1, 100, 100);
    EXPECT_EQ(current_zone, 3);
    EXPECT_EQ(handler_busy, 0);
}

TEST_F(Zones, FillTakesColumnsThenRows) {
    zone_fill(66, 23, 79, 23, 11);
    // The scan goes one row and at least one column beyond the filled strip on each side, so a
    // fill that is one cell too large also fails.
    for (int row = 22; row <= 24; ++row)
        for (int col = 64; col <= 80; ++col) {
            bool in = row == 23 && col >= 66 && col <= 79;
            EXPECT_EQ(zone_at(row, col), in ? 11 : ZONE_NONE) << row << "," << col;
        }
    zone_fill(1, 5, 80, 4, 0);           // r2 < r1: no row
    EXPECT_EQ(zone_at(4, 1), ZONE_NONE);
    EXPECT_EQ(zone_at(5, 1), ZONE_NONE);
    zone_fill(-5, 29, 100, 40, 6);       // strays outside the map: cut to it
    EXPECT_EQ(zone_at(30, 80), 6);
    EXPECT_EQ(zone_at(29, 1), 6);
    EXPECT_EQ(zone_at(0, 1), ZONE_NONE);
    EXPECT_EQ(zone_at(31, 1), ZONE_NONE);
}

TEST_F(Zones, ShowAndHideDoNotNest) {
    mouse_hide();
    EXPECT_FALSE(headless_pointer_shown());
    mouse_show();
    // Two shows and one hide end hidden, and two hides and one show end shown. A nesting counter
    // would fail both checks.
    mouse_show();
    mouse_hide();
    EXPECT_FALSE(headless_pointer_shown());
    mouse_hide();
    mouse_hide();
    mouse_show();
    EXPECT_TRUE(headless_pointer_shown());
    EXPECT_EQ(pointer_shown, 1);
    EXPECT_EQ(mouse_reset(), 1);         // the reset hides the pointer
    EXPECT_FALSE(headless_pointer_shown());
    EXPECT_EQ(pointer_shown, 0);
}

TEST_F(Zones, MoveReadsBackTheDriversPosition) {
    current_zone = 42;
    mouse_move(400, 240);
    EXPECT_EQ(pointer_x, 400);
    EXPECT_EQ(pointer_y, 240);
    // The arguments are left, top, right, bottom: (400, 240) is pulled back to (300, 200), and (0,
    // 0) below to (10, 20).
    mouse_limit(10, 20, 300, 200);       // the stroke pad narrows the range
    mouse_move(400, 240);
    EXPECT_EQ(pointer_x, 300);
    EXPECT_EQ(pointer_y, 200);
    EXPECT_EQ(current_zone, 42);         // the move is no event
    mouse_event(2, 1, 0, 0);             // events are confined too
    EXPECT_EQ(pointer_x, 10);
    EXPECT_EQ(pointer_y, 20);
}

TEST_F(Zones, NoDriver) {
    // The setup has already had a 1 from mouse_reset, so the 0 comes from taking the driver away.
    headless_set_mouse(false);
    EXPECT_EQ(mouse_reset(), 0);
}

}  // namespace
