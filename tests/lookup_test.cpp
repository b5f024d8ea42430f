// SPDX-License-Identifier: GPL-2.0-or-later
// The lookup routes as a user meets them: a prompt or the radical chart, the
// result grid, the entry of a single match.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "app/loop.h"
#include "data/streams.h"
#include "entry/combos.h"
#include "lookup/radicals.h"
#include "lookup/search.h"
#include "tests/support/fixture.h"
#include "tests/support/lookup_support.h"
#include "tests/support/session.h"
#include "ui/headless.h"
#include "ui/platform.h"
#include "ui/screen.h"
#include "ui/zones.h"

namespace {

// Top-left pixel of the image of grid cell i (the glyph lands on x / 8 * 8).
int cell_x(int i) { return 8 + 32 * (i / 11); }
int cell_y(int i) { return 32 + 32 * (i % 11); }

// A dictionary of these records: their indexes, a chart of chart_size
// radicals, the fonts and no compound words.
void write_dictionary(const std::vector<CharacterRecord>& recs, int chart_size = 214) {
    write_database(recs);
    write_indexes();
    write_chart(chart_size);
    write_fonts();
    write_combos({});
}

// n records of the given stroke count with GB codes B0A1 upward, all of
// radical 1; with radical_each, record i has radical i + 1 of a chart of n.
void write_many(int n, int16_t strokes, bool radical_each = false) {
    std::vector<CharacterRecord> recs;
    for (int i = 0; i < n; ++i)
        recs.push_back(make_record(int16_t(radical_each ? i + 1 : 1), strokes, "yi", "generated", "1", "1",
                                   uint16_t(((0xB0 + i / 94) << 8) | (0xA1 + i % 94))));
    write_dictionary(recs, radical_each ? n : 214);
}

class LookupTest : public ::testing::Test {
protected:
    FixtureDir dir;
};

// Each typed route: what the prompt returns decides between the grid, the
// entry of the only match, and a cancel that only clears.
TEST_F(LookupTest, TypedRoutes) {
    write_standard_fixture();
    enum Shows { GRID, ENTRY, CLEARED };
    struct Case { const char* name; char alt; const char* typed; Shows shows; int count; uint16_t entry_gb; };
    const Case cases[] = {
        {"pinyin in capitals", 'p', "ZHONG\r", GRID, 2, 0},
        {"pinyin, one match", 'p', "shi\r", ENTRY, 1, 0xCAAE},
        {"pinyin with u-umlaut from the keyboard", 'p', "n\x81\r", ENTRY, 1, 0xC5AE},
        {"pinyin with v for u-umlaut", 'p', "nv\r", ENTRY, 1, 0xC5AE},
        {"pinyin with V for u-umlaut", 'p', "NV\r", ENTRY, 1, 0xC5AE},
        {"pinyin, nothing typed", 'p', "\r", CLEARED, 0, 0},
        {"pinyin, no match", 'p', "xyz\r", GRID, 0, 0},
        {"pinyin, a prefix is no match", 'p', "zhon\r", GRID, 0, 0},
        {"stroke count 3", 's', "3x\r", GRID, 4, 0},
        {"stroke count 10", 's', "10\r", ENTRY, 1, 0xB0A1},
        {"stroke count x cancels", 's', "x\r", CLEARED, 0, 0},
        {"GB code", 'g', "B0A1\r", ENTRY, 1, 0xB0A1},
        {"GB code of two readings: the first", 'g', "b3a4\r", ENTRY, 1, 0xB3A4},
        {"GB code 0000 cancels", 'g', "0000\r", CLEARED, 0, 0},
    };
    for (const Case& c : cases) {
        start_at_lookup_screen();
        script_alt(c.alt);
        script_text(c.typed);
        EXPECT_EQ(run_session(), -1) << c.name;
        EXPECT_EQ(results.count, c.count) << c.name;
        switch (c.shows) {
        case GRID:
            EXPECT_EQ(screen_row(25), "  " + std::to_string(c.count) + " records read.") << c.name;
            EXPECT_EQ(screen_row(26), "  select a listed character for its dictionary entry.") << c.name;
            EXPECT_EQ(list_context, 'c') << c.name;
            break;
        case ENTRY:
            EXPECT_EQ(selected_offset, standard_offset(c.entry_gb)) << c.name;
            EXPECT_NE(screen_row(25).find("Character  Radical"), std::string::npos) << c.name;
            EXPECT_TRUE(cell_shows(16, 408, glyph_bitmap(c.entry_gb))) << c.name;
            EXPECT_EQ(zone_at(3, 2), 0) << c.name << ": no grid";
            break;
        case CLEARED:
            EXPECT_EQ(screen_row(25), "") << c.name;
            EXPECT_EQ(screen_row(26), "") << c.name;
            EXPECT_EQ(pixel_at(320, 420), 8) << c.name << ": the message window is cleared";
            break;
        }
    }
}

// The grid in index order, a code-less record drawn by its radical, and a
// click on a cell showing that cell's entry.
TEST_F(LookupTest, GridCellsAndPicking) {
    write_standard_fixture();
    start_at_lookup_screen();
    script_alt('s');
    script_text("3\r");
    script_click(cell_x(2) + 12, cell_y(2) + 12);
    EXPECT_EQ(run_session(), -1);
    save_screen("lookup_grid_strokes3");
    // kou, da, nu, and the record without a code (radical 30), in database order.
    const uint16_t codes[] = {0xBFDA, 0xB4F3, 0xC5AE};
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(cell_shows(cell_x(i), cell_y(i), glyph_bitmap(codes[i]))) << i;
        EXPECT_EQ(zone_at(cell_y(i) / 16 + 1, cell_x(i) / 8 + 1), 20 + i) << i;
    }
    EXPECT_TRUE(cell_shows(cell_x(3), cell_y(3), chart_bitmap(30)));
    EXPECT_EQ(zone_at(cell_y(3) / 16 + 2, 5), 23);
    // The click picked the third cell: the entry of nu.
    EXPECT_EQ(selected_offset, standard_offset(0xC5AE));
    EXPECT_NE(screen_row(27).find("n\x81"), std::string::npos);
    EXPECT_TRUE(cell_shows(cell_x(0), cell_y(0), glyph_bitmap(0xBFDA))) << "the grid stays";
}

