// SPDX-License-Identifier: GPL-2.0-or-later
// The line tarnelo-start leaves after upgrading a copy to a new dictionary
// (upgrade.note) is shown at the next start, once; a tarnelo that is not the
// dictionary's writer leaves it for the one that is.
#include <gtest/gtest.h>

#include <string>

#include "data/streams.h"
#include "tests/support/fixture.h"
#include "tests/support/lock_holder.h"
#include "tests/support/session.h"

namespace {

constexpr char kNote[] = "Dictionary upgraded: 3 of your corrections kept, 1 word you added kept, 12 new characters.\n";

// A start with no input: it stops at the first wait for a key.
std::string start_and_listen() {
    new_session();
    testing::internal::CaptureStderr();
    EXPECT_EQ(run_session(), -1);
    close_data_files();
    return testing::internal::GetCapturedStderr();
}

}  // namespace

TEST(UpgradeNote, ShownOnceAtTheNextStart) {
    FixtureDir dir;
    write_standard_fixture();
    write_file("upgrade.note", kNote);
    const std::string err = start_and_listen();
    EXPECT_NE(err.find("Dictionary upgraded: 3 of your corrections kept, 1 word you added kept, 12 new characters."),
              std::string::npos)
        << err;
    EXPECT_TRUE(screen_shows("Dictionary upgraded: 3 of your corrections kept"));
    EXPECT_FALSE(file_exists("upgrade.note"));
    EXPECT_EQ(start_and_listen().find("Dictionary upgraded"), std::string::npos) << "shown once";
    EXPECT_FALSE(screen_shows("Dictionary upgraded"));
}

TEST(UpgradeNote, LeftForTheWriter) {
    FixtureDir dir;
    write_standard_fixture();
    write_file("upgrade.note", kNote);
    {
        OtherHolder other;
        ASSERT_TRUE(other.holds());
        EXPECT_EQ(start_and_listen().find("Dictionary upgraded"), std::string::npos);
    }
    EXPECT_EQ(read_file("upgrade.note"), kNote);
}
