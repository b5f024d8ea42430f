// SPDX-License-Identifier: GPL-2.0-or-later
// The compound-word line editor's keys and clicks, seen through what a save
// then appends for a new line of 大 (which owns no lines in the fixture).
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "app/loop.h"
#include "data/streams.h"
#include "entry/combos.h"
#include "entry/save.h"
#include "lookup/search.h"
#include "tests/support/fixture.h"
#include "tests/support/session.h"
#include "ui/headless.h"
#include "ui/platform.h"
#include "ui/screen.h"
#include "ui/zones.h"

namespace {

// Plays scripted keys and clicks into the compound-word line editor and judges it by the bytes of
// tlcombos.dat after a save and by the beeps. Input is queued first and consumed later: open_panel
// stops in the edit menu with Alt-B waiting, a test adds its own input and Alt-A, and run_loop
// plays it all. The old file contents and beep count must therefore be taken before run_loop. Two
// tests begin a new line, one rewrites a listed line in place, and the last checks only how the
// panel draws a line.
constexpr int kLine = sizeof(ComboRecord);

// Queues n presses of Right. The cursor starts a new line at column 1, so right(37) aims at column
// 38.
void right(int n) {
    for (int i = 0; i < n; ++i) script_ext(77);
}

class LineEditor : public ::testing::Test {
protected:
    void SetUp() override { write_standard_fixture(); }
    void TearDown() override { close_data_files(); }

    // The edit menu on 大 and "comBos": its panel of lines. Returns the beeps so far.
    int open_panel() {
        new_session();
        script_key(13);
        EXPECT_EQ(run_session(), -1);
        // Choosing the entry directly spares the tests a lookup; it has to follow the title-screen
        // run and precede the dispatch that opens the menu on it.
        selected_offset = da;
        current_zone = ZONE_NONE;
        // The edit menu waits for a key while the script is empty, so ScriptDone is the expected
        // way out and is swallowed.
        try {
            dispatch(12);
        } catch (const ScriptDone&) {
        }
        // Alt-B is only queued here, so the count returned is a baseline without any beep from the
        // panel or the editor.
        script_alt('b');
        return headless_beeps();
    }
    // Enter on the panel's first row, which 大 leaves free: a new line.
    int open_new_line() {
        const int beeps = open_panel();
        script_key(13);
        return beeps;
    }
    void run_loop() { run_main_loop(); }
    // tlcombos.dat must be before plus one line of 大 with text, or unchanged
    // when text is null; tlcombos.dex likewise.
    void expect_appended(const std::string& before, const char* text, const char* name) {
        // ASSERT_EQ leaves only this helper, so a failed case does not stop the caller's loop. The
        // size check must come before the substr calls, which throw if the file came out shorter
        // than before.
        const std::string after = read_file("tlcombos.dat");
        if (!text) {
            EXPECT_TRUE(after == before) << name;
            return;
        }
        ASSERT_EQ(after.size(), before.size() + kLine) << name;
        EXPECT_EQ(after.substr(0, before.size()), before) << name;
        const ComboRecord want = make_combo(da, text);
        // All 44 bytes are compared, so a wrong owner or wrong padding after the text fails as
        // surely as wrong text.
        EXPECT_EQ(after.substr(before.size()), std::string(reinterpret_cast<const char*>(&want), kLine))
            << name;
        const std::string dex = read_file("tlcombos.dex");
        ComboIndexEntry last;
        ASSERT_GE(dex.size(), sizeof last);
        std::memcpy(&last, dex.data() + dex.size() - sizeof last, sizeof last);
        // An index entry holds the byte offset of its line, and an appended line starts where the
        // old file ended.
        EXPECT_EQ(last.combodexoffset, int32_t(before.size())) << name;
        EXPECT_EQ(last.coffset, da) << name;
    }

