// SPDX-License-Identifier: GPL-2.0-or-later
// Whole saves across a crash: the program is killed at each operation of a
// save in turn; the next start finds every file as it was before the save or
// as the save makes it, never a mix, and no journal left.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>

#include <string>
#include <vector>

#include "data/fileio.h"
#include "data/journal.h"
#include "data/streams.h"
#include "tests/support/as_user.h"
#include "tests/support/fixture.h"
#include "tests/support/session.h"
#include "ui/headless.h"

namespace {

// The two kinds of save, each several writes to several files: a corrected
// record with its index entries, and a new compound word with its entry.
struct Save {
    const char* name;
    void (*script)();  // queued before the save key
    std::vector<const char*> writes;
};
const Save kSaves[] = {
    {"a record", [] {
         script_alt('e');
         script_alt('t');
         script_text("31\r");
         script_text("xy\r");
         script_key(27);
     }, {"tarnelo3.dat", "tlrad.idx", "tlpy.idx"}},
    {"a compound word", [] {
         script_alt('e');
         script_alt('b');
         script_ext(80);  // down past the two listed lines of 中
         script_ext(80);
         script_key(13);  // the first empty row: a new line
         script_text("xin");
         script_key(13);  // typing ends; the line waits for the save
     }, {"tlcombos.dat", "tlcombos.dex"}},
};

// In a child: 中 looked up, the save's script, then the save, with the
// process killed at its operation n (0: not killed).
ChildRun save_killed_at(const Save& save, long n) {
    return run_in_child([&save, n] {
        new_session();
        script_key(13);
        script_alt('g');
        script_text("d6d0\r");
        save.script();
        if (run_session() != -1) return 2;
        tl_crash_nth(n);
        script_alt('a');
        run_main_loop();
        tl_crash_nth(0);
        close_data_files();
        return 0;
    });
}

// The next start, past the title and any notice, and the end; what it said
// on standard error.
std::string start_again() {
    new_session();
    script_key(13);
    script_key(13);
    testing::internal::CaptureStderr();
    EXPECT_EQ(run_session(), -1);
    const std::string err = testing::internal::GetCapturedStderr();
    close_data_files();
    return err;
}

TEST(Journal, KilledAtEveryOperationOfASave) {
    for (const Save& save : kSaves) {
        SCOPED_TRACE(save.name);
        FixtureDir dir;
        write_standard_fixture();
        const Files before = dictionary_snapshot();
        ASSERT_EQ(save_killed_at(save, 0).status, 0);
        const Files after = dictionary_snapshot();
        for (const char* name : save.writes) ASSERT_NE(after.at(name), before.at(name)) << "the save writes " << name;

        int killed = 0, undone = 0;
        for (long n = 1;; ++n) {
            for (const auto& [name, bytes] : before) write_file(name, bytes);
            const ChildRun run = save_killed_at(save, n);
            ASSERT_TRUE(run.ran);
            if (run.status == 0) break;  // the save ended before operation n
            ASSERT_EQ(run.status, 128 + 9) << "operation " << n << ": " << run.out;
            ++killed;
            const bool journal_left = file_exists(kJournalName);

            const std::string err = start_again();
            const Files now = dictionary_snapshot();
            std::string differs;
            for (const auto& [name, bytes] : now)
                if (bytes != before.at(name)) differs += " " + name + (bytes == after.at(name) ? "(new)" : "(neither)");
            EXPECT_TRUE(now == before || now == after) << "killed at operation " << n << ": a mix:" << differs;
            EXPECT_FALSE(file_exists(kJournalName)) << "operation " << n;
            if (journal_left && err.find("it was undone") != std::string::npos) {
                ++undone;
                EXPECT_EQ(now, before) << "operation " << n;
            }
        }
        EXPECT_GT(killed, 5);
        EXPECT_GT(undone, 2) << "saves cut short after their journal was written are rolled back";
    }
}

// A journal that names a file a save never writes, or is cut short, is
// removed without touching anything.
TEST(Journal, ForeignOrTornJournalWritesNothing) {
    FixtureDir dir;
    write_standard_fixture();
    write_file("other.txt", "keep");
    const Files before = dictionary_snapshot();
    // A valid-looking journal whose entry names other.txt, and a torn one.
    const std::string foreign = std::string("TLJ1\x01\x00\x00\x00\x09other.txt", 18) + std::string(20, '\0');
    for (const std::string& journal : {foreign, std::string("TLJ1\x01\x00", 6)}) {
        write_file(kJournalName, journal);
        const std::string err = start_again();
        EXPECT_NE(err.find("its journal was removed"), std::string::npos) << err;
        EXPECT_FALSE(file_exists(kJournalName));
        EXPECT_EQ(dictionary_snapshot(), before);
        EXPECT_EQ(read_file("other.txt"), "keep");
    }
}

// A FIFO or a directory named tlsave.jnl is no journal: the start neither
// waits for a writer nor removes it. A child with an alarm shows a wait.
TEST(Journal, NonRegularJournalIsNoJournal) {
    FixtureDir dir;
    write_standard_fixture();
    for (const char* kind : {"fifo", "directory"}) {
        SCOPED_TRACE(kind);
        ASSERT_EQ(std::string(kind) == "fifo" ? mkfifo(kJournalName, 0600) : mkdir(kJournalName, 0700), 0);
        const ChildRun run = run_timed(
            [] {
                std::string message;
                return recover_journal(message) ? 1 : 0;
            },
            5);
        ASSERT_TRUE(run.ran);
        EXPECT_EQ(run.status, 0) << "1: taken as a journal; 142: still waiting after 5 s";
        EXPECT_TRUE(file_exists(kJournalName));
        std::remove(kJournalName);
    }
}

}  // namespace

