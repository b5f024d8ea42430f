// SPDX-License-Identifier: GPL-2.0-or-later
// The index rebuilder on small fixture directories: the bytes of every index
// it writes, its console texts and exit statuses, what it leaves alone, what
// survives a run that fails or is killed, and --check.
#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "data/fileio.h"
#include "data/indexcheck.h"
#include "data/lock.h"
#include "data/records.h"
#include "tests/support/as_user.h"
#include "tests/support/fixture.h"
#include "tests/support/power_cut.h"
#include "tests/support/lock_holder.h"
#include "tlredex/redex.h"

namespace fs = std::filesystem;

namespace {

const char kStandby[] = "Standby.... creating new index files!\n";
const char kDone[] = "New index files created!\n";
const char kKept[] = "The failed index files were left as they were.\n";
const char kMatch[] = "Index files match the data files.\n";
const char* const kIndexFiles[] = {"tlsc.idx", "tlrad.idx", "tlpy.idx", "tlgb.idx", "tlcombos.dex"};
const char* const kOpenFailure[] = {
    "Can't open new stroke-count index file for append", "Can't open new radical index file for append",
    "Can't open new pinyin index file for append", "Can't open new guobiao index file for append",
    "Can't open new combos index file for append"};
const char* const kWriteFailure[] = {"error writing to stroke count index", "error writing to radical index",
                                     "error writing to pinyin index", "error writing to guobiao index",
                                     "error writing combos index"};
// The first line of a tlcombos.dat that tlredex creates: owner -1 and the
// shipped file's title, blank-filled, NUL-terminated.
const std::string kHeaderLine =
    std::string("\xFF\xFF\xFF\xFF") + "Compound words from CC-CEDICT" + std::string(10, ' ') + '\0';

struct RedexRun {
    int status;
    std::string out;
};

RedexRun run_redex() {
    testing::internal::CaptureStdout();
    int status = tlredex_run();
    return {status, testing::internal::GetCapturedStdout()};
}

// "what: cause" and a line end, as tlredex reports a failure.
std::string because(const char* what, int cause) { return std::string(what) + ": " + std::strerror(cause) + "\n"; }

std::string raw(const void* p, size_t n) { return std::string(static_cast<const char*>(p), n); }

// The names in the current directory; temporary files included.
std::set<std::string> listing() {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(".")) names.insert(e.path().filename().string());
    return names;
}

bool is_regular(const char* name) {
    struct stat st;
    return lstat(name, &st) == 0 && S_ISREG(st.st_mode);
}

// Three records whose text fields carry junk after their NULs, and a trailing
// piece of 50 bytes that is not a record.
//   0: radical 9, 4 strokes, "zhong", GB D6D0
//   1: radical 214, 12 strokes, the 9-letter pinyin "abcdefghi" (no NUL), no
//      GB code but junk after its first byte
//   2: radical 0, 0 strokes, empty pinyin with junk after, GB B0A1
std::string junk_database() {
    CharacterRecord r[3];
    std::memset(r, 'J', sizeof r);  // junk everywhere a string does not reach
    r[0].rad_num = 9;
    r[0].total_strokes = 4;
    std::memcpy(r[0].char_pinyin, "zhong\0", 6);
    r[0].gbcode[0] = 0xD6, r[0].gbcode[1] = 0xD0, r[0].gbcode[2] = 0;
    r[1].rad_num = 214;
    r[1].total_strokes = 12;
    std::memcpy(r[1].char_pinyin, "abcdefghi", 9);
    r[1].gbcode[0] = 0, r[1].gbcode[1] = 0xB1, r[1].gbcode[2] = 0xC2;
    r[2].rad_num = 0;
    r[2].total_strokes = 0;
    r[2].char_pinyin[0] = 0;
    r[2].gbcode[0] = 0xB0, r[2].gbcode[1] = 0xA1, r[2].gbcode[2] = 0;
    return raw(r, sizeof r) + std::string(50, 'T');
}

std::string combo_bytes(int32_t owner, const char* text) {
    ComboRecord c = make_combo(owner, text);
    return raw(&c, sizeof c);
}

// Three lines owned by records 1, 0, 2, and a trailing piece of 20 bytes.
std::string junk_combos() {
    return combo_bytes(96, "ab") + combo_bytes(0, "cd") + combo_bytes(192, "ef") +
           std::string(20, 'T');
}

// The junk fixture with stale indexes of its own ("old tlsc.idx", ...), so
// that an index left in place and an index rebuilt tell apart.
void write_junk_with_old_indexes() {
    write_file("tarnelo3.dat", junk_database());
    write_file("tlcombos.dat", junk_combos());
    for (const char* name : kIndexFiles) write_file(name, std::string("old ") + name);
}

