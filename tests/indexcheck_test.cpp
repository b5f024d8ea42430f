// SPDX-License-Identifier: GPL-2.0-or-later
// The start-up's comparison of the indexes with the data files: what a
// rebuild would write, in every byte that carries meaning; the stamp that
// spares reading them; the lengths alone for a large dictionary without one.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "data/fileio.h"
#include "data/indexcheck.h"
#include "tests/support/fixture.h"
#include "tlredex/redex.h"

namespace {

using Names = std::vector<std::string>;

// Flips the low bit of one byte of a file, in place.
void flip(const char* file, long at) {
    std::string bytes = read_file(file);
    bytes[size_t(at)] = char(bytes[size_t(at)] ^ 0x01);
    write_file(file, bytes);
}

// Flips one byte in place and puts the file's times back: to stat the file
// is as it was (same inode, length and modification time).
void flip_behind_stamp(const char* file, long at) {
    struct stat st;
    ASSERT_EQ(stat(file, &st), 0);
    const int fd = open(file, O_RDWR);
    ASSERT_GE(fd, 0);
    unsigned char b;
    ASSERT_EQ(pread(fd, &b, 1, at), 1);
    b ^= 0x01;
    ASSERT_EQ(pwrite(fd, &b, 1, at), 1);
    const timespec times[2] = {st.st_atim, st.st_mtim};
    ASSERT_EQ(futimens(fd, times), 0);
    close(fd);
}

// Record 2 of the standard fixture is "mu": its tlpy.idx entry at 28 holds
// 'm' 'u' NUL, junk-free bytes 31-36, the filler at 37, coffset at 38.
constexpr long kMu = 14 * 2;

TEST(IndexCheck, NamesTheIndexesThatDisagree) {
    struct Case {
        const char* name;
        const char* file;   // the file damaged
        long at;            // the byte changed; -1 removes the file, -2 drops its last byte
        Names stale;
    };
    const Case cases[] = {
        {"all agree", nullptr, 0, {}},
        {"a pinyin entry changed", "tlpy.idx", 14 * 2 + 1, {"tlpy.idx"}},
        {"the GB index missing", "tlgb.idx", -1, {"tlgb.idx"}},
        {"the compound-word index a byte short", "tlcombos.dex", -2, {"tlcombos.dex"}},
        {"a record's radical corrected by hand", "tarnelo3.dat", 96 * 3, {"tlrad.idx"}},
        {"a line's owner changed", "tlcombos.dat", 44 * 2, {"tlcombos.dex"}},
        // Bytes after a key's NUL and filler bytes carry no meaning.
        {"junk after a pinyin's NUL", "tlpy.idx", kMu + 3, {}},
        {"junk in the last byte of a pinyin", "tlpy.idx", kMu + 8, {}},
        {"junk in a pinyin entry's filler", "tlpy.idx", kMu + 9, {}},
        {"junk in a GB entry's filler", "tlgb.idx", 8 * 2 + 3, {}},
        {"a pinyin's NUL made a letter", "tlpy.idx", kMu + 2, {"tlpy.idx"}},
        {"a pinyin entry's coffset", "tlpy.idx", kMu + 10, {"tlpy.idx"}},
        {"a GB code's NUL", "tlgb.idx", 8 * 2 + 2, {"tlgb.idx"}},
    };
    for (const Case& c : cases) {
        FixtureDir dir;
        write_standard_fixture();
        if (c.file && c.at == -1) std::filesystem::remove(c.file);
        if (c.file && c.at == -2) std::filesystem::resize_file(c.file, std::filesystem::file_size(c.file) - 1);
        if (c.file && c.at >= 0) flip(c.file, c.at);
        EXPECT_EQ(stale_indexes(), c.stale) << c.name;
    }
}

// A missing tlcombos.dat stands for the header line a rebuild would create
// it with; the start-up check and tlredex --check judge it alike.
TEST(IndexCheck, AMissingCompoundWordFileIsItsHeaderLine) {
    struct Case {
        const char* dex;  // tlcombos.dex, in hexadecimal
        Names stale;
    };
    const Case cases[] = {
        {"00000000 FFFFFFFF", {}},
        {"", {"tlcombos.dex"}},
        {"00000000 FFFFFFFF 2C000000 00000000", {"tlcombos.dex"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dex);
        FixtureDir dir;
        write_standard_fixture();
        std::filesystem::remove("tlcombos.dat");
        write_file("tlcombos.dex", hex(c.dex));
        EXPECT_EQ(stale_indexes(), c.stale);
        testing::internal::CaptureStdout();
        EXPECT_EQ(tlredex_check(), c.stale.empty() ? 0 : 5);
        testing::internal::GetCapturedStdout();
    }
}

// A sparse 2 GiB index is judged by its length, not read.
TEST(IndexCheck, AHugeIndexIsNotRead) {
    FixtureDir dir;
    write_standard_fixture();
    if (truncate("tlsc.idx", 2L * 1024 * 1024 * 1024) != 0) GTEST_SKIP() << "no sparse files here";
    EXPECT_EQ(stale_indexes(), Names{"tlsc.idx"});
}

// With a stamp that fits every file the indexes are not read: a change made
// behind the stamp's back (times put back) goes unseen. Anything that the
// stamp does not fit sends the check back to the contents.
TEST(IndexCheck, AFittingStampSparesReadingTheIndexes) {
    enum Before { NOTHING, WRITE_IN_PLACE, REPLACE_FILE, AGE_STAMP, DAMAGE_STAMP, EXTEND_STAMP, REMOVE_STAMP };
    struct Case {
        const char* name;
        Before before;  // what happens to the dictionary after the stamp
        Names stale;
    };
    const Case cases[] = {
        {"the stamp fits: contents unread", NOTHING, {}},
        {"the database written after the stamp", WRITE_IN_PLACE, {"tlpy.idx"}},
        {"the database replaced by a copy of its own times", REPLACE_FILE, {"tlpy.idx"}},
        {"a stamp no younger than the files", AGE_STAMP, {"tlpy.idx"}},
        {"a damaged stamp", DAMAGE_STAMP, {"tlpy.idx"}},
        {"a stamp with a line more", EXTEND_STAMP, {"tlpy.idx"}},
        {"no stamp", REMOVE_STAMP, {"tlpy.idx"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FixtureDir dir;
        write_standard_fixture();
        ASSERT_TRUE(write_index_stamp(2000));
        ASSERT_TRUE(file_exists("tlindex.stm"));
        struct stat db;
        ASSERT_EQ(stat("tarnelo3.dat", &db), 0);
        switch (c.before) {
        case NOTHING: break;
        case WRITE_IN_PLACE: flip("tarnelo3.dat", 96 * 2 + 4); break;
        case REPLACE_FILE: {
            write_file("copy", read_file("tarnelo3.dat"));
            const timespec times[2] = {db.st_atim, db.st_mtim};
            ASSERT_EQ(utimensat(AT_FDCWD, "copy", times, 0), 0);
            ASSERT_EQ(rename("copy", "tarnelo3.dat"), 0);
            break;
        }
        case AGE_STAMP: {
            const timespec times[2] = {db.st_mtim, db.st_mtim};
            ASSERT_EQ(utimensat(AT_FDCWD, "tlindex.stm", times, 0), 0);
            break;
        }
        case DAMAGE_STAMP: flip("tlindex.stm", 40); break;
        case EXTEND_STAMP: write_file("tlindex.stm", read_file("tlindex.stm") + "tlother.idx 0 0 0.0\n"); break;
        case REMOVE_STAMP: std::filesystem::remove("tlindex.stm"); break;
        }
        // A pinyin letter changed in the database, its times put back: only
        // reading the contents finds it.
        if (c.before != WRITE_IN_PLACE) flip_behind_stamp("tarnelo3.dat", 96 * 2 + 4);
        EXPECT_EQ(stale_indexes(), c.stale);
    }
}

// Without a stamp a dictionary above the size limit is judged by the index
// lengths alone, and not read: sparse files of zeros, whose coffsets are all
// wrong, pass when large and fail when small (up to the limit itself, which
// a torn last record lets the sizes add up to). Lengths alone never let a
// save stamp the indexes.
TEST(IndexCheck, ALargeDictionaryWithoutStampIsJudgedByItsLengths) {
    struct Case {
        long records;
        long sc_bytes;  // tlsc.idx's length; the others fit
        Names stale;
        long torn = 0;  // bytes of a torn record at the end of tarnelo3.dat
    };
    const Names all = {"tlsc.idx", "tlrad.idx", "tlpy.idx", "tlgb.idx", "tlcombos.dex"};
    const long large = kFullCheckBytes / 96 + 1;
    // 130 bytes a record in the five files, 520 for the ten lines, 66 torn.
    const long at_limit = (kFullCheckBytes - 520 - 66) / 130;
    static_assert((kFullCheckBytes - 520 - 66) % 130 == 0);
    const Case cases[] = {
        {1000, 6 * 1000, all},
        {at_limit, 6 * at_limit, all, 66},
        {large, 6 * large, {}},
        {large, 6 * large - 6, {"tlsc.idx"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.records);
        FixtureDir dir;
        const std::pair<const char*, long> sizes[] = {
            {"tarnelo3.dat", 96 * c.records + c.torn}, {"tlsc.idx", c.sc_bytes},   {"tlrad.idx", 6 * c.records},
            {"tlpy.idx", 14 * c.records},     {"tlgb.idx", 8 * c.records}, {"tlcombos.dat", 44 * 10},
            {"tlcombos.dex", 8 * 10}};
        for (const auto& [name, size] : sizes) {
            write_file(name, "");
            if (truncate(name, size) != 0) GTEST_SKIP() << "no sparse files here";
        }
        EXPECT_EQ(stale_indexes(), c.stale);
        index_stamp_after_save(true);
        EXPECT_FALSE(file_exists("tlindex.stm"));
    }
}

// A save renews the stamp only when the start-up knew the indexes to fit and
// the save wrote everything it meant to; otherwise the stamp goes.
TEST(IndexCheck, ASaveRenewsTheStampOnlyOverIndexesKnownToFit) {
    struct Case {
        const char* name;
        bool stale_at_start;
        bool complete;
        bool stamped;  // a stamp that fits is left
    };
    const Case cases[] = {
        {"a complete save over fitting indexes", false, true, true},
        {"a save that did not finish", false, false, false},
        {"a save over a stale index", true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FixtureDir dir;
        write_standard_fixture();
        if (c.stale_at_start) flip("tlrad.idx", 0);
        else ASSERT_TRUE(write_index_stamp(2000));
        ASSERT_EQ(stale_indexes().empty(), !c.stale_at_start);
        // The save: record 2's pinyin and its index entry, "mu" to "nu".
        flip("tarnelo3.dat", 96 * 2 + 4);
        flip("tlpy.idx", kMu);
        index_stamp_after_save(c.complete);
        EXPECT_EQ(file_exists("tlindex.stm"), c.stamped);
        if (!c.stamped) continue;
        flip_behind_stamp("tlpy.idx", kMu);
        EXPECT_EQ(stale_indexes(), Names{}) << "the renewed stamp is trusted";
    }
}

// A read that fails part-way through the comparison leaves the index it
// served, or those of the data file it read, unconfirmed: the start-up check
// and tlredex --check name at least one index, and never say all agree. The
// fixture's files span several blocks of the comparison, so that operations
// fail after the first blocks compared equal.
TEST(IndexCheck, AReadFailingPartWayIsNeverAgreement) {
    struct Check {
        const char* name;
        bool (*agrees)();
    };
    const Check checks[] = {
        {"the start-up check", [] { return stale_indexes().empty(); }},
        {"tlredex --check",
         [] {
             testing::internal::CaptureStdout();
             const int status = tlredex_check();
             const std::string out = testing::internal::GetCapturedStdout();
             return status == 0 || out.find("match the data files") != std::string::npos;
         }},
    };
    FixtureDir dir;
    std::vector<CharacterRecord> records;
    for (int k = 0; k < 9000; ++k)
        records.push_back(make_record(int16_t(k % 214 + 1), int16_t(k % 30), "ma", "", "", "", 0xB0A1));
    write_database(records);
    write_indexes();
    std::vector<ComboRecord> lines;
    for (int j = 0; j < 9000; ++j) lines.push_back(make_combo(96 * (j % 9000), "w"));
    write_combos(lines);
    for (const Check& check : checks) {
        SCOPED_TRACE(check.name);
        tl_fail_nth(0);
        ASSERT_TRUE(check.agrees());
        const long operations = tl_operation_count();
        // Seven opens, and the reads of every block through the file layer.
        ASSERT_GT(operations, 7 + 2 * 5);
        for (long n = 1; n <= operations; ++n) {
            tl_fail_nth(n);
            const bool agrees = check.agrees();
            tl_fail_nth(0);
            EXPECT_FALSE(agrees) << "operation " << n << " of " << operations << " failing";
        }
    }
    // The indexes do fit: what a failed read keeps tlredex from knowing is
    // told as a read or a check that could not be made, never as a mismatch.
    tl_fail_nth(0);
    testing::internal::CaptureStdout();
    tlredex_check();
    const long operations = tl_operation_count();
    testing::internal::GetCapturedStdout();
    for (long n = 1; n <= operations; ++n) {
        tl_fail_nth(n);
        testing::internal::CaptureStdout();
        tlredex_check();
        const std::string out = testing::internal::GetCapturedStdout();
        tl_fail_nth(0);
        EXPECT_EQ(out.find("does not match"), std::string::npos) << "operation " << n << ": " << out;
    }
}

}  // namespace
