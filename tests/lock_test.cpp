// SPDX-License-Identifier: GPL-2.0-or-later
// One writer per dictionary: while another process holds tarnelo3.dat's lock,
// tarnelo looks things up but refuses to save, and says so.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <string>

#include "data/lock.h"
#include "data/streams.h"
#include "tests/support/fixture.h"
#include "tests/support/lock_holder.h"
#include "tests/support/session.h"
#include "tlredex/redex.h"
#include "ui/headless.h"
#include "ui/zones.h"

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

// A session that corrects a record and saves, in a copy that may not write:
// it says so at the start and at the save, and still looks things up.
void expect_look_up_only(const char* start_says, const char* save_says) {
    const Files before = dictionary_snapshot();
    new_session();
    script_key(13);  // past the notice
    correct_and_save();
    testing::internal::CaptureStderr();
    EXPECT_EQ(run_session(), -1);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(start_says), std::string::npos) << err;
    EXPECT_TRUE(screen_shows(save_says));
    EXPECT_TRUE(screen_shows("zhong")) << "the look-up still works";
    close_data_files();
    EXPECT_EQ(dictionary_snapshot(), before);
}

TEST(DictionaryLock, SecondCopyLooksUpButDoesNotSave) {
    FixtureDir dir;
    write_standard_fixture();
    const std::string before = read_file("tarnelo3.dat");
    {
        OtherHolder other;
        ASSERT_TRUE(other.holds());
        expect_look_up_only("Another tarnelo is editing this dictionary",
                            "Another tarnelo is editing this dictionary: nothing was saved.");
    }
    // Once the other has ended, the same correction is saved.
    new_session();
    correct_and_save();
    EXPECT_EQ(run_session(), -1);
    EXPECT_FALSE(screen_shows("nothing was saved"));
    close_data_files();
    EXPECT_NE(read_file("tarnelo3.dat"), before);
}

// Every command that can save, pressed in a copy that does not hold the
// lock, writes nothing: the edit menu's sAve (key and click), its comBos with
// a corrected field waiting (it saves before it lists), and sAve from the
// line editor (key and click).
TEST(DictionaryLock, SecondCopyWritesNothingWhateverItsUserPresses) {
    enum Change { FIELD, WORD };
    struct Case { const char* name; Change change; std::function<void()> save; };
    const Case cases[] = {
        {"Alt-A", FIELD, [] { script_alt('a'); }},
        {"a click on sAve", FIELD, [] { click_zone(CMD_SAVE); }},
        {"Alt-B with a field waiting", FIELD, [] { script_alt('b'); }},
        {"a click on comBos with a field waiting", FIELD, [] { click_zone(CMD_EDIT_COMBOS); }},
        {"Alt-A in the line editor", WORD, [] { script_alt('a'); }},
        {"a click on sAve in the line editor", WORD, [] { click_zone(CMD_SAVE); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FixtureDir dir;
        write_standard_fixture();
        const Files before = dictionary_snapshot();
        OtherHolder other;
        ASSERT_TRUE(other.holds());
        new_session();
        script_key(13);  // past the notice
        script_key(13);  // the title screen
        script_alt('g');
        script_text("d6d0\r");
        script_alt('e');
        if (c.change == FIELD) {
            script_alt('t');
            script_text("31\r");
            script_key(27);
        } else {
            script_alt('b');
            script_ext(80);
            script_ext(80);
            script_key(13);
            script_text("xin");  // the line editor still runs
        }
        testing::internal::CaptureStderr();
        EXPECT_EQ(run_session(), -1);
        testing::internal::GetCapturedStderr();
        c.save();
        run_main_loop();
        close_data_files();
        EXPECT_EQ(dictionary_snapshot(), before);
        EXPECT_FALSE(file_exists("tlsave.jnl"));
    }
}

// A file system that keeps no locks (flock fails with ENOLCK): no copy can
// know it is the only writer, so each looks things up only, and says so; so
// does tlredex.
TEST(DictionaryLock, WithoutLocksNothingIsWritten) {
    FixtureDir dir;
    write_standard_fixture();
    lock_fail_next(ENOLCK);
    expect_look_up_only("The dictionary cannot be locked here: look-ups only, no saving.",
                        "The dictionary cannot be locked here: nothing was saved.");

    write_file("tlsc.idx", "stale");
    lock_fail_next(ENOLCK);
    testing::internal::CaptureStdout();
    EXPECT_EQ(tlredex_run(), 4);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("The dictionary cannot be locked here (No locks available): nothing was changed."),
              std::string::npos)
        << out;
    EXPECT_EQ(read_file("tlsc.idx"), "stale");
}

// A lock attempt that a signal interrupts is made again, not taken for a
// file system without locks.
TEST(DictionaryLock, AnInterruptedAttemptIsMadeAgain) {
    FixtureDir dir;
    write_standard_fixture();
    lock_fail_next(EINTR);
    EXPECT_EQ(lock_dictionary(), LOCK_HELD);
    unlock_dictionary();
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