// The five indexes a clean rebuild makes of the current directory's data
// files, made in a directory of their own.
std::vector<std::string> clean_indexes() {
    const std::string db = read_file("tarnelo3.dat"), combos = read_file("tlcombos.dat");
    const bool has_combos = file_exists("tlcombos.dat");
    FixtureDir elsewhere;
    write_file("tarnelo3.dat", db);
    if (has_combos) write_file("tlcombos.dat", combos);
    EXPECT_EQ(run_redex().status, 0);
    std::vector<std::string> out;
    for (const char* name : kIndexFiles) out.push_back(read_file(name));
    return out;
}

const std::set<std::string> kDictionaryNames(std::begin(kDictionaryFiles), std::end(kDictionaryFiles));
// What a complete rebuild leaves: the dictionary and the stamp of its indexes.
std::set<std::string> rebuilt_names() {
    std::set<std::string> names = kDictionaryNames;
    names.insert("tlindex.stm");
    return names;
}

TEST(Tlredex, RebuildsEveryIndexInFileOrderOverStaleFiles) {
    FixtureDir dir;
    const std::string db = junk_database(), combos = junk_combos();
    write_file("tarnelo3.dat", db);
    write_file("tlcombos.dat", combos);
    for (const char* name : kIndexFiles) write_file(name, std::string(1000, '\xFF'));
    write_file("notes.idx", "the user's own file");

    RedexRun run = run_redex();
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, std::string(kStandby) + kDone);

    // total_strokes, coffset
    EXPECT_EQ(read_file("tlsc.idx"), hex("0400 00000000"
                                         "0C00 60000000"
                                         "0000 C0000000"));
    // radical, coffset
    EXPECT_EQ(read_file("tlrad.idx"), hex("0900 00000000"
                                          "D600 60000000"
                                          "0000 C0000000"));
    // pinyin (9, zero after the NUL), filler 0, coffset
    EXPECT_EQ(read_file("tlpy.idx"), hex("7A686F6E67 00000000 00 00000000"
                                         "616263646566676869 00 60000000"
                                         "000000000000000000 00 C0000000"));
    // gbcode (3, zero after the NUL), filler 0, coffset
    EXPECT_EQ(read_file("tlgb.idx"), hex("D6D000 00 00000000"
                                         "000000 00 60000000"
                                         "B0A100 00 C0000000"));
    // combodexoffset, coffset
    EXPECT_EQ(read_file("tlcombos.dex"), hex("00000000 60000000"
                                             "2C000000 00000000"
                                             "58000000 C0000000"));

    EXPECT_EQ(read_file("tarnelo3.dat"), db);
    EXPECT_EQ(read_file("tlcombos.dat"), combos);
    EXPECT_EQ(read_file("notes.idx"), "the user's own file");
    std::set<std::string> names = rebuilt_names();
    names.insert("notes.idx");
    EXPECT_EQ(listing(), names) << "no temporary file is left";
}

// A tlcombos.dat made anew starts with the shipped file's header line: a
// first word at offset 0 would never be listed.
TEST(Tlredex, MissingCombosFileIsCreatedWithItsHeaderLine) {
    FixtureDir dir;
    write_file("tarnelo3.dat", "");
    for (const char* name : kIndexFiles) write_file(name, "stale");

    RedexRun run = run_redex();
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, std::string(kStandby) + kDone);
    EXPECT_EQ(read_file("tlcombos.dat"), kHeaderLine);
    EXPECT_EQ(read_file("tlcombos.dex"), hex("00000000 FFFFFFFF"));
    for (const char* name : {"tlsc.idx", "tlrad.idx", "tlpy.idx", "tlgb.idx"}) {
        EXPECT_TRUE(is_regular(name)) << name;
        EXPECT_EQ(read_file(name), "") << name;
    }
    EXPECT_EQ(listing(), rebuilt_names());
}

// Index lengths follow the record counts (6N, 6N, 14N, 8N and 8M) across the
// read blocks, where records straddle a block boundary.
TEST(Tlredex, LargeFilesGiveOneEntryPerRecord) {
    FixtureDir dir;
    const int n = 20000, m = 13001;
    std::string db, combos;
    for (int k = 0; k < n; ++k) {
        CharacterRecord r = make_record(int16_t(k % 214 + 1), int16_t(k % 30), "ma", "", "", "", 0xB0A1);
        db += raw(&r, sizeof r);
    }
    for (int j = 0; j < m; ++j) combos += combo_bytes(int32_t((j % n) * 96), "x");
    write_file("tarnelo3.dat", db + "x");
    write_file("tlcombos.dat", combos + "x");
    ASSERT_EQ(run_redex().status, 0);
    EXPECT_EQ(read_file("tlsc.idx").size(), 6u * n);
    EXPECT_EQ(read_file("tlrad.idx").size(), 6u * n);
    EXPECT_EQ(read_file("tlpy.idx").size(), 14u * n);
    EXPECT_EQ(read_file("tlcombos.dex").size(), 8u * m);
    const std::string gbidx = read_file("tlgb.idx");
    ASSERT_EQ(gbidx.size(), 8u * n);
    for (int k : {0, 2815, 2816, n - 1}) {  // 2816 records fill the first read block
        GbIndexEntry e;
        std::memcpy(&e, gbidx.data() + 8 * k, sizeof e);
        EXPECT_EQ(int(e.coffset), 96 * k) << k;
        EXPECT_EQ(e.gbcode[0], 0xB0) << k;
    }
}

