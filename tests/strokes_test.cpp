// SPDX-License-Identifier: GPL-2.0-or-later
// The stroke pad in use: strokes dragged with the headless pointer, the trace
// and the sequence the user sees, and the search by stroke order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "data/fileio.h"
#include "data/streams.h"
#include "lookup/scan/find.h"
#include "lookup/search.h"
#include "lookup/strokes.h"
#include "tests/support/fixture.h"
#include "tests/support/lookup_support.h"
#include "tests/support/session.h"
#include "ui/headless.h"
#include "ui/mouse.h"
#include "ui/platform.h"
#include "ui/screen.h"
#include "ui/zones.h"

namespace {

using Points = std::vector<std::pair<int, int>>;

// Past the title screen, then "Drawing" on the menu bar.
void begin_pad_session() {
    start_at_lookup_screen();
    script_click(200, 8);
}

// A straight drag from (x1,y1) to (x2,y2) through `steps` movements.
void drag_line(int x1, int y1, int x2, int y2, int steps = 4) {
    Points p;
    for (int i = 0; i <= steps; ++i)
        p.push_back({x1 + (x2 - x1) * i / steps, y1 + (y2 - y1) * i / steps});
    script_drag(p);
}

// A straight stroke of the given class, its start spread over the drawing area
// by its position k in the sequence; every stroke stays inside the area.
void draw_class(char cls, int k) {
    const int x = 420 + (k % 4) * 40, y = 90 + (k % 5) * 40;
    int dx = 0, dy = -40;  // '5': up
    switch (cls) {
        case '1': dx = 40; dy = 0; break;
        case '2': dx = 0; dy = 40; break;
        case '3': dx = -30; dy = 30; break;
        case '4': dx = 30; dy = 30; break;
    }
    drag_line(x, y, x + dx, y + dy);
}

void draw_sequence(const std::string& seq) {
    for (size_t k = 0; k < seq.size(); ++k) draw_class(seq[k], int(k));
}

// The trace of pointer position (x, y) as it lands on the screen: three pixels
// above the pointer, in drawing coordinates whose origin is screen pixel (1, 1).
int trace_at(int x, int y) { return pixel_at(x + 1, y - 3 + 1); }

// What the pad shows under its buttons: screen rows 22 and 23 from column 49.
std::string shown_sequence() {
    std::string s = headless_text_row(22).substr(48, 30) + headless_text_row(23).substr(48, 30);
    s.erase(std::remove(s.begin(), s.end(), ' '), s.end());
    return s;
}

constexpr int kVoidX = 400, kExitX = 540, kButtonY = 328;  // row 21: columns 51 and 68

TEST(StrokePad, ScreenAndZones) {
    FixtureDir dir;
    write_standard_fixture();
    begin_pad_session();
    EXPECT_EQ(run_session(), -1);
    save_screen("strokes_pad");

    EXPECT_EQ(pixel_at(400, 100), 7);   // surface
    EXPECT_EQ(pixel_at(354, 100), 4);   // outer frame, left edge
    EXPECT_EQ(pixel_at(500, 18), 4);    // outer frame, top edge
    EXPECT_EQ(pixel_at(500, 313), 4);   // button strip, top edge
    EXPECT_EQ(pixel_at(340, 100), 8);   // work area left of the pad

    EXPECT_EQ(headless_text_row(21).substr(48, 4), "Void");
    EXPECT_EQ(headless_text_row(21).substr(65, 9), "eXit/done");
    struct Z { int row, col; ZoneId want; };
    const Z zones[] = {{3, 45, 1},  {19, 78, 1}, {3, 44, 0},  {2, 60, 0},  {20, 60, 0},
                       {21, 49, 7}, {21, 52, 7}, {21, 53, 0}, {21, 66, 8}, {21, 77, 8},
                       {21, 78, 0}, {22, 60, 0}};
    for (const Z& z : zones) EXPECT_EQ(zone_at(z.row, z.col), z.want) << z.row << "," << z.col;

    EXPECT_EQ(drawn_count, 0);
    EXPECT_EQ(strokes_drawn, 0);
    EXPECT_EQ(event_mask, 2);
    EXPECT_TRUE(headless_pointer_shown());
    EXPECT_EQ(pointer_x, 400);
    EXPECT_EQ(pointer_y, 240);
}

// Captions are light blue in the lookup menu and light red in the edit menu.
TEST(StrokePad, CaptionColourFollowsEditMode) {
    auto caption_has = [](int colour) {
        for (int y = 320; y < 336; ++y)       // row 21
            for (int x = 384; x < 416; ++x)   // columns 49-52, "Void"
                if (pixel_at(x, y) == colour) return true;
        return false;
    };
    FixtureDir dir;
    write_standard_fixture();
    begin_pad_session();
    run_session();
    EXPECT_TRUE(caption_has(9));
    EXPECT_FALSE(caption_has(12));

    new_session();
    script_key(13);
    script_alt('e');  // [ Edit ]
    script_alt('o');  // strOkes
    run_session();
    EXPECT_TRUE(caption_has(12));
    EXPECT_EQ(headless_text_row(21).substr(48, 4), "Void");
}

// A polyline through every position the loop sees, three pixels above the pointer.
TEST(StrokePad, TraceFollowsThePointer) {
    FixtureDir dir;
    write_standard_fixture();
    begin_pad_session();
    script_drag({{400, 100}, {440, 100}, {440, 160}});
    run_session();
    save_screen("strokes_trace");
    for (int x = 400; x <= 440; x += 5) EXPECT_EQ(trace_at(x, 100), 4) << "x " << x;
    for (int y = 100; y <= 160; y += 5) EXPECT_EQ(trace_at(440, y), 4) << "y " << y;
    EXPECT_EQ(pixel_at(401, 101), 7);  // under the pointer itself: no ink
    EXPECT_EQ(trace_at(420, 130), 7);  // the chord is not drawn
    EXPECT_STREQ(drawn_strokes, "4");  // classified by the chord: down and right
    EXPECT_EQ(shown_sequence(), "4");
    EXPECT_EQ(headless_beeps(), 0);
}

// Each stroke is classified from its press and release points alone, and kept
// only when they lie at least 5 pixels apart; a click without movement leaves
// a dot of trace and is refused.
TEST(StrokePad, StrokeClassAndLength) {
    struct Case { const char* name; Points path; const char* want; int beeps; Points ink, paper; };
    const Case cases[] = {
        {"a click without movement", {{400, 100}}, "", 1, {{400, 100}}, {{402, 100}}},
        {"2 px up is refused", {{400, 100}, {400, 99}, {400, 98}}, "", 1, {}, {}},
        {"(3,4) is 5 px: accepted as 4", {{400, 100}, {402, 102}, {403, 104}}, "4", 0, {}, {}},
        {"4 px right is refused", {{400, 100}, {404, 100}}, "", 1, {}, {}},
        {"5 px right is 1", {{400, 100}, {405, 100}}, "1", 0, {}, {}},
        {"straight down", {{400, 100}, {400, 120}, {400, 140}}, "2", 0, {}, {}},
        {"straight up", {{400, 140}, {400, 120}, {400, 100}}, "5", 0, {}, {}},
        {"left", {{440, 100}, {420, 100}, {400, 100}}, "5", 0, {}, {}},
        {"down-left", {{440, 100}, {420, 120}, {400, 140}}, "3", 0, {}, {}},
        {"a hook right then back: the chord is down", {{400, 100}, {500, 100}, {500, 150}, {400, 200}},
         "2", 0, {}, {}},
        {"a loop back to the start is refused", {{400, 100}, {450, 150}, {401, 102}}, "", 1, {}, {}},
    };
    FixtureDir dir;
    write_standard_fixture();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        begin_pad_session();
        script_drag(c.path);
        run_session();
        EXPECT_STREQ(drawn_strokes, c.want);
        EXPECT_EQ(drawn_count, int16_t(std::strlen(c.want)));
        EXPECT_EQ(shown_sequence(), c.want);
        EXPECT_EQ(headless_beeps(), c.beeps);
        EXPECT_EQ(strokes_drawn, 1);
        EXPECT_EQ(stroke_start.x, c.path.front().first);
        EXPECT_EQ(stroke_end.y, c.path.back().second);
        EXPECT_EQ(event_mask, 2);
        for (auto [x, y] : c.ink) EXPECT_EQ(trace_at(x, y), 4) << x << "," << y;
        for (auto [x, y] : c.paper) EXPECT_EQ(trace_at(x, y), 7) << x << "," << y;
    }
}

