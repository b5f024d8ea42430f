// SPDX-License-Identifier: GPL-2.0-or-later
// The candidates beside the stroke pad: after each accepted stroke the
// characters whose stroke shapes are nearest the drawing stand left of the
// pad, best first, whatever order the strokes were drawn in; a click on one
// opens its entry and keeps the strokes. In edit mode, and without
// tarnelo3.shp, the area stays empty.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "app/loop.h"
#include "data/streams.h"
#include "entry/save.h"
#include "lookup/search.h"
#include "lookup/strokes.h"
#include "tests/support/fixture.h"
#include "tests/support/lookup_support.h"
#include "tests/support/session.h"
#include "ui/headless.h"
#include "ui/screen.h"
#include "ui/zones.h"

namespace {

using Points = std::vector<std::pair<int, int>>;
using Stroke = std::pair<std::pair<int, int>, std::pair<int, int>>;

// A drag along the corners given, a few points between each two.
void drag(const Points& corners) {
    Points p{corners[0]};
    for (size_t i = 1; i < corners.size(); ++i)
        for (int s = 1; s <= 4; ++s)
            p.push_back({corners[i - 1].first + (corners[i].first - corners[i - 1].first) * s / 4,
                         corners[i - 1].second + (corners[i].second - corners[i - 1].second) * s / 4});
    script_drag(p);
}

// 口 in a box on the pad: its left side, the top with the right side (one
// turning stroke), the bottom.
const Points kLeft = {{430, 100}, {430, 220}}, kTurn = {{430, 100}, {550, 100}, {550, 220}},
             kBottom = {{430, 220}, {550, 220}};

// The cell of candidate i (x, y of its 24x24 glyph), row-major, ten a row.
std::pair<int, int> candidate_cell(int i) { return {8 + 32 * (i % 10), 32 + 32 * (i / 10)}; }

// The candidate cell that shows 口, or -1.
int cell_of_kou() {
    const std::string kou = glyph_bitmap(0xBFDA);
    for (int i = 0; i < 20; ++i) {
        const auto [x, y] = candidate_cell(i);
        if (cell_shows(x, y, kou)) return i;
    }
    return -1;
}

TEST(Candidates, KouDrawnInAnyOrderIsAmongTheFirstAndOpensItsEntry) {
    FixtureDir dir;
    if (!copy_bundled_dictionary()) GTEST_SKIP() << "no bundled dictionary";
    struct Case { const char* name; std::vector<Points> strokes; int within; };
    const Case cases[] = {
        {"as written", {kLeft, kTurn, kBottom}, 5},  // 囗, 日 and 曰 are of its shape too
        {"bottom first", {kBottom, kLeft, kTurn}, 10},
        {"turn first, then left and bottom", {kTurn, kBottom, kLeft}, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start_at_lookup_screen();
        script_click(200, 8);  // "Drawing"
        for (const Points& s : c.strokes) drag(s);
        ASSERT_EQ(run_session(), -1);
        EXPECT_NE(row_text(2, 2, 40).find("Nearest by shape"), std::string::npos) << row_text(2, 2, 40);
        save_screen(std::string("candidates_") + (c.within == 5 ? "written" : "order"));
        const int cell = cell_of_kou();
        ASSERT_GE(cell, 0) << "口 is not among the candidates";
        EXPECT_LT(cell, c.within);

        // A click on it: the entry of 口, and the strokes stay for eXit/done.
        const auto [x, y] = candidate_cell(cell);
        script_click(x + 12, y + 12);
        run_main_loop();
        EXPECT_TRUE(screen_shows("kou", 25, 30)) << "the entry of 口";
        EXPECT_EQ(drawn_count, 3);
        close_data_files();
    }
}

// No candidates in edit mode (the pad draws the entry's new strokes), nor
// without the shapes, whose absence is told once.
TEST(Candidates, NoneInEditModeNorWithoutShapes) {
    FixtureDir dir;
    if (!copy_bundled_dictionary()) GTEST_SKIP() << "no bundled dictionary";
    start_at_lookup_screen();
    script_alt('g');
    script_text("bfda\r");
    script_alt('e');
    script_alt('o');  // strOkes: the pad for the entry under edit
    for (const Points& s : {kLeft, kTurn, kBottom}) drag(s);
    ASSERT_EQ(run_session(), -1);
    EXPECT_EQ(cell_of_kou(), -1);
    EXPECT_EQ(row_text(2, 2, 40).find("Nearest"), std::string::npos);
    close_data_files();

    std::remove("tarnelo3.shp");
    start_at_lookup_screen();
    script_click(200, 8);
    for (const Points& s : {kLeft, kTurn, kBottom}) drag(s);
    testing::internal::CaptureStderr();
    ASSERT_EQ(run_session(), -1);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "tarnelo3.shp is missing; drawing finds characters by their stroke classes.\n");
    EXPECT_EQ(cell_of_kou(), -1);
    EXPECT_STREQ(drawn_strokes, "241") << "the classes still go on";
    close_data_files();
}

}  // namespace