// A run that cannot use a data file (missing, or not a regular file) stops
// before touching any index, creates nothing and does not block on a FIFO.
TEST(Tlredex, UnusableDataFileLeavesEverythingInPlace) {
    struct Case {
        const char* file;  // the data file that cannot be used
        const char* kind;  // "missing", "fifo", "device" (a link to /dev/null), "dir"
        int status;
        const char* message;
    };
    const char* const kNoDatabase = "Can't open characters file for read/write";
    const char* const kNoCombos = "Can't open combos file!\n";
    const Case cases[] = {
        {"tarnelo3.dat", "missing", 2, kNoDatabase},
        {"tarnelo3.dat", "fifo", 2, kNoDatabase},
        {"tarnelo3.dat", "device", 2, kNoDatabase},
        {"tarnelo3.dat", "dir", 2, kNoDatabase},
        {"tlcombos.dat", "fifo", 1, kNoCombos},
        {"tlcombos.dat", "device", 1, kNoCombos},
        {"tlcombos.dat", "dir", 1, kNoCombos},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + c.kind);
        FixtureDir dir;
        const std::string kind = c.kind;
        if (std::string(c.file) != "tarnelo3.dat") write_file("tarnelo3.dat", junk_database());
        if (kind != "missing") {
            ASSERT_NO_FATAL_FAILURE(make_special(c.file, kind, "/dev/null"));
        }
        write_file("tlsc.idx", "old stroke index");
        write_file("notes.idx", "notes");
        const std::set<std::string> before = listing();

        const ChildRun run = run_timed(tlredex_run);
        ASSERT_TRUE(run.ran);
        EXPECT_EQ(run.status, c.status);
        const std::string cause = kind == "missing" ? "" : std::string(c.file) + " is not a regular file.\n";
        EXPECT_EQ(run.out, kStandby + cause + c.message);
        EXPECT_EQ(read_file("tlsc.idx"), "old stroke index");
        EXPECT_EQ(read_file("notes.idx"), "notes");
        EXPECT_EQ(listing(), before);
    }
}

// Root opens and removes through any file mode: these runs are made as the
// unprivileged user nobody when the tests run as root.
TEST(Tlredex, WriteProtectedDatabaseIsRefused) {
    FixtureDir dir;
    write_file("tarnelo3.dat", junk_database());
    write_file("tlgb.idx", "old");
    chmod(".", 0777);  // nobody may remove tlgb.idx: only the refusal keeps it
    chmod("tarnelo3.dat", 0444);
    const ChildRun run = run_as_user(tlredex_run);
    ASSERT_TRUE(run.ran) << run.out;
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, std::string(kStandby) + "Can't open characters file for read/write");
    EXPECT_EQ(read_file("tlgb.idx"), "old");
}

// In a directory where no file can be made, every index stays as it was: a
// regular one keeps its bytes, a symbolic link keeps pointing where it did,
// and what it points to is not written through.
TEST(Tlredex, ReadOnlyDirectoryKeepsEveryIndexAndWhatItLinksTo) {
    FixtureDir dir;
    write_junk_with_old_indexes();
    fs::create_directory("keep");
    write_file("keep/target", "the link's target");
    fs::remove("tlsc.idx");
    fs::create_symlink("keep/target", "tlsc.idx");
    for (const auto& e : fs::directory_iterator(".")) chmod(e.path().c_str(), 0666);
    chmod("keep", 0777);
    chmod("keep/target", 0666);  // nobody could write it, if it were opened
    chmod(".", 0555);
    const ChildRun run = run_as_user(tlredex_run);
    chmod(".", 0755);
    ASSERT_TRUE(run.ran) << run.out;
    EXPECT_EQ(run.status, 3);
    std::string said = kStandby;
    for (const char* failure : kOpenFailure) said += because(failure, EACCES);
    EXPECT_EQ(run.out, said + kKept);
    EXPECT_EQ(read_file("keep/target"), "the link's target");
    EXPECT_EQ(fs::read_symlink("tlsc.idx"), "keep/target");
    for (const char* name : {"tlrad.idx", "tlpy.idx", "tlgb.idx", "tlcombos.dex"})
        EXPECT_EQ(read_file(name), std::string("old ") + name);
}

