// The index rebuilder on small fixture directories: the bytes of every index
// it writes, its console texts and exit statuses, and what it leaves alone.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>

#include "data/fileio.h"
#include "data/records.h"
#include "tests/support/as_user.h"
#include "tests/support/fixture.h"
#include "tlredex/redex.h"

namespace {

const char kStandby[] = "Standby.... creating new index files!\n";
const char kDone[] = "New index files created!\n";
const char* const kIndexFiles[] = {"tlsc.idx", "tlrad.idx", "tlpy.idx", "tlgb.idx", "tlcombos.dex"};

struct RedexRun {
    int status;
    std::string out;
};

RedexRun run_redex() {
    testing::internal::CaptureStdout();
    int status = tlredex_run();
    return {status, testing::internal::GetCapturedStdout()};
}


std::string raw(const void* p, size_t n) { return std::string(static_cast<const char*>(p), n); }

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
}

TEST(Tlredex, EmptyDatabaseAndMissingCombosGiveEmptyIndexes) {
    FixtureDir dir;
    write_file("tarnelo3.dat", "");
    for (const char* name : kIndexFiles) write_file(name, "stale");

    RedexRun run = run_redex();
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, std::string(kStandby) + kDone);
    EXPECT_TRUE(file_exists("tlcombos.dat"));
    EXPECT_EQ(read_file("tlcombos.dat"), "");
    for (const char* name : kIndexFiles) {
        EXPECT_TRUE(file_exists(name)) << name;
        EXPECT_EQ(read_file(name), "") << name;
    }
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

