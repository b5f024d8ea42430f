// SPDX-License-Identifier: GPL-2.0-or-later
// I/O faults: the file layer fails its Nth operation (open, seek, read, write,
// flush), N walked upward through a whole save and a whole rebuild until the
// operation fails no more. After each run every file holds, byte for byte,
// either what it held before or what a clean run writes there, nowhere else;
// whatever was not written, the user was told.
#include <gtest/gtest.h>
#include <unistd.h>
#include <sys/wait.h>

#include <cerrno>
#include <functional>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "app/loop.h"
#include "data/fileio.h"
#include "data/journal.h"
#include "data/streams.h"
#include "entry/save.h"
#include "lookup/strokes.h"
#include "tests/support/as_user.h"
#include "tests/support/fixture.h"
#include "tests/support/session.h"
#include "tlredex/redex.h"
#include "ui/headless.h"

namespace fs = std::filesystem;

namespace {

using Files = std::map<std::string, std::string>;

// The index stamp holds inode numbers and times, which differ from run to
// run: only whether it is there counts.
Files snapshot() {
    Files f;
    for (const auto& e : fs::directory_iterator(".")) {
        const std::string name = e.path().filename().string();
        f[name] = name == "tlindex.stm" ? std::string() : read_file(name);
    }
    return f;
}

void restore(const Files& files) {
    for (const auto& e : fs::directory_iterator(".")) fs::remove(e.path());
    for (const auto& [name, bytes] : files) write_file(name, bytes);
}

// Each byte of now is the byte before or the byte a clean run left; a file
// has one of the two lengths. Returns what breaks that, "" when nothing does.
std::string mixed_of(const Files& before, const Files& clean, const Files& now) {
    for (const auto& [name, bytes] : now) {
        auto b = before.find(name), c = clean.find(name);
        if (b == before.end() && c == clean.end()) return name + " should not exist";
        const std::string& was = b == before.end() ? std::string() : b->second;
        const std::string& want = c == clean.end() ? std::string() : c->second;
        if (bytes.size() != was.size() && bytes.size() != want.size())
            return name + " has length " + std::to_string(bytes.size());
        for (size_t i = 0; i < bytes.size(); ++i) {
            bool as_before = i < was.size() && bytes[i] == was[i];
            bool as_clean = i < want.size() && bytes[i] == want[i];
            if (!as_before && !as_clean) return name + " byte " + std::to_string(i);
        }
    }
    return "";
}

void drag(int x1, int y1, int x2, int y2) {
    std::vector<std::pair<int, int>> p;
    for (int i = 0; i <= 4; ++i) p.push_back({x1 + (x2 - x1) * i / 4, y1 + (y2 - y1) * i / 4});
    script_drag(p);
}

// Sessions that leave a save waiting in the edit menu of zhong: a changed
// radical number with a newly drawn stroke sequence (the record, its stroke
// and radical entries), or an edited listed compound word and a new one.
// Field changes count only before the compound-word panel has been used, so
// the two cannot wait for the same save.
enum Pending { RECORD_AND_STROKES, NEW_AND_EDITED_LINE };

void prepare_save(Pending what) {
    new_session();
    script_key(13);
    script_alt('g');
    script_text("d6d0\r");
    script_alt('e');
    if (what == RECORD_AND_STROKES) {
        script_alt('t');
        script_text("31\r");
        script_key(27);
        script_alt('o');
        drag(420, 90, 420, 130);
        drag(460, 130, 490, 160);
        drag(500, 170, 540, 170);
        script_alt('x');
    } else {
        script_alt('b');  // the first listed line, edited
        script_key(13);
        script_text("Q");
        script_key(13);
        script_alt('b');  // a new line below the list
        script_ext(80);
        script_ext(80);
        script_key(13);
        script_text("xy");
        script_key(13);
    }
    ASSERT_EQ(run_session(), -1);
    if (what == RECORD_AND_STROKES) {
        ASSERT_EQ(record_modified, 1);
        ASSERT_EQ(strokes_drawn, 1);
    } else {
        ASSERT_EQ(new_line, 1);
        ASSERT_EQ(line_edited, 1);
    }
}

// The save command with the Nth operation failing (0: none); returns the
// number of operations it made. A key waits in case a report asks for one.
long save_with_fault(long n) {
    script_key(' ');
    tl_fail_nth(n);
    try {
        dispatch(13);
    } catch (const ScriptDone&) {
    }
    const long operations = tl_operation_count();
    tl_fail_nth(0);
    return operations;
}

// A rebuild with the Nth operation failing; its exit status and console text.
struct Rebuild { int status; long operations; std::string out; };
Rebuild rebuild_with_fault(long n) {
    testing::internal::CaptureStdout();
    tl_fail_nth(n);
    const int status = tlredex_run();
    const long operations = tl_operation_count();
    tl_fail_nth(0);
    return {status, operations, testing::internal::GetCapturedStdout()};
}

// Runs f in a child process whose standard output and error are collected.
constexpr const char* kRebuildText = "Standby.... creating new index files!\nNew index files created!\n";

class Faults : public ::testing::Test {
protected:
    void TearDown() override {
        tl_fail_nth(0);
        close_data_files();
    }
    FixtureDir dir;
};

TEST_F(Faults, EveryFailingOperationOfASave) {
    struct Case { Pending pending; std::vector<const char*> written; };
    const Case cases[] = {
        {RECORD_AND_STROKES, {"tarnelo3.dat", "tlsc.idx", "tlrad.idx"}},
        {NEW_AND_EDITED_LINE, {"tlcombos.dat", "tlcombos.dex"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pending == RECORD_AND_STROKES ? "record and strokes" : "new and edited line");
        write_standard_fixture();
        const Files before = snapshot();
        prepare_save(c.pending);
        save_with_fault(0);
        const long commit_end = commit_end_operation();  // later operations redraw the entry
        EXPECT_EQ(screen_row(30), "");
        EXPECT_EQ(strokes_drawn, 0) << "a drawn sequence is saved once, not into the next record saved";
        close_data_files();
        const Files clean = snapshot();
        for (const char* name : c.written) ASSERT_NE(clean.at(name), before.at(name)) << name << " is written";

        long n = 1;
        for (;; ++n) {
            SCOPED_TRACE("operation " + std::to_string(n) + " fails");
            restore(before);
            prepare_save(c.pending);
            const bool failed = save_with_fault(n) >= n;
            const std::string told = screen_row(30);
            close_data_files();
            const Files now = snapshot();
            EXPECT_EQ(mixed_of(before, clean, now), "");
            if (failed && n <= commit_end) {
                EXPECT_NE(told, "") << "the user is told of every failed step, even where the files came out whole";
            }
            if (!failed) {
                EXPECT_EQ(now, clean);
                EXPECT_EQ(told, "");
                break;
            }
            ASSERT_LT(n, 2000);
        }
        EXPECT_GT(commit_end, 10) << "the walk went through the whole save";
    }
}

// A rebuild: the data files are only read; every index is its clean content
// or a part of it that ends at an entry boundary, never entries out of place;
// an incomplete index is reported and gives a failure status.
TEST_F(Faults, EveryFailingOperationOfARebuild) {
    // More records than any buffer of the rebuilder holds, so that a failed
    // write is followed by more entries of the same index.
    write_standard_fixture();
    std::vector<CharacterRecord> records;
    for (int i = 0; i < 20000; ++i)
        records.push_back(make_record(int16_t(1 + i % 214), int16_t(1 + i % 30), "yi", "generated", "1", "1",
                                      uint16_t(((0xB0 + i / 94 % 72) << 8) | (0xA1 + i % 94))));
    write_database(records);
    std::vector<ComboRecord> lines;
    for (int i = 0; i < 10000; ++i) lines.push_back(make_combo(96 * (i % 20000), "line"));
    write_combos(lines);
    write_file("tlsc.idx", "stale");
    const Files before = snapshot();
    Rebuild r = rebuild_with_fault(0);
    ASSERT_EQ(r.status, 0);
    ASSERT_EQ(r.out, kRebuildText);
    const Files clean = snapshot();
    const std::pair<const char*, size_t> indexes[] = {
        {"tlsc.idx", 6}, {"tlrad.idx", 6}, {"tlpy.idx", 14}, {"tlgb.idx", 8}, {"tlcombos.dex", 8}};

    long n = 1;
    for (;; ++n) {
        SCOPED_TRACE("operation " + std::to_string(n) + " fails");
        restore(before);
        r = rebuild_with_fault(n);
        const Files now = snapshot();
        EXPECT_EQ(now.at("tarnelo3.dat"), before.at("tarnelo3.dat"));
        EXPECT_EQ(now.at("tlcombos.dat"), before.at("tlcombos.dat"));
        for (const auto& [name, size] : indexes) {
            const auto it = now.find(name);
            const std::string got = it == now.end() ? std::string() : it->second;
            if (got == before.at(name)) continue;  // the run stopped before replacing it
            EXPECT_EQ(got.size() % size, 0u) << name;
            EXPECT_EQ(clean.at(name).compare(0, got.size(), got), 0) << name << ": entries out of place";
        }
        if (r.operations >= n) {
            EXPECT_NE(r.status, 0) << r.out;
            EXPECT_NE(r.out, kRebuildText) << "the user is told of every failed step";
        }
        if (r.operations < n) {
            EXPECT_EQ(now, clean);
            EXPECT_EQ(r.status, 0);
            break;
        }
        ASSERT_LT(n, 2000);
    }
    EXPECT_GT(n, 20) << "the walk went through the whole rebuild";
}

// A write-protected database or index: the start-up message, and nothing
// written anywhere by a session of lookups, by a save attempt on a database
// that could not be opened for writing, or by a rebuild.
TEST_F(Faults, WriteProtectedFiles) {
    enum Run { LOOKUP, SAVE, REBUILD };
    struct Case { const char* file; Run run; const char* says; };
    const Case cases[] = {
        {"tarnelo3.dat", SAVE, "Can't open characters file for read/write: Permission denied\n"},
        {"tlpy.idx", LOOKUP, "Error opening pinyin index file : Permission denied\n"},
        {"tlsc.idx", LOOKUP, "Error opening stroke-count index file: Permission denied\n"},
        {"tarnelo3.dat", REBUILD, "Can't open characters file for read/write"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + (c.run == REBUILD ? " (rebuild)" : ""));
        write_standard_fixture();
        fs::permissions(dir.path(), fs::perms::all);
        for (const auto& e : fs::directory_iterator("."))
            fs::permissions(e.path(), e.path().filename() == c.file ? fs::perms::owner_read | fs::perms::group_read |
                                                                          fs::perms::others_read
                                                                    : fs::perms::all & ~fs::perms::owner_exec &
                                                                          ~fs::perms::group_exec & ~fs::perms::others_exec);
        const Files before = snapshot();
        const ChildRun run = run_as_user([&] {
            if (c.run == REBUILD) return tlredex_run() == 0 ? 1 : 0;
            new_session();
            script_key(13);
            script_alt('g');
            script_text("d6d0\r");
            script_alt('p');
            script_text("zhong\r");
            script_alt('s');
            script_text("3\r");
            if (c.run == SAVE) {
                script_alt('e');
                script_alt('t');
                script_text("31\r");
                script_key(27);
                script_alt('a');
                script_key(27);
            }
            script_key(27);
            script_key(27);
            return run_session() == 1 ? 0 : 1;
        });
        if (!run.ran) GTEST_SKIP() << "no unprivileged user to run as";
        EXPECT_EQ(run.status, 0) << run.out;
        EXPECT_NE(run.out.find(c.says), std::string::npos) << run.out;
        EXPECT_TRUE(snapshot() == before) << "nothing was written";
    }
}

}  // namespace