// A full disk (here the file size limit, which lets a write through up to
// the limit and refuses the rest) while the indexes are written: an index
// that does not fit keeps its old file, with one message naming the cause;
// those that fit are replaced; the next run rebuilds every index whole.
TEST(Tlredex, FullDiskKeepsTheOldIndexes) {
    // Full sizes: tlsc.idx and tlrad.idx 18, tlpy.idx 42, tlgb.idx and
    // tlcombos.dex 24 (three records, three lines).
    for (const rlim_t limit : {rlim_t(20), rlim_t(10)}) {
        SCOPED_TRACE("file size limit " + std::to_string(limit));
        FixtureDir dir;
        write_junk_with_old_indexes();
        const std::vector<std::string> good = clean_indexes();

        const ChildRun run = run_in_child([&] {
            const struct rlimit rl = {limit, limit};
            if (setrlimit(RLIMIT_FSIZE, &rl) != 0) return 100;
            std::signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails instead
            return tlredex_run();
        });
        ASSERT_TRUE(run.ran);
        EXPECT_EQ(run.status, 3);
        // The compound-word index is written first, then the four others.
        std::string said = kStandby;
        for (int i : {4, 0, 1, 2, 3})
            if (good[i].size() > limit) said += because(kWriteFailure[i], EFBIG);
        EXPECT_EQ(run.out, said + kKept);
        for (int i = 0; i < 5; ++i) {
            const bool fits = good[i].size() <= limit;
            EXPECT_EQ(read_file(kIndexFiles[i]), fits ? good[i] : std::string("old ") + kIndexFiles[i])
                << kIndexFiles[i];
        }
        EXPECT_EQ(listing(), kDictionaryNames) << "a failed index leaves no temporary file";

        ASSERT_EQ(run_redex().status, 0);
        for (int i = 0; i < 5; ++i) EXPECT_EQ(read_file(kIndexFiles[i]), good[i]) << kIndexFiles[i];
    }
}

// A run killed while it writes (by SIGXFSZ at its first write past the file
// size limit) leaves the old indexes whole; the next run removes the
// temporary files it left, and no file of the user's.
TEST(Tlredex, KilledRunLeavesTheOldIndexesAndTheNextRunCleansUp) {
    FixtureDir dir;
    write_junk_with_old_indexes();
    const std::vector<std::string> good = clean_indexes();
    write_file(".tlsc.idx.bak", "the user's own");

    const ChildRun run = run_in_child([] {
        const struct rlimit rl = {20, 20};
        if (setrlimit(RLIMIT_FSIZE, &rl) != 0) return 100;
        prctl(PR_SET_DUMPABLE, 0);  // no core file
        std::signal(SIGXFSZ, SIG_DFL);
        return tlredex_run();
    });
    ASSERT_TRUE(run.ran);
    EXPECT_EQ(run.status, 128 + SIGXFSZ) << run.out;
    for (const char* name : kIndexFiles) EXPECT_EQ(read_file(name), std::string("old ") + name);
    std::set<std::string> names = kDictionaryNames;
    names.insert(".tlsc.idx.bak");
    EXPECT_GT(listing().size(), names.size()) << "the killed run left its temporary files";

    names.insert("tlindex.stm");
    ASSERT_EQ(run_redex().status, 0);
    EXPECT_EQ(listing(), names);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(read_file(kIndexFiles[i]), good[i]) << kIndexFiles[i];
    EXPECT_EQ(read_file(".tlsc.idx.bak"), "the user's own");
}

// The power cut at each operation of a rebuild in turn keeps only what was
// synced: every index is then its old contents or its new ones, never a
// renamed file whose bytes were not on the disk yet, and the data files are
// as they were.
TEST(Tlredex, PowerCutAtEveryOperationLeavesEachIndexOldOrNew) {
    FixtureDir dir;
    write_junk_with_old_indexes();
    const std::vector<std::string> good = clean_indexes();
    std::vector<std::string> old;
    for (const char* name : kIndexFiles) old.push_back(read_file(name));
    const std::string database = read_file("tarnelo3.dat"), combos = read_file("tlcombos.dat");
    long n = 1;
    for (;; ++n) {
        SCOPED_TRACE("operation " + std::to_string(n));
        for (int i = 0; i < 5; ++i) write_file(kIndexFiles[i], old[i]);
        const ChildRun run = run_in_child([n] {
            arm_power_cut();
            tl_crash_nth(n, power_cut);
            return tlredex_run();
        });
        ASSERT_TRUE(run.ran);
        if (run.status == 0) break;  // the run ended before operation n
        ASSERT_EQ(run.status, 137) << run.out;
        for (int i = 0; i < 5; ++i) {
            const std::string now = read_file(kIndexFiles[i]);
            EXPECT_TRUE(now == old[i] || now == good[i]) << kIndexFiles[i] << " is neither old nor new";
        }
        EXPECT_EQ(read_file("tarnelo3.dat"), database);
        EXPECT_EQ(read_file("tlcombos.dat"), combos);
        ASSERT_LT(n, 500);
    }
    EXPECT_GT(n, 20) << "the walk went through the whole rebuild";
    // Cut once the run has said it is done: all of it is kept.
    for (int i = 0; i < 5; ++i) write_file(kIndexFiles[i], old[i]);
    const ChildRun done = run_in_child([] {
        arm_power_cut();
        if (tlredex_run() == 0) power_cut();
        return 1;
    });
    ASSERT_EQ(done.status, 137) << done.out;
    for (int i = 0; i < 5; ++i) EXPECT_EQ(read_file(kIndexFiles[i]), good[i]) << kIndexFiles[i];

    // A tlcombos.dat the run makes is, after a cut, missing or whole.
    const ComboRecord header = combos_header_line();
    const std::string whole(reinterpret_cast<const char*>(&header), sizeof header);
    for (n = 1;; ++n) {
        SCOPED_TRACE("tlcombos.dat made, operation " + std::to_string(n));
        std::remove("tlcombos.dat");
        const ChildRun run = run_in_child([n] {
            arm_power_cut();
            tl_crash_nth(n, power_cut);
            return tlredex_run();
        });
        ASSERT_TRUE(run.ran);
        if (run.status == 0) break;
        ASSERT_EQ(run.status, 137) << run.out;
        if (file_exists("tlcombos.dat")) {
            EXPECT_EQ(read_file("tlcombos.dat"), whole);
        }
        ASSERT_LT(n, 500);
    }
}