// A run that cannot open a data file stops before touching any index and
// creates nothing.
TEST(Tlredex, UnopenableDataFileLeavesEverythingInPlace) {
    struct Case {
        const char* name;
        bool database;          // tarnelo3.dat present
        bool combos_is_dir;     // tlcombos.dat cannot be opened
        int status;
        const char* message;
    };
    const Case cases[] = {
        {"missing database", false, false, 2, "Can't open characters file for read/write"},
        {"combos file unopenable", true, true, 1, "Can't open combos file!\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FixtureDir dir;
        if (c.database) write_file("tarnelo3.dat", junk_database());
        if (c.combos_is_dir) std::filesystem::create_directory("tlcombos.dat");
        write_file("tlsc.idx", "old stroke index");
        write_file("notes.idx", "notes");

        RedexRun run = run_redex();
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.out, std::string(kStandby) + c.message);
        EXPECT_EQ(read_file("tlsc.idx"), "old stroke index");
        EXPECT_EQ(read_file("notes.idx"), "notes");
        for (const char* name : {"tlrad.idx", "tlpy.idx", "tlgb.idx", "tlcombos.dex"})
            EXPECT_FALSE(file_exists(name)) << name;
        if (!c.combos_is_dir) {
            EXPECT_FALSE(file_exists("tlcombos.dat"));
        }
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

ino_t inode(const char* name) {
    struct stat st;
    return stat(name, &st) == 0 ? st.st_ino : 0;
}

// When an old index cannot be removed (the directory is read-only) the new
// one still starts empty instead of growing behind the stale entries.
TEST(Tlredex, StaleIndexThatCannotBeRemovedIsEmptied) {
    FixtureDir dir;
    write_file("tarnelo3.dat", junk_database());
    write_file("tlcombos.dat", junk_combos());
    for (const char* name : kIndexFiles) write_file(name, std::string(1000, '\xFF'));
    for (const auto& e : std::filesystem::directory_iterator(".")) chmod(e.path().c_str(), 0666);
    // A second name keeps the old file's inode taken: a file made anew in
    // place of a removed one cannot get it back.
    ASSERT_EQ(link("tlpy.idx", "old-tlpy"), 0);
    chmod(".", 0555);
    const ChildRun run = run_as_user(tlredex_run);
    chmod(".", 0755);
    ASSERT_TRUE(run.ran) << run.out;
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(inode("tlpy.idx"), inode("old-tlpy")) << "the old file was removed after all";
    EXPECT_EQ(read_file("tlsc.idx").size(), 18u);
    EXPECT_EQ(read_file("tlpy.idx").size(), 42u);
    EXPECT_EQ(read_file("tlcombos.dex").size(), 24u);
}

// A write that stops inside an entry (the disk fills up: here the file size
// limit, which lets a write through up to the limit and refuses the rest).
// Each index keeps its whole entries and loses the torn one, so no entry
// stands in another record's place; every lost entry is reported, the status
// says the run was incomplete, and the next run rebuilds every index whole.
TEST(Tlredex, IndexTornMidWriteKeepsItsWholeEntries) {
    struct Case {
        rlim_t limit;  // bytes any file may grow to
        const char* messages;
    };
    // Full sizes: tlsc.idx and tlrad.idx 18, tlpy.idx 42, tlgb.idx and
    // tlcombos.dex 24 (three records, three lines).
    const Case cases[] = {
        {20,
         "error writing combos index"
         "error writing to pinyin index" "error writing to pinyin index"
         "error writing to guobiao index"},
        {10,
         "error writing combos index" "error writing combos index"
         "error writing to radical index" "error writing to radical index"
         "error writing to stroke count index" "error writing to stroke count index"
         "error writing to pinyin index" "error writing to pinyin index" "error writing to pinyin index"
         "error writing to guobiao index" "error writing to guobiao index"},
    };
    const size_t widths[] = {sizeof(StrokeIndexEntry), sizeof(RadicalIndexEntry), sizeof(PinyinIndexEntry),
                             sizeof(GbIndexEntry), sizeof(ComboIndexEntry)};
    for (const Case& c : cases) {
        SCOPED_TRACE("file size limit " + std::to_string(c.limit));
        FixtureDir dir;
        write_file("tarnelo3.dat", junk_database());
        write_file("tlcombos.dat", junk_combos());
        ASSERT_EQ(run_redex().status, 0);
        std::string good[5];
        for (int i = 0; i < 5; ++i) good[i] = read_file(kIndexFiles[i]);

        const ChildRun run = run_in_child([&] {
            const struct rlimit limit = {c.limit, c.limit};
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 100;
            std::signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails instead
            return tlredex_run();
        });
        ASSERT_TRUE(run.ran);
        EXPECT_EQ(run.status, 3);
        EXPECT_EQ(run.out, std::string(kStandby) + c.messages + kDone);
        for (int i = 0; i < 5; ++i) {
            const size_t kept = std::min(good[i].size(), size_t(c.limit)) / widths[i] * widths[i];
            EXPECT_EQ(read_file(kIndexFiles[i]), good[i].substr(0, kept)) << kIndexFiles[i];
        }

        ASSERT_EQ(run_redex().status, 0);
        for (int i = 0; i < 5; ++i) EXPECT_EQ(read_file(kIndexFiles[i]), good[i]) << kIndexFiles[i];
    }
}

// An index that cannot be created is reported and skipped; the others are
// built, and the status says the run was incomplete.
TEST(Tlredex, UncreatableIndexIsReportedAndTheOthersBuilt) {
    FixtureDir dir;
    write_file("tarnelo3.dat", junk_database());
    std::filesystem::create_directories("tlgb.idx/keep");  // cannot be removed or opened

    RedexRun run = run_redex();
    EXPECT_EQ(run.status, 3);
    EXPECT_EQ(run.out, std::string(kStandby) + "Can't open new guobiao index file for append. \n" + kDone);
    EXPECT_EQ(read_file("tlsc.idx").size(), 18u);
    EXPECT_EQ(read_file("tlpy.idx").size(), 42u);
    EXPECT_TRUE(std::filesystem::is_directory("tlgb.idx/keep"));
}

// Every file operation of a run fails in turn. Each failure must show in the
// status and in a message; nothing crashes; and a clean run afterwards
// rebuilds exactly what an undisturbed run writes.
TEST(Tlredex, EveryFailedOperationIsReportedAndARerunMendsIt) {
    FixtureDir dir;
    write_file("tarnelo3.dat", junk_database());
    write_file("tlcombos.dat", junk_combos());
    ASSERT_EQ(run_redex().status, 0);
    std::string good[5];
    for (int i = 0; i < 5; ++i) good[i] = read_file(kIndexFiles[i]);

    tl_fail_nth(0);
    run_redex();
    const long operations = tl_operation_count();
    ASSERT_GT(operations, 10);
    for (long n = 1; n <= operations; ++n) {
        SCOPED_TRACE("failing operation " + std::to_string(n));
        tl_fail_nth(n);
        RedexRun run = run_redex();
        tl_fail_nth(0);
        EXPECT_NE(run.status, 0);
        EXPECT_NE(run.out, std::string(kStandby) + kDone);

        ASSERT_EQ(run_redex().status, 0);
        for (int i = 0; i < 5; ++i) EXPECT_EQ(read_file(kIndexFiles[i]), good[i]) << kIndexFiles[i];
    }
}

}  // namespace
