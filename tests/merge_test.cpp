// SPDX-License-Identifier: GPL-2.0-or-later
// The upgrade's three-way merge on a dictionary of four characters: what the
// user changed stays, what the user left alone becomes the new shipped
// version, wherever the records moved to.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/fixture.h"
#include "tlmerge/merge.h"

namespace {

// GB codes with the high byte first: 0xBFDA is stored in gbcode as the bytes BF, DA, which is how
// at() compares them and show() prints them. SHUI is not in origin(), so a case can use it as a
// character new in the release.
constexpr uint16_t KOU = 0xBFDA, SHAN = 0xC9BD, REN = 0xC8CB, XING = 0xD0D0, SHUI = 0xCBAE;

CharacterRecord rec(uint16_t gb, const char* pinyin, const char* means) {
    return make_record(30, 3, pinyin, means, "3", "251", gb);
}

// The origin: 口 人 山 行, a header line, and a word each under 人 and 山.
MergeDictionary origin() {
    MergeDictionary d;
    d.records = {rec(KOU, "kou", "mouth"), rec(REN, "ren", "person"), rec(SHAN, "shan", "mountain"),
                 rec(XING, "xing", "walk")};
    // The first argument is the owner's byte offset among the records, 96 bytes each: 96 is record
    // 1 (人), 192 is record 2 (山), and -1 leaves the header without an owner. Reordering the
    // records above makes these numbers point at other characters.
    d.lines = {make_combo(-1, "header"), make_combo(96, "\xC8\xCB\xBF\xDA ren2kou3 population"),
               make_combo(192, "\xC9\xBD\xBF\xDA shan1kou3 pass")};
    return d;
}

// Byte offset of the first record with this code, in the form a line's indexer uses. Pass pinyin
// to tell apart records sharing a code, such as XING read "xing" and "hang". If nothing matches,
// the test is marked failed but goes on with -1.
int32_t at(const MergeDictionary& d, uint16_t gb, const char* pinyin = nullptr) {
    for (size_t i = 0; i < d.records.size(); ++i)
        if (d.records[i].gbcode[0] == uint8_t(gb >> 8) && d.records[i].gbcode[1] == uint8_t(gb) &&
            (!pinyin || std::strcmp(d.records[i].char_pinyin, pinyin) == 0))
            return int32_t(i * sizeof(CharacterRecord));
    ADD_FAILURE() << "no record " << std::hex << gb;
    return -1;
}
// The reference points into d.records, so it is good only until a record is inserted, appended or
// removed.
CharacterRecord& of(MergeDictionary& d, uint16_t gb, const char* pinyin = nullptr) {
    return d.records[size_t(record_number(at(d, gb, pinyin)))];
}
void mean(MergeDictionary& d, uint16_t gb, const char* means) {
    CharacterRecord& r = of(d, gb);
    // strncpy below is kept off the last byte, so clearing the whole field first is what ensures a
    // final NUL when the meaning fills it.
    std::memset(r.char_means, 0, sizeof r.char_means);
    std::strncpy(r.char_means, means, sizeof r.char_means - 1);
}
// The new release's meanings: every one of them changed.
void new_meanings(MergeDictionary& d) {
    // strncat's limit counts the characters appended, without the NUL, so the old length and one
    // byte for the NUL come off the field size. A meaning too long for the suffix has it cut
    // short.
    for (CharacterRecord& r : d.records) std::strncat(r.char_means, " (new)", sizeof r.char_means - 1 - std::strlen(r.char_means));
}

// A dictionary as readable lines: each record "gb pinyin means", each line
// "owner's gb: text up to its trailing blanks" (an owner that is not a
// record reads as "-").
std::vector<std::string> show(const MergeDictionary& d) {
    std::vector<std::string> out;
    char line[96];
    for (const CharacterRecord& r : d.records) {
        std::snprintf(line, sizeof line, "%02X%02X %s %s", r.gbcode[0], r.gbcode[1], r.char_pinyin, r.char_means);
        out.push_back(line);
    }
    for (const ComboRecord& c : d.lines) {
        // Takes exactly 39 bytes, without relying on a NUL to end the text.
        std::string text(reinterpret_cast<const char*>(c.combotext), 39);
        // For a text of blanks alone find_last_not_of gives npos, and npos + 1 wraps to 0, so the
        // whole string is erased.
        text.erase(text.find_last_not_of(' ') + 1);
        // Checked before the index is used, so an offset left wrong by a merge shows up as "-" in
        // the comparison instead of reading past the records. With four records 288 is record 3,
        // while 384 and 100 both read as "-".
        const bool owned = c.indexer >= 0 && c.indexer % 96 == 0 && size_t(c.indexer / 96) < d.records.size();
        if (owned) {
            const CharacterRecord& r = d.records[size_t(c.indexer / 96)];
            std::snprintf(line, sizeof line, "%02X%02X: ", r.gbcode[0], r.gbcode[1]);
        } else {
            std::snprintf(line, sizeof line, "-: ");
        }
        out.push_back(line + text);
    }
    return out;
}

using Change = std::function<void(MergeDictionary&)>;
void none(MergeDictionary&) {}

struct Case {
    const char* name;
    Change ship, user;  // the new release and the user's copy, each from the origin
    bool with_origin;
    std::vector<std::string> want;  // show() of the merge
    // Expected counts. An edited word counts under corrections, like an edited character;
    // new_characters counts records, so a second reading of a known character adds one; dropped
    // counts characters, and a dropped word leaves it at 0.
    int corrections, words_added, new_characters, dropped;
};

const char* const kPopulation = "C8CB: \xC8\xCB\xBF\xDA ren2kou3 population";
const char* const kPass = "C9BD: \xC9\xBD\xBF\xDA shan1kou3 pass";
const char* const kScenery = "C9BD: \xC9\xBD\xCB\xAE shan1shui3 scenery";

const char* const kLand = "C9BD: \xC9\xBD\xB4\xA8 shan1chuan1 land";
// The release replaces 山口 by 山川.
void drop_pass(MergeDictionary& d) { d.lines[2] = make_combo(192, "\xC9\xBD\xB4\xA8 shan1chuan1 land"); }

// Looks the owner up in d itself, so the word gets the offset 山 has in that dictionary, 192 in the
// origin.
void add_scenery(MergeDictionary& d) { d.lines.push_back(make_combo(at(d, SHAN), "\xC9\xBD\xCB\xAE shan1shui3 scenery")); }

// A record is kept or replaced whole: after the reading is corrected to "ko" the meaning stays
// "mouth", not "mouth (new)". What only the user has comes after the shipped entries. Without an
// origin any difference from the release counts as the user's: in the first such case "opening"
// against "mouth" and "mountain" against the release's "hill" make two corrections, though the
// user changed just one.
const Case kMerges[] = {
    {"unchanged by the user: the new release whole", new_meanings, none, true,
     {"BFDA kou mouth (new)", "C8CB ren person (new)", "C9BD shan mountain (new)", "D0D0 xing walk (new)",
      "-: header", kPopulation, kPass},
     0, 0, 0, 0},
    {"a corrected meaning stays, every other meaning is new",
     new_meanings, [](MergeDictionary& d) { mean(d, KOU, "opening"); }, true,
     {"BFDA kou opening", "C8CB ren person (new)", "C9BD shan mountain (new)", "D0D0 xing walk (new)",
      "-: header", kPopulation, kPass},
     1, 0, 0, 0},
    {"a corrected reading still finds its place",
     new_meanings, [](MergeDictionary& d) { std::strcpy(of(d, KOU).char_pinyin, "ko"); }, true,
     {"BFDA ko mouth", "C8CB ren person (new)", "C9BD shan mountain (new)", "D0D0 xing walk (new)",
      "-: header", kPopulation, kPass},
     1, 0, 0, 0},
    {"an added word follows its owner to its new offset; a new character",
     [](MergeDictionary& d) {
         std::swap(d.records[0], d.records[2]);  // 山 人 口 行
         // The words of 山 follow it from 192 to 0; 人 keeps 96. This must come before the shift
         // below, after which 192 means 人.
         for (ComboRecord& c : d.lines) c.indexer = c.indexer == 192 ? 0 : c.indexer;
         d.records.insert(d.records.begin() + 1, rec(SHUI, "shui", "water"));
         // 水 now sits at 96, so owners behind it move up one record: 人 goes from 96 to 192. 山 at 0
         // and the header at -1 stay. The user's added word still says 192 and must come out of
         // the merge under 山 at 0.
         for (ComboRecord& c : d.lines) c.indexer = c.indexer > 0 ? c.indexer + 96 : c.indexer;
     },
     add_scenery, true,
     {"C9BD shan mountain", "CBAE shui water", "C8CB ren person", "BFDA kou mouth", "D0D0 xing walk",
      "-: header", kPopulation, kPass, kScenery},
     0, 1, 1, 0},
    {"gone from the release and untouched: dropped",
     [](MergeDictionary& d) { d.records.pop_back(); }, none, true,
     {"BFDA kou mouth", "C8CB ren person", "C9BD shan mountain", "-: header", kPopulation, kPass},
     0, 0, 0, 1},
    {"gone from the release but corrected: kept",
     [](MergeDictionary& d) { d.records.pop_back(); }, [](MergeDictionary& d) { mean(d, XING, "go"); }, true,
     {"BFDA kou mouth", "C8CB ren person", "C9BD shan mountain", "D0D0 xing go", "-: header", kPopulation, kPass},
     1, 0, 0, 0},
    {"gone from the release but a word added under it: both kept",
     [](MergeDictionary& d) { d.records.pop_back(); },
     [](MergeDictionary& d) { d.lines.push_back(make_combo(at(d, XING), "\xD0\xD0\xC8\xCB xing2ren2 pedestrian")); },
     true,
     {"BFDA kou mouth", "C8CB ren person", "C9BD shan mountain", "D0D0 xing walk", "-: header", kPopulation, kPass,
      "D0D0: \xD0\xD0\xC8\xCB xing2ren2 pedestrian"},
     0, 1, 0, 0},
    {"a reading split in two: the corrected one stays, the other is new",
     [](MergeDictionary& d) { d.records.push_back(rec(XING, "hang", "row")); },
     [](MergeDictionary& d) { mean(d, XING, "go"); }, true,
     {"BFDA kou mouth", "C8CB ren person", "C9BD shan mountain", "D0D0 xing go", "D0D0 hang row", "-: header",
      kPopulation, kPass},
     1, 0, 1, 0},
    {"an edited word stays in its place",
     [](MergeDictionary& d) { d.lines[2] = make_combo(192, "\xC9\xBD\xBF\xDA shan1kou3 mountain pass"); },
     [](MergeDictionary& d) { d.lines[1] = make_combo(96, "\xC8\xCB\xBF\xDA ren2kou3 head count"); }, true,
     {"BFDA kou mouth", "C8CB ren person", "C9BD shan mountain", "D0D0 xing walk", "-: header",
      "C8CB: \xC8\xCB\xBF\xDA ren2kou3 head count", "C9BD: \xC9\xBD\xBF\xDA shan1kou3 mountain pass"},
     1, 0, 0, 0},
    {"a word gone from the release and untouched: dropped", drop_pass, none, true,
     {"BFDA kou mouth", "C8CB ren person", "C9BD shan mountain", "D0D0 xing walk", "-: header", kPopulation, kLand},
     0, 0, 0, 0},
    {"a word gone from the release but edited: kept",
     drop_pass, [](MergeDictionary& d) { d.lines[2] = make_combo(192, "\xC9\xBD\xBF\xDA shan1kou3 gap"); }, true,
     {"BFDA kou mouth", "C8CB ren person", "C9BD shan mountain", "D0D0 xing walk", "-: header", kPopulation, kLand,
      "C9BD: \xC9\xBD\xBF\xDA shan1kou3 gap"},
     1, 0, 0, 0},
    {"no origin: what equals the release is unchanged, the rest is the user's",
     [](MergeDictionary& d) { mean(d, SHAN, "hill"); d.records.push_back(rec(SHUI, "shui", "water")); },
     [](MergeDictionary& d) { mean(d, KOU, "opening"); add_scenery(d); }, false,
     {"BFDA kou opening", "C8CB ren person", "C9BD shan mountain", "D0D0 xing walk", "CBAE shui water",
      "-: header", kPopulation, kPass, kScenery},
     2, 1, 1, 0},
    {"no origin, a copy of an older release: what differs counts as the user's", new_meanings, none, false,
     {"BFDA kou mouth", "C8CB ren person", "C9BD shan mountain", "D0D0 xing walk", "-: header", kPopulation, kPass},
     4, 0, 0, 0},
};

}  // namespace