// 34 strokes fill the sequence (30 on the row under the pad, 4 on the next);
// the 35th beeps and changes nothing.
TEST(StrokePad, ThirtyFifthStrokeBeeps) {
    FixtureDir dir;
    write_standard_fixture();
    std::string seq;
    for (int k = 0; k < 35; ++k) seq += "12345"[k % 5];
    begin_pad_session();
    draw_sequence(seq);
    run_session();
    save_screen("strokes_35");
    EXPECT_EQ(drawn_count, 34);
    EXPECT_EQ(std::string(drawn_strokes), seq.substr(0, 34));
    EXPECT_EQ(headless_text_row(22).substr(48, 30), seq.substr(0, 30));
    EXPECT_EQ(headless_text_row(23).substr(48, 4), seq.substr(30, 4));
    EXPECT_EQ(headless_beeps(), 1);
}

// A stroke that leaves the drawing area into the button strip is dropped at
// its first movement outside, even when it comes back into the area before
// the button comes up: no class, no beep, the trace stays; the next press
// starts a stroke of its own.
TEST(StrokePad, StrokeLeavingTheAreaIsDropped) {
    struct Case { const char* name; Points path; bool then_right; const char* want; int start_x, start_y; };
    const Case cases[] = {
        {"released outside, then a stroke right",
         {{480, 250}, {480, 280}, {480, 300}, {480, 320}, {480, 340}, {440, 300}}, true, "1", 400, 100},
        {"back in the area before the release",
         {{480, 250}, {480, 280}, {480, 300}, {480, 320}, {440, 300}, {440, 250}}, false, "", 480, 250},
    };
    FixtureDir dir;
    write_standard_fixture();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        begin_pad_session();
        script_drag(c.path);
        if (c.then_right) drag_line(400, 100, 440, 100);
        run_session();
        EXPECT_STREQ(drawn_strokes, c.want);
        EXPECT_EQ(shown_sequence(), c.want);
        EXPECT_EQ(headless_beeps(), 0);
        EXPECT_EQ(trace_at(480, 280), 4);  // the dropped stroke's trace stays
        EXPECT_EQ(stroke_start.x, c.start_x);
        EXPECT_EQ(stroke_start.y, c.start_y);
        EXPECT_EQ(strokes_drawn, 1);
        EXPECT_EQ(event_mask, 2);
    }
}