// A run removes the temporary files of its own a killed run left, named
// ".NAME.XXXXXX" (NAME one of its files, six letters or digits): a name just
// outside that pattern is the user's and is kept.
TEST(Tlredex, OnlyItsOwnTemporaryNamesAreRemoved) {
    struct Case {
        const char* name;
        bool removed;
    };
    const Case cases[] = {
        {".tlsc.idx.A1b2C3", true},
        {".tlcombos.dat.zzzzzz", true},
        {".tlindex.stm.000000", true},
        {".tlsc.idx.A1b2C", false},        // five
        {".tlsc.idx.A1b2C3D", false},      // seven
        {".tlsc.idx.A1b-C3", false},       // not a letter or digit
        {".tlsc.idx.\xC3\xA9" "b2C3", false},  // six bytes, an e-acute among them
        {".tlsc.idx.A1b2C3.bak", false},
        {".tlsc.idx.", false},
        {"tlsc.idx.A1b2C3", false},        // no leading dot
        {"..tlsc.idx.A1b2C3", false},
        {".tlsc.idxXA1b2C3", false},       // no dot after the name
        {".tlsc.id.A1b2C3", false},
        {".TLSC.IDX.A1b2C3", false},
        {".notes.idx.A1b2C3", false},      // another file's name
    };
    FixtureDir dir;
    write_junk_with_old_indexes();
    for (const Case& c : cases) write_file(c.name, "left");
    ASSERT_EQ(run_redex().status, 0);
    const std::set<std::string> names = listing();
    for (const Case& c : cases) EXPECT_EQ(names.count(c.name) == 0, c.removed) << c.name;
}

// An index name that is a FIFO, a link or a device is replaced by a regular
// file: never opened (a FIFO would block the run), never written through.
TEST(Tlredex, IndexNamesOfOtherKindsAreReplaced) {
    FixtureDir dir;
    write_junk_with_old_indexes();
    const std::vector<std::string> good = clean_indexes();
    for (const char* name : kIndexFiles) fs::remove(name);
    write_file("elsewhere", "linked");
    ASSERT_EQ(mkfifo("pipe", 0600), 0);
    ASSERT_EQ(mkfifo("tlsc.idx", 0600), 0);
    fs::create_symlink("elsewhere", "tlrad.idx");
    fs::create_symlink("nowhere", "tlpy.idx");
    fs::create_symlink("pipe", "tlgb.idx");
    fs::create_symlink("/dev/null", "tlcombos.dex");

    const ChildRun run = run_timed(tlredex_run);
    ASSERT_TRUE(run.ran);
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(run.out, std::string(kStandby) + kDone);
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(is_regular(kIndexFiles[i])) << kIndexFiles[i];
        EXPECT_EQ(read_file(kIndexFiles[i]), good[i]) << kIndexFiles[i];
    }
    EXPECT_EQ(read_file("elsewhere"), "linked");
    EXPECT_FALSE(file_exists("nowhere"));
    EXPECT_TRUE(fs::is_fifo("pipe"));
}