namespace {

// A new compound word is listed after the save whatever state the
// compound-word files were left in: an empty tlcombos.dat (a header line is
// written first, so the word never lands at offset 0), an index one byte
// short (its torn entry is cut off), or a disk that fills during the append
// (the save is undone whole and can be made again).
TEST(Journal, NewWordsAreListedAfterDamage) {
    struct Case { const char* name; const char* prepare; };
    const Case cases[] = {
        {"tlcombos.dat empty", "empty"},
        {"tlcombos.dex a byte short", "short"},
        {"the disk fills during the append", "full"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FixtureDir dir;
        write_standard_fixture();
        const std::string prepare = c.prepare;
        if (prepare == "empty") {
            write_file("tlcombos.dat", "");
            write_file("tlcombos.dex", "");
        }
        if (prepare == "short") {
            const std::string dex = read_file("tlcombos.dex");
            write_file("tlcombos.dex", dex.substr(0, dex.size() - 1));
        }
        const std::string dat_before = read_file("tlcombos.dat"), dex_before = read_file("tlcombos.dex");
        const Save& word = kSaves[1];
        if (prepare == "full") {
            // The file-size limit stops the line's write part-way: a short
            // write, as on a full disk.
            const ChildRun full = run_in_child([&word, &dat_before] {
                const struct rlimit limit = {dat_before.size() + 20, dat_before.size() + 20};
                if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 3;
                std::signal(SIGXFSZ, SIG_IGN);
                new_session();
                script_key(13);
                script_alt('g');
                script_text("d6d0\r");
                word.script();
                script_alt('a');
                run_session();
                close_data_files();
                return 0;
            });
            ASSERT_EQ(full.status, 0) << full.out;
            EXPECT_EQ(read_file("tlcombos.dat"), dat_before) << "the short write was undone";
            EXPECT_EQ(read_file("tlcombos.dex"), dex_before);
            EXPECT_FALSE(file_exists(kJournalName));
        }
        ASSERT_EQ(save_killed_at(word, 0).status, 0);
        EXPECT_EQ(read_file("tlcombos.dat").size() % 44, 0u);
        EXPECT_EQ(read_file("tlcombos.dex").size() % 8, 0u);
        EXPECT_NE(read_file("tlcombos.dat").find("xin"), std::string::npos);
        // Listed: the panel of 中 shows it.
        new_session();
        script_key(13);
        script_alt('g');
        script_text("d6d0\r");
        script_alt('b');
        EXPECT_EQ(run_session(), -1);
        EXPECT_TRUE(screen_shows("xin", 3, 22)) << "the new word is in the panel";
        close_data_files();
    }
}

}  // namespace
