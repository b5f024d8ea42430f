// SPDX-License-Identifier: GPL-2.0-or-later
// An index that cannot be read is reported in the message window, whatever
// text window the search left current: the menu bar on row 1 and the
// compound-word panel keep what they show.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "data/fileio.h"
#include "entry/combos.h"
#include "lookup/search.h"
#include "lookup/strokes.h"
#include "tests/support/fixture.h"
#include "tests/support/lookup_support.h"
#include "tests/support/session.h"
#include "ui/headless.h"
#include "ui/screen.h"
#include "ui/zones.h"

namespace {

struct Route {
    const char* name;
    std::vector<const char*> errors;  // each reported for some failing operation
    std::function<void()> run;        // queues its input, then searches
};

const uint8_t kZhong[3] = {0xD6, 0xD0, 0};

const std::vector<Route> kRoutes = {
    {"pinyin", {"Pinyin index seek error"}, [] {
         script_text("zhong\r");
         search_pinyin();
     }},
    {"stroke count", {"Stroke-count index seek error"}, [] { search_stroke_count(4); }},
    {"guobiao", {"Guobiao index seek error"}, [] { search_gbcode(kZhong); }},
    {"radical", {"Rad index seek error", "Radical index seek error"}, [] {
         current_zone = ZoneId(ZONE_PANEL + 29);  // chart record 29: radical 30
         search_radical();
     }},
    {"stroke order", {"sc index file seek error", "main dbf seek error"}, [] {
         std::strcpy(drawn_strokes, "241");
         drawn_count = 3;
         strokes_drawn = 1;
         search_stroke_order();
     }},
};

class ErrorReport : public ::testing::Test {
protected:
    FixtureDir dir;
    void SetUp() override { write_standard_fixture(); }
    void TearDown() override { tl_fail_nth(0); }
};

// Every operation of every search is made to fail in turn. The menu bar stays
// on row 1 each time; each seek error is reported, and one that waits for a key
// is on view in the message window while it waits (the script runs out there).
TEST_F(ErrorReport, FailedSeeksOfEverySearchLeaveTheMenuBar) {
    open_harness();
    draw_lookup_menu();
    const std::string menu = screen_row(1);
    ASSERT_NE(menu.find("Look up by:"), std::string::npos);

    for (const Route& route : kRoutes) {
        std::vector<bool> reported(route.errors.size(), false);
        for (long n = 1;; ++n) {
            open_harness();
            draw_lookup_menu();
            clear_work();
            testing::internal::CaptureStderr();
            tl_fail_nth(n);
            const int status = run_guarded(route.run);
            const bool failed_one = tl_operation_count() >= n;
            tl_fail_nth(0);
            const std::string err = testing::internal::GetCapturedStderr();
            EXPECT_EQ(screen_row(1), menu) << route.name << ", operation " << n << " failing";
            for (size_t e = 0; e < route.errors.size(); ++e) {
                if (err.find(route.errors[e]) == std::string::npos) continue;
                reported[e] = true;
                if (status == -1) {  // waiting for the key that ends the report
                    EXPECT_TRUE(screen_shows(route.errors[e], MESSAGE_TOP, MESSAGE_BOTTOM))
                        << route.name << ", operation " << n << " failing";
                }
            }
            if (!failed_one) break;  // the search ran all its operations
        }
        for (size_t e = 0; e < route.errors.size(); ++e)
            EXPECT_TRUE(reported[e]) << route.name << ": \"" << route.errors[e] << "\" never reported";
    }
}

// With the compound-word panel shown, a search's report leaves the panel's
// lines as they are and appears in the message window.
TEST_F(ErrorReport, FailedSeekBesideThePanelLeavesThePanel) {
    open_harness();
    draw_lookup_menu();
    clear_work();
    load_combos(standard_offset(0xD6D0));
    show_combo_page(0);
    std::vector<std::string> panel;
    for (int row = 3; row <= 23; ++row) panel.push_back(headless_text_row(row).substr(39));
    ASSERT_NE(panel[2].find_first_not_of(' '), std::string::npos) << "the fixture's first line is shown";

    testing::internal::CaptureStderr();
    tl_fail_nth(1);  // the index seek
    EXPECT_EQ(run_guarded([] { search_gbcode(kZhong); }), -1);
    tl_fail_nth(0);
    testing::internal::GetCapturedStderr();

    for (int row = 3; row <= 23; ++row)
        EXPECT_EQ(headless_text_row(row).substr(39), panel[size_t(row - 3)]) << "panel row " << row - 2;
    EXPECT_TRUE(screen_shows("Guobiao index seek error", MESSAGE_TOP, MESSAGE_BOTTOM));
}

}  // namespace
