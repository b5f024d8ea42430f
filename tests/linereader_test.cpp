// SPDX-License-Identifier: GPL-2.0-or-later
// The line editor and the four fields, driven with scripted keys and clicks
// outside the event loop.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/support/fixture.h"
#include "tests/support/lookup_support.h"
#include "tests/support/session.h"
#include "ui/headless.h"
#include "ui/linereader.h"
#include "ui/platform.h"
#include "ui/screen.h"
#include "ui/zones.h"

namespace {

class FieldTest : public ::testing::Test {
protected:
    void SetUp() override {
        write_standard_fixture();
        open_harness();
    }
    FixtureDir dir;
};

TEST_F(FieldTest, PinyinEntries) {
    struct Case { const char* name; const char* typed; int maximum; std::string want; int beeps; };
    const Case cases[] = {
        {"capitals fold to lower case", "ZHONG\r", 9, "zhong", 0},
        {"u-umlaut from the keyboard", "n\x81\r", 9, "n\x81", 0},
        {"a digit is refused, then read again", "zh1\rzhi\r", 9, "zhi", 1},
        {"u-umlaut does not excuse a digit", "1\x81\rlu\r", 9, "lu", 1},
        {"a tenth letter beeps", "abcdefghij\r", 9, "abcdefghi", 1},
        {"the field editor's limit of 8", "abcdefghi\r", 8, "abcdefgh", 1},
        {"'<' erases, never enters", "ab<c\r", 9, "ac", 0},
        {"backspace at an empty field", "\b<ab\r", 9, "ab", 0},
        {"empty entry", "\r", 9, "", 0},
    };
    for (const Case& c : cases) {
        open_harness();
        script_text(c.typed);
        std::string got = run_field([&] { return std::string(read_pinyin(c.maximum)); });
        EXPECT_EQ(got, c.want) << c.name;
        EXPECT_EQ(headless_beeps(), c.beeps) << c.name;
    }
}

TEST_F(FieldTest, RefusedPinyinIsBlankedOnScreen) {
    text_position(1, 10);
    script_text("zh1\rmu\r");
    run_field([] { return std::string(read_pinyin()); });
    // Window (1,10) is screen row 25, column 12: "mu" and nothing of "zh1".
    EXPECT_EQ(row_text(25, 12, 4), "mu  ");
}

TEST_F(FieldTest, ExtendedKeysBeepAndAreDropped) {
    script_text("a");
    script_alt('p');
    script_ext(75);
    script_text("b\r");
    EXPECT_EQ(run_field([] { return std::string(read_pinyin()); }), "ab");
    EXPECT_EQ(headless_beeps(), 2);
}

// Ctrl+letter types control bytes 1-26: commands, never text. Backspace and
// Enter, which share two of them, keep their meaning.
TEST_F(FieldTest, CtrlLetterBytesBeepAndAreDropped) {
    for (int ch : {1, 3, 10, 22, 26}) {
        open_harness();
        script_text("a");
        script_key(ch);
        script_text("b\r");
        const std::string got = run_field([] {
            char text[10];
            read_line(text, 9);
            return std::string(text);
        });
        EXPECT_EQ(got, "ab") << ch;
        EXPECT_EQ(headless_beeps(), 1) << ch;
    }
}

TEST_F(FieldTest, GbCodeEntries) {
    struct Case { const char* name; const char* typed; uint8_t b0, b1; int beeps; };
    const Case cases[] = {
        {"capitals", "B0A1\r", 0xB0, 0xA1, 0},
        {"lower case", "b0a1\r", 0xB0, 0xA1, 0},
        {"first character not a letter", "0b0a\rb0a1\r", 0xB0, 0xA1, 1},
        {"g is no hex digit", "b0g1\rd6d0\r", 0xD6, 0xD0, 1},
        {"0000 empties", "0000\r", 0, 0, 0},
        {"empty entry", "\r", 0, 0, 0},
        {"three characters, the fourth counts 0", "b0a\r", 0xB0, 0xA0, 0},
        {"a fifth character is tested, not used", "b0a1f\r", 0xB0, 0xA1, 0},
    };
    for (const Case& c : cases) {
        open_harness();
        script_text(c.typed);
        const uint8_t* code = run_field([] { return read_gbcode(); });
        ASSERT_NE(code, nullptr) << c.name;
        EXPECT_EQ(code[0], c.b0) << c.name;
        EXPECT_EQ(code[1], c.b1) << c.name;
        EXPECT_EQ(code[2], 0) << c.name;
        EXPECT_EQ(headless_beeps(), c.beeps) << c.name;
    }
}

TEST_F(FieldTest, RadicalNumberEntries) {
    struct Case { const char* name; const char* typed; int16_t want; int beeps; };
    const Case cases[] = {
        {"214 is the last radical", "214\r", 214, 0},
        {"215 is refused", "215\r7\r", 7, 1},
        {"a letter is refused", "12a\r12\r", 12, 1},
        {"empty entry is 0", "\r", 0, 0},
        {"a fifth digit beeps", "00021\r", 2, 1},
    };
    for (const Case& c : cases) {
        open_harness();
        script_text(c.typed);
        EXPECT_EQ(run_field([] { return read_radical_number(); }), c.want) << c.name;
        EXPECT_EQ(headless_beeps(), c.beeps) << c.name;
    }
}

TEST_F(FieldTest, StrokeCountPrompt) {
    struct Case { const char* typed; int16_t want; const char* echo; };
    const Case cases[] = {
        {"12x\r", 12, "12x"}, {"x\r", 0, "x"}, {"\r", 0, ""}, {"7\r", 7, "7"}, {"1234\r", 123, "123"},
    };
    for (const Case& c : cases) {
        open_harness();
        script_text(c.typed);
        EXPECT_EQ(run_field([] { return ask_stroke_count(); }), c.want) << c.typed;
        // The field follows the 66-character prompt on its line.
        EXPECT_EQ(headless_text_row(25).substr(0, 68 + std::strlen(c.echo)),
                  std::string("  Enter the total number of character strokes or <Enter> to cancel: ") + c.echo)
            << c.typed;
    }
    // The digit pad is up: '0' at column 18 of rows 3-4, '<' at columns 58-61.
    EXPECT_EQ(zone_at(3, 18), '0');
    EXPECT_EQ(zone_at(4, 21), '0');
    EXPECT_EQ(zone_at(3, 61), '<');
    EXPECT_EQ(list_context, '#');
}

// Pad keys type by click; fixed zones are ignored; the background ends the line.
TEST_F(FieldTest, ClicksOnPadsAndZones) {
    draw_letter_pad();
    draw_digit_pad();
    zone_fill(1, 1, 79, 1, 3);     // a menu-bar command
    zone_fill(1, 25, 79, 30, 0);   // the message window's background
    script_click(59, 76);          // letter key b: x 47, y 64
    script_click(300, 8);          // zone 3: ignored
    script_click(251, 108);        // the u-umlaut key: x 239, y 96
    script_click(147, 40);         // digit 0
    script_click(147 + 320, 40);   // '<' erases the 0
    script_click(100, 420);        // background: Enter
    char text[10] = "xxxxxxxxx";
    run_field([&] { read_line(text, 9); return 0; });
    EXPECT_EQ(std::string(text), "b\x81");
    EXPECT_EQ(zone_at(5, 2), 'a');
    EXPECT_EQ(zone_at(8, 30), 0x81);  // u-umlaut covers columns 30-33 of rows 7-8
    EXPECT_EQ(zone_at(7, 33), 0x81);
}

// With the lookup menu in force the GB-code field draws both pads and its prompt.
TEST(GbCodeScenario, PromptAndPadsAtTheLookupMenu) {
    FixtureDir dir;
    write_standard_fixture();
    start_at_lookup_screen();
    script_alt('g');
    script_text("b0");
    EXPECT_EQ(run_session(), -1);
    EXPECT_EQ(screen_row(25), "  Enter the GuoBiao code or <Enter> to cancel: b0");
    EXPECT_EQ(zone_at(5, 2), 'a');
    EXPECT_EQ(zone_at(3, 18), '0');
    save_screen("lookup_gbcode_prompt");
}

}  // namespace