    // Built before SetUp writes any file and destroyed after TearDown has closed the data files.
    FixtureDir dir;
    // Computed during construction, before SetUp runs, so standard_offset must not need the
    // fixture's files.
    const RecordOffset da = standard_offset(0xB4F3);
};

TEST_F(LineEditor, Keys) {
    // An empty text means a blank line is saved; a null one means nothing was changed and nothing
    // is written. The beeps are those of the case alone.
    struct Case { const char* name; std::function<void()> keys; const char* text; int beeps; };
    const std::string blanks37(37, ' ');
    // The table keeps only at38.c_str(), so this string must outlive cases and stay unmodified.
    const std::string at38 = blanks37 + "x";
    // The limits in numbers: after right(37), x lands in column 38 and y is refused, one beep. Of
    // 40 Rights, 38 reach column 39 and two beep, and q makes three. The literals are split before
    // "b" because b is a hex digit and would join the \xF3 escape.
    const Case cases[] = {
        {"typing overwrites, nothing shifts",
         [] { script_text("abcd"); script_ext(75); script_ext(75); script_ext(75); script_text("X"); },
         "aXcd", 0},
        {"Backspace blanks the byte before the cursor",
         [] { script_text("abc"); script_key(8); script_key(8); script_text("X"); }, "aX", 0},
        {"Backspace at column 1 beeps and still counts as a change", [] { script_key(8); }, "", 1},
        {"Left at column 1 beeps", [] { script_ext(75); script_text("a"); }, "a", 1},
        {"typing stops at column 38", [] { right(37); script_text("xy"); }, at38.c_str(), 1},
        {"Right stops at column 39; a refused byte is no change", [] { right(40); script_text("q"); },
         nullptr, 3},
        {"Alt-W inserts both bytes of the entry's code", [] { script_text("a"); script_alt('w'); script_text("b"); },
         "a\xB4\xF3" "b", 0},
        {"Alt-W at column 38, where half a character would fit, beeps and writes nothing",
         [] { right(37); script_alt('w'); }, nullptr, 1},
        {"byte 0x80 is kept as typed", [] { script_key(0x80); script_text("b"); }, "\x80" "b", 0},
        {"Ctrl+letter bytes beep and are never kept; Tab is",
         [] { script_text("a"); script_key(1); script_key(22); script_key(26); script_key(9); script_text("b"); },
         "a\tb", 3},
        {"other extended keys do nothing", [] { script_ext(72); script_ext(80); script_text("a"); }, "a", 0},
    };
    for (const Case& c : cases) {
        const std::string before = read_file("tlcombos.dat");
        const int beeps = open_new_line();
        c.keys();
        script_alt('a');
        run_loop();
        expect_appended(before, c.text, c.name);
        EXPECT_EQ(headless_beeps() - beeps, c.beeps) << c.name;
        // Without fresh files the line just saved would be 大's first row, and Enter in the next
        // case would open it instead of a new one.
        write_standard_fixture();
    }
}

// A two-byte character is one unit to the editor: no key leaves half of one in
// the line. 大's one listed line is opened by a click on the panel at column
// col, edited and saved; the whole file is compared after the save. 大's code
// B4F3 is what "[Write]" inserts.
TEST_F(LineEditor, TwoByteCharacters) {
    // col counts from 1, so column c stands on byte c-1 of the line.
    struct Case {
        const char* name;
        std::string line;  // 大's line before; saved: after the save
        int col;
        std::function<void()> keys;
        std::string saved;
        int beeps;
    };
    const std::string de = "\xB5\xC3", hen = "\xBA\xDC", da_code = "\xB4\xF3";
    const std::string line = de + hen + "a" + de;  // 得很a得: bytes 0-1, 2-3, 4, 5-6
    // These put the next byte in columns 37, 38 and 39, around the right edge of what can be
    // typed.
    const std::string b36(36, ' '), b37(37, ' '), b38(38, ' ');
    const auto type = [](const char* s) { return [s] { script_text(s); }; };
    const auto backspace_then = [](const char* s) { return [s] { script_key(8); script_text(s); }; };
    // With the line above, the characters fill columns 1-2, 3-4 and 6-7, and the letter column 5.
    // A click on column 2 stays there: Backspace then blanks the character without a beep, as it
    // could not from column 1, while typing still starts at the first byte. [Write] on column 5
    // fills 5-6 and so must blank column 7.
    const Case cases[] = {
        {"typing over the first byte leaves the letter and a blank", line, 1, type("x"),
         "x " + hen + "a" + de, 0},
        {"typing over the second byte does the same", line, 2, type("x"), "x " + hen + "a" + de, 0},
        {"a second letter goes over the blank", line, 1, type("xy"), "xy" + hen + "a" + de, 0},
        {"Backspace right of the first byte blanks both", line, 2, backspace_then("z"),
         "z " + hen + "a" + de, 0},
        {"Backspace right of the second byte blanks both", line, 3, backspace_then("z"),
         "z " + hen + "a" + de, 0},
        {"Right steps over a character", line, 1, [] { script_ext(77); script_text("x"); },
         de + "x a" + de, 0},
        {"Left steps over a character onto its first byte", line, 5, [] { script_ext(75); script_text("x"); },
         de + "x a" + de, 0},
        {"two Lefts over two characters land on the first", line, 5,
         [] { script_ext(75); script_ext(75); script_text("x"); }, "x " + hen + "a" + de, 0},
        {"two Lefts from past a character land on the letter before it", line, 8,
         [] { script_ext(75); script_ext(75); script_text("x"); }, de + hen + "x" + de, 0},
        {"[Write] over the first byte replaces the character", line, 1, [] { script_alt('w'); },
         da_code + hen + "a" + de, 0},
        {"[Write] over the second byte replaces the character", line, 2, [] { script_alt('w'); },
         da_code + hen + "a" + de, 0},
        {"a click on [Write] does the same", line, 2, [] { click_cell(25, 74); },
         da_code + hen + "a" + de, 0},
        {"[Write] over a letter blanks the half it leaves of the next", line, 5, [] { script_alt('w'); },
         de + hen + da_code + " ", 0},
        {"[Write] at column 38 beeps and writes nothing", b37 + "pq", 38, [] { script_alt('w'); },
         b37 + "pq", 1},
        {"[Write] at column 38 over a character's second byte replaces it", b36 + de, 38,
         [] { script_alt('w'); }, b36 + da_code, 0},
        {"typing over a character at bytes 37-38 beeps", b37 + de, 38, type("x"), b37 + de, 1},
        {"Backspace at column 40 erases as at column 39", b36 + de + "y", 40, [] { script_key(8); },
         b38 + "y", 0},
        {"Backspace at column 40 beeps before a character at bytes 37-38", b37 + de, 40,
         [] { script_key(8); }, b37 + de, 1},
        // The code page's letters below 0xA1 are one byte each, also before a hanzi.
        {"u-umlaut before a character stays one byte; Right steps over the character", "a" + da_code + "b", 1,
         [] { script_key(0x81); script_ext(77); script_text("x"); }, "\x81" + da_code + "x", 0},
        {"e-acute typed over a character's first byte leaves a blank", "a" + da_code + "b", 2,
         [] { script_key(0x82); script_text("y"); }, "a\x82y" "b", 0},
        {"a single GB code byte is refused", "a" + da_code + "b", 1, [] { script_key(0xB0); },
         "a" + da_code + "b", 1},
    };
    for (const Case& c : cases) {
        // The header takes offset 0, which the panel cannot tell from an empty slot, so 大's line
        // is the second record.
        write_combos({make_combo(-1, "header"), make_combo(da, c.line)});
        std::string want = read_file("tlcombos.dat");
        const ComboRecord saved = make_combo(da, c.saved);
        // Only the record at bytes 44-87 may differ; a changed header or an appended line fails
        // the comparison too.
        want.replace(kLine, kLine, reinterpret_cast<const char*>(&saved), kLine);
        const int beeps = open_panel();
        // Row 3 is the panel's first row and its text starts at screen column 40. The click both
        // opens the line and places the cursor: col 8 is screen column 47, just past the seven
        // bytes of text.
        click_cell(3, 39 + c.col);
        c.keys();
        script_alt('a');
        run_loop();
        EXPECT_EQ(read_file("tlcombos.dat"), want) << c.name;
        EXPECT_EQ(headless_beeps() - beeps, c.beeps) << c.name;
    }
}

// The panel shows a code-page letter below 0xA1 as one cell and the hanzi
// after it as the next two, which look up that hanzi.
TEST_F(LineEditor, PanelDrawsCodePageLettersAsOneCell) {
    // Six bytes make five units: 0x81 in column 40, the hanzi in 41-42, b in 43, 0x82 in 44 and
    // 0xA0, the highest byte that is still a letter, in 45.
    write_combos({make_combo(-1, "header"), make_combo(da, "\x81\xB4\xF3" "b\x82\xA0")});
    new_session();
    script_key(13);
    script_alt('g');
    script_text("b4f3\r");
    script_alt('b');
    ASSERT_EQ(run_session(), -1);
    const std::string row = headless_text_row(3);
    // The row string counts from 0, so row[39] is screen column 40 and substr(42, 3) covers
    // columns 43-45.
    EXPECT_EQ(row[39], '\x81');
    EXPECT_EQ(row.substr(42, 3), "b\x82\xA0");
    EXPECT_EQ(zone_at(3, 40), ZONE_PANEL);
    // Both halves of the hanzi share zone 20, the first one given out, which belongs to
    // combo_codes[0].
    EXPECT_EQ(zone_at(3, 41), 20);
    EXPECT_EQ(zone_at(3, 42), 20);
    EXPECT_EQ(zone_at(3, 43), ZONE_PANEL);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(combo_codes[0])), "\xB4\xF3");
}