// An index that cannot be replaced (its name is a directory) is reported and
// skipped; the others are built, and the status says the run was incomplete.
// The stamp of the old set goes with it, and no new one is made.
TEST(Tlredex, UncreatableIndexIsReportedAndTheOthersBuilt) {
    FixtureDir dir;
    write_file("tarnelo3.dat", junk_database());
    std::filesystem::create_directories("tlgb.idx/keep");  // cannot be removed or opened
    write_file("tlindex.stm", "the stamp of the indexes replaced");

    RedexRun run = run_redex();
    EXPECT_EQ(run.status, 3);
    EXPECT_EQ(run.out, kStandby + because("Can't open new guobiao index file for append", EISDIR) + kKept);
    EXPECT_EQ(read_file("tlsc.idx").size(), 18u);
    EXPECT_EQ(read_file("tlpy.idx").size(), 42u);
    EXPECT_TRUE(std::filesystem::is_directory("tlgb.idx/keep"));
    EXPECT_EQ(listing(), kDictionaryNames);
}

// One writer: while tarnelo holds the dictionary, a rebuild changes nothing
// and says why; a run releases the lock it took, and keeps one the process
// held before.
TEST(Tlredex, RefusesToRunWhileTheDictionaryIsHeld) {
    FixtureDir dir;
    write_junk_with_old_indexes();
    const std::set<std::string> before = listing();
    {
        OtherHolder tarnelo;
        ASSERT_TRUE(tarnelo.holds());
        const RedexRun run = run_redex();
        EXPECT_EQ(run.status, 4);
        EXPECT_EQ(run.out, std::string(kStandby) +
                               "tarnelo is running on these files: end it first. Nothing was changed.\n");
        EXPECT_EQ(listing(), before);
        for (const char* name : kIndexFiles) EXPECT_EQ(read_file(name), std::string("old ") + name);
    }
    EXPECT_EQ(run_redex().status, 0);
    EXPECT_FALSE(dictionary_lock_held());

    ASSERT_EQ(lock_dictionary(), LOCK_HELD);
    EXPECT_EQ(run_redex().status, 0);
    EXPECT_TRUE(dictionary_lock_held());
    unlock_dictionary();
}

// Regular files of the current directory and their bytes (FIFOs are not read).
std::vector<std::pair<std::string, std::string>> regular_files() {
    std::vector<std::pair<std::string, std::string>> files;
    for (const std::string& name : listing())
        if (is_regular(name.c_str())) files.emplace_back(name, read_file(name));
    return files;
}

// --check compares the bytes of every index with what a rebuild would write,
// says which disagree, and changes nothing.
TEST(Tlredex, CheckComparesEveryIndexAndChangesNothing) {
    struct Case {
        const char* name;
        std::function<void()> change;
        int status;
        std::string says;
    };
    auto flip = [](const char* name, size_t at) {
        std::string bytes = read_file(name);
        bytes[at] ^= 1;
        write_file(name, bytes);
    };
    const Case cases[] = {
        {"indexes as rebuilt", [] {}, 0, kMatch},
        {"one byte changed", [&] { flip("tlpy.idx", 20); }, 5, "tlpy.idx does not match tarnelo3.dat.\n"},
        // Bytes after a key's NUL and the fillers carry no meaning; a key
        // without a NUL is compared to its end.
        {"junk after keys' NULs and in the fillers",
         [&] {
             for (size_t at : {7, 9}) flip("tlpy.idx", at);  // "zhong": 6-8 after its NUL
             for (size_t at : {8 + 1, 3}) flip("tlgb.idx", at);  // entry 1's code is empty
         },
         0, kMatch},
        {"the last letter of a pinyin that fills its field", [&] { flip("tlpy.idx", 14 + 8); }, 5,
         "tlpy.idx does not match tarnelo3.dat.\n"},
        {"one index missing", [] { fs::remove("tlrad.idx"); }, 5, "tlrad.idx is missing.\n"},
        {"one index an entry short", [] { write_file("tlcombos.dex", read_file("tlcombos.dex").substr(8)); }, 5,
         "tlcombos.dex does not match tlcombos.dat.\n"},
        {"one index a byte long", [] { write_file("tlsc.idx", read_file("tlsc.idx") + "x"); }, 5,
         "tlsc.idx does not match tarnelo3.dat.\n"},
        {"one index a FIFO",
         [] {
             fs::remove("tlgb.idx");
             mkfifo("tlgb.idx", 0600);
         },
         5, "tlgb.idx is not a regular file.\n"},
        {"two disagree",
         [&] {
             flip("tlsc.idx", 0);
             fs::remove("tlgb.idx");
         },
         5, "tlsc.idx does not match tarnelo3.dat.\ntlgb.idx is missing.\n"},
        {"no tlcombos.dat, and the index of its header line",
         [] {
             fs::remove("tlcombos.dat");
             write_file("tlcombos.dex", hex("00000000 FFFFFFFF"));
         },
         0, kMatch},
        {"no database", [] { fs::remove("tarnelo3.dat"); }, 2,
         because("Can't open characters file for reading", ENOENT)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FixtureDir dir;
        write_file("tarnelo3.dat", junk_database());
        write_file("tlcombos.dat", junk_combos());
        ASSERT_EQ(run_redex().status, 0);
        c.change();
        const auto before = regular_files();
        const std::set<std::string> names = listing();

        const ChildRun run = run_timed(tlredex_check);
        ASSERT_TRUE(run.ran);
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.out, c.says);
        EXPECT_EQ(listing(), names);
        EXPECT_EQ(regular_files(), before);
    }
}

