// SPDX-License-Identifier: GPL-2.0-or-later
// Finding by English (Alt-F): a word of the meaning, whole and case-blind; a
// sense that is the word comes first, then a meaning that starts with it, then
// the rest, each in database order; a record that names a radical comes last.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "data/streams.h"
#include "lookup/scan/find.h"
#include "lookup/search.h"
#include "tests/support/fixture.h"
#include "tests/support/session.h"
#include "ui/headless.h"

namespace {

TEST(EnglishMatch, Cases) {
    struct Case { const char* meaning; const char* word; int want; };
    const Case cases[] = {
        {"water; river", "water", 0},
        {"Water; river", "WATER", 0},
        {"river; water", "water", 0},
        {"water caltrop", "water", 1},
        {"to draw water", "water", 2},
        {"watermelon", "water", -1},
        {"firewater", "water", -1},
        {"water caltrop; water", "water", 0},
        {"is; are; to be", "to be", 0},
        {"to be fond of", "to be", 1},
        {"", "water", -1},
        {"water", "", -1},
        // A sense that is the word after its particle is the word.
        {"mountain pass; to close; to shut", "close", 0},
        {"tree trunk; to do", "do", 0},
        {"A Pass", "pass", 0},
        {"the sun; day", "sun", 0},
        {"to close down", "close", 2},
        {"to the close", "close", 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(english_match(c.meaning, std::strlen(c.meaning) + 1, c.word), c.want) << c.meaning << " / " << c.word;
    // A meaning without its NUL is read no further than its field.
    const char field[5] = {'w', 'a', 't', 'e', 'r'};
    EXPECT_EQ(english_match(field, 4, "water"), -1);
    EXPECT_EQ(english_match(field, 5, "water"), 0);
}

class English : public ::testing::Test {
protected:
    FixtureDir dir;
    // Alt-F, the text, Enter; the session runs until it waits.
    void find(const char* typed) {
        new_session();
        script_key(13);
        script_alt('f');
        script_text(typed);
        script_key(13);
        ASSERT_EQ(run_session(), -1);
    }
};

TEST_F(English, TheFieldAndItsRoutes) {
    write_standard_fixture();
    struct Case { const char* name; const char* typed; int count; int beeps; };
    const Case cases[] = {
        {"one match: its entry", "tree", 1, 0},
        {"a phrase", "to plant", 1, 0},
        {"capitals", "MOUTH", 1, 0},
        {"blanks around", "  ten ", 1, 0},
        {"no match", "watermelon", 0, 0},
        {"a digit is refused, then the word", "ten1\rten", 1, 1},
        {"a 21st letter is refused", "abcdefghijabcdefghijk", 0, 1},
    };
    for (const Case& c : cases) {
        find(c.typed);
        EXPECT_EQ(results.count, c.count) << c.name;
        EXPECT_EQ(headless_beeps(), c.beeps) << c.name;
    }
    // An empty field cancels: nothing searched, the work area cleared.
    find("");
    EXPECT_EQ(results.count, 0);
    EXPECT_EQ(screen_row(25), "");
}

// The grid lists the tiers in order however the database orders them: each
// record here comes after the ones of the tiers below it.
TEST_F(English, TiersComeInOrder) {
    const char* meanings[] = {"Kangxi radical 85; water", "to draw water", "water caltrop", "firewater", "water; river",
                              "caltrop seed"};
    std::vector<CharacterRecord> recs;
    for (const char* m : meanings)
        recs.push_back(make_record(85, 4, "shui", m, "3", "2534", uint16_t(0xB0A1 + recs.size())));
    write_database(recs);
    write_indexes();
    write_chart(214);
    write_fonts();
    write_combos({});
    struct Case { const char* word; std::vector<int> records; };
    const Case cases[] = {
        {"water", {4, 2, 1, 0}},   // a sense, then starts with it, then further on, the radical's name last
        {"caltrop", {5, 2}},       // starts with it, then further on
    };
    for (const Case& c : cases) {
        find(c.word);
        std::vector<int> got;
        for (int i = 0; i < results.count; ++i) got.push_back(int(results.offsets[i] / sizeof(CharacterRecord)));
        EXPECT_EQ(got, c.records) << c.word;
    }
}

TEST_F(English, FirstResultsOnTheBundledDictionary) {
    if (!copy_bundled_dictionary()) GTEST_SKIP() << "no bundled dictionary";
    ASSERT_FALSE(HasFailure()) << "the bundled dictionary's indexes could not be built";
    struct Case { const char* word; uint16_t first; };
    const Case cases[] = {
        {"mountain", 0xC9BD},  // 山
        {"water", 0xCBAE},     // 水
        {"fire", 0xBBF0},      // 火
        {"eye", 0xC4BF},       // 目
        {"to be", 0xCAC7},     // 是
    };
    for (const Case& c : cases) {
        find(c.word);
        ASSERT_GT(results.count, 1) << c.word;
        CharacterRecord r;
        ASSERT_EQ(read_character(results.offsets[0], r), RECORD_READ);
        EXPECT_EQ((r.gbcode[0] << 8) | r.gbcode[1], c.first) << c.word;
        EXPECT_NE(screen_row(25).find("records read."), std::string::npos) << c.word;
    }
}

}  // namespace