TEST(Merge, ThreeWayTable) {
    for (const Case& c : kMerges) {
        SCOPED_TRACE(c.name);
        const MergeDictionary base = origin();
        // Separate copies, so the release's change and the user's change cannot see each other and
        // base stays as the origin.
        MergeDictionary shipped = base, copy = base;
        c.ship(shipped);
        c.user(copy);
        // A null origin selects the two-way merge.
        const MergeResult r = merge_dictionaries(c.with_origin ? &base : nullptr, shipped, copy);
        EXPECT_EQ(show(r.merged), c.want);
        EXPECT_EQ(r.counts.corrections, c.corrections);
        EXPECT_EQ(r.counts.words_added, c.words_added);
        EXPECT_EQ(r.counts.new_characters, c.new_characters);
        EXPECT_EQ(r.counts.dropped, c.dropped);
        // merge_per_record() builds one entry per element of source, so source has to match the
        // merged records one to one.
        EXPECT_EQ(r.source.size(), r.merged.records.size());
    }
}

// A file with an entry per record follows the merged order: the shipped
// entry for each shipped place, the copy's own for a record kept beyond them.
TEST(Merge, PerRecordFiles) {
    struct PerRecord {
        const char* name;
        std::string shipped;
        size_t shipped_records;
        std::string copy;
        // Where each merged record comes from: n >= 0 is shipped record n, a negative value is the
        // copy's record -n - 1. So -1 is the copy's record 0, and -2 its record 1, which picks
        // "yy" out of "xxyy".
        std::vector<int32_t> source;
        bool ok;
        std::string want;
    };
    // Six shipped bytes for 3 records make entries of 2 bytes; 5 bytes do not divide evenly and
    // are refused. Expected values with zeros are built with an explicit length, since a plain
    // literal would end at its first NUL.
    const PerRecord kCases[] = {
        {"the shipped places in order: the shipped file", "AaBbCc", 3, "xxyy", {0, 1, 2}, true, "AaBbCc"},
        {"a kept record takes the copy's entry", "AaBbCc", 3, "xxyy", {0, 1, 2, -2}, true, "AaBbCcyy"},
        {"the copy has none: zeros", "AaBbCc", 3, "", {2, -1}, true, std::string("Cc\0\0", 4)},
        {"the copy's file does not fit its records: zeros", "AaBbCc", 3, "xxy", {-1}, true, std::string(2, '\0')},
        {"a shipped file that is not whole entries", "AaBbC", 3, "", {0}, false, ""},
    };
    for (const PerRecord& c : kCases) {
        SCOPED_TRACE(c.name);
        std::string out;
        EXPECT_EQ(merge_per_record(c.shipped, c.shipped_records, c.copy, 2, c.source, out), c.ok);
        // After a refusal the content of out is left unchecked.
        if (c.ok) {
            EXPECT_EQ(out, c.want);
        }
    }
}

