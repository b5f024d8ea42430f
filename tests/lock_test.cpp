// SPDX-License-Identifier: GPL-2.0-or-later
// One writer per dictionary: while another process holds tarnelo3.dat's lock,
// tarnelo looks things up but refuses to save, and says so.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "data/lock.h"
#include "data/streams.h"
#include "tests/support/fixture.h"
#include "tests/support/lock_holder.h"
#include "tests/support/session.h"
#include "ui/headless.h"

namespace {

// A correction typed and saved: the radical of 中 becomes 31.
void correct_and_save() {
    script_key(13);  // the title screen
    script_alt('g');
    script_text("d6d0\r");
    script_alt('e');
    script_alt('t');
    script_text("31\r");
    script_key(27);
    script_alt('a');
}

TEST(DictionaryLock, SecondCopyLooksUpButDoesNotSave) {
    FixtureDir dir;
    write_standard_fixture();
    const std::string before = read_file("tarnelo3.dat");
    {
        OtherHolder other;
        ASSERT_TRUE(other.holds());
        new_session();
        script_key(13);  // past the notice
        correct_and_save();
        testing::internal::CaptureStderr();
        EXPECT_EQ(run_session(), -1);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("Another tarnelo is editing this dictionary"), std::string::npos) << err;
        EXPECT_TRUE(screen_shows("Another tarnelo is editing this dictionary: nothing was saved."));
        EXPECT_TRUE(screen_shows("zhong")) << "the look-up still works";
        EXPECT_EQ(read_file("tarnelo3.dat"), before);
        close_data_files();
    }
    // Once the other has ended, the same correction is saved.
    new_session();
    correct_and_save();
    EXPECT_EQ(run_session(), -1);
    EXPECT_FALSE(screen_shows("nothing was saved"));
    close_data_files();
    EXPECT_NE(read_file("tarnelo3.dat"), before);
}

// The lock is this process's while it runs and goes with close_data_files.
TEST(DictionaryLock, HeldUntilTheFilesClose) {
    FixtureDir dir;
    write_standard_fixture();
    new_session();
    script_key(13);
    EXPECT_EQ(run_session(), -1);
    EXPECT_TRUE(dictionary_lock_held());
    {
        OtherHolder other;
        EXPECT_FALSE(other.holds());
    }
    close_data_files();
    EXPECT_FALSE(dictionary_lock_held());
    OtherHolder other;
    EXPECT_TRUE(other.holds());
}

}  // namespace