// A stroke dragged over a caption of the button strip only ends the stroke:
// passing over "Void" or letting go on "eXit/done" presses neither.
TEST(StrokePad, DraggingOverACaptionPressesNothing) {
    struct Case { const char* name; int x; };
    const Case cases[] = {{"Void", kVoidX}, {"eXit/done", kExitX}};
    for (const Case& c : cases) {
        FixtureDir dir;
        write_standard_fixture();
        begin_pad_session();
        draw_sequence("12");
        script_drag({{c.x, 250}, {c.x, 290}, {c.x, kButtonY}});
        run_session();
        EXPECT_STREQ(drawn_strokes, "12") << c.name << ": the pad was not voided";
        EXPECT_EQ(shown_sequence(), "12") << c.name;
        EXPECT_EQ(trace_at(c.x, 270), 4) << c.name << ": the dropped trace stays";
        EXPECT_EQ(event_mask, 2) << c.name;
        EXPECT_EQ(results.count, 0) << c.name << ": no search ran";
    }
}

TEST(StrokePad, VoidStartsAfresh) {
    FixtureDir dir;
    write_standard_fixture();
    begin_pad_session();
    draw_sequence("12");
    script_click(kVoidX, kButtonY);
    drag_line(400, 100, 400, 140);
    run_session();
    EXPECT_STREQ(drawn_strokes, "2");
    EXPECT_EQ(shown_sequence(), "2");
    EXPECT_EQ(trace_at(440, 90), 7);  // the first sequence's first stroke is gone
    EXPECT_EQ(trace_at(400, 120), 4);
}