// Arguments other than the options (--check, --quick-check, --help,
// --version) are refused with the usage, and nothing is rebuilt.
TEST(Tlredex, ArgumentsOtherThanTheOptionsAreRefused) {
    struct Case {
        std::vector<const char*> args;
        int status;
        std::string says;  // the start of the output
    };
    const std::string usage = "usage: tlredex [--check | --quick-check]\n";
    const Case cases[] = {
        {{"--help"}, 0, usage},
        {{"--version"}, 0, "tlredex " TL_VERSION "\n"},
        {{"--version", "extra"}, 2, "tlredex: unexpected argument 'extra'\n" + usage},
        {{"--bogus"}, 2, "tlredex: unexpected argument '--bogus'\n" + usage},
        {{"--check", "extra"}, 2, "tlredex: unexpected argument 'extra'\n" + usage},
        {{"--quick-check", "extra"}, 2, "tlredex: unexpected argument 'extra'\n" + usage},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0]);
        FixtureDir dir;
        write_file("tarnelo3.dat", junk_database());
        std::vector<char*> argv = {const_cast<char*>("tlredex")};
        for (const char* a : c.args) argv.push_back(const_cast<char*>(a));
        testing::internal::CaptureStdout();
        const int status = tlredex_main(int(argv.size()), argv.data());
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(out.substr(0, c.says.size()), c.says) << out;
        EXPECT_EQ(listing(), std::set<std::string>{"tarnelo3.dat"});
    }
}

// --quick-check answers as tarnelo's start does: after a rebuild the indexes
// fit; one cut short, or with an entry changed behind the rebuild's back,
// does not. Nothing is written.
TEST(Tlredex, QuickCheckAnswersAsTheStartDoes) {
    struct Case { const char* name; const char* index; size_t cut, flip; int status; };
    const Case cases[] = {
        {"as rebuilt", nullptr, 0, 0, 0},
        {"an index cut short", "tlgb.idx", 8, 0, 5},
        {"an entry's key changed", "tlpy.idx", 0, 14 + 1, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FixtureDir dir;
        write_standard_fixture();
        testing::internal::CaptureStdout();
        ASSERT_EQ(tlredex_run(), 0);
        testing::internal::GetCapturedStdout();
        if (c.index) {
            std::string bytes = read_file(c.index);
            if (c.flip) bytes[c.flip] ^= 1;
            write_file(c.index, bytes.substr(0, bytes.size() - c.cut));
        }
        const std::string before = c.index ? read_file(c.index) : "";
        char arg[] = "--quick-check";
        char* argv[] = {const_cast<char*>("tlredex"), arg};
        testing::internal::CaptureStdout();
        EXPECT_EQ(tlredex_main(2, argv), c.status);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(out, c.index ? std::string(c.index) + " does not match its data file.\n"
                               : "Index files match the data files.\n");
        if (c.index) {
            EXPECT_EQ(read_file(c.index), before);
        }
    }
}

// A record that starts past INT32_MAX has no RecordOffset: a database with
// one is refused (a sparse file, so this costs no disk space) and its old
// indexes stay; the compound-word index is still rebuilt.
TEST(Tlredex, DatabasePastTheOffsetLimitIsRefused) {
    FixtureDir dir;
    write_junk_with_old_indexes();
    const std::string good_combodex = clean_indexes()[4];
    // Records 0 to 22369621 start at or below INT32_MAX; 22369622 does not.
    const off_t size = off_t(22369623) * 96;
    if (truncate("tarnelo3.dat", size) != 0) GTEST_SKIP() << "no sparse file of 2 GiB here";
    const char* const message =
        "tarnelo3.dat has records past the 2 GiB offset limit: its indexes cannot be made.\n";

    const RedexRun run = run_redex();
    EXPECT_EQ(run.status, 3);
    EXPECT_EQ(run.out, std::string(kStandby) + message + kKept);
    for (const char* name : {"tlsc.idx", "tlrad.idx", "tlpy.idx", "tlgb.idx"})
        EXPECT_EQ(read_file(name), std::string("old ") + name);
    EXPECT_EQ(read_file("tlcombos.dex"), good_combodex);
    EXPECT_EQ(listing(), kDictionaryNames);

    testing::internal::CaptureStdout();
    EXPECT_EQ(tlredex_check(), 5);
    EXPECT_EQ(testing::internal::GetCapturedStdout().substr(0, std::strlen(message)), message);
}

// The offset limit falls between two records: a database whose last record
// starts at byte 22369621 * 96 = 2147483616 is indexed, one more record
// (starting past INT32_MAX) is refused, by the rebuild, by --check and by
// the start's check alike. Sparse files; the rebuild runs with a file size
// limit of 1 MiB, so an accepted database fails at its writes instead of
// writing gigabytes, and stops reading once no index is left to write.
TEST(Tlredex, TheOffsetLimitFallsBetweenTwoRecords) {
    const char* const message =
        "tarnelo3.dat has records past the 2 GiB offset limit: its indexes cannot be made.\n";
    struct Case {
        off_t records;
        bool refused;
    };
    const Case cases[] = {{22369622, false}, {22369623, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.records) + " records");
        FixtureDir dir;
        write_junk_with_old_indexes();
        const std::string good_combodex = clean_indexes()[4];
        if (truncate("tarnelo3.dat", c.records * 96) != 0) GTEST_SKIP() << "no sparse file of 2 GiB here";

        const ChildRun run = run_timed([] {
            const struct rlimit rl = {1 << 20, 1 << 20};
            if (setrlimit(RLIMIT_FSIZE, &rl) != 0) return 100;
            std::signal(SIGXFSZ, SIG_IGN);
            return tlredex_run();
        }, 60);
        ASSERT_TRUE(run.ran);
        EXPECT_EQ(run.status, 3);
        EXPECT_EQ(run.out.find(message) != std::string::npos, c.refused) << run.out;
        EXPECT_EQ(run.out.find("error writing to pinyin index") != std::string::npos, !c.refused) << run.out;

        // Indexes of the right lengths (zeros, whose offsets are wrong).
        const std::pair<const char*, off_t> entries[] = {{"tlsc.idx", 6}, {"tlrad.idx", 6}, {"tlpy.idx", 14},
                                                         {"tlgb.idx", 8}};
        for (const auto& [name, size] : entries) {
            write_file(name, "");
            ASSERT_EQ(truncate(name, c.records * size), 0);
        }
        write_file("tlcombos.dex", good_combodex);
        fs::remove("tlindex.stm");
        testing::internal::CaptureStdout();
        EXPECT_EQ(tlredex_check(), 5);
        const std::string said = testing::internal::GetCapturedStdout();
        EXPECT_EQ(said.find(message) != std::string::npos, c.refused) << said;
        EXPECT_EQ(said.find("tlpy.idx does not match tarnelo3.dat.") != std::string::npos, !c.refused) << said;
        // The start's check judges a dictionary this large by the lengths.
        EXPECT_EQ(stale_indexes().empty(), !c.refused);
    }
}

