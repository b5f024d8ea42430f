// SPDX-License-Identifier: GPL-2.0-or-later
// Editing an entry and its compound words, and saving in place: which bytes of
// which files a save changes, the field editor's keys, lines waiting for a save
// while the panel is paged, lookups from the line editor, and failed writes.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "app/loop.h"
#include "data/fileio.h"
#include "data/streams.h"
#include "entry/combos.h"
#include "entry/save.h"
#include "lookup/search.h"
#include "tests/support/fixture.h"
#include "tests/support/lookup_support.h"
#include "tests/support/session.h"
#include "tlredex/redex.h"
#include "ui/headless.h"
#include "ui/platform.h"
#include "ui/screen.h"
#include "ui/zones.h"

namespace {

constexpr int kRec = sizeof(CharacterRecord);
constexpr int kLine = sizeof(ComboRecord);

template <class T>
void put(std::string& file, size_t at, const T& v) {
    ASSERT_LE(at + sizeof v, file.size());
    file.replace(at, sizeof v, reinterpret_cast<const char*>(&v), sizeof v);
}
template <class T>
void append(std::string& file, const T& v) {
    file.append(reinterpret_cast<const char*>(&v), sizeof v);
}
CharacterRecord record_in(const std::string& db, RecordOffset off) {
    CharacterRecord r;
    std::memcpy(&r, db.data() + off, sizeof r);
    return r;
}

// What a save of record r at off must leave: the record and its entries in the
// index files at the record's own position; tlsc.idx only with new strokes.
void expect_record_saved(Files& want, RecordOffset off, const CharacterRecord& r, bool strokes) {
    const int k = off / kRec;
    put(want["tarnelo3.dat"], size_t(off), r);
    if (strokes) put(want["tlsc.idx"], size_t(k) * 6, StrokeIndexEntry{r.total_strokes, off});
    put(want["tlrad.idx"], size_t(k) * 6, RadicalIndexEntry{r.rad_num, off});
    PinyinIndexEntry py{};
    for (int i = 0; i < 8 && r.char_pinyin[i]; ++i) py.pinyin[i] = r.char_pinyin[i];
    py.coffset = off;
    put(want["tlpy.idx"], size_t(k) * 14, py);
    GbIndexEntry gb{};
    gb.gbcode[0] = r.gbcode[0];
    gb.gbcode[1] = gb.gbcode[0] ? r.gbcode[1] : 0;
    gb.coffset = off;
    put(want["tlgb.idx"], size_t(k) * 8, gb);
}

std::string hex(const std::string& s) {
    std::string out;
    char b[4];
    for (unsigned char c : s) {
        std::snprintf(b, sizeof b, "%02x", c);
        out += b;
    }
    return out;
}

void expect_files(const Files& want, const char* name) {
    const Files got = dictionary_snapshot();
    for (const char* f : kDictionaryFiles)
        EXPECT_TRUE(got.at(f) == want.at(f)) << name << ": " << f << "\n got " << hex(got.at(f))
                                             << "\nwant " << hex(want.at(f));
}

// A fresh program past its title screen, then "[ Edit ]" on the entry of off.
void open_edit_menu(RecordOffset off) {
    new_session();
    script_key(13);
    ASSERT_EQ(run_session(), -1);
    selected_offset = off;
    current_zone = ZONE_NONE;
    run_guarded([] { dispatch(12); });
    ASSERT_EQ(menu_level, 2);
}

void type(const char* s) { script_text(s); }
void enter() { script_key(13); }
// Two strokes on the pad, right then down: the sequence "12".
void draw_right_then_down() {
    script_drag({{400, 100}, {420, 100}, {440, 100}});
    script_drag({{500, 100}, {500, 130}, {500, 160}});
}

class Edit : public ::testing::Test {
protected:
    void SetUp() override { write_standard_fixture(); }
    void TearDown() override {
        tl_fail_nth(0);
        close_data_files();
    }
    FixtureDir dir;
    const RecordOffset mu = standard_offset(0xC4BE);    // 木, record 2
    const RecordOffset ren = standard_offset(0xC8CB);   // 人, record 3
    const RecordOffset nocode = 12 * kRec;              // kou without a GB code
};

// The edit menu bar, its zones, and the field editor's note.
TEST_F(Edit, MenuBarAndNote) {
    open_edit_menu(mu);
    EXPECT_EQ(screen_row(1), "   EXIT         edit: Text        strOkes    comBos                     sAve");
    struct Z { int col; ZoneId want; };
    const Z zones[] = {{3, 0},  {4, 10},  {7, 10},  {8, 0},  {23, 15}, {26, 15}, {35, 0},
                       {36, 16}, {42, 16}, {43, 0}, {46, 17}, {51, 17}, {72, 0}, {73, 13},
                       {77, 13}, {78, 0},  {80, 0}};
    for (const Z& z : zones) EXPECT_EQ(zone_at(1, z.col), z.want) << "column " << z.col;
    EXPECT_EQ(edit_mode, 1);

    script_alt('t');
    run_main_loop();
    save_screen("edit_fields");
    EXPECT_EQ(screen_row(25).substr(46, 25), "editing! <TAB> <--> <ESC>");
    script_key(27);
    run_main_loop();
    EXPECT_EQ(screen_row(25).find("editing!"), std::string::npos);
}

// The text window the edit menu leaves behind: the message rows, one column
// narrower than the message window, so text written there wraps before the
// last column.
TEST_F(Edit, MenuLeavesTheMessageRowsUpToColumn78) {
    open_harness();
    draw_edit_menu();
    out_text(std::string(77, 'x').c_str());
    EXPECT_EQ(headless_text_row(25).substr(2, 76), std::string(76, 'x'));
    EXPECT_EQ(headless_text_row(25)[78], ' ') << "column 79 lies outside the window";
    EXPECT_EQ(headless_text_row(26).substr(2, 1), "x") << "the 77th character wraps to the next row";
}

// Each scenario edits 木 and saves; the save must change exactly its record and
// its entries, every other byte of every file staying as it was.
TEST_F(Edit, SaveChangesOnlyTheRecordAndItsEntries) {
    struct Case {
        const char* name;
        std::function<void()> input;
        std::function<void(CharacterRecord&)> change;
        bool strokes;
        int beeps;
    };
    const Case cases[] = {
        {"editing starts at the radical number",
         [] { script_alt('t'); type("5"); enter(); script_key(27); script_alt('a'); },
         [](CharacterRecord& r) { r.rad_num = 5; }, false, 0},
        {"Tab steps to the pinyin",
         [] { script_alt('t'); script_key(9); type("mUU"); enter(); script_key(27); script_alt('a'); },
         [](CharacterRecord& r) { std::memcpy(r.char_pinyin, "muu", 4); }, false, 0},
        {"tone then meaning, typed over the old values",
         [] { script_alt('t'); script_key(9); script_key(9); type("2"); enter(); type("wood"); enter();
              script_key(27); script_alt('a'); },
         [](CharacterRecord& r) { std::memcpy(r.char_tone, "2", 2); std::memcpy(r.char_means, "wood", 5); },
         false, 0},
        {"after the meaning comes the GB code",
         [] { script_alt('t'); script_ext(77); script_ext(77); script_ext(77); script_ext(77);
              type("b0a2"); enter(); script_key(27); script_alt('a'); },
         [](CharacterRecord& r) { r.gbcode[0] = 0xB0; r.gbcode[1] = 0xA2; }, false, 0},
        {"0000 empties the code, Left at the GB code beeps",
         [] { script_alt('t'); script_ext(75); script_ext(75); type("0000"); enter(); script_key(27);
              script_alt('a'); },
         [](CharacterRecord& r) { std::memset(r.gbcode, 0, 3); }, false, 1},
        {"K and M as first keys move between fields",
         [] { script_alt('t'); type("MMK"); type("li"); enter(); script_key(27); script_alt('a'); },
         [](CharacterRecord& r) { std::memcpy(r.char_pinyin, "li", 3); }, false, 0},
        {"a fifth tone character is refused",
         [] { script_alt('t'); script_key(9); script_key(9); type("12345"); enter(); script_key(27);
              script_alt('a'); },
         [](CharacterRecord& r) { std::memcpy(r.char_tone, "1234", 5); }, false, 1},
        {"a typed v is stored as u-umlaut",
         [] { script_alt('t'); script_key(9); type("lV"); enter(); script_key(27); script_alt('a'); },
         [](CharacterRecord& r) { std::memcpy(r.char_pinyin, "l\x81", 3); }, false, 0},
        {"a ninth pinyin letter is refused and never reaches the meaning",
         [] { script_alt('t'); script_key(9); type("abcdefghi"); enter(); script_key(27); script_alt('a'); },
         [](CharacterRecord& r) { std::memcpy(r.char_pinyin, "abcdefgh", 9); }, false, 1},
        {"Alt-A saves and editing goes on in the same field",
         [] { script_alt('t'); type("7"); enter(); script_alt('a'); type("ren"); enter(); script_key(27);
              script_alt('a'); },
         [](CharacterRecord& r) { r.rad_num = 7; std::memcpy(r.char_pinyin, "ren", 4); }, false, 0},
        {"a click on sAve saves and ends field editing",
         [] { script_alt('t'); type("9"); enter(); click_cell(1, 74); type("33"); enter(); },
         [](CharacterRecord& r) { r.rad_num = 9; }, false, 0},
        {"new strokes are saved with the next save",
         [] { script_alt('o'); draw_right_then_down(); script_alt('x'); script_alt('a'); },
         [](CharacterRecord& r) { r.total_strokes = 2; std::memcpy(r.char_strokes, "12\0\0", 4); }, true, 0},
        {"strokes and a field change in one save",
         [] { script_alt('t'); type("8"); enter(); script_key(27); script_alt('o'); draw_right_then_down();
              script_alt('x'); script_alt('a'); },
         [](CharacterRecord& r) { r.rad_num = 8; r.total_strokes = 2; std::memcpy(r.char_strokes, "12\0\0", 4); },
         true, 0},
    };
    for (const Case& c : cases) {
        write_standard_fixture();
        Files want = dictionary_snapshot();
        CharacterRecord r = record_in(want["tarnelo3.dat"], mu);
        c.change(r);
        expect_record_saved(want, mu, r, c.strokes);
        open_edit_menu(mu);
        const int beeps = headless_beeps();
        c.input();
        run_main_loop();
        expect_files(want, c.name);
        EXPECT_EQ(headless_beeps() - beeps, c.beeps) << c.name;
        EXPECT_EQ(record_modified, 0) << c.name;
    }
}

// A pinyin the field refuses, typed over zhong, is read again from the
// field's start: what the save writes is the pinyin accepted then, whole, with
// nothing of the refused text or of the old value after it.
TEST_F(Edit, RefusedPinyinOverALongerValue) {
    const RecordOffset zhong = standard_offset(0xD6D0);
    struct Case { const char* name; const char* typed; const char* saved; };
    const Case cases[] = {
        {"a shorter pinyin accepted after the refused one", "ab1\rli\r", "li"},
        {"an empty field accepted after the refused one", "zhon9\r\r", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write_standard_fixture();
        Files want = dictionary_snapshot();
        CharacterRecord r = record_in(want["tarnelo3.dat"], zhong);
        std::memset(r.char_pinyin, 0, sizeof r.char_pinyin);
        std::memcpy(r.char_pinyin, c.saved, std::strlen(c.saved));
        expect_record_saved(want, zhong, r, false);
        open_edit_menu(zhong);
        const int beeps = headless_beeps();
        script_alt('t');
        script_key(9);
        type(c.typed);
        script_key(27);
        script_alt('a');
        run_main_loop();
        EXPECT_EQ(headless_beeps() - beeps, 1);
        expect_files(want, c.name);
        // The entry drawn again after the save shows the pinyin saved, alone.
        EXPECT_EQ(screen_row(27).substr(22, 6), (c.saved + std::string(6, ' ')).substr(0, 6));
    }
}

// A pinyin typed with v for u-umlaut is found again by the pinyin search,
// which reads a typed v as u-umlaut.
TEST_F(Edit, PinyinSavedWithVIsFoundAgain) {
    open_edit_menu(mu);
    script_alt('t');
    script_key(9);
    type("lv");
    enter();
    script_key(27);
    script_alt('a');
    script_key(27);  // back to the lookup menu
    script_alt('p');
    type("lv\r");
    run_main_loop();
    EXPECT_EQ(results.count, 1);
    EXPECT_EQ(selected_offset, mu);
    EXPECT_STREQ(record_in(read_file("tarnelo3.dat"), mu).char_pinyin, "l\x81");
}

// Nothing is written without a marked change, and leaving the edit menu never saves.
// After a save every search reads the files as the save left them: the
// index entries and records the streams had read before are not used again.
TEST_F(Edit, SearchesFindWhatASaveWrote) {
    const RecordOffset kou = standard_offset(0xBFDA);
    start_at_lookup_screen();
    script_alt('g');
    type("bfda");
    enter();
    script_alt('e');
    script_alt('t');
    enter();
    enter();
    script_key(9);
    script_key(9);
    type("b0a2");
    enter();
    script_key(27);
    script_alt('a');
    script_key(27);  // the edit menu
    ASSERT_EQ(run_session(), -1);
    ASSERT_EQ(menu_level, 1);
    struct Case { const char* code; int32_t found; };
    for (const Case& c : {Case{"b0a2", 1}, Case{"bfda", 0}}) {
        SCOPED_TRACE(c.code);
        script_alt('g');
        type(c.code);
        enter();
        run_main_loop();
        EXPECT_EQ(results_matched(), c.found);
        if (c.found) {
            EXPECT_EQ(results.offsets[0], kou);
        }
    }
}

// Each operation of "Text" and the save failing in turn: the correction typed
// is then saved over the record as it is on disk, or refused; never over a
// record the field editor could not read (zeros with the typed field).
TEST_F(Edit, ARecordThatCouldNotBeReadIsNeverSaved) {
    Files want = dictionary_snapshot();
    CharacterRecord r = record_in(want["tarnelo3.dat"], mu);
    r.rad_num = 5;
    expect_record_saved(want, mu, r, false);
    bool refused = false;
    for (long n = 1; n < 200; ++n) {
        SCOPED_TRACE("operation " + std::to_string(n) + " fails");
        write_standard_fixture();
        const Files before = dictionary_snapshot();
        open_edit_menu(mu);
        script_alt('t');
        type("5");
        enter();
        script_key(27);
        script_alt('a');
        tl_fail_nth(n);
        run_main_loop();
        const bool reached = tl_operation_count() >= n;
        tl_fail_nth(0);
        close_data_files();
        const Files got = dictionary_snapshot();
        EXPECT_TRUE(got == before || got == want) << "a record the editor could not read was written";
        refused |= got == before && screen_row(30).find("Can't access this record.") != std::string::npos;
        if (!reached) break;
    }
    EXPECT_TRUE(refused) << "no failed read reached the record under edit";
}

TEST_F(Edit, NothingPendingWritesNothing) {
    struct Case { const char* name; std::function<void()> input; };
    const Case cases[] = {
        {"sAve at once", [] { script_alt('a'); }},
        {"fields stepped through, none opened", [] {
             script_alt('t'); script_key(9); script_key(13); script_ext(77); script_ext(75); script_key(27);
             script_alt('a'); }},
        {"a change, then EXIT", [] { script_alt('t'); type("5"); enter(); script_key(27); script_key(27); }},
        {"a change, EXIT between fields, then ESC", [] {
             script_alt('t'); type("5"); enter(); click_cell(1, 5); script_key(27); }},
        {"strokes drawn but not marked with eXit/done", [] {
             script_alt('o'); draw_right_then_down(); script_alt('a'); }},
    };
    for (const Case& c : cases) {
        const Files before = dictionary_snapshot();
        open_edit_menu(mu);
        c.input();
        run_main_loop();
        expect_files(before, c.name);
    }
}

// After a sequence of saves the index files still describe record k at entry
// k: a rebuild from the database gives exactly what the saves left.
TEST_F(Edit, SavesKeepThePositionalCorrespondence) {
    const Files original = dictionary_snapshot();
    open_edit_menu(mu);
    script_alt('t');
    type("12");
    enter();
    type("shu");
    enter();
    script_key(27);
    script_alt('a');
    script_alt('o');
    draw_right_then_down();
    script_alt('x');
    script_alt('a');
    run_main_loop();
    open_edit_menu(nocode);
    script_alt('t');
    script_ext(75);
    type("b0a3");
    enter();
    script_key(27);
    script_alt('a');
    run_main_loop();
    close_data_files();

    const Files saved = dictionary_snapshot();
    for (const char* f : {"tlsc.idx", "tlrad.idx", "tlpy.idx", "tlgb.idx"}) {
        EXPECT_TRUE(saved.at(f) != original.at(f)) << f << " was not saved";
        std::remove(f);
    }
    tlredex_run();
    for (const char* f : {"tlsc.idx", "tlrad.idx", "tlpy.idx", "tlgb.idx"})
        EXPECT_TRUE(read_file(f) == saved.at(f)) << f;
}

// The entry under edit is held apart from the entries a lookup shows: strokes
// marked during a lookup from the line editor are saved into 木's record, not
// 人's record (which the lookup showed last) written over 木.
TEST_F(Edit, LookupFromTheLineEditorCannotRedirectTheSave) {
    Files want = dictionary_snapshot();
    CharacterRecord r = record_in(want["tarnelo3.dat"], mu);
    r.total_strokes = 2;
    std::memcpy(r.char_strokes, "12\0\0", 4);
    expect_record_saved(want, mu, r, true);

    open_edit_menu(mu);
    script_alt('b');
    enter();              // a new line (木 has none)
    script_alt('l');
    run_main_loop();
    ASSERT_EQ(menu_level, 1);
    script_alt('r');
    run_main_loop();
    click_zone(ZONE_PANEL + 8);  // radical 9: 人 alone
    run_main_loop();
    ASSERT_EQ(selected_offset, ren);
    script_alt('d');
    draw_right_then_down();
    script_alt('x');
    script_alt('m');
    script_alt('a');
    run_main_loop();
    expect_files(want, "strokes saved for 木");
}

// Compound-word lines typed in the edit menu and saved: a save appends exactly
// the new line with its index entry and writes each edited line whole over the
// line it was opened from, whatever paging and browsing came between; every
// other byte of every file stays as it was.
TEST_F(Edit, CompoundLineSaves) {
    const RecordOffset da = standard_offset(0xB4F3);
    const std::vector<ComboRecord> four{make_combo(-1, "header"), make_combo(da, "first"),
                                        make_combo(ren, "other"), make_combo(da, "second")};
    std::vector<ComboRecord> twelve{make_combo(-1, "header")};
    for (int i = 1; i <= 12; ++i) twelve.push_back(make_combo(da, "line " + std::to_string(i)));
    struct Rewrite { int line; const char* text; };  // line index in tlcombos.dat
    struct Case {
        const char* name;
        std::vector<ComboRecord> lines;  // empty: the standard fixture's
        RecordOffset owner;
        std::function<void()> input;
        std::vector<Rewrite> rewrites;
        const char* appended;  // null: nothing appended
        int beeps;
        std::function<void()> check;  // after the files are compared
    };
    const Case cases[] = {
        {"a new line is appended and listed last", four, da,
         [] {
             script_alt('b');
             for (int i = 0; i < 3; ++i) script_ext(80);  // a row below the two lines
             enter();
             type("third");
             script_alt('a');
         },
         {}, "third", 0,
         [] {
             EXPECT_EQ(new_line, 0);
             script_alt('b');
             run_main_loop();
             EXPECT_EQ(screen_row(3).substr(39), "first");
             EXPECT_EQ(screen_row(5).substr(39), "second");
             EXPECT_EQ(screen_row(7).substr(39), "third");
         }},
        {"ESC leaves an edited line waiting and writes nothing", four, da,
         [] { script_alt('b'); script_ext(80); enter(); script_ext(77); script_ext(77); type("X"); script_key(27); },
         {}, nullptr, 0, [] { EXPECT_EQ(line_edited, 1); }},
        {"a later sAve writes the waiting line whole over its own", four, da,
         [] {
             script_alt('b'); script_ext(80); enter(); script_ext(77); script_ext(77); type("X"); script_key(27);
             script_alt('a');
         },
         {{3, "seXond"}}, nullptr, 0, {}},
        {"[Write] for a character without a code inserts nothing and beeps", {}, nocode,
         [] { script_alt('b'); enter(); script_alt('w'); click_cell(25, 74); type("z"); script_alt('a'); },
         {}, "z", 2, {}},
        {"a new and an edited line wait through paging and browsing", twelve, da,
         [] {
             script_alt('b');
             enter();  // line 1
             type("E");
             enter();  // the editor ends, the edit stays
             script_alt('b');
             script_ext(73);
             script_ext(80);
             script_ext(80);
             enter();  // page 2, line 3: new
             type("N");
             enter();
             script_ext(81);  // page 1 again: the panel reads lines 1-10 into combo_buffer
             script_ext(73);
             script_ext(81);
             script_alt('a');
         },
         {{1, "Eine 1"}}, "N", 0, {}},
        {"an edit dropped by leaving the edit menu does not come back", four, da,
         [] {
             script_alt('b'); script_ext(80); enter(); type("X"); script_key(27);  // waits unsaved
             script_key(27);   // EXIT: the edit menu is left without saving
             script_alt('e');  // [ Edit ] again: nothing waits
             script_alt('b'); script_ext(80); enter(); script_ext(77); type("Y"); script_alt('a');
         },
         {{3, "sYcond"}}, nullptr, 0, {}},
        {"two saves of one line in one run keep both edits", four, da,
         [] {
             script_alt('b'); script_ext(80); enter(); type("X"); script_alt('a');
             script_alt('b'); script_ext(80); enter(); script_ext(77); type("Y"); script_alt('a');
         },
         {{3, "XYcond"}}, nullptr, 0, {}},
        {"reopening a line takes its waiting edit up again",
         {make_combo(-1, "header"), make_combo(da, "first")}, da,
         [] {
             script_alt('b'); enter(); type("X"); script_key(27);
             script_alt('b'); script_ext(80); enter(); type("P"); script_key(27);
             script_alt('b'); enter(); script_ext(77); type("Y"); script_key(27);
             script_alt('b'); script_ext(80); enter(); script_ext(77); type("Q");
             script_alt('a');
         },
         {{1, "XYrst"}}, "PQ", 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write_standard_fixture();
        if (!c.lines.empty()) write_combos(c.lines);
        Files want = dictionary_snapshot();
        const int32_t end = int32_t(want["tlcombos.dat"].size());
        for (const Rewrite& w : c.rewrites)
            put(want["tlcombos.dat"], size_t(w.line) * kLine, make_combo(c.owner, w.text));
        if (c.appended) {
            append(want["tlcombos.dat"], make_combo(c.owner, c.appended));
            append(want["tlcombos.dex"], ComboIndexEntry{end, c.owner});
        }
        open_edit_menu(c.owner);
        const int beeps = headless_beeps();
        c.input();
        run_main_loop();
        expect_files(want, c.name);
        EXPECT_EQ(headless_beeps() - beeps, c.beeps);
        if (c.check) c.check();
    }
}

// Alt-L leaves the line for a lookup by pinyin; "[coMbos list]" comes back to
// the same page, line and column, and "[Write]" inserts the character found.
TEST_F(Edit, LookupFromTheLineEditorInsertsTheCharacterFound) {
    const RecordOffset da = standard_offset(0xB4F3);
    std::vector<ComboRecord> lines{make_combo(-1, "header")};
    for (int i = 1; i <= 12; ++i) lines.push_back(make_combo(da, "line " + std::to_string(i)));
    write_combos(lines);
    Files want = dictionary_snapshot();
    append(want["tlcombos.dat"], make_combo(da, "    ab\xC4\xBE"));
    append(want["tlcombos.dex"], ComboIndexEntry{13 * kLine, da});

    // The scenario up to the return from the lookup; a test can only look at
    // the screen once the script is used up, so it is run twice.
    const auto there_and_back = [&] {
        open_edit_menu(da);
        script_alt('b');
        script_ext(73);  // page 2: lines 11 and 12
        script_ext(80);
        script_ext(80);  // line 3 of page 2: a new line
        enter();
        for (int i = 0; i < 4; ++i) script_ext(77);
        type("ab");
        script_alt('l');
        script_alt('p');
        type("mu");
        enter();
    };
    there_and_back();
    run_main_loop();
    ASSERT_EQ(selected_offset, mu);
    EXPECT_EQ(combo_list_mode, 1);
    EXPECT_EQ(screen_row(23).substr(65), "[coMbos list]");

    script_alt('m');
    run_main_loop();
    save_screen("edit_lookup_returned");
    EXPECT_EQ(menu_level, 2);
    EXPECT_EQ(combo_page, 1);
    EXPECT_EQ(screen_row(23).substr(39, 8), "[Lookup]");
    EXPECT_EQ(screen_row(3).substr(39), "line 11");
    EXPECT_EQ(screen_row(7).substr(39), "    ab");
    int row = 0, col = 0;
    get_text_position(&row, &col);
    EXPECT_EQ(row, 5);
    EXPECT_EQ(col, 7);
    EXPECT_EQ(screen_row(25).substr(71, 7), "[Write]");

    there_and_back();
    script_alt('m');
    click_cell(25, 74);  // "[Write]"
    script_alt('a');
    run_main_loop();
    expect_files(want, "written");
}

// A failed seek before a rewrite writes nothing anywhere and says so.
// The commit of an edited line fails at its first steps: the open of
// tlcombos.dat, then the seek to what the line overwrites. Nothing is
// written, and the message names the step.
TEST_F(Edit, RewriteWhoseCommitCannotStartWritesNothing) {
    const RecordOffset da = standard_offset(0xB4F3);
    struct Case { long fails; const char* says; };
    for (const Case& c : {Case{1, "Can't open tlcombos.dat: Input/output error"}, Case{2, "Error seeking xcombosptr"}}) {
        SCOPED_TRACE(c.says);
        write_combos({make_combo(-1, "header"), make_combo(da, "first"), make_combo(da, "second")});
        const Files before = dictionary_snapshot();
        open_edit_menu(da);
        script_alt('b');
        script_ext(80);
        enter();
        type("X");
        enter();
        run_main_loop();
        // Park the stream somewhere else, as an earlier read would have.
        ASSERT_TRUE(tl_seek(xcombosrwptr, 0));
        tl_fail_nth(c.fails);
        script_alt('a');
        script_key(' ');  // the key a message may wait for
        run_main_loop();
        tl_fail_nth(0);
        close_data_files();
        expect_files(before, "nothing written");
        EXPECT_NE(screen_row(30).find(c.says), std::string::npos) << screen_row(30);
        EXPECT_EQ(line_edited, 0);
    }
}

// A file the commit cannot open (here a directory has taken its name since the
// start) is told as such, with the cause, and nothing is written anywhere.
TEST_F(Edit, CommitThatCannotOpenAFileSaysSoAndWritesNothing) {
    const RecordOffset da = standard_offset(0xB4F3);
    struct Case { const char* name; const char* file; std::function<void()> input; };
    const Case cases[] = {
        {"a listed line rewritten", "tlcombos.dat",
         [] { script_alt('b'); script_ext(80); enter(); type("X"); enter(); }},
        {"a record and its index entries", "tlrad.idx",
         [] { script_alt('t'); type("5"); enter(); script_key(27); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write_standard_fixture();
        write_combos({make_combo(-1, "header"), make_combo(da, "first"), make_combo(da, "second")});
        const Files before = dictionary_snapshot();
        open_edit_menu(da);
        c.input();
        run_main_loop();
        const std::string kept = std::string(c.file) + ".kept";
        ASSERT_EQ(std::rename(c.file, kept.c_str()), 0);
        ASSERT_TRUE(std::filesystem::create_directory(c.file));
        script_alt('a');
        run_main_loop();
        EXPECT_EQ(screen_row(30), "  Can't open " + std::string(c.file) + ": Is a directory; nothing was saved.");
        close_data_files();
        std::filesystem::remove(c.file);
        ASSERT_EQ(std::rename(kept.c_str(), c.file), 0);
        expect_files(before, c.name);
    }
}

// A write or flush that fails is reported in the message window; the other
// steps of the save still run.
// A field change typed while the compound-word panel is loaded is not marked,
// so no later save writes it, not even one that writes the record for newly
// drawn strokes: only the strokes reach the file.
TEST_F(Edit, UnmarkedFieldChangeIsNeverSaved) {
    const RecordOffset kou = standard_offset(0xBFDA);
    const Files before = dictionary_snapshot();
    new_session();
    script_key(13);
    script_alt('g');
    type("bfda\r");
    script_alt('e');
    script_alt('b');
    script_key(27);
    script_alt('t');
    type("55\r");  // the radical field, while the panel is loaded
    script_key(27);
    script_alt('b');
    enter();
    script_alt('l');
    script_alt('r');
    script_click(8 + 48 + 12, 16 + 32 * 7 + 12);  // chart record 29: radical 30
    script_alt('d');
    script_drag({{400, 100}, {420, 100}, {440, 100}});  // one stroke: '1'
    script_alt('x');
    script_alt('m');
    enter();
    script_alt('a');
    ASSERT_EQ(run_session(), -1);
    close_data_files();
    CharacterRecord r = record_in(before.at("tarnelo3.dat"), kou);
    ASSERT_EQ(r.rad_num, 30);
    std::memset(r.char_strokes, 0, sizeof r.char_strokes);
    r.char_strokes[0] = '1';
    r.total_strokes = 1;
    Files want = before;
    expect_record_saved(want, kou, r, true);
    expect_files(want, "strokes written, radical 55 not");
}

// A save is whole: each operation of a save failing in turn leaves every file
// as it was before the save or every file as the save makes it, never a mix,
// and no journal behind. A failure is reported, and so is the undoing.
// A save's message is shown whole however long its cause: on the last row of
// the message window, or broken at a blank over the last two.
TEST_F(Edit, SaveMessagesAreShownWhole) {
    struct Case { int cause; const char* row29; const char* row30; };
    const Case cases[] = {
        {ENOSPC, nullptr, "  Error writing tarnelo3.dat: No space left on device; nothing was saved."},
        {EOVERFLOW, "  Error writing tarnelo3.dat: Value too large for defined data type; nothing",
         "  was saved."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cause);
        bool seen = false;
        for (long n = 1; !seen && n < 100; ++n) {
            write_standard_fixture();
            open_edit_menu(mu);
            script_alt('t');
            type("5");
            enter();
            script_key(27);
            run_main_loop();
            tl_fail_nth(n, c.cause);
            script_alt('a');
            run_main_loop();
            tl_fail_nth(0);
            close_data_files();
            const std::string last = screen_row(c.row29 ? 29 : 30);
            if (last.find("Error writing tarnelo3.dat") == std::string::npos) continue;
            seen = true;
            if (c.row29) {
                EXPECT_EQ(screen_row(29), c.row29);
            }
            EXPECT_EQ(screen_row(30), c.row30);
            save_screen(c.row29 ? "edit_message_two_rows" : "edit_message_one_row");
        }
        EXPECT_TRUE(seen);
    }
}

TEST_F(Edit, FailedWritesAreReported) {
    std::set<std::string> seen;
    bool finished = false;
    for (long n = 1; !finished; ++n) {
        write_standard_fixture();
        Files want = dictionary_snapshot();
        CharacterRecord r = record_in(want["tarnelo3.dat"], mu);
        r.rad_num = 5;
        std::memcpy(r.char_pinyin, "xy", 3);
        r.gbcode[0] = 0xB0;
        r.gbcode[1] = 0xA2;
        expect_record_saved(want, mu, r, false);
        const Files original = dictionary_snapshot();

        open_edit_menu(mu);
        script_alt('t');
        type("5");
        enter();
        type("xy");
        enter();
        script_key(9);
        script_key(9);
        type("b0a2");
        enter();
        script_key(27);
        run_main_loop();
        tl_fail_nth(n);
        script_alt('a');
        run_main_loop();
        finished = tl_operation_count() < n;  // the save ran without reaching operation n
        tl_fail_nth(0);
        close_data_files();
        const Files got = dictionary_snapshot();
        const bool undone = got == original, done = got == want;
        EXPECT_TRUE(undone || done) << "operation " << n << " failing left a mix";
        EXPECT_FALSE(file_exists("tlsave.jnl")) << "operation " << n;
        const std::string message = screen_row(30);
        if (undone) {
            EXPECT_NE(message.find("nothing was saved."), std::string::npos) << "operation " << n << ": " << message;
            seen.insert(message.substr(0, message.find_first_of(":;")));
        }
        if (finished) {
            EXPECT_TRUE(done);
            EXPECT_EQ(message, "");
        }
    }
    // The causes the user is shown, among others.
    for (const char* cause : {"  Error writing tarnelo3.dat", "  Error writing tlgb.idx", "  Can't access this record.",
                              "  Can't write tlsave.jnl (Input/output error)"})
        EXPECT_EQ(seen.count(cause), 1u) << cause << " among " << ::testing::PrintToString(seen);
    save_screen("edit_write_failed");

    // An append adds the line and its index entry, or neither.
    auto type_new_line = [this] {
        open_edit_menu(mu);
        script_alt('b');
        enter();
        type("lost");
        run_main_loop();
    };
    std::set<std::string> append_seen;
    finished = false;
    for (long n = 1; !finished; ++n) {
        write_standard_fixture();
        const Files before = dictionary_snapshot();
        type_new_line();
        tl_fail_nth(n);
        script_alt('a');
        run_main_loop();
        finished = tl_operation_count() < n;
        tl_fail_nth(0);
        close_data_files();
        const Files got = dictionary_snapshot();
        const bool added = got.at("tlcombos.dat").size() == before.at("tlcombos.dat").size() + 44 &&
                           got.at("tlcombos.dex").size() == before.at("tlcombos.dex").size() + 8;
        EXPECT_TRUE(got == before || added) << "operation " << n;
        if (got == before) append_seen.insert(screen_row(30).substr(0, screen_row(30).find_first_of(":;")));
    }
    for (const char* cause : {"  Error writing tlcombos.dat", "  Error writing tlcombos.dex"})
        EXPECT_EQ(append_seen.count(cause), 1u) << cause;

    // A torn last line (or index entry) left by an older program is cut off,
    // with a message, and the new line takes its place on the grid.
    struct Torn { const char* name; size_t line, entry; };
    const Torn torn[] = {{"a torn last line", 20, 0}, {"a torn last index entry", 0, 3}};
    for (const Torn& t : torn) {
        write_standard_fixture();
        const Files clean = dictionary_snapshot();
        write_file("tlcombos.dat", read_file("tlcombos.dat") + std::string(t.line, 'x'));
        write_file("tlcombos.dex", read_file("tlcombos.dex") + std::string(t.entry, 'x'));
        type_new_line();
        script_alt('a');
        run_main_loop();
        EXPECT_NE(screen_row(30).find("A torn line at the end of the compound words was cut off."), std::string::npos)
            << t.name << ": " << screen_row(30);
        close_data_files();
        const Files got = dictionary_snapshot();
        EXPECT_EQ(got.at("tlcombos.dat").size(), clean.at("tlcombos.dat").size() + 44) << t.name;
        EXPECT_EQ(got.at("tlcombos.dex").size(), clean.at("tlcombos.dex").size() + 8) << t.name;
        EXPECT_EQ(got.at("tlcombos.dat").substr(clean.at("tlcombos.dat").size() + 4, 4), "lost") << t.name;
    }
}

}  // namespace