// While the pad is open the pointer stays inside x 360-623, y 35-370, so it
// can leave the drawing area only into the button strip; the next command
// gives it the whole screen again, less the outermost pixel row and column.
TEST(StrokePad, PointerStaysNearThePadUntilTheNextCommand) {
    struct Step { const char* name; void (*input)(); int x, y; bool pad_open; };
    const Step steps[] = {
        {"up and left of the pad", [] { script_move(0, 0); }, 360, 35, true},
        {"down and right of the pad", [] { script_move(639, 479); }, 623, 370, true},
        {"inside", [] { script_move(500, 200); }, 500, 200, true},
        // A click on EXIT lands in the drawing area: a dot, not the title screen.
        {"a click on EXIT", [] { script_click(20, 8); }, 360, 35, true},
        {"Radical releases the pointer", [] { script_alt('r'); script_move(0, 0); }, 1, 1, false},
        {"the far corner", [] { script_move(639, 479); }, 639, 479, false},
    };
    FixtureDir dir;
    write_standard_fixture();
    begin_pad_session();
    ASSERT_EQ(run_session(), -1);
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        s.input();
        ASSERT_EQ(run_main_loop(), -1);
        int buttons, x, y;
        mousedrv_state(&buttons, &x, &y);
        EXPECT_EQ(x, s.x);
        EXPECT_EQ(y, s.y);
        EXPECT_EQ(zone_at(10, 60) == 1, s.pad_open) << "the drawing area's zone";
    }
    EXPECT_EQ(list_context, 'r');
    EXPECT_EQ(headless_beeps(), 1) << "the dot on the pad was refused";
}

// eXit/done: what the user sees after drawing nothing, only refused strokes,
// a sequence no record has, and sequences of the standard fixture.
TEST(StrokeOrderSearch, ExitDone) {
    struct Case {
        const char* name;
        const char* seq;         // drawn strokes; "." is a click without movement
        bool no_match_message;
        int beeps;
        std::vector<uint16_t> found;  // GB codes, in database order (0 = the record without a code)
    };
    const Case cases[] = {
        {"nothing drawn", "", false, 0, {}},
        {"only refused strokes", ".", true, 2, {}},
        {"no record has 5555", "5555", true, 1, {}},
        {"mu: one record, its entry", "1234", false, 0, {0xC4BE}},
        {"kou: two records, not zhong that starts alike", "241", false, 0, {0xBFDA, 0}},
        {"ren", "34", false, 0, {0xC8CB}},
    };
    FixtureDir dir;
    write_standard_fixture();
    for (const Case& c : cases) {
        begin_pad_session();
        if (std::string(c.seq) == ".")
            script_click(400, 100);
        else
            draw_sequence(c.seq);
        script_click(kExitX, kButtonY);
        run_session();
        std::vector<RecordOffset> want;
        for (uint16_t gb : c.found)
            want.push_back(gb ? standard_offset(gb) : RecordOffset(12 * 96));
        EXPECT_EQ(std::vector<RecordOffset>(results.offsets, results.offsets + results.count), want)
            << c.name;
        EXPECT_EQ(screen_shows("No matches found for this stroke order!", 25, 25), c.no_match_message) << c.name;
        EXPECT_EQ(headless_beeps(), c.beeps) << c.name;
        EXPECT_EQ(event_mask, 2) << c.name;
        EXPECT_EQ(zone_at(10, 60), 0) << c.name;  // the drawing area's zone is gone
        if (want.size() == 1) {
            EXPECT_EQ(selected_offset, want[0]) << c.name;
        }
        if (want.size() > 1) {
            EXPECT_TRUE(screen_shows("2 records read.", 25, 25)) << c.name;
        }
        if (want.empty()) {
            EXPECT_EQ(pixel_at(400, 100), 8) << c.name;  // the pad is erased
            EXPECT_EQ(pixel_at(300, 420), c.no_match_message ? 7 : 8) << c.name;
        }
    }
}

// After three accepted strokes Stroke-count searches for 3 without asking.
TEST(StrokeOrderSearch, StrokeCountUsesTheDrawnCount) {
    FixtureDir dir;
    write_standard_fixture();
    begin_pad_session();
    draw_sequence("215");  // matches nothing: only the count matters
    script_alt('s');
    run_session();
    const std::vector<RecordOffset> want = {standard_offset(0xBFDA), standard_offset(0xB4F3),
                                            standard_offset(0xC5AE), 12 * 96};
    EXPECT_EQ(std::vector<RecordOffset>(results.offsets, results.offsets + results.count), want);
    EXPECT_TRUE(screen_shows("4 records read.", 25, 25));
}

