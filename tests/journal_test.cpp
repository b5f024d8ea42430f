// SPDX-License-Identifier: GPL-2.0-or-later
// Whole saves across a crash: the program is killed at each operation of a
// save in turn; the next start finds every file as it was before the save or
// as the save makes it, never a mix, and no journal left.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <unistd.h>

#include <csignal>
#include <filesystem>

#include <string>
#include <vector>

#include "data/fileio.h"
#include "data/indexcheck.h"
#include "data/journal.h"
#include "data/streams.h"
#include "tests/support/as_user.h"
#include "tests/support/fixture.h"
#include "tests/support/power_cut.h"
#include "tests/support/session.h"
#include "ui/headless.h"

namespace fs = std::filesystem;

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

// A start, 中 looked up and the save's script run: the save waits.
bool save_pending(const Save& save) {
    new_session();
    script_key(13);
    script_alt('g');
    script_text("d6d0\r");
    save.script();
    return run_session() == -1;
}

// In a child: 中 looked up, the save's script, then the save, with the
// process killed at its operation n (0: not killed), or the power cut there.
ChildRun save_killed_at(const Save& save, long n, bool power = false) {
    return run_in_child([&save, n, power] {
        if (!save_pending(save)) return 2;
        if (power) arm_power_cut();
        tl_crash_nth(n, power ? power_cut : nullptr);
        script_alt('a');
        run_main_loop();
        tl_crash_nth(0);
        if (n == 0) std::printf("commit ended at operation %ld\n", commit_end_operation());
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

// Killed, the process leaves what it wrote in the page cache; a power cut
// keeps only what was synced (a missing fsync shows only then).
TEST(Journal, KilledAtEveryOperationOfASave) {
    for (const bool power : {false, true})
    for (const Save& save : kSaves) {
        SCOPED_TRACE(std::string(save.name) + (power ? ", power cut" : ", killed"));
        FixtureDir dir;
        write_standard_fixture();
        const Files before = dictionary_snapshot();
        const ChildRun clean = save_killed_at(save, 0);
        ASSERT_EQ(clean.status, 0);
        long commit_end = 0;
        ASSERT_EQ(std::sscanf(clean.out.c_str(), "commit ended at operation %ld", &commit_end), 1) << clean.out;
        const Files after = dictionary_snapshot();
        for (const char* name : save.writes) ASSERT_NE(after.at(name), before.at(name)) << "the save writes " << name;

        int killed = 0, undone = 0;
        for (long n = 1;; ++n) {
            for (const auto& [name, bytes] : before) write_file(name, bytes);
            const ChildRun run = save_killed_at(save, n, power);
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
            if (n > commit_end) {
                EXPECT_EQ(now, after) << "operation " << n << ": a save reported done is kept";
            }
            EXPECT_FALSE(file_exists(kJournalName)) << "operation " << n << ": " << err;
            EXPECT_FALSE(file_exists(kJournalTempName)) << "operation " << n;
            if (journal_left && err.find("it was undone") != std::string::npos) {
                ++undone;
                EXPECT_EQ(now, before) << "operation " << n;
            }
        }
        EXPECT_GT(killed, 5);
        EXPECT_GT(undone, 2) << "saves cut short after their journal was written are rolled back";
    }
}

// A journal in the program's format, for journals no save of this program
// wrote (planted, or from other files): per file its name, inode and lengths
// before and after the save; per write the file, offset, old and new bytes;
// then any bytes of tail, inside the checksum.
struct JFile { std::string name; uint64_t inode; int64_t old_length, new_length; };
struct JWrite { uint8_t file; int64_t offset; std::string old_bytes, new_bytes; };
std::string journal_of(const std::vector<JFile>& files, const std::vector<JWrite>& writes,
                       const std::string& tail = "") {
    std::string out = "TLJ2";
    auto put = [&out](const void* p, size_t n) { out.append(static_cast<const char*>(p), n); };
    const uint8_t nfiles = uint8_t(files.size());
    put(&nfiles, 1);
    for (const JFile& f : files) {
        const uint8_t len = uint8_t(f.name.size());
        put(&len, 1);
        put(f.name.data(), len);
        put(&f.inode, 8);
        put(&f.old_length, 8);
        put(&f.new_length, 8);
    }
    const uint32_t count = uint32_t(writes.size());
    put(&count, 4);
    for (const JWrite& w : writes) {
        put(&w.file, 1);
        put(&w.offset, 8);
        for (const std::string* b : {&w.old_bytes, &w.new_bytes}) {
            const uint32_t n = uint32_t(b->size());
            put(&n, 4);
            put(b->data(), n);
        }
    }
    out += tail;
    uint32_t h = 2166136261u;
    for (unsigned char c : out) h = (h ^ c) * 16777619u;
    put(&h, 4);
    return out + "END2";
}

uint64_t inode_of(const char* name) {
    struct stat st;
    return stat(name, &st) == 0 ? uint64_t(st.st_ino) : 0;
}

// The journal of the word save as it stands once the save has written every
// byte, before the commit: the process killed at the save's last operation.
std::string journal_after_every_write(const Save& word, const Files& before, const Files& after) {
    std::string journal;
    for (long n = 1;; ++n) {
        for (const auto& [name, bytes] : before) write_file(name, bytes);
        std::remove(kJournalName);
        const ChildRun run = save_killed_at(word, n);
        if (!run.ran || run.status == 0) break;
        if (file_exists(kJournalName) && dictionary_snapshot() == after) journal = read_file(kJournalName);
    }
    return journal;
}

// The word save on the standard fixture: the files before and after it, and
// its journal as a kill after its last write leaves it ("" when none did).
struct WordSave {
    Files before, after;
    std::string journal;
};
WordSave word_save_and_its_journal() {
    write_standard_fixture();
    WordSave w;
    w.before = dictionary_snapshot();
    if (save_killed_at(kSaves[1], 0).status != 0) return w;
    w.after = dictionary_snapshot();
    w.journal = journal_after_every_write(kSaves[1], w.before, w.after);
    return w;
}

// A start with a journal that does not fit the files writes nothing, keeps
// the journal and says so; every save is then refused, and the word typed
// is not written.
void expect_kept(const std::string& journal, const char* says) {
    write_file(kJournalName, journal);
    const Files before = dictionary_snapshot();
    const std::string err = start_again();
    EXPECT_NE(err.find(says), std::string::npos) << err;
    EXPECT_NE(err.find("tlsave.jnl is kept"), std::string::npos) << err;
    EXPECT_EQ(dictionary_snapshot(), before);
    EXPECT_EQ(read_file(kJournalName), journal);
    ASSERT_EQ(save_killed_at(kSaves[1], 0).status, 0);
    EXPECT_EQ(dictionary_snapshot(), before) << "a save while the journal waits";
    EXPECT_EQ(read_file(kJournalName), journal);
    std::remove(kJournalName);
}

// Journals that a save of these files cannot have left: damaged ones (a
// bit flipped, the end cut: the files hold everything the save wrote, and
// undoing or dropping the journal would each be a guess), one of an earlier
// state (a word saved since would be lost), and planted ones that would
// truncate files, grow one to a terabyte or write elsewhere.
TEST(Journal, OneThatDoesNotFitTheFilesIsKeptAndNothingIsWritten) {
    FixtureDir dir;
    const auto [before, after, journal] = word_save_and_its_journal();
    ASSERT_FALSE(journal.empty()) << "no kill left a journal with every write made";
    write_file("other.txt", "keep");
    const Save& word = kSaves[1];

    {
        SCOPED_TRACE("the journal as the kill left it is undone, once it can be read");
        for (const auto& [name, bytes] : after) write_file(name, bytes);
        write_file(kJournalName, journal);
        std::string message;
        tl_fail_nth(2);  // the journal's open, then its read
        EXPECT_TRUE(recover_journal(message));
        tl_fail_nth(0);
        EXPECT_NE(message.find("tlsave.jnl cannot be read (Input/output error); tlsave.jnl is kept"), std::string::npos)
            << message;
        EXPECT_EQ(dictionary_snapshot(), after);
        EXPECT_EQ(read_file(kJournalName), journal);
        EXPECT_NE(start_again().find("it was undone"), std::string::npos);
        EXPECT_EQ(dictionary_snapshot(), before);
        // Undone at the start, the journal no longer holds saves back: the
        // word saved in the same run is there again.
        write_file(kJournalName, journal);
        for (const auto& [name, bytes] : after) write_file(name, bytes);
        ASSERT_EQ(save_killed_at(word, 0).status, 0);
        EXPECT_EQ(dictionary_snapshot(), after);
        EXPECT_FALSE(file_exists(kJournalName));
    }
    for (const auto& [name, bytes] : after) write_file(name, bytes);
    {
        SCOPED_TRACE("a bit flipped");
        std::string flipped = journal;
        flipped[flipped.size() / 2] ^= 0x10;
        expect_kept(flipped, "its journal is damaged");
    }
    {
        SCOPED_TRACE("three bytes cut");
        expect_kept(journal.substr(0, journal.size() - 3), "its journal is damaged");
    }
    {
        SCOPED_TRACE("from an earlier state: a word was saved since");
        // The first empty row is one further down now.
        const Save second_word = {"a second word", [] {
                                      script_alt('e');
                                      script_alt('b');
                                      for (int i = 0; i < 3; ++i) script_ext(80);
                                      script_key(13);
                                      script_text("two");
                                      script_key(13);
                                  }, {}};
        const ChildRun second = save_killed_at(second_word, 0);
        ASSERT_EQ(second.status, 0);
        ASSERT_EQ(read_file("tlcombos.dat").size(), after.at("tlcombos.dat").size() + 44) << second.out;
        expect_kept(journal, "tlcombos.dat has changed since");
        for (const auto& [name, bytes] : after) write_file(name, bytes);
    }
    const int64_t dat = int64_t(after.at("tlcombos.dat").size()), dex = int64_t(after.at("tlcombos.dex").size());
    const uint64_t dat_inode = inode_of("tlcombos.dat"), dex_inode = inode_of("tlcombos.dex");
    const std::string last_line = after.at("tlcombos.dat").substr(size_t(dat - 44));
    struct Case { const char* name; std::string journal; const char* says; };
    const Case cases[] = {
        {"an offset of 2^40", journal_of({{"tlcombos.dex", dex_inode, dex, (int64_t(1) << 40) + 8}},
                                         {{0, int64_t(1) << 40, "", std::string(8, 'x')}}),
         "it names a write outside tlcombos.dex"},
        {"old lengths of 0", journal_of({{"tlcombos.dat", dat_inode, 0, 44}, {"tlcombos.dex", dex_inode, 0, 8}},
                                        {{0, 0, "", std::string(44, 'x')}, {1, 0, "", std::string(8, 'x')}}),
         "tlcombos.dat has changed since"},
        {"another file of the name", journal_of({{"tlcombos.dat", dat_inode + 1, dat - 44, dat}},
                                                {{0, dat - 44, "", last_line}}),
         "tlcombos.dat is another file now"},
        {"a file named twice", journal_of({{"tlcombos.dat", dat_inode, dat - 44, dat}, {"tlcombos.dat", dat_inode, dat - 44, dat}},
                                          {{0, dat - 44, "", last_line}, {1, dat - 44, "", last_line}}),
         "its journal is damaged"},
        {"a write naming no file", journal_of({{"tlcombos.dat", dat_inode, dat, dat}}, {{1, 0, "", ""}}),
         "its journal is damaged"},
        {"bytes after the last write", journal_of({{"tlcombos.dat", dat_inode, dat, dat}}, {}, "xx"),
         "its journal is damaged"},
        {"old bytes missing from a write inside the file",
         journal_of({{"tlcombos.dat", dat_inode, dat, dat}}, {{0, dat - 44, "", last_line}}),
         "it names a write outside tlcombos.dat"},
        {"a file lengthened by more than is written there", journal_of({{"tlcombos.dat", dat_inode, 0, dat}}, {}),
         "it names a write outside tlcombos.dat"},
        {"a file shorter than before the save",
         journal_of({{"tlcombos.dat", dat_inode, dat + 44, dat + 88}}, {{0, dat + 44, "", std::string(44, 'x')}}),
         "tlcombos.dat has changed since"},
        {"a file no save writes, in a whole journal",
         journal_of({{"other.txt", inode_of("other.txt"), 0, 4}}, {{0, 0, "", "keep"}}),
         "its journal names other.txt, which no save writes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expect_kept(c.journal, c.says);
        EXPECT_EQ(fs::file_size("tlcombos.dex"), size_t(dex));
    }
    EXPECT_EQ(read_file("other.txt"), "keep");
}

// The journal and its temporary name are never followed: a link planted
// there while tarnelo runs (to a file, or dangling) is replaced by the save's
// own file, and the file it names is neither written nor made.
TEST(Journal, PlantedLinksAreNotFollowed) {
    for (const char* name : {kJournalName, kJournalTempName}) {
        for (const bool dangling : {false, true}) {
            SCOPED_TRACE(std::string(name) + (dangling ? ", dangling" : ", to a file"));
            FixtureDir dir;
            write_standard_fixture();
            if (!dangling) write_file("victim.txt", "keep");
            const ChildRun run = run_in_child([name] {
                if (!save_pending(kSaves[1])) return 2;
                if (symlink("victim.txt", name) != 0) return 3;
                script_alt('a');
                run_main_loop();
                close_data_files();
                return 0;
            });
            ASSERT_EQ(run.status, 0) << run.out;
            EXPECT_NE(read_file("tlcombos.dat").find("xin"), std::string::npos) << "the save was made";
            if (dangling)
                EXPECT_FALSE(fs::exists(fs::symlink_status("victim.txt")));
            else
                EXPECT_EQ(read_file("victim.txt"), "keep");
            EXPECT_FALSE(fs::exists(fs::symlink_status(kJournalName)));
            EXPECT_FALSE(fs::exists(fs::symlink_status(kJournalTempName)));
        }
    }
}

// A roll-back that itself fails keeps the journal: every later save of the
// run is refused (it would overwrite the journal and leave the mix for good),
// and the next start finishes the undoing.
TEST(Journal, AfterAFailedRollBackSavesAreRefused) {
    // The disk goes away after the journal is written (every operation from
    // n on fails); or one write fails and the undoing works but the journal
    // cannot be removed (every removal fails).
    struct Case { const char* name; bool removals_only; };
    for (const Case& c : {Case{"the disk goes away", false}, Case{"the journal cannot be removed", true}}) {
        SCOPED_TRACE(c.name);
        FixtureDir dir;
        write_standard_fixture();
        const Files before = dictionary_snapshot();
        long n = 1;
        for (; n < 200; ++n) {
            for (const auto& [name, bytes] : before) write_file(name, bytes);
            std::remove(kJournalName);
            const ChildRun run = run_in_child([n, &c] {
                if (!save_pending(kSaves[1])) return 2;
                if (c.removals_only) {
                    tl_fail_removes(true);
                    tl_fail_nth(n);
                } else {
                    tl_fail_from(n);
                }
                script_alt('a');
                run_main_loop();
                tl_fail_nth(0);
                tl_fail_removes(false);
                if (!file_exists(kJournalName)) return 1;  // failed before the journal, or undone
                // The same word again, saved with a working disk.
                kSaves[1].script();
                script_alt('a');
                run_main_loop();
                const bool refused =
                    screen_shows("An unfinished save waits to be undone (tlsave.jnl): restart tarnelo.");
                close_data_files();
                return refused ? 0 : 3;
            });
            ASSERT_TRUE(run.ran);
            if (run.status == 0) break;
            ASSERT_EQ(run.status, 1) << "operation " << n << ": " << run.out;
        }
        ASSERT_LT(n, 200) << "no failure left a journal behind";
        EXPECT_FALSE(file_exists("tlindex.stm")) << "a stamp over the files the failed undoing left";
        const std::string err = start_again();
        EXPECT_NE(err.find("it was undone"), std::string::npos) << err;
        EXPECT_EQ(dictionary_snapshot(), before);
        EXPECT_FALSE(file_exists(kJournalName));
    }
}

// The undoing at the start: whichever of its operations fails, or wherever a
// power cut stops it, the journal stays until the files are back as before
// the save and on the disk, and the next start finishes it. A power cut keeps
// the files as the kill left them: the undoing's writes last only if synced.
TEST(Journal, AnUndoingThatFailsOrIsCutIsFinishedByTheNextStart) {
    FixtureDir dir;
    const auto [before, after, journal] = word_save_and_its_journal();
    ASSERT_FALSE(journal.empty()) << "no kill left a journal with every write made";
    for (const bool power : {false, true}) {
        int stopped = 0;
        for (long n = 1;; ++n) {
            SCOPED_TRACE(std::string(power ? "power cut" : "failure") + " at operation " + std::to_string(n));
            for (const auto& [name, bytes] : after) write_file(name, bytes);
            write_file(kJournalName, journal);
            const ChildRun run = run_in_child([n, power] {
                new_session();
                script_key(13);
                script_key(13);
                if (power) {
                    arm_power_cut();
                    tl_crash_nth(n, power_cut);
                } else {
                    tl_fail_nth(n);
                }
                run_session();
                const long made = tl_operation_count();
                tl_fail_nth(0);
                close_data_files();
                return made < n ? 0 : 1;
            });
            ASSERT_TRUE(run.ran);
            if (run.status == 0) break;
            ASSERT_EQ(run.status, power ? 128 + 9 : 1) << run.out;
            ++stopped;
            // Said undone, the journal is gone; gone, the files are as before.
            if (run.out.find("it was undone") != std::string::npos) {
                EXPECT_FALSE(file_exists(kJournalName)) << run.out;
            }
            if (!file_exists(kJournalName)) {
                EXPECT_EQ(dictionary_snapshot(), before) << run.out;
            }
            start_again();
            EXPECT_EQ(dictionary_snapshot(), before);
            EXPECT_FALSE(file_exists(kJournalName));
        }
        EXPECT_GT(stopped, 5);
    }
}

// A FIFO, a directory or a symbolic link named tlsave.jnl is no journal: the
// start neither waits for a writer, nor reads through the link, nor removes
// it. A child with an alarm shows a wait.
TEST(Journal, NonRegularJournalIsNoJournal) {
    FixtureDir dir;
    write_standard_fixture();
    write_file("other.txt", "no journal");
    for (const std::string kind : {"fifo", "directory", "link"}) {
        SCOPED_TRACE(kind);
        ASSERT_EQ(kind == "fifo"        ? mkfifo(kJournalName, 0600)
                  : kind == "directory" ? mkdir(kJournalName, 0700)
                                        : symlink("other.txt", kJournalName),
                  0);
        const ChildRun run = run_timed(
            [] {
                std::string message;
                return recover_journal(message) ? 1 : 0;
            },
            5);
        ASSERT_TRUE(run.ran);
        EXPECT_EQ(run.status, 0) << "1: taken as a journal; 142: still waiting after 5 s";
        EXPECT_TRUE(fs::exists(fs::symlink_status(kJournalName)));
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
        if (prepare == "empty") {
            EXPECT_TRUE(stale_indexes().empty()) << "the header line has its index entry too";
        }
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

namespace {

// A new tlcombos.dat whose header the start could not write (each of its
// operations failing in turn): the first word added writes the header line,
// its index entry, the word and its entry, so the files agree whatever the
// start managed.
TEST(Journal, TheFirstWordAfterAStartThatFailedWritesTheHeader) {
    FixtureDir dir;
    write_standard_fixture();
    const ComboRecord header = combos_header_line();
    for (long n = 1; n < 120; ++n) {
        SCOPED_TRACE("operation " + std::to_string(n) + " of the start fails");
        write_file("tlcombos.dat", "");
        write_file("tlcombos.dex", "");
        const ChildRun run = run_in_child([n] {
            tl_fail_nth(n);
            new_session();
            script_key(13);
            script_key(13);
            script_alt('g');
            script_text("d6d0\r");
            kSaves[1].script();
            script_alt('a');
            run_session();
            const bool reached = tl_operation_count() >= n;
            tl_fail_nth(0);
            close_data_files();
            return reached ? 0 : 1;
        });
        ASSERT_TRUE(run.ran);
        const std::string dat = read_file("tlcombos.dat"), dex = read_file("tlcombos.dex");
        EXPECT_EQ(dat.size() % 44, 0u);
        EXPECT_EQ(dex.size(), dat.size() / 44 * 8);
        if (!dat.empty()) {
            EXPECT_EQ(dat.substr(0, 44), std::string(reinterpret_cast<const char*>(&header), sizeof header));
            EXPECT_TRUE(stale_indexes().empty());
        }
        if (run.status == 1) {
            EXPECT_NE(dat.find("xin"), std::string::npos) << "the word was saved";
            break;
        }
    }
}

// A line's offset is an int32 in tlcombos.dex: a word that would start past
// 2 GiB is refused with a message before anything is written, instead of
// getting an entry that reads negative (and is never listed); the last line
// that starts below the limit is still added.
TEST(Journal, AWordPastTheOffsetLimitIsRefused) {
    const int64_t full = (int64_t(INT32_MAX) / 44 + 1) * 44;  // the next line would start past INT32_MAX
    for (const bool refused : {true, false}) {
        SCOPED_TRACE(refused ? "past the limit" : "the last line below it");
        FixtureDir dir;
        write_standard_fixture();
        const int64_t size = refused ? full : full - 44;
        fs::resize_file("tlcombos.dat", uintmax_t(size));
        const std::string dex = read_file("tlcombos.dex");
        const ChildRun run = run_in_child([] {
            if (!save_pending(kSaves[1])) return 2;
            script_alt('a');
            run_main_loop();
            const bool told = screen_shows("The compound-word file is full (2 GiB); nothing was saved.");
            close_data_files();
            return told ? 0 : 3;
        });
        EXPECT_EQ(run.status, refused ? 0 : 3) << run.out;
        EXPECT_EQ(int64_t(fs::file_size("tlcombos.dat")), refused ? size : size + 44);
        EXPECT_EQ(read_file("tlcombos.dex").size(), dex.size() + (refused ? 0 : 8));
        EXPECT_FALSE(file_exists(kJournalName));
    }
}

}  // namespace
