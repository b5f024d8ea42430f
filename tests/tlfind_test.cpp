// SPDX-License-Identifier: GPL-2.0-or-later
// tlfind as a script or a terminal user meets it: the records of each lookup
// in the window's order, one a line in UTF-8, and an exit status that says
// found, nothing found, or trouble.
#include <gtest/gtest.h>

#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "data/fileio.h"
#include "tests/support/fixture.h"
#include "tlfind/tlfind.h"

namespace {

struct FindRun {
    int status;
    std::string out, err;
};

std::string contents(FILE* f) {
    std::string s;
    std::rewind(f);
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
    std::fclose(f);
    return s;
}

FindRun tlfind(std::vector<std::string> args) {
    args.insert(args.begin(), "tlfind");
    std::vector<const char*> argv;
    for (const std::string& a : args) argv.push_back(a.c_str());
    FILE* out = std::tmpfile();
    FILE* err = std::tmpfile();
    const int status = tlfind_run(int(argv.size()), argv.data(), out, err);
    return {status, contents(out), contents(err)};
}

bool starts_with(const std::string& s, const std::string& prefix) { return s.compare(0, prefix.size(), prefix) == 0; }

TEST(Tlfind, LookupsOnTheStandardFixture) {
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string out;  // the whole output
    };
    const Case cases[] = {
        {{"--pinyin", "zhong"}, 0, "中\tzhong1\tmiddle; center\n种\tzhong4\tto plant; kind\n"},
        {{"--pinyin", "ZHONG", "--limit", "1"}, 0, "中\tzhong1\tmiddle; center\n"},
        {{"--pinyin", "nv"}, 0, "女\tnü3\twoman; female\n"},
        {{"--pinyin", "nü"}, 0, "女\tnü3\twoman; female\n"},
        {{"--pinyin", "zhon"}, 1, ""},
        {{"--strokes", "2412"}, 0, "中\tzhong1\tmiddle; center\n"},
        {{"--strokes", "241"}, 0, "口\tkou3\tmouth\n-\tkou\t(a record without a code)\n"},
        {{"--strokes", "5555"}, 1, ""},
        {{"--radical", "30", "--limit", "2"}, 0, "口\tkou3\tmouth\n啊\ta1\tah (interjection)\n"},
        {{"--count", "10"}, 0, "啊\ta1\tah (interjection)\n"},
        {{"--gb", "b3a4"}, 0, "长\tchang2\tlong\n长\tzhang3\tgrow; chief\n"},
        {{"--gb", "B0A1"}, 0, "啊\ta1\tah (interjection)\n"},
        {{"--char", "中"}, 0, "中\tzhong1\tmiddle; center\n  中国 zhong1guo2 China\n  中心 zhong1xin1 centre\n"},
        {{"--char", "人"}, 0, "人\tren2\tperson; people\n  人口 ren2kou3 population\n"},
        {{"--char", "水"}, 1, ""},
        {{"--english", "Mouth"}, 0, "口\tkou3\tmouth\n"},
        {{"--english", "watermelon"}, 1, ""},
        {{"--english", "abcdefghijklmnopqrst"}, 1, ""},  // 20 letters, the most the field takes
    };
    FixtureDir dir;
    write_standard_fixture();
    for (const Case& c : cases) {
        std::vector<std::string> args = {"-d", dir.path()};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const FindRun run = tlfind(args);
        EXPECT_EQ(run.status, c.status) << c.args[0] << " " << c.args[1] << ": " << run.err;
        EXPECT_EQ(run.out, c.out) << c.args[0] << " " << c.args[1];
        EXPECT_EQ(run.err, "") << c.args[0] << " " << c.args[1];
    }
    // The nearest list holds the exact record first, then those a stroke off.
    const FindRun near = tlfind({"-d", dir.path(), "--nearest", "2412"});
    EXPECT_EQ(near.status, 0);
    EXPECT_TRUE(starts_with(near.out, "中\tzhong1")) << near.out;
    EXPECT_NE(near.out.find("日\tri4"), std::string::npos) << near.out;
}