TEST_F(LookupTest, PinyinFromThePadsUmlautKey) {
    write_standard_fixture();
    start_at_lookup_screen();
    script_alt('p');
    script_click(15 + 32 * 13 + 12, 64 + 12);  // n
    script_click(15 + 32 * 7 + 12, 96 + 12);   // u-umlaut
    script_key(13);
    EXPECT_EQ(run_session(), -1);
    EXPECT_EQ(selected_offset, standard_offset(0xC5AE));
    EXPECT_NE(screen_row(29).find("c5ae"), std::string::npos);
}

TEST_F(LookupTest, TwelfthResultStartsTheSecondColumn) {
    write_many(12, 7);
    start_at_lookup_screen();
    script_alt('s');
    script_text("7\r");
    EXPECT_EQ(run_session(), -1);
    EXPECT_EQ(results.count, 12);
    // Cell 11's top-left is (47, 32); the glyph starts at byte column 40.
    EXPECT_TRUE(cell_shows(40, 32, glyph_bitmap(0xB0AC)));
    EXPECT_EQ(pixel_at(39, 32), 8);
    EXPECT_EQ(zone_at(3, 6), 31);
    EXPECT_EQ(zone_at(4, 9), 31);
    EXPECT_TRUE(cell_shows(8, 352, glyph_bitmap(0xB0AB))) << "cell 10 ends the first column";
}

// More matches than the grid holds: the first 180 are shown, the message says
// how many were left out, and the last cell still picks its own record.
TEST_F(LookupTest, MoreMatchesThanTheGridHolds) {
    write_many(250, 5);
    start_at_lookup_screen();
    script_alt('s');
    script_text("5\r");
    script_click(cell_x(179) + 12, cell_y(179) + 12);
    EXPECT_EQ(run_session(), -1);
    EXPECT_EQ(results.count, 180);
    EXPECT_EQ(results_matched(), 250);
    EXPECT_EQ(zone_at(cell_y(179) / 16 + 1, cell_x(179) / 8 + 1), 199);
    EXPECT_EQ(selected_offset, 179 * 96);
    EXPECT_NE(screen_row(29).find("b1f6"), std::string::npos) << screen_row(29);  // record 179: B1 F6

    start_at_lookup_screen();
    script_alt('s');
    script_text("5\r");
    EXPECT_EQ(run_session(), -1);
    save_screen("lookup_grid_truncated");
    EXPECT_EQ(screen_row(25), "  180 records read.");
    EXPECT_EQ(screen_row(26), "  cells 1-180 of 250; <Page Up> more");
    EXPECT_EQ(screen_row(27), "  select a listed character for its dictionary entry.");
    for (int row = 2; row <= 24; ++row)
        for (int col = 1; col <= 79; ++col) ASSERT_LT(zone_at(row, col), 200) << row << "," << col;
}