// Every file operation of a run fails in turn. Each failure must show in the
// status and in a message; every index is left as it was or whole, never cut
// short; a created tlcombos.dat is whole or absent; no temporary file is
// left; and a clean run afterwards rebuilds exactly what an undisturbed run
// writes. The compound words span two read blocks.
TEST(Tlredex, EveryFailedOperationIsReportedAndARerunMendsIt) {
    for (const bool has_combos : {true, false}) {
        SCOPED_TRACE(has_combos ? "both data files" : "tlcombos.dat to be created");
        FixtureDir dir;
        std::string combos;
        for (int j = 0; j < 7000; ++j) combos += combo_bytes(96 * (j % 3), "w");
        auto set_up = [&] {
            for (const std::string& name : listing()) fs::remove(name);
            write_file("tarnelo3.dat", junk_database());
            if (has_combos) write_file("tlcombos.dat", combos);
        };
        set_up();
        const std::vector<std::string> good = clean_indexes();
        auto set_up_with_indexes = [&] {
            set_up();
            for (int i = 0; i < 5; ++i) write_file(kIndexFiles[i], good[i]);
        };

        set_up_with_indexes();
        tl_fail_nth(0);
        run_redex();
        const long operations = tl_operation_count();
        ASSERT_GT(operations, 10);
        for (long n = 1; n <= operations; ++n) {
            SCOPED_TRACE("failing operation " + std::to_string(n));
            set_up_with_indexes();
            tl_fail_nth(n);
            RedexRun run = run_redex();
            tl_fail_nth(0);
            EXPECT_NE(run.status, 0);
            EXPECT_NE(run.out, std::string(kStandby) + kDone);
            for (int i = 0; i < 5; ++i) EXPECT_EQ(read_file(kIndexFiles[i]), good[i]) << kIndexFiles[i];
            if (has_combos || file_exists("tlcombos.dat")) {
                EXPECT_EQ(read_file("tlcombos.dat"), has_combos ? combos : kHeaderLine);
            }
            for (const std::string& name : listing()) EXPECT_NE(name[0], '.') << name << " was left";

            ASSERT_EQ(run_redex().status, 0);
            for (int i = 0; i < 5; ++i) EXPECT_EQ(read_file(kIndexFiles[i]), good[i]) << kIndexFiles[i];
        }
    }
}

}  // namespace