// Clicks while the editor waits; "b" is typed after each click.
TEST_F(LineEditor, Clicks) {
    // The saved text shows where the later b went: "ab" if the editor was still open, "a" if the
    // click had ended it, null if the line was dropped.
    struct Case { const char* name; int row, col; const char* text; };
    const Case cases[] = {
        {"the work area left of the panel ends the editor as Enter", 10, 10, "a"},
        {"the message window outside [Write] ends it too", 28, 20, "a"},
        {"inside the panel nothing happens", 10, 60, "ab"},
        {"Text does nothing", 1, 24, "ab"},
        {"comBos does nothing", 1, 48, "ab"},
        {"EXIT leaves as ESC; the line still waits for sAve", 1, 5, "a"},
        {"sAve writes the line once and ends the editor", 1, 74, "a"},
        {"[Lookup] leaves for a lookup; nothing is saved there", 23, 42, nullptr},
    };
    for (const Case& c : cases) {
        const std::string before = read_file("tlcombos.dat");
        open_new_line();
        script_text("a");
        click_cell(c.row, c.col);
        script_text("b");
        // Sent in every case, also after the click on sAve. expect_appended allows exactly one
        // added line, so this second request must not write the line again.
        script_alt('a');
        run_loop();
        expect_appended(before, c.text, c.name);
        write_standard_fixture();
    }
}

}  // namespace
