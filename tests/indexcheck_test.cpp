// SPDX-License-Identifier: GPL-2.0-or-later
// The start-up's comparison of the indexes with the data files: what a
// rebuild would write, byte for byte.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "data/indexcheck.h"
#include "tests/support/fixture.h"

namespace {

TEST(IndexCheck, NamesTheIndexesThatDisagree) {
    struct Case {
        const char* name;
        const char* file;   // the file damaged
        long at;            // the byte changed; -1 removes the file, -2 drops its last byte
        std::vector<std::string> stale;
    };
    const Case cases[] = {
        {"all agree", nullptr, 0, {}},
        {"a pinyin entry changed", "tlpy.idx", 14 * 2 + 1, {"tlpy.idx"}},
        {"the GB index missing", "tlgb.idx", -1, {"tlgb.idx"}},
        {"the compound-word index a byte short", "tlcombos.dex", -2, {"tlcombos.dex"}},
        {"a record's radical corrected by hand", "tarnelo3.dat", 96 * 3, {"tlrad.idx"}},
        {"a line's owner changed", "tlcombos.dat", 44 * 2, {"tlcombos.dex"}},
    };
    for (const Case& c : cases) {
        FixtureDir dir;
        write_standard_fixture();
        if (c.file && c.at == -1) std::filesystem::remove(c.file);
        if (c.file && c.at == -2) std::filesystem::resize_file(c.file, std::filesystem::file_size(c.file) - 1);
        if (c.file && c.at >= 0) {
            std::string bytes = read_file(c.file);
            bytes[size_t(c.at)] = char(bytes[size_t(c.at)] ^ 0x01);
            write_file(c.file, bytes);
        }
        EXPECT_EQ(stale_indexes(), c.stale) << c.name;
    }
}

// A sparse 2 GiB index is judged by its length, not read.
TEST(IndexCheck, AHugeIndexIsNotRead) {
    FixtureDir dir;
    write_standard_fixture();
    if (truncate("tlsc.idx", 2L * 1024 * 1024 * 1024) != 0) GTEST_SKIP() << "no sparse files here";
    EXPECT_EQ(stale_indexes(), std::vector<std::string>{"tlsc.idx"});
}

}  // namespace