// A record whose total_strokes disagrees with its stroke sequence: the index
// holds the total, so the stroke-order search, which only compares records of
// the drawn count, never finds it, and the stroke-count search finds it by the
// total alone.
TEST(StrokeOrderSearch, TotalThatDisagreesWithTheSequence) {
    FixtureDir dir;
    write_database({
        make_record(30, 3, "kou", "mouth", "3", "241", 0xBFDA),
        make_record(30, 5, "odd", "five by its total, three drawn", "1", "241", 0xB0A1),
        make_record(1, 5, "wu", "five", "3", "12345", 0xCEDE),
    });
    write_indexes();
    write_chart(214);
    write_fonts();
    write_combos({});
    struct Case { const char* name; void (*input)(); std::vector<RecordOffset> found; };
    const Case cases[] = {
        {"its sequence drawn finds only the record whose total it matches",
         [] { begin_pad_session(); draw_sequence("241"); script_click(kExitX, kButtonY); }, {0}},
        {"five strokes drawn find only the record of those five",
         [] { begin_pad_session(); draw_sequence("12345"); script_click(kExitX, kButtonY); }, {192}},
        {"Stroke-count 5 finds it", [] { start_at_lookup_screen(); script_alt('s'); script_text("5\r"); }, {96, 192}},
        {"Stroke-count 3 does not", [] { start_at_lookup_screen(); script_alt('s'); script_text("3\r"); }, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.input();
        run_session();
        EXPECT_EQ(std::vector<RecordOffset>(results.offsets, results.offsets + results.count), c.found);
    }
}

// Fault paths, run on a session's open files: the scan goes on past a failed
// index seek, a failed database seek skips its entry after a report and a wait
// that leaves the key unread, and offsets a damaged index invents are skipped.
TEST(StrokeOrderSearch, Failures) {
    FixtureDir dir;
    write_standard_fixture();
    begin_pad_session();
    run_session();

    std::strcpy(drawn_strokes, "1234");
    drawn_count = 4;
    strokes_drawn = 1;
    testing::internal::CaptureStderr();
    tl_fail_nth(1);  // the seek of tlsc.idx
    search_stroke_order();
    tl_fail_nth(0);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(std::string("sc index file seek error: ") + std::strerror(EIO) + "\n"),
              std::string::npos)
        << err;
    ASSERT_EQ(results.count, 1);
    EXPECT_EQ(results.offsets[0], standard_offset(0xC4BE));

    // zhong is record 0: operation 3 is its database seek.
    std::strcpy(drawn_strokes, "2412");
    strokes_drawn = 1;  // the grid cleared it
    script_key('k');
    testing::internal::CaptureStderr();
    tl_fail_nth(3);
    search_stroke_order();
    tl_fail_nth(0);
    err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(std::string("main dbf seek error: ") + std::strerror(EIO) + "\n"),
              std::string::npos)
        << err;
    EXPECT_EQ(results.count, 0);
    EXPECT_TRUE(screen_shows("No matches found for this stroke order!", 25, 25));
    ASSERT_TRUE(key_ready());
    EXPECT_EQ(read_key(), 'k');
}

TEST(StrokeOrderSearch, DamagedIndexOffsetsAreSkipped) {
    const int32_t bad[] = {-96, 97, 14 * 96, 96 * 1000000};
    FixtureDir dir;
    write_standard_fixture();
    const std::string sc = read_file("tlsc.idx");
    for (int32_t off : bad) {
        std::string patched = sc;
        std::memcpy(&patched[2 * 6 + 2], &off, 4);  // entry 2 is mu's
        write_file("tlsc.idx", patched);
        begin_pad_session();
        draw_sequence("1234");
        script_click(kExitX, kButtonY);
        run_session();
        EXPECT_EQ(results.count, 0) << off;
        EXPECT_TRUE(screen_shows("No matches found for this stroke order!", 25, 25)) << off;
    }
}

// ---- The bundled dictionary -------------------------------------------------

// RecordOffset of the first record with this GB code in tarnelo3.dat, -1 if none.
RecordOffset offset_of(const std::string& db, uint16_t gb) {
    for (size_t k = 0; k + 96 <= db.size(); k += 96) {
        CharacterRecord r;
        std::memcpy(&r, db.data() + k, sizeof r);
        if (r.gbcode[0] == (gb >> 8) && r.gbcode[1] == (gb & 0xFF)) return RecordOffset(k);
    }
    return -1;
}

// The 24x24 cell of grid position i holds a drawn glyph: white paper and ink.
bool cell_drawn(int i) {
    const int x0 = 8 + 32 * (i / 11), y0 = 32 + 32 * (i % 11);
    bool paper = false, ink = false;
    for (int y = y0; y < y0 + 24; ++y)
        for (int x = x0; x < x0 + 24; ++x) {
            paper |= pixel_at(x, y) == 15;
            ink |= pixel_at(x, y) == 0;
        }
    return paper && ink;
}

