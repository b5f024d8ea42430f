// The compound-word line editor's keys and clicks, seen through what a save
// then appends for a new line of 大 (which owns no lines in the fixture).
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "app/loop.h"
#include "data/streams.h"
#include "entry/edit.h"
#include "lookup/search.h"
#include "tests/support/fixture.h"
#include "tests/support/session.h"
#include "ui/headless.h"
#include "ui/platform.h"
#include "ui/zones.h"

namespace {

constexpr int kLine = sizeof(ComboRecord);

void right(int n) {
    for (int i = 0; i < n; ++i) script_ext(77);
}

class LineEditor : public ::testing::Test {
protected:
    void SetUp() override { write_standard_fixture(); }
    void TearDown() override { close_data_files(); }

    // The edit menu on 大, "comBos" and Enter on the first row: a new line.
    // Returns the beeps so far.
    int open_new_line() {
        new_session();
        script_key(13);
        EXPECT_EQ(run_session(), -1);
        selected_offset = da;
        current_zone = ZONE_NONE;
        try {
            dispatch(12);
        } catch (const ScriptDone&) {
        }
        script_alt('b');
        script_key(13);
        return headless_beeps();
    }
    void run_loop() { run_main_loop(); }
    // tlcombos.dat must be before plus one line of 大 with text, or unchanged
    // when text is null; tlcombos.dex likewise.
    void expect_appended(const std::string& before, const char* text, const char* name) {
        const std::string after = read_file("tlcombos.dat");
        if (!text) {
            EXPECT_TRUE(after == before) << name;
            return;
        }
        ASSERT_EQ(after.size(), before.size() + kLine) << name;
        EXPECT_EQ(after.substr(0, before.size()), before) << name;
        const ComboRecord want = make_combo(da, text);
        EXPECT_EQ(after.substr(before.size()), std::string(reinterpret_cast<const char*>(&want), kLine))
            << name;
        const std::string dex = read_file("tlcombos.dex");
        ComboIndexEntry last;
        ASSERT_GE(dex.size(), sizeof last);
        std::memcpy(&last, dex.data() + dex.size() - sizeof last, sizeof last);
        EXPECT_EQ(last.combodexoffset, int32_t(before.size())) << name;
        EXPECT_EQ(last.coffset, da) << name;
    }

    FixtureDir dir;
    const RecordOffset da = standard_offset(0xB4F3);
};

TEST_F(LineEditor, Keys) {
    struct Case { const char* name; std::function<void()> keys; const char* text; int beeps; };
    const std::string blanks37(37, ' ');
    const std::string at38 = blanks37 + "x", write38 = blanks37 + "\xB4";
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
        {"Alt-W at column 38 keeps the first byte only", [] { right(37); script_alt('w'); },
         write38.c_str(), 1},
        {"byte 0x80 is kept as typed", [] { script_key(0x80); script_text("b"); }, "\x80" "b", 0},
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
        write_standard_fixture();
    }
}

// Clicks while the editor waits; "b" is typed after each click.
TEST_F(LineEditor, Clicks) {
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
        script_alt('a');
        run_loop();
        expect_appended(before, c.text, c.name);
        write_standard_fixture();
    }
}

}  // namespace