// Bad arguments and unreadable dictionaries end with status 2 and a message
// that says what is wrong; nothing is written to the dictionary.
TEST(Tlfind, TroubleIsStatusTwo) {
    struct Case {
        std::vector<std::string> args;
        // A file to change first: "-NAME" removes it, "<NAME" drops its last
        // byte, "^NAME" changes its last byte.
        const char* prepare;
        std::string says;
    };
    const Case cases[] = {
        {{}, "", "no lookup given"},
        {{"--pinyin"}, "", "--pinyin needs a value"},
        {{"--pinyin", "hao", "--gb", "bac3"}, "", "give one lookup only"},
        {{"--colour"}, "", "unknown argument: --colour"},
        {{"--pinyin", "h4o"}, "", "\"h4o\" is not letters"},
        {{"--strokes", "126"}, "", "\"126\" is not stroke classes 1-5"},
        {{"--radical", "0"}, "", "\"0\" is not a radical number 1-214"},
        {{"--gb", "a0a0"}, "", "\"a0a0\" is not a GB 2312 code"},
        {{"--gb", "b0a0"}, "", "\"b0a0\" is not a GB 2312 code"},  // a good lead byte, a second one below 0xA1
        {{"--gb", "b0ff"}, "", "\"b0ff\" is not a GB 2312 code"},
        {{"--pinyin", "n\xC3\x41"}, "", "is not letters"},  // a UTF-8 lead byte, then no u-umlaut
        {{"--pinyin", "n\xC3"}, "", "is not letters"},
        {{"--char", "ab"}, "", "\"ab\" is not one character of GB 2312"},
        {{"--english", "h2o"}, "", "\"h2o\" is not an English word"},
        {{"--english", "abcdefghijklmnopqrstu"}, "", "is not an English word"},  // 21 letters
        {{"--pinyin", "hao", "--limit", "0"}, "", "--limit needs a number of records"},
        {{"--pinyin", "hao"}, "-tlpy.idx", "to make the indexes"},
        {{"--count", "3"}, "<tlsc.idx", "tlsc.idx does not fit its data file: run tlredex"},
        // Of the right length, but not what a rebuild writes: a coffset changed.
        {{"--pinyin", "hao"}, "^tlpy.idx", "tlpy.idx does not fit its data file: run tlredex"},
        {{"--gb", "bac3"}, "-tarnelo3.dat", "cannot read"},
    };
    for (const Case& c : cases) {
        FixtureDir dir;
        write_standard_fixture();
        const std::string p = c.prepare;
        if (!p.empty() && p[0] == '-') std::filesystem::remove(p.substr(1));
        if (!p.empty() && p[0] == '<') std::filesystem::resize_file(p.substr(1), std::filesystem::file_size(p.substr(1)) - 1);
        if (!p.empty() && p[0] == '^') {
            std::string bytes = read_file(p.substr(1));
            bytes.back() = char(bytes.back() ^ 0x01);
            write_file(p.substr(1), bytes);
        }
        const auto before = std::filesystem::last_write_time("tlcombos.dat");
        std::vector<std::string> args = {"-d", dir.path()};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const FindRun run = tlfind(args);
        EXPECT_EQ(run.status, 2) << c.says;
        EXPECT_EQ(run.out, "") << c.says;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
        EXPECT_EQ(std::filesystem::last_write_time("tlcombos.dat"), before);
    }
    const FindRun help = tlfind({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(starts_with(help.out, "Usage: tlfind")) << help.out;
}

// --draw: a drawing file read as the pad's strokes; without tarnelo3.shp (the
// standard fixture has none) the records nearest the drawn classes, said once.
TEST(Tlfind, DrawingFiles) {
    struct Case {
        const char* drawing;
        int status;
        std::string out, says;
    };
    // 口: 丨 (2), 横折 (4 from its start to its end), 横 (1).
    const char* const kKou = "380,90 380,200\n\n380,90 500,90\t500,200\r\n380,200 500,200\n";
    const Case cases[] = {
        {kKou, 0, "口\tkou3\tmouth\n", "tarnelo3.shp cannot be opened; going by the stroke classes alone"},
        {"380,90 380,200 x\n", 2, "", "the drawing d.txt: line 1: not x,y pairs"},
        {"380,90 380;200\n", 2, "", "line 1: not x,y pairs"},
        {"1,2\n380,-90\n", 2, "", "line 2: not x,y pairs"},
        {"640,10\n", 2, "", "line 1: a point outside the 640x480 picture"},
        {"10,480\n", 2, "", "line 1: a point outside the 640x480 picture"},
        {"\n  \n", 2, "", "the drawing d.txt: no stroke in it"},
        {nullptr, 2, "", "the drawing d.txt: No such file"},
    };
    for (const Case& c : cases) {
        FixtureDir dir;
        write_standard_fixture();
        if (c.drawing) write_file("d.txt", c.drawing);
        const FindRun run = tlfind({"-d", dir.path(), "--limit", "1", "--draw", "d.txt"});
        EXPECT_EQ(run.status, c.status) << c.says;
        EXPECT_EQ(run.out, c.out) << c.says;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    }
    std::string many;
    for (int i = 0; i < 35; ++i) many += "10,10 20,20\n";
    FixtureDir dir;
    write_standard_fixture();
    write_file("d.txt", many);
    EXPECT_EQ(tlfind({"-d", dir.path(), "--draw", "d.txt"}).err, "tlfind: the drawing d.txt: more than 34 strokes\n");
}

// Stored bytes are printed as UTF-8: a GB lead byte whose second byte is
// no GB byte is one '?', and the byte after it is read on its own.
// Every route with each operation failing in turn: a failure is trouble
// (status 2, said on standard error), never a shorter list taken as found.
TEST(Tlfind, EveryFailedReadIsTrouble) {
    FixtureDir dir;
    write_standard_fixture();
    const std::vector<std::vector<std::string>> routes = {
        {"--pinyin", "zhong"}, {"--strokes", "241"},  {"--nearest", "2412"}, {"--radical", "30"},
        {"--count", "3"},      {"--gb", "d6d0"},      {"--char", "中"},      {"--english", "mouth"},
    };
    for (const auto& route : routes) {
        SCOPED_TRACE(route[0]);
        std::vector<std::string> args = route;
        args.insert(args.end(), {"-d", "."});
        const FindRun clean = tlfind(args);
        ASSERT_EQ(clean.status, 0) << clean.err;
        for (long n = 1;; ++n) {
            SCOPED_TRACE("operation " + std::to_string(n));
            tl_fail_nth(n);
            const FindRun run = tlfind(args);
            const long operations = tl_operation_count();
            tl_fail_nth(0);
            if (operations < n) {
                EXPECT_EQ(run.out, clean.out);
                break;
            }
            if (run.status != 2) {
                EXPECT_EQ(run.out, clean.out) << "a failure was taken for a shorter list";
            }
            ASSERT_LT(n, 200);
        }
    }
}

TEST(Tlfind, StoredBytesThatNameNoCharacter) {
    struct Case {
        const char* means;
        const char* printed;
    };
    const Case cases[] = {
        {"\xB0\xA1 ah", "\xE5\x95\x8A ah"},  // B0A1, a whole character
        {"\xB0" "A ah", "?A ah"},
        {"\xB0\x81 ah", "?\xC3\xBC ah"},      // then 0x81, u-umlaut
        {"\xB0\xFF ah", "?? ah"},
        {"ah \xB0", "ah ?"},                 // the last byte before the NUL
        {"\xAA\xA1 ah", "? ah"},             // both GB bytes, a code that names nothing
    };
    FixtureDir dir;
    std::vector<CharacterRecord> records;
    for (const Case& c : cases) records.push_back(make_record(1, 1, "a", c.means, "1", "1", 0xB0A1));
    write_database(records);
    write_indexes();
    const FindRun run = tlfind({"-d", dir.path(), "--gb", "b0a1"});
    EXPECT_EQ(run.status, 0) << run.err;
    std::string want;
    for (const Case& c : cases) want += std::string("\xE5\x95\x8A\ta1\t") + c.printed + "\n";
    EXPECT_EQ(run.out, want);
}

// On the bundled dictionary: what a learner tries first.
TEST(Tlfind, TheBundledDictionary) {
    FixtureDir dir;
    if (!copy_bundled_dictionary()) GTEST_SKIP() << "no bundled dictionary";
    ASSERT_FALSE(HasFailure()) << "the bundled dictionary's indexes could not be built";
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> first;  // characters that must be among the first lines, in any order
        size_t within;
    };
    const Case cases[] = {
        {{"--strokes", "2412"}, {"中"}, 1},
        {{"--pinyin", "lv"}, {"绿", "旅"}, 8},
        // 好 is stored 431421; drawn with 女's first stroke a turn (5) and the
        // hook of 子 slanted either way it is still on the first screen of the
        // nearest list.
        {{"--nearest", "531431"}, {"好"}, 180},
        {{"--nearest", "531441"}, {"好"}, 180},
        {{"--char", "好"}, {"好"}, 1},
        {{"--english", "mountain"}, {"山"}, 1},
        // 口 drawn 横折 first, then 丨, then the last 横.
        {{"--draw", "kou.txt"}, {"口"}, 5},
        // 我 in the order 5 1 7 2 6 3 4 of its strokes.
        {{"--draw", "wo.txt"}, {"我"}, 5},
    };
    write_file("kou.txt", "380,90 500,90 500,200\n380,90 380,200\n380,200 500,200\n");
    write_file("wo.txt",
               "483,71 497,135 514,201 551,257 583,229\n474,116 456,116 442,127 426,135 411,142\n"
               "524,95 532,99 540,103 548,107 554,114\n403,172 439,167 474,158 509,149 545,145\n"
               "540,170 535,193 519,213 497,229 473,239\n440,134 451,167 450,205 450,244 421,244\n"
               "385,221 410,221 434,210 458,200 483,189\n");
    for (const Case& c : cases) {
        std::vector<std::string> args = {"-d", dir.path(), "--limit", std::to_string(c.within)};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const FindRun run = tlfind(args);
        EXPECT_EQ(run.status, 0) << c.args[1] << ": " << run.err;
        std::vector<std::string> chars;
        size_t at = 0;
        while (at < run.out.size()) {
            const size_t end = run.out.find('\n', at);
            const std::string line = run.out.substr(at, end - at);
            if (!starts_with(line, "  ")) chars.push_back(line.substr(0, line.find('\t')));
            at = end == std::string::npos ? run.out.size() : end + 1;
        }
        for (const std::string& ch : c.first)
            EXPECT_NE(std::find(chars.begin(), chars.end(), ch), chars.end()) << c.args[1] << ": " << run.out;
    }
}

}  // namespace