TEST(StrokeOrderSearch, FoundByDrawingInTheBundledDictionary) {
    FixtureDir dir;
    if (!copy_bundled_dictionary()) GTEST_SKIP() << "dict/ is not built yet";
    const std::string db = read_file("tarnelo3.dat");

    struct Case { const char* name; uint16_t gb; const char* seq; };
    const Case cases[] = {
        {"mu", 0xC4BE, "1234"},  {"zhong", 0xD6D0, "2412"}, {"kou", 0xBFDA, "241"},
        {"ren", 0xC8CB, "34"},   {"da", 0xB4F3, "134"},     {"ri", 0xC8D5, "2411"},
        {"shi", 0xCAAE, "12"},   {"wang", 0xCDF5, "1121"},  {"san", 0xC8FD, "111"},
    };
    for (const Case& c : cases) {
        const RecordOffset want = offset_of(db, c.gb);
        ASSERT_GE(want, 0) << c.name;
        begin_pad_session();
        draw_sequence(c.seq);
        script_click(kExitX, kButtonY);
        run_session();
        EXPECT_STREQ(drawn_strokes, c.seq) << c.name;
        if (results.count == 1) {
            EXPECT_EQ(selected_offset, want) << c.name;
            continue;
        }
        const RecordOffset* begin = results.offsets;
        const RecordOffset* end = begin + results.count;
        const RecordOffset* at = std::find(begin, end, want);
        ASSERT_NE(at, end) << c.name << ": not among " << results.count << " results";
        EXPECT_TRUE(cell_drawn(int(at - begin))) << c.name;
        if (c.gb == 0xC4BE) save_screen("strokes_found_mu");
    }
}

}  // namespace

namespace {

// Alt-N lists the records nearest the sequence of the last stroke-order
// search: nearest first, the exact record before all others. Before any such
// search it does nothing.
TEST(NearestStrokeOrders, AltNAfterAStrokeOrderSearch) {
    FixtureDir dir;
    write_standard_fixture();

    start_at_lookup_screen();
    ASSERT_EQ(run_session(), -1);
    const std::string before = screen_row(25);
    script_alt('n');
    ASSERT_EQ(run_main_loop(), -1);
    EXPECT_EQ(screen_row(25), before) << "no stroke-order search yet";
    EXPECT_EQ(results.count, 0);
    EXPECT_EQ(headless_beeps(), 0);

    struct Case {
        const char* name;
        const char* drawn;
        std::vector<uint16_t> first;  // the first results, in order (0 = the record without a code)
    };
    const Case cases[] = {
        {"exact: zhong first", "2412", {0xD6D0}},
        {"no record has 2414: zhong and ri one stroke off", "2414", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        begin_pad_session();
        draw_sequence(c.drawn);
        script_click(kExitX, kButtonY);
        ASSERT_EQ(run_session(), -1);
        const bool found = !c.first.empty();
        EXPECT_EQ(screen_shows("No matches found for this stroke order!", 25, 25), !found);
        EXPECT_EQ(screen_shows("Alt-N lists the nearest stroke orders.", 26, 26), !found);

        script_alt('n');
        ASSERT_EQ(run_main_loop(), -1);
        ASSERT_GE(results.count, 3);
        EXPECT_EQ(list_context, 'c');
        EXPECT_TRUE(screen_shows(std::to_string(results.count) + " records read.", 25, 25));
        std::vector<RecordOffset> shown(results.offsets, results.offsets + results.count);
        for (size_t i = 0; i < c.first.size(); ++i) EXPECT_EQ(shown[i], standard_offset(c.first[i]));
        // Nearest first: the distances never fall along the list.
        int last = 0;
        for (RecordOffset off : shown) {
            CharacterRecord r;
            ASSERT_EQ(read_character(off, r), RECORD_READ);
            const int d = stroke_distance(c.drawn, r.char_strokes, sizeof r.char_strokes);
            EXPECT_GE(d, last) << "record " << off / 96;
            last = d;
        }
        if (!found) {
            // zhong (2412) and ri (2411) each differ in one stroke: both are listed.
            EXPECT_NE(std::find(shown.begin(), shown.end(), standard_offset(0xD6D0)), shown.end());
            EXPECT_NE(std::find(shown.begin(), shown.end(), standard_offset(0xC8D5)), shown.end());
        }
    }
}

}  // namespace