namespace {

void write_dictionary(const std::string& dir, const MergeDictionary& d) {
    mkdir(dir.c_str(), 0755);
    // The records in memory are the file's bytes, so 96 here and 44 below must equal the sizes of
    // CharacterRecord and ComboRecord.
    write_file(dir + "/tarnelo3.dat", std::string(reinterpret_cast<const char*>(d.records.data()), d.records.size() * 96));
    write_file(dir + "/tlcombos.dat", std::string(reinterpret_cast<const char*>(d.lines.data()), d.lines.size() * 44));
}

// Runs the program in-process and returns its exit code. args is taken by value because argv needs
// writable strings that live until tlmerge_main returns.
int run_tlmerge(std::vector<std::string> args) {
    std::vector<char*> argv{const_cast<char*>("tlmerge")};
    // By reference, so the pointers lead into args and not into a loop copy that is gone after
    // each turn.
    for (std::string& a : args) argv.push_back(a.data());
    std::fflush(stdout);
    return tlmerge_main(int(argv.size()), argv.data());
}

}  // namespace

// The program: the merged files written into OUT, a per-record file of the
// release rebuilt beside them; nothing written without OUT, or when an input
// is damaged.
TEST(Merge, Program) {
    FixtureDir dir;
    MergeDictionary shipped = origin();
    new_meanings(shipped);
    MergeDictionary copy = origin();
    mean(copy, KOU, "opening");
    write_dictionary("base", origin());
    write_dictionary("shipped", shipped);
    write_dictionary("copy", copy);
    write_file("shipped/tarnelo3.shp", "1122334");  // not whole entries: refused
    mkdir("out", 0755);
    EXPECT_EQ(run_tlmerge({"--per-record", "tarnelo3.shp", "base", "shipped", "copy", "out"}), 1);
    // Eight bytes for four records: two per entry.
    write_file("shipped/tarnelo3.shp", "11223344");
    EXPECT_EQ(run_tlmerge({"-", "shipped", "copy"}), 0);
    // Covers both runs so far: the refused one, which was given out, and the one without OUT.
    EXPECT_FALSE(file_exists("out/tarnelo3.dat"));
    EXPECT_EQ(run_tlmerge({"--per-record", "tarnelo3.shp", "base", "shipped", "copy", "out"}), 0);
    // The corrected 口 still occupies shipped place 0, so its entry comes from the release too and
    // the file is unchanged.
    EXPECT_EQ(read_file("out/tarnelo3.shp"), "11223344");
    MergeDictionary want = shipped;
    want.records[0] = copy.records[0];
    const std::string dat = read_file("out/tarnelo3.dat");
    // Stops the test on a wrong size, because the memcmp below reads dat.size() bytes from four
    // records.
    ASSERT_EQ(dat.size(), 4u * 96);
    EXPECT_EQ(std::memcmp(dat.data(), want.records.data(), dat.size()), 0);
    EXPECT_EQ(read_file("out/tlcombos.dat"), read_file("shipped/tlcombos.dat"));

    // Three extra bytes leave a file that is no longer whole 44-byte lines.
    write_file("copy/tlcombos.dat", read_file("copy/tlcombos.dat") + "cut");
    // A fresh directory, since out already holds files from the successful run.
    mkdir("out2", 0755);
    EXPECT_EQ(run_tlmerge({"base", "shipped", "copy", "out2"}), 1);
    EXPECT_FALSE(file_exists("out2/tarnelo3.dat"));
    // Too few arguments give 2, distinct from the 1 for damaged input.
    EXPECT_EQ(run_tlmerge({"base", "shipped"}), 2);
}
