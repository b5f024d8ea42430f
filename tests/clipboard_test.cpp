// SPDX-License-Identifier: GPL-2.0-or-later
// Copy and paste: the entry's character goes to the desktop's clipboard as
// UTF-8; a character pasted in is looked up as the Guobiao route looks up a
// code. The headless backend keeps a clipboard of its own.
#include <gtest/gtest.h>

#include <string>

#include "lookup/search.h"
#include "tests/support/fixture.h"
#include "tests/support/session.h"
#include "ui/glyphs.h"
#include "ui/headless.h"
#include "ui/keys.h"
#include "ui/platform.h"

namespace {

// True when columns 1-2 of the message window's last row (screen pixel 16,
// 464) show the 16-dot glyph of gb from tarnelo.f16: ink 15 on 0.
bool last_row_shows_glyph16(uint16_t gb) {
    const long at = f16_offset(uint8_t(gb >> 8), uint8_t(gb & 0xFF));
    const std::string glyph = read_file("tarnelo.f16").substr(size_t(at), 32);
    for (int r = 0; r < 16; ++r)
        for (int c = 0; c < 16; ++c) {
            const bool ink = (uint8_t(glyph[size_t(r * 2 + c / 8)]) >> (7 - c % 8)) & 1;
            if (pixel_at(16 + c, 464 + r) != (ink ? 15 : 0)) return false;
        }
    return true;
}

// Plays scripted keys through whole sessions and checks the clipboard, the beeps, the message on
// row 30 and, for a paste, the search state. start() opens a new session, fills the clipboard and
// queues the Enter that passes the title screen. A test then queues its own keys, and run_session
// plays them until the script runs out, which it answers with -1. The clipboard has to be filled
// before that run, as the test gets no turn between two keys.
class Clipboard : public ::testing::Test {
protected:
    FixtureDir dir;
    void SetUp() override { write_standard_fixture(); }
    void start(const char* clipboard) {
        new_session();
        headless_set_clipboard(clipboard);
        script_key(13);
    }
};

TEST_F(Clipboard, CopyTheEntryShown) {
    // glyph: the character's 16-dot glyph before "copied.", 0 for none.
    struct Case {
        const char* name; bool clipboard_present; void (*script)(); std::string clipboard; const char* says;
        int beeps; uint16_t glyph;
    };
    const Case cases[] = {
        {"Ctrl+C on the entry of 中", true, [] { script_alt('g'); script_text("d6d0\r"); script_key(KEY_CTRL_C); },
         "中", "     copied.", 0, 0xD6D0},
        {"Ctrl+C in the edit menu", true,
         [] { script_alt('g'); script_text("c4be\r"); script_alt('e'); script_key(KEY_CTRL_C); }, "木",
         "     copied.", 0, 0xC4BE},
        {"no entry shown", true, [] { script_key(KEY_CTRL_C); }, "before", "  No entry is shown", 1, 0},
        {"a grid, no entry", true, [] { script_alt('p'); script_text("zhong\r"); script_key(KEY_CTRL_C); },
         "before", "  No entry is shown", 1, 0},
        {"the desktop takes no clipboard", false,
         [] { script_alt('g'); script_text("d6d0\r"); script_key(KEY_CTRL_C); }, "before",
         "  There is no clipboard to copy to.", 1, 0},
    };
    for (const Case& c : cases) {
        start("before");
        headless_set_clipboard_present(c.clipboard_present);
        c.script();
        EXPECT_EQ(run_session(), -1) << c.name;
        EXPECT_EQ(headless_clipboard(), c.clipboard) << c.name;
        EXPECT_EQ(screen_row(30).compare(0, std::string(c.says).size(), c.says), 0) << c.name << ": " << screen_row(30);
        EXPECT_EQ(headless_beeps(), c.beeps) << c.name;
        if (c.glyph) {
            EXPECT_TRUE(last_row_shows_glyph16(c.glyph)) << c.name;
        }
        if (&c == cases) save_screen("clipboard_copied");
    }
}

TEST_F(Clipboard, PasteLooksUpTheFirstCharacter) {
    struct Case { const char* name; std::string clipboard; int results; RecordOffset entry; int beeps; const char* says; };
    // Only the clipboard's beginning is looked at, however long it is.
    const std::string four_mb(4 << 20, 'x');
    const Case cases[] = {
        {"one record: its entry", "中", 1, standard_offset(0xD6D0), 0, ""},
        {"text around it", "see 木 here", 1, standard_offset(0xC4BE), 0, ""},
        {"two readings: the entry of the first", "长", 1, standard_offset(0xB3A4), 0, ""},
        {"a character not in GB 2312 is passed over", "\xF0\x9F\x98\x80人", 1, standard_offset(0xC8CB), 0, ""},
        {"a GB character the dictionary lacks", "岳", 0, -1, 1, "     is not in the dictionary."},
        {"no Chinese", "hello", 0, -1, 1, "  The clipboard holds no character of GB 2312"},
        {"empty", "", 0, -1, 1, "  The clipboard is empty"},
        {"4 MB after the character", "中" + four_mb, 1, standard_offset(0xD6D0), 0, ""},
        {"4 MB before the character", four_mb + "中", 0, -1, 1, "  The clipboard holds no character of GB 2312"},
    };
    for (const Case& c : cases) {
        start(c.clipboard.c_str());
        script_key(KEY_CTRL_V);
        EXPECT_EQ(run_session(), -1) << c.name;
        EXPECT_EQ(results.count, c.results) << c.name;
        if (c.entry >= 0) {
            EXPECT_EQ(selected_offset, c.entry) << c.name;
        }
        EXPECT_EQ(headless_beeps(), c.beeps) << c.name;
        EXPECT_EQ(screen_row(30).compare(0, std::string(c.says).size(), c.says), 0) << c.name << ": " << screen_row(30);
    }
    // Shift+Insert and Ctrl+Insert come as Ctrl+V and Ctrl+C: a round trip.
    start("");
    script_alt('g');
    script_text("c8cb\r");
    script_key(KEY_CTRL_C);
    script_key(KEY_CTRL_V);
    EXPECT_EQ(run_session(), -1);
    EXPECT_EQ(headless_clipboard(), "人");
    EXPECT_EQ(selected_offset, standard_offset(0xC8CB));
}

}  // namespace
