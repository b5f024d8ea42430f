// SPDX-License-Identifier: GPL-2.0-or-later
// The dictionary entry in the message window: every item at its place and
// colour, the buttons by state, the images, and records that cannot be read.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "lookup/entryview.h"
#include "lookup/search.h"
#include "tests/support/fixture.h"
#include "tests/support/lookup_support.h"
#include "tests/support/session.h"
#include "ui/headless.h"
#include "ui/platform.h"
#include "ui/screen.h"
#include "ui/zones.h"

namespace {

class EntryViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string long_sequence(34, '1');
        long_sequence[33] = '5';
        write_database({
            make_record(2, 4, "zhong", "middle; center", "1", "2412", 0xD6D0),
            make_record(30, 3, "kou", "(no code)", "", "241", 0),
            make_record(0, 123, "wu", "no radical", "2", "12345", 0xCEDE),
            make_record(9, 34, "ren", "long", "2", long_sequence.c_str(), 0xC8CB),
        });
        write_indexes();
        write_chart(214);
        write_fonts();
        write_combos({});
        open_harness();
    }
    FixtureDir dir;
};

TEST_F(EntryViewTest, ItemsAtTheirPlacesAndColours) {
    show_entry(0);
    save_screen("entry_zhong");
    EXPECT_EQ(screen_row(25), "  Character  Radical  Pinyin    Tone  Meaning" + std::string(26, ' ') + "[comBos]");
    EXPECT_EQ(row_text(27, 23, 5), "zhong");
    EXPECT_EQ(row_text(27, 33, 1), "1");
    EXPECT_EQ(row_text(27, 39, 14), "middle; center");
    // GB code, radical number, the total over the label's blanks, the sequence
    // on its trailing blank, "[ Edit ]" at the end.
    EXPECT_EQ(screen_row(29), "  d6d0" + std::string(7, ' ') + "2" + std::string(13, ' ') + "4  Strokes:2412" +
                                  std::string(29, ' ') + "[ Edit ]");
    struct C { int row, col, colour; const char* what; };
    const C colours[] = {
        {25, 3, 7, "header"}, {29, 31, 7, "stroke label"}, {25, 72, 7, "[comBos]"},
        {29, 3, 14, "GB code"}, {27, 23, 14, "pinyin"}, {27, 39, 14, "meaning"},
        {29, 39, 14, "sequence"}, {29, 72, 12, "[ Edit ]"},
    };
    for (const C& c : colours) {
        std::set<int> got = cell_colours(c.row, c.col);
        EXPECT_TRUE(got.count(c.colour)) << c.what;
        for (int colour : got) EXPECT_TRUE(colour == 0 || colour == c.colour) << c.what << " " << colour;
    }
    EXPECT_TRUE(cell_shows(16, 408, glyph_bitmap(0xD6D0)));
    EXPECT_TRUE(cell_shows(104, 408, chart_bitmap(2)));
    EXPECT_EQ(record_buffer.gbcode[0], 0xD6);
}

TEST_F(EntryViewTest, RecordsWithoutCodeOrRadical) {
    show_entry(96);  // no GB code: no glyph, code 00, the radical still drawn
    EXPECT_EQ(row_text(29, 3, 11), "00" + std::string(9, ' '));
    EXPECT_EQ(pixel_at(17, 409), 7) << "no glyph";
    EXPECT_TRUE(cell_shows(104, 408, chart_bitmap(30)));
    EXPECT_EQ(row_text(29, 28, 11), "3  Strokes:");

    show_entry(192);  // radical 0: no bitmap; a three-digit total fills the blanks
    EXPECT_EQ(row_text(29, 14, 1), "0");
    EXPECT_EQ(pixel_at(105, 409), 7) << "no radical bitmap";
    EXPECT_TRUE(cell_shows(16, 408, glyph_bitmap(0xCEDE)));
    EXPECT_EQ(row_text(29, 28, 11), "123Strokes:");

    show_entry(288);  // 34 classes: the last one lies under the "[" of "[ Edit ]"
    EXPECT_EQ(row_text(29, 39, 34), std::string(33, '1') + "[");
}

// The buttons by edit_mode, combo_saved and combo_list_mode.
TEST_F(EntryViewTest, ButtonsByState) {
    struct Case {
        uint8_t edit, saved, list;
        const char *row25, *row26, *row29;  // columns 72-79 of 25 and 29, 3-9 of 26
        ZoneId zone25, zone29;
    };
    const Case cases[] = {
        {0, 1, 0, "[comBos]", "       ", "[ Edit ]", 18, 12},
        {0, 1, 1, "[comBos]", "       ", "[ Edit ]", 18, 12},
        {0, 0, 0, "[comBos]", "[Write]", "[ Edit ]", 18, 12},
        {0, 0, 1, "[comBos]", "       ", "[ Edit ]", 18, 12},
        {1, 1, 0, "        ", "       ", "        ", 0, 0},
        {1, 0, 0, "[Write] ", "       ", "        ", 18, 0},
        {1, 0, 1, "        ", "       ", "        ", 0, 0},
    };
    for (const Case& c : cases) {
        open_harness();
        edit_mode = c.edit;
        combo_saved = c.saved;
        combo_list_mode = c.list;
        show_entry(0);
        std::string state = std::to_string(c.edit) + std::to_string(c.saved) + std::to_string(c.list);
        EXPECT_EQ(row_text(25, 72, 8), c.row25) << state;
        EXPECT_EQ(row_text(26, 3, 7), c.row26) << state;
        EXPECT_EQ(row_text(29, 72, 8), c.row29) << state;
        EXPECT_EQ(zone_at(25, 71), c.zone25) << state;
        EXPECT_EQ(zone_at(25, 79), c.zone25) << state;
        EXPECT_EQ(zone_at(26, 3), 0) << state << ": [Write] on row 26 has no zone";
        EXPECT_EQ(zone_at(29, 73), c.zone29) << state;
        EXPECT_EQ(zone_at(29, 77), c.zone29) << state;
        EXPECT_EQ(zone_at(29, 72), 0) << state;
        if (c.list) {
            EXPECT_EQ(row_text(23, 66, 13), "[coMbos list]") << state;
        }
    }
}

// An offset that names no record shows the message and an empty entry, never
// the previous character.
TEST_F(EntryViewTest, UnreadableRecord) {
    const RecordOffset bad[] = {96 * 4, 96 * 400, 50, -96};
    for (RecordOffset offset : bad) {
        show_entry(0);
        show_entry(offset);
        EXPECT_EQ(screen_row(30), "  Can't access this record.") << offset;
        EXPECT_EQ(row_text(27, 23, 5), "     ") << offset;
        EXPECT_EQ(row_text(29, 3, 11), "00" + std::string(9, ' ')) << offset;
        EXPECT_EQ(pixel_at(17, 409), 7) << offset << ": no glyph";
        EXPECT_EQ(pixel_at(105, 409), 7) << offset << ": no radical";
        CharacterRecord empty{};
        EXPECT_EQ(std::memcmp(&record_buffer, &empty, sizeof empty), 0) << offset;
    }
}

}  // namespace