// 410 matches make three screens of cells. Page Up shows the next screen and
// Page Down the previous one (nothing beyond the ends); a click opens the
// record its cell shows; the message says which screen this is. 360 matches
// fill exactly two screens: there is no empty third one to page to.
TEST_F(LookupTest, PagingReachesEveryMatch) {
    struct Step {
        const char* name;
        int matches;      // the search's fixture: that many records match
        int key;          // extended key of the step, 0 for the search itself
        int first;        // record of the first cell shown
        const char* count_line;
        const char* screen_line;
    };
    const Step steps[] = {
        {"the search", 410, 0, 0, "  180 records read.", "  cells 1-180 of 410; <Page Up> more"},
        {"Page Down on the first screen", 410, 81, 0, "  180 records read.", "  cells 1-180 of 410; <Page Up> more"},
        {"Page Up", 410, 73, 180, "  180 records read.", "  cells 181-360 of 410; <Page Up> more, <Page Down> back"},
        {"Page Up to the last", 410, 73, 360, "  50 records read.", "  cells 361-410 of 410; <Page Down> back"},
        {"Page Up on the last screen", 410, 73, 360, "  50 records read.", "  cells 361-410 of 410; <Page Down> back"},
        {"Page Down", 410, 81, 180, "  180 records read.", "  cells 181-360 of 410; <Page Up> more, <Page Down> back"},
        {"the search of two screens", 360, 0, 0, "  180 records read.", "  cells 1-180 of 360; <Page Up> more"},
        {"Page Up to the full last screen", 360, 73, 180, "  180 records read.", "  cells 181-360 of 360; <Page Down> back"},
        {"Page Up after it, onto no matches", 360, 73, 180, "  180 records read.", "  cells 181-360 of 360; <Page Down> back"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        if (s.key == 0) {
            write_many(s.matches, 5);
            start_at_lookup_screen();
            script_alt('s');
            script_text("5\r");
            ASSERT_EQ(run_session(), -1);
        } else {
            script_ext(s.key);
            ASSERT_EQ(run_main_loop(), -1);
        }
        EXPECT_EQ(screen_row(25), s.count_line);
        EXPECT_EQ(screen_row(26), s.screen_line);
        EXPECT_TRUE(cell_shows(cell_x(0), cell_y(0), glyph_bitmap(uint16_t(((0xB0 + s.first / 94) << 8) | (0xA1 + s.first % 94)))));
    }
    // On the second screen (of either search), the last cell opens record 359
    // and the first 180.
    for (int cell : {179, 0}) {
        script_click(cell_x(cell) + 12, cell_y(cell) + 12);
        ASSERT_EQ(run_main_loop(), -1);
        EXPECT_EQ(selected_offset, (180 + cell) * 96) << "cell " << cell;
    }
}

// 和 with three readings among 口 and 喝, all of radical 30: the radical 30
// chart cell lists 和 he2, 口, 喝, 和 he4, 和 huo2; the pinyin "he" 和 he2, 喝,
// 和 he4; the stroke count 8 the three of 和.
void write_he_readings() {
    write_dictionary({
        make_record(30, 8, "he", "and; with", "2", "34312251", 0xBACD),
        make_record(30, 3, "kou", "mouth", "3", "241", 0xBFDA),
        make_record(30, 12, "he", "to drink", "1", "251", 0xBAC8),
        make_record(30, 8, "he", "to join in (a poem)", "4", "34312251", 0xBACD),
        make_record(30, 8, "huo", "to mix", "2", "34312251", 0xBACD),
    });
}

// A character is one cell, at its first match, whose click opens that record;
// the count says how many cells there are. A single character opens at once.
TEST_F(LookupTest, OneCellPerCharacter) {
    write_he_readings();
    const auto radical_30 = [] { script_alt('r'); script_click(8 + 48 + 12, 16 + 32 * 7 + 12); };
    const auto typed = [](char alt, const char* text) { return [=] { script_alt(alt); script_text(text); }; };
    struct Case { const char* name; std::function<void()> route; std::vector<int> cells; const char* count; };
    const Case cases[] = {
        {"radical grid", radical_30, {0, 1, 2}, "  3 records read."},
        {"pinyin grid", typed('p', "he\r"), {0, 2}, "  2 records read."},
        {"one character by stroke count: its entry", typed('s', "8\r"), {0}, ""},
        {"one character by pinyin: its entry", typed('p', "huo\r"), {4}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start_at_lookup_screen();
        c.route();
        ASSERT_EQ(run_session(), -1);
        std::vector<int> shown;
        for (int i = 0; i < results.count; ++i) shown.push_back(int(results.offsets[i] / 96));
        EXPECT_EQ(shown, c.cells);
        EXPECT_EQ(results_matched(), int(c.cells.size()));
        if (c.cells.size() > 1) {
            EXPECT_EQ(screen_row(25), c.count);
            EXPECT_EQ(zone_at(cell_y(int(c.cells.size())) / 16 + 1, cell_x(0) / 8 + 1), 0) << "no further cell";
            script_click(cell_x(0) + 12, cell_y(0) + 12);
            ASSERT_EQ(run_main_loop(), -1);
        }
        EXPECT_EQ(selected_offset, c.cells[0] * 96);
        EXPECT_NE(screen_row(25).find("Character  Radical"), std::string::npos);
    }
}

// The entry of a character lists its other readings on its fourth row; a
// click on one, or Alt-I for the next in turn, shows that reading's entry. A
// character of one reading, and the edit menu, leave the row empty.
TEST_F(LookupTest, OtherReadingsUnderTheEntry) {
    write_he_readings();
    start_at_lookup_screen();
    script_alt('s');
    script_text("8\r");
    ASSERT_EQ(run_session(), -1);
    save_screen("lookup_other_readings");
    struct Step { const char* name; std::function<void()> input; int record; const char* row; };
    const Step steps[] = {
        {"the search", [] {}, 0, "  other readIngs: he4  huo2"},
        {"a click on huo2", [] { click_cell(28, 25); }, 4, "  other readIngs: he2  he4"},
        {"Alt-I round to the first", [] { script_alt('i'); }, 0, "  other readIngs: he4  huo2"},
        {"Alt-I", [] { script_alt('i'); }, 3, "  other readIngs: he2  huo2"},
        {"a click on the first listed", [] { click_zone(ZONE_FIRST_READING); }, 0, "  other readIngs: he4  huo2"},
        {"a click beside the readings", [] { click_cell(28, 23); }, 0, "  other readIngs: he4  huo2"},
        {"Alt-I again", [] { script_alt('i'); }, 3, "  other readIngs: he2  huo2"},
        {"the edit menu", [] { script_alt('e'); }, 3, ""},
        {"Alt-I there", [] { script_alt('i'); }, 3, ""},
        {"a click where huo2 stood", [] { click_cell(28, 25); }, 3, ""},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        s.input();
        ASSERT_EQ(run_main_loop(), -1);
        EXPECT_EQ(selected_offset, s.record * 96);
        EXPECT_NE(screen_row(27).find(s.record == 4 ? "to mix" : s.record == 3 ? "to join in" : "and; with"),
                  std::string::npos) << screen_row(27);
        EXPECT_EQ(screen_row(28), s.row);
    }
    // The edit menu on record 0 keeps the entry as it was drawn; its readings
    // still switch nothing there.
    script_key(27);
    script_alt('s');
    script_text("8\r");
    script_alt('e');
    click_cell(28, 25);
    ASSERT_EQ(run_main_loop(), -1);
    EXPECT_EQ(selected_offset, 0);
    EXPECT_EQ(menu_level, 2);
    // 口 has one reading: no row, and Alt-I keeps its entry.
    script_key(27);
    script_alt('p');
    script_text("kou\r");
    script_alt('i');
    ASSERT_EQ(run_main_loop(), -1);
    EXPECT_EQ(selected_offset, 96);
    EXPECT_EQ(screen_row(28), "");
    EXPECT_EQ(zone_at(28, 21), 0);
}

// The screens of 180 cells count characters: 181 characters in 182 records
// make a second screen of one cell.
TEST_F(LookupTest, PagingCountsCells) {
    std::vector<CharacterRecord> recs;
    for (int i = 0; i < 181; ++i)
        recs.push_back(make_record(1, 5, "yi", "generated", "1", "1", uint16_t(((0xB0 + i / 94) << 8) | (0xA1 + i % 94))));
    recs.insert(recs.begin() + 1, make_record(1, 5, "er", "second reading", "4", "1", 0xB0A1));
    write_dictionary(recs);
    start_at_lookup_screen();
    script_alt('s');
    script_text("5\r");
    ASSERT_EQ(run_session(), -1);
    EXPECT_EQ(screen_row(26), "  cells 1-180 of 181; <Page Up> more");
    EXPECT_EQ(results.offsets[1], 2 * 96) << "the second reading is no cell";
    script_ext(73);
    ASSERT_EQ(run_main_loop(), -1);
    EXPECT_EQ(screen_row(25), "  1 records read.");
    EXPECT_EQ(screen_row(26), "  cells 181-181 of 181; <Page Down> back");
    EXPECT_EQ(results.offsets[0], 181 * 96);
}

// Beside the compound-word panel the Page keys page the panel, so a grid
// there says how many matches it leaves out, as it always has.
TEST_F(LookupTest, GridBesideThePanelDoesNotPage) {
    write_many(150, 5);
    open_harness();
    draw_lookup_menu();
    clear_work();
    load_combos(0);
    show_combo_page(0);
    search_stroke_count(5);
    EXPECT_EQ(list_context, 'b');
    EXPECT_EQ(results.count, 99);
    EXPECT_EQ(screen_row(26), "  51 more matches not shown.");
    dispatch(ZONE_PAGE_UP);
    EXPECT_EQ(results_first, 0);
    EXPECT_EQ(results.offsets[0], 0);
}

// A last screen of one cell is still a grid, not the entry of that record.
TEST_F(LookupTest, LastScreenOfOneCellIsAGrid) {
    write_many(181, 5);
    start_at_lookup_screen();
    script_alt('s');
    script_text("5\r");
    script_ext(73);
    ASSERT_EQ(run_session(), -1);
    EXPECT_EQ(screen_row(25), "  1 records read.");
    EXPECT_EQ(screen_row(26), "  cells 181-181 of 181; <Page Down> back");
    EXPECT_TRUE(cell_shows(cell_x(0), cell_y(0), glyph_bitmap(0xB1F7)));  // record 180
    script_click(cell_x(0) + 12, cell_y(0) + 12);
    ASSERT_EQ(run_main_loop(), -1);
    EXPECT_EQ(selected_offset, 180 * 96);
}

TEST(ResultCapacity, KeepsIdsBelowThePageKeysAndCellsOnScreen) {
    struct Case { char context; int next_id; int32_t want; };
    const Case cases[] = {
        {'c', 20, 180},   // ids 20-199
        {'#', 20, 180},   // a prompt's pads give way to the full grid
        {'b', 20, 99},    // nine columns beside the panel
        {'b', 120, 80},
        {'b', 199, 1},
        {'b', 200, 0},
        {'c', 250, 0},
    };
    for (const Case& c : cases) {
        search_reset();
        list_context = c.context;
        next_zone_id = ZoneId(c.next_id);
        EXPECT_EQ(result_capacity(), c.want) << c.context << " " << c.next_id;
    }
    search_reset();
    list_context = 'c';
}

TEST(PickResult, OnlyCellsOfTheGridShown) {
    search_reset();
    results.count = 3;
    results.offsets[0] = 0;
    results.offsets[1] = 96;
    results.offsets[2] = 192;
    next_zone_id = 30;
    selected_offset = 480;
    struct Case { ZoneId zone; RecordOffset want; };
    const Case cases[] = {{30, 0}, {32, 192}, {33, -1}, {29, -1}, {ZONE_NONE, -1}, {19, -1}};
    for (const Case& c : cases) {
        selected_offset = 480;
        current_zone = c.zone;
        EXPECT_EQ(pick_result(), c.want) << int(c.zone);
        EXPECT_EQ(selected_offset, c.want < 0 ? 480 : c.want) << int(c.zone);
    }
    search_reset();
    current_zone = ZONE_NONE;
}

// The chart's layout: overlapping zone rectangles, the number under a full
// column, the message; then a click on a radical lists its characters.
TEST_F(LookupTest, RadicalChart) {
    write_standard_fixture();
    start_at_lookup_screen();
    script_alt('r');
    EXPECT_EQ(run_session(), -1);
    save_screen("lookup_radical_chart");
    EXPECT_EQ(list_context, 'r');
    EXPECT_TRUE(cell_shows(8, 16, chart_bitmap(1)));
    EXPECT_TRUE(cell_shows(8, 48, chart_bitmap(2)));
    EXPECT_TRUE(cell_shows(32, 16, chart_bitmap(12)));
    struct Z { int row, col; ZoneId want; };
    const Z zones[] = {
        {2, 2, 19}, {3, 4, 19}, {3, 5, 30},  // record 11's column takes column 5
        {4, 2, 20},                          // record 1 takes row 4
        {5, 4, 20}, {6, 4, 21}, {23, 2, 29}, {24, 2, 29}, {2, 6, 30},
        {2, 62, 228}, {11, 62, 232}, {13, 62, 0},  // the last column holds 5
        {2, 63, 0},
    };
    for (const Z& z : zones) EXPECT_EQ(zone_at(z.row, z.col), z.want) << z.row << "," << z.col;
    // Numbers under full columns: 11 at column 2, 22 at 5, ..., 209 at 56; none under the 20th.
    const std::string numbers = headless_text_row(24);
    EXPECT_EQ(numbers.substr(1, 3), "11 ");
    EXPECT_EQ(numbers.substr(4, 3), "22 ");
    EXPECT_EQ(numbers.substr(55, 3), "209");
    EXPECT_EQ(numbers.substr(58, 6), "      ");
    EXPECT_EQ(pixel_at(32, 200), 0) << "grid line over column 2";
    EXPECT_EQ(screen_row(25), "  Select radical content of the character you are looking up.");

    // Radical 30 (record 29: column 2, row 7) has kou, a and the code-less kou.
    start_at_lookup_screen();
    script_alt('r');
    script_click(60, 16 + 32 * 7 + 28);  // in the gap under the bitmap
    EXPECT_EQ(run_session(), -1);
    EXPECT_EQ(current_radical.chart_radical, 30);
    ASSERT_EQ(results.count, 3);
    EXPECT_EQ(results.offsets[2], standard_offset(0x0000));
    EXPECT_EQ(screen_row(25), "  3 records read.");
    EXPECT_TRUE(cell_shows(cell_x(2), cell_y(2), chart_bitmap(30)));
}

// FNV-1a over the colours of the 640x480 screen and the 30x80 zone map.
uint64_t screen_and_zones_hash() {
    uint64_t h = 1469598103934665603ull;
    auto mix = [&](int v) { h = (h ^ uint64_t(uint8_t(v))) * 1099511628211ull; };
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) mix(pixel_at(x, y));
    for (int row = 1; row <= 30; ++row)
        for (int col = 1; col <= 80; ++col) mix(zone_at(row, col));
    return h;
}

// The first screen of the bundled chart, pixel for pixel and zone for zone,
// as the chart drew it when it had one screen (the hash was taken then).
TEST_F(LookupTest, BundledChartFirstScreenAsBefore) {
    write_standard_fixture();
    write_file("tarnelo3.rad", read_file(std::string(TL_SOURCE_DIR) + "/dict/tarnelo3.rad"));
    start_at_lookup_screen();
    script_alt('r');
    EXPECT_EQ(run_session(), -1);
    EXPECT_EQ(screen_and_zones_hash(), 0xb78412687d547228ull);
}

TEST_F(LookupTest, ChartOfMoreRecordsThanZoneIds) {
    write_standard_fixture();
    write_chart(240);
    start_at_lookup_screen();
    script_alt('r');
    EXPECT_EQ(run_session(), -1);
    // Record 234 (column 21, row 3) is the last drawn, with id 253.
    EXPECT_EQ(zone_at(9, 66), 253);
    EXPECT_EQ(current_radical.chart_radical, 235);
    for (int row = 2; row <= 24; ++row)
        for (int col = 1; col <= 79; ++col) ASSERT_LT(zone_at(row, col), 254) << row << "," << col;
}

// A full first screen (radicals 1-235) and a second screen of three forms:
// radical 30's (a bitmap of its own), radical 2's and radical 30's again.
std::string second_screen_bitmap(int k) {
    std::string bits = chart_bitmap(k == 1 ? 2 : 30);
    bits[36] = char(0x5A + k);  // row 12 differs from the radical's
    return bits;
}
void write_two_screen_chart() {
    write_chart(235);
    std::string file = read_file("tarnelo3.rad");
    const int16_t radicals[] = {30, 2, 30};
    for (int k = 0; k < 3; ++k) {
        RadicalChartEntry e{};
        std::memcpy(e.chart_bitmap, second_screen_bitmap(k).data(), 72);
        e.chart_radical = radicals[k];
        file.append(reinterpret_cast<const char*>(&e), sizeof e);
    }
    write_file("tarnelo3.rad", file);
}

// The chart screen shown after the script: its hash, and the radical of the
// cell clicked last, if any.
uint64_t chart_after(void (*script)()) {
    start_at_lookup_screen();
    script();
    EXPECT_EQ(run_session(), -1);
    return screen_and_zones_hash();
}

// The second screen, by Page Up: its forms in the first screen's layout, its
// caption, and no numbers; a form's cell lists what its radical's cell does.
TEST_F(LookupTest, ChartSecondScreen) {
    write_standard_fixture();
    write_two_screen_chart();
    const uint64_t first = chart_after([] { script_alt('r'); });
    start_at_lookup_screen();
    script_alt('r');
    script_ext(73);
    EXPECT_EQ(run_session(), -1);
    save_screen("lookup_chart_second_screen");
    EXPECT_EQ(list_context, 'r');
    EXPECT_EQ(chart_screen, 1);
    for (int k = 0; k < 3; ++k) EXPECT_TRUE(cell_shows(8, 16 + 32 * k, second_screen_bitmap(k))) << k;
    EXPECT_EQ(cell_colours(10, 2).size(), 1u) << "nothing after the last form";
    EXPECT_EQ(zone_at(2, 2), 19);
    EXPECT_EQ(zone_at(6, 2), 21);
    EXPECT_EQ(zone_at(8, 2), 21);
    EXPECT_EQ(zone_at(9, 2), 0);
    EXPECT_EQ(zone_at(2, 6), 0);
    EXPECT_EQ(headless_text_row(24), std::string(80, ' '));
    EXPECT_EQ(screen_row(25), "  Side and simplified forms: each finds the characters of its radical.");
    EXPECT_EQ(screen_row(26), "  <Page Down> the whole chart");
    for (int col = 3; col <= 13; ++col) EXPECT_EQ(zone_at(26, col), ZONE_PAGE_DOWN) << col;
    EXPECT_EQ(zone_at(26, 14), 0);
    EXPECT_NE(screen_and_zones_hash(), first);

    // Each form lists exactly the records of its Kangxi radical.
    struct Case { int form; int16_t radical; int first_cell; };
    const Case forms[] = {{0, 30, 29}, {1, 2, 1}, {2, 30, 29}};
    for (const Case& c : forms) {
        start_at_lookup_screen();
        script_alt('r');
        script_click(8 + 24 * (c.first_cell / 11) + 12, 16 + 32 * (c.first_cell % 11) + 12);
        EXPECT_EQ(run_session(), -1);
        const std::vector<RecordOffset> by_radical = all_matches;
        start_at_lookup_screen();
        script_alt('r');
        script_ext(73);
        script_click(8 + 12, 16 + 32 * c.form + 28);  // in the gap under the bitmap
        EXPECT_EQ(run_session(), -1);
        EXPECT_EQ(current_radical.chart_radical, c.radical) << c.form;
        EXPECT_FALSE(by_radical.empty()) << c.form;
        EXPECT_EQ(all_matches, by_radical) << c.form;
    }
}

// Turning the chart: Page Up shows the second screen, Page Down (the key or
// the caption) the first exactly as Alt-R draws it; a key past either end,
// or Page Up on a chart of one screen, changes nothing; on the first screen
// cells 181 and 182 (ids 200 and 201) stay cells.
TEST_F(LookupTest, TurningTheChart) {
    write_standard_fixture();
    write_two_screen_chart();
    const uint64_t first = chart_after([] { script_alt('r'); });
    const uint64_t second = chart_after([] { script_alt('r'); script_ext(73); });
    struct Case { const char* name; void (*script)(); bool shows_first; int screen; };
    const Case cases[] = {
        {"Page Down key", [] { script_alt('r'); script_ext(73); script_ext(81); }, true, 0},
        {"the caption", [] { script_alt('r'); script_ext(73); script_click(16 + 8 * 4, 25 * 16 + 4); }, true, 0},
        {"Page Down on the first screen", [] { script_alt('r'); script_ext(81); }, true, 0},
        {"Page Up on the second screen", [] { script_alt('r'); script_ext(73); script_ext(73); }, false, 1},
        {"there and back twice", [] { script_alt('r'); for (int i = 0; i < 2; ++i) script_ext(73), script_ext(81); },
         true, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(chart_after(c.script), c.shows_first ? first : second) << c.name;
        EXPECT_EQ(chart_screen, c.screen) << c.name;
        EXPECT_EQ(list_context, 'r') << c.name;
    }

    for (int k : {181, 182}) {
        start_at_lookup_screen();
        script_alt('r');
        script_click(8 + 24 * (k / 11) + 12, 16 + 32 * (k % 11) + 12);
        EXPECT_EQ(run_session(), -1);
        EXPECT_EQ(current_radical.chart_radical, k + 1) << "cell " << k;
        EXPECT_EQ(chart_screen, 0) << "cell " << k;
    }

    write_chart(235);  // one screen, full
    const uint64_t only = chart_after([] { script_alt('r'); });
    EXPECT_EQ(chart_after([] { script_alt('r'); script_ext(73); }), only);
    EXPECT_EQ(chart_screen, 0);
}

// The second screen's cells take ids 19-199: its caption carries 201, and a
// 182nd form is not drawn.
TEST_F(LookupTest, SecondScreenCellsStopBelowThePageCodes) {
    write_standard_fixture();
    write_chart(235 + 183);
    start_at_lookup_screen();
    script_alt('r');
    script_ext(73);
    EXPECT_EQ(run_session(), -1);
    ASSERT_EQ(chart_screen, 1);
    const int last = 180, past = 181;  // column 16, rows 4 and 5
    EXPECT_TRUE(cell_shows(8 + 24 * (last / 11), 16 + 32 * (last % 11), chart_bitmap(236 + last)));
    EXPECT_EQ(zone_at(2 * (last % 11) + 2, 3 * (last / 11) + 2), 199);
    EXPECT_EQ(zone_at(2 * (past % 11) + 3, 3 * (past / 11) + 3), 0);  // the middle of its bitmap
    EXPECT_EQ(current_radical.chart_radical, 236 + last) << "the last record drawn";
}

// On the bundled chart 氵, the second screen's second form, lists exactly
// what radical 85 (水, record 84: column 8, row 8) lists.
TEST_F(LookupTest, BundledChartWaterSideFormListsRadical85) {
    if (!copy_bundled_dictionary()) GTEST_SKIP() << "no bundled dictionary";
    start_at_lookup_screen();
    script_alt('r');
    script_click(8 + 24 * 7 + 12, 16 + 32 * 7 + 12);
    EXPECT_EQ(run_session(), -1);
    ASSERT_EQ(current_radical.chart_radical, 85);
    const std::vector<RecordOffset> water = all_matches;
    ASSERT_GT(water.size(), 300u);
    start_at_lookup_screen();
    script_alt('r');
    script_ext(73);
    EXPECT_EQ(run_session(), -1);
    save_screen("lookup_bundled_chart_second_screen");
    script_click(8 + 12, 16 + 32 + 12);
    EXPECT_EQ(run_main_loop(), -1);
    EXPECT_EQ(current_radical.chart_radical, 85);
    EXPECT_EQ(all_matches, water);
}

// Every cell of the longest chart (235 records, ids 19-253) and of a full
// grid (180 cells, ids 20-199) runs its own lookup: no command that only a
// key gives shares a code with a cell.
TEST_F(LookupTest, EveryChartAndGridCellLooksUpItsOwn) {
    write_many(235, 5, true);
    start_at_lookup_screen();
    ASSERT_EQ(run_session(), -1);
    for (int k = 0; k < 235; ++k) {
        script_alt('r');
        script_click(8 + 24 * (k / 11) + 12, 16 + 32 * (k % 11) + 12);
        ASSERT_EQ(run_main_loop(), -1);
        EXPECT_EQ(current_radical.chart_radical, k + 1) << "chart cell " << k;
        EXPECT_EQ(results.count, 1) << "chart cell " << k;
        EXPECT_EQ(selected_offset, k * 96) << "chart cell " << k;
    }
    for (int i = 0; i < 180; ++i) {
        script_alt('s');
        script_text("5\r");
        script_click(cell_x(i) + 12, cell_y(i) + 12);
        ASSERT_EQ(run_main_loop(), -1);
        EXPECT_EQ(results.count, 180) << "grid cell " << i;
        EXPECT_EQ(selected_offset, i * 96) << "grid cell " << i;
    }
}

// A zone past the chart's records names no radical: nothing is searched.
TEST_F(LookupTest, RadicalSearchOnAZoneBeyondTheChart) {
    write_standard_fixture();
    write_chart(11);
    open_harness();
    results.count = 5;
    current_zone = 19 + 11;
    search_radical();
    EXPECT_EQ(results.count, 5);
    current_zone = 19 + 10;
    search_radical();
    EXPECT_EQ(current_radical.chart_radical, 11);
    EXPECT_EQ(results.count, 0);
    current_zone = ZONE_NONE;
}

TEST_F(LookupTest, FindRadicalLeavesTheBufferForAnUnknownNumber) {
    write_standard_fixture();
    open_harness();
    ASSERT_TRUE(find_radical(30));
    EXPECT_EQ(current_radical.chart_radical, 30);
    EXPECT_FALSE(find_radical(500));
    EXPECT_EQ(current_radical.chart_radical, 30);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(current_radical.chart_bitmap), 72), chart_bitmap(30));
    EXPECT_FALSE(find_radical(0)) << "no chart record carries 0";
}

// A damaged index: an offset past the database leaves its cell empty, keeps
// its zone, and the cells after it in place.
TEST_F(LookupTest, UnreadableRecordLeavesAnEmptyCell) {
    write_standard_fixture();
    std::string sc = read_file("tlsc.idx");
    StrokeIndexEntry bad{3, 96 * 500};
    sc.replace(6 * 4, 6, std::string(reinterpret_cast<const char*>(&bad), 6));  // da's entry
    write_file("tlsc.idx", sc);
    start_at_lookup_screen();
    script_alt('s');
    script_text("3\r");
    testing::internal::CaptureStderr();
    EXPECT_EQ(run_session(), -1);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Can't access this record."), std::string::npos);
    ASSERT_EQ(results.count, 4);
    EXPECT_EQ(pixel_at(cell_x(1) + 1, cell_y(1) + 1), 8) << "cell 1 stays empty";
    EXPECT_EQ(zone_at(cell_y(1) / 16 + 1, cell_x(1) / 8 + 1), 21);
    EXPECT_TRUE(cell_shows(cell_x(2), cell_y(2), glyph_bitmap(0xC5AE)));
    EXPECT_EQ(screen_row(25), "  4 records read.");
    EXPECT_EQ(screen_row(26), "  1 of them could not be read (empty cells).") << "the user is told";
}

}  // namespace
