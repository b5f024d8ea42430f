// SPDX-License-Identifier: GPL-2.0-or-later
// tlredex: rebuilds the four character indexes from tarnelo3.dat and
// tlcombos.dex from tlcombos.dat, or (--check) compares them with what a
// rebuild would write (data/indexcheck.h, the comparison tarnelo's start
// makes too). Each index is written strictly in data-file order, so
// entry k of every index describes record k of its data file; tarnelo's save
// path rewrites entries in place on that assumption.
//
// Replacing, not rewriting: each new index is written to a temporary file of
// its own in the same directory, synced, and renamed over the old name only
// when it is whole; then the directory is synced. Until that rename the old
// index stays as it was, whatever stops the run (a full disk, a kill, a data
// file that cannot be read), and the index name itself is never opened, so a
// FIFO cannot block the run and a symbolic link is replaced, not written
// through. A run holds the dictionary lock (data/lock.h): tarnelo saves into
// the indexes in place and must not run meanwhile.
//
// Speed: the data files are read in blocks of whole records and the entries
// are gathered into blocks before they are written, so a record costs a few
// memory copies and no stream call; offsets are counted, never asked of the
// stream. A million records take about as long as cp of the database, and
// then the syncs wait for the disk to hold the new indexes.
#include "tlredex/redex.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "data/fileio.h"
#include "data/indexcheck.h"
#include "data/lock.h"
#include "data/records.h"

namespace {

constexpr int kStatusDone = 0;
constexpr int kStatusNoCombos = 1;
constexpr int kStatusNoDatabase = 2;
constexpr int kStatusIncomplete = 3;
constexpr int kStatusBusy = 4;
constexpr int kStatusDiffers = 5;
constexpr int kStatusUsage = 2;

// ---- The five indexes ----
// The only files a run replaces. Nothing else in the directory is touched,
// other .idx files included, apart from temporary files of its own.
struct Index {
    const char* name;
    const char* open_failure;   // the new file cannot be made
    const char* write_failure;  // it cannot be written, synced or put in place
    const char* source;         // the data file it is made from
    // Run state:
    FILE* out;      // the temporary file
    char temp[32];  // the temporary file's name while it exists, else ""
    bool failed;    // the old index stays
};
// In the order of kIndexNames (data/indexcheck.h).
enum { kSc, kRad, kPy, kGb, kCombodex, kIndexCount };
Index indexes[kIndexCount];
const Index kIndexTable[kIndexCount] = {
    {"tlsc.idx", "Can't open new stroke-count index file for append",
     "error writing to stroke count index", "tarnelo3.dat", nullptr, "", false},
    {"tlrad.idx", "Can't open new radical index file for append", "error writing to radical index",
     "tarnelo3.dat", nullptr, "", false},
    {"tlpy.idx", "Can't open new pinyin index file for append", "error writing to pinyin index",
     "tarnelo3.dat", nullptr, "", false},
    {"tlgb.idx", "Can't open new guobiao index file for append", "error writing to guobiao index",
     "tarnelo3.dat", nullptr, "", false},
    {"tlcombos.dex", "Can't open new combos index file for append", "error writing combos index",
     "tlcombos.dat", nullptr, "", false},
};

// Temporary files are named ".NAME.XXXXXX" after the file they will replace
// (mkstemp fills in the X's with letters and digits). No other program uses
// such names, so a run removes any left by a run that was killed.
const char* const kTemporaryOwners[] = {"tlsc.idx", "tlrad.idx", "tlpy.idx", "tlgb.idx",
                                        "tlcombos.dex", "tlcombos.dat", "tlindex.stm"};
constexpr size_t kTemporaryRandom = 6;

// ---- Program-wide state of one run; reset at the start of every run. ----
CharacterRecord character;  // database record last read
ComboRecord combos;         // compound-word record last read
FILE* xcharfileptr;         // tarnelo3.dat (only read; opened writable in a rebuild)
FILE* xcombosptr;           // tlcombos.dat (only read)
int read_cause;             // errno of the last failed read of a data file

// ---- Block input ----
// A data file is read in blocks of whole records of both sizes (96 and 44
// bytes); the records are then taken from the block one at a time. A record
// split by a block boundary is completed from the next block; a trailing
// piece shorter than a record is never delivered.
constexpr size_t kReadBlock = 1056 * 256;  // 1056 = lcm(96, 44); 66 pages
uint8_t read_block[kReadBlock];
size_t read_have;  // bytes in read_block
size_t read_at;    // next byte to deliver
bool read_ended;   // the last read delivered less than asked: no more reads

// Copies the next whole record of size bytes into rec; false at the end of
// the file or on a read failure (tell them apart with feof).
bool next_record(FILE* f, void* rec, size_t size) {
    if (read_have - read_at < size) {
        if (read_ended) return false;
        size_t rest = read_have - read_at;
        std::memmove(read_block, read_block + read_at, rest);
        size_t want = kReadBlock - rest;
        errno = 0;
        size_t got = tl_read(read_block + rest, want, f);
        if (got < want) {  // the end of the file, or a failed read
            read_ended = true;
            read_cause = errno ? errno : EIO;
        }
        read_have = rest + got;
        read_at = 0;
        if (read_have < size) return false;
    }
    std::memcpy(rec, read_block + read_at, size);
    read_at += size;
    return true;
}

// ---- Block output ----
// The entries of kBatch records are gathered in one block per index and then
// written, each block with one system call.
constexpr size_t kBatch = 8192;
RadicalIndexEntry rad_block[kBatch];
StrokeIndexEntry sc_block[kBatch];
PinyinIndexEntry py_block[kBatch];
GbIndexEntry gb_block[kBatch];
ComboIndexEntry combodex_block[kBatch];
size_t batched;  // entries gathered in each block of the running pass

void say(const char* text) { std::fputs(text, stdout); }

// "what: cause" and a line end.
void report(const char* what, int cause) {
    std::printf("%s: %s\n", what, std::strerror(cause));
}

void reset_state() {
    character = {};
    combos = {};
    xcharfileptr = xcombosptr = nullptr;
    read_cause = 0;
    read_have = read_at = 0;
    read_ended = false;
    batched = 0;
    for (int i = 0; i < kIndexCount; ++i) indexes[i] = kIndexTable[i];
}

void close_stream(FILE*& f) {
    tl_close(f);
    f = nullptr;
}

// Closes and removes an index's temporary file, if it has one.
void drop_temporary(Index& ix) {
    close_stream(ix.out);
    if (ix.temp[0]) unlink(ix.temp);
    ix.temp[0] = 0;
}

// A rebuild gives up an index: the message (none when the cause was reported
// already, as for a data file that cannot be read) and its temporary file
// removed at once, which also gives its disk space back to the others. The
// old index stays.
void give_up(Index& ix, const char* message, int cause) {
    if (ix.failed) return;
    ix.failed = true;
    if (message) report(message, cause);
    drop_temporary(ix);
}

// Not rebuilt: every index made from source fails, after a message about
// the data file itself.
void source_failed(const char* source) {
    for (Index& ix : indexes)
        if (std::strcmp(ix.source, source) == 0) give_up(ix, nullptr, 0);
}

// Whether an index made from source is still being written: once none is,
// the pass stops reading (a large database on a full disk would otherwise be
// read to its end for nothing).
bool writing_from(const char* source) {
    for (const Index& ix : indexes)
        if (!ix.failed && std::strcmp(ix.source, source) == 0) return true;
    return false;
}

// Writes the bytes of n gathered entries of an index.
void put_entries(Index& ix, const void* block, size_t size, size_t n) {
    if (n == 0 || ix.failed) return;
    const size_t bytes = size * n;
    errno = 0;
    if (tl_write(block, bytes, ix.out) != bytes) give_up(ix, ix.write_failure, errno ? errno : EIO);
}

void put_combo_block() {
    put_entries(indexes[kCombodex], combodex_block, sizeof(ComboIndexEntry), batched);
    batched = 0;
}

void put_character_blocks() {
    put_entries(indexes[kSc], sc_block, sizeof(StrokeIndexEntry), batched);
    put_entries(indexes[kRad], rad_block, sizeof(RadicalIndexEntry), batched);
    put_entries(indexes[kPy], py_block, sizeof(PinyinIndexEntry), batched);
    put_entries(indexes[kGb], gb_block, sizeof(GbIndexEntry), batched);
    batched = 0;
}

// A data file with a record past the offset limit: its indexes are refused
// (the old ones stay) instead of being written with offsets that wrap.
void say_too_large(const char* source) {
    std::printf("%s has records past the 2 GiB offset limit: its indexes cannot be made.\n", source);
}

void too_large(const char* source) {
    say_too_large(source);
    source_failed(source);
}

bool fits_offset_limit(FILE* f, size_t record_size) {
    const int64_t size = tl_size(f);
    return size < 0 || size / int64_t(record_size) <= records_within_offset_limit(record_size);
}

// A pass that could not read its data file to the end: its indexes fail.
void read_failed(const char* message, const char* source) {
    report(message, read_cause ? read_cause : EIO);
    source_failed(source);
}

// A pass starts with an empty read block and no gathered entries (a pass
// that failed may have left both).
void start_pass() {
    read_have = read_at = 0;
    read_ended = false;
    batched = 0;
}

// Every ComboRecord read at byte p gives the entry {p, indexer}. False when
// tlcombos.dat could not be read to its end.
bool combo_pass() {
    start_pass();
    if (!fits_offset_limit(xcombosptr, sizeof combos)) {
        too_large("tlcombos.dat");
        return true;
    }
    errno = 0;
    if (!tl_seek(xcombosptr, 0)) {
        read_cause = errno;
        read_failed("error reading combos file", "tlcombos.dat");
        return false;
    }
    const int64_t limit = records_within_offset_limit(sizeof combos);
    int64_t count = 0;  // lines delivered so far
    while (next_record(xcombosptr, &combos, sizeof combos)) {
        if (count == limit) {  // the file grew past the limit during the run
            too_large("tlcombos.dat");
            return true;
        }
        ComboIndexEntry& e = combodex_block[batched++];
        e.coffset = combos.indexer;
        e.combodexoffset = int32_t(count * int64_t(sizeof combos));
        ++count;
        if (batched < kBatch) continue;
        put_combo_block();
        if (!writing_from("tlcombos.dat")) return true;
    }
    if (!std::feof(xcombosptr)) {
        read_failed("error reading combos file", "tlcombos.dat");
        return false;
    }
    put_combo_block();
    return true;
}

// Every CharacterRecord read at byte k * 96 gives entry k of each of the four
// indexes. False when tarnelo3.dat could not be read to its end.
bool character_pass() {
    start_pass();
    if (!fits_offset_limit(xcharfileptr, sizeof character)) {
        too_large("tarnelo3.dat");
        return true;
    }
    errno = 0;
    if (!tl_seek(xcharfileptr, 0)) {
        read_cause = errno;
        read_failed("error reading characters file", "tarnelo3.dat");
        return false;
    }
    const int64_t limit = records_within_offset_limit(sizeof character);
    int64_t count = 0;  // records delivered so far
    while (next_record(xcharfileptr, &character, sizeof character)) {
        if (count == limit) {  // the file grew past the limit during the run
            too_large("tarnelo3.dat");
            return true;
        }
        const int32_t idxoffset = int32_t(count * int64_t(sizeof character));
        ++count;

        // Each entry is built in its block slot: building entries elsewhere
        // and copying them whole would stall every copy.
        make_index_entries(character, idxoffset, sc_block[batched], rad_block[batched], py_block[batched],
                           gb_block[batched]);
        if (++batched < kBatch) continue;
        put_character_blocks();
        if (!writing_from("tarnelo3.dat")) return true;
    }
    if (!std::feof(xcharfileptr)) {
        read_failed("error reading characters file", "tarnelo3.dat");
        return false;
    }
    put_character_blocks();
    return true;
}

// ---- Opening ----
constexpr int kNotRegular = -1;  // a cause: the name is a FIFO, a device, a directory

// Opens name through the file layer (without waiting, regular files only),
// unbuffered. On failure nullptr, and cause is errno or kNotRegular.
FILE* open_regular(const char* name, const char* mode, int& cause) {
    FILE* f = tl_open(name, mode);
    if (!f) {
        cause = errno == EISDIR || errno == ESPIPE ? kNotRegular : errno;
        return nullptr;
    }
    // Bytes move only in whole blocks: the stream keeps no buffer of its
    // own, which saves one copy of every byte.
    std::setvbuf(f, nullptr, _IONBF, 0);
    return f;
}

// "NAME is not a regular file." for a data file that is there but cannot be used.
void say_not_regular(const char* name, int cause) {
    if (cause == kNotRegular) std::printf("%s is not a regular file.\n", name);
}

// The mode an ordinary create gives a file (0666 less the umask); mkstemp
// makes its files private.
mode_t creation_mode() {
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

// Makes a temporary file for the file name in the current directory; its
// name goes to temp. nullptr with errno set on failure.
FILE* make_temporary(const char* name, char* temp, size_t temp_size) {
    std::snprintf(temp, temp_size, ".%s.XXXXXX", name);
    const int fd = mkostemp(temp, O_CLOEXEC);
    if (fd < 0) {
        temp[0] = 0;
        return nullptr;
    }
    FILE* f = fchmod(fd, creation_mode()) == 0 ? fdopen(fd, "wb") : nullptr;
    if (!f) {
        const int cause = errno;
        close(fd);
        unlink(temp);
        temp[0] = 0;
        errno = cause;
        return nullptr;
    }
    std::setvbuf(f, nullptr, _IONBF, 0);
    return f;
}

// Writes what the stream holds through to the disk and closes it; false with
// errno set when any of it fails.
bool sync_and_close(FILE*& f) {
    errno = 0;
    bool ok = tl_sync(f);
    int cause = errno;
    if (std::fclose(f) != 0 && ok) {
        ok = false;
        cause = errno;
    }
    f = nullptr;
    errno = cause ? cause : EIO;
    return ok;
}

// Removes the temporary files a killed run left behind.
void remove_stale_temporaries() {
    DIR* dir = opendir(".");
    if (!dir) return;
    while (const dirent* e = readdir(dir)) {
        const char* n = e->d_name;
        if (n[0] != '.') continue;
        for (const char* owner : kTemporaryOwners) {
            const size_t len = std::strlen(owner);
            if (std::strncmp(n + 1, owner, len) != 0 || n[1 + len] != '.') continue;
            const char* random = n + 2 + len;
            size_t k = 0;
            while (random[k] && (std::isalnum(static_cast<unsigned char>(random[k])))) ++k;
            if (k == kTemporaryRandom && random[k] == 0) unlink(n);
        }
    }
    closedir(dir);
}

// Creates a missing tlcombos.dat holding the header line alone. It is made
// whole beside the name and then linked in, so the name never shows a file
// without its header, and a file that appeared meanwhile is kept. False with
// errno set on failure.
bool create_combos() {
    char temp[32];
    FILE* f = make_temporary("tlcombos.dat", temp, sizeof temp);
    if (!f) return false;
    const ComboRecord header = combos_header_line();
    bool ok = tl_write(&header, sizeof header, f) == sizeof header;
    ok = sync_and_close(f) && ok;
    // Without hard links (some file systems) a rename does; the name was
    // free a moment ago.
    if (ok && link(temp, "tlcombos.dat") != 0 && errno != EEXIST) ok = rename(temp, "tlcombos.dat") == 0;
    ok = ok && tl_sync_directory();
    const int cause = errno;
    unlink(temp);
    errno = cause;
    return ok;
}

// Opens tlcombos.dat, creating it when missing; false after its message.
bool open_combos() {
    int cause = 0;
    xcombosptr = open_regular("tlcombos.dat", "r+b", cause);
    if (!xcombosptr && cause == ENOENT && create_combos())
        xcombosptr = open_regular("tlcombos.dat", "r+b", cause);
    if (xcombosptr) return true;
    say_not_regular("tlcombos.dat", cause);
    say("Can't open combos file!\n");
    return false;
}

// Makes the temporary file of every index whose name can be replaced.
void open_temporaries() {
    for (Index& ix : indexes) {
        struct stat st;
        if (lstat(ix.name, &st) == 0 && S_ISDIR(st.st_mode)) {
            give_up(ix, ix.open_failure, EISDIR);  // a rename cannot replace a directory
            continue;
        }
        ix.out = make_temporary(ix.name, ix.temp, sizeof ix.temp);
        if (!ix.out) give_up(ix, ix.open_failure, errno);
    }
}

// Puts every whole index in place of the old one: all are synced first, then
// renamed, so that a failure at the disk leaves the old set whole. False when
// the renames may not outlast a crash.
bool replace_indexes() {
    for (Index& ix : indexes) {
        if (ix.failed) continue;
        if (!sync_and_close(ix.out)) give_up(ix, ix.write_failure, errno);
    }
    bool renamed = false;
    for (Index& ix : indexes) {
        if (ix.failed) continue;
        // The stamp describes the old set: it goes before any of it is replaced.
        if (!renamed) drop_index_stamp();
        if (!tl_rename(ix.temp, ix.name)) {
            give_up(ix, ix.write_failure, errno);
            continue;
        }
        ix.temp[0] = 0;
        renamed = true;
    }
    if (renamed && !tl_sync_directory()) {
        report("error syncing the directory of the new index files", errno);
        return false;
    }
    return true;
}

// Releases the lock whichever way the run ends, unless this process held it
// before the run (a program that rebuilds its own indexes keeps its lock).
struct LockHeld {
    bool held_before;
    ~LockHeld() {
        if (!held_before) unlock_dictionary();
    }
};

void usage() {
    say("usage: tlredex [--check | --quick-check]\n"
        "Rebuilds tlsc.idx, tlrad.idx, tlpy.idx, tlgb.idx and tlcombos.dex from\n"
        "tarnelo3.dat and tlcombos.dat in the current directory.\n"
        "  --check  compare the index files with the data files; change nothing\n"
        "  --quick-check  the check tarnelo makes at start: the stamp of the last\n"
        "           rebuild, else the lengths (and the contents, for a small dictionary)\n"
        "  --help   show this text\n"
        "  --version  show the version\n"
        "Licence: GPL-2.0-or-later; the bundled dictionary's data under their own terms (see NOTICE).\n");
}

}  // namespace

int tlredex_run() {
    reset_state();
    say("Standby.... creating new index files!\n");
    const LockHeld lock{dictionary_lock_held()};
    const DictionaryLock taken = lock_dictionary();
    if (taken == LOCK_BUSY) {
        say("tarnelo is running on these files: end it first. Nothing was changed.\n");
        std::fflush(stdout);
        return kStatusBusy;
    }
    if (taken == LOCK_UNSUPPORTED) {
        // Without the lock nothing tells whether tarnelo is running here.
        const int cause = errno;
        say("The dictionary cannot be locked here (");
        say(std::strerror(cause));
        say("): nothing was changed.\n");
        std::fflush(stdout);
        return kStatusBusy;
    }

    int cause = 0;
    xcharfileptr = open_regular("tarnelo3.dat", "r+b", cause);
    if (!xcharfileptr) {
        say_not_regular("tarnelo3.dat", cause);
        say("Can't open characters file for read/write");
        std::fflush(stdout);
        return kStatusNoDatabase;
    }
    if (!open_combos()) {
        std::fflush(stdout);
        close_stream(xcharfileptr);
        return kStatusNoCombos;
    }

    remove_stale_temporaries();
    open_temporaries();
    combo_pass();
    character_pass();
    close_stream(xcombosptr);
    close_stream(xcharfileptr);
    const bool synced = replace_indexes();

    bool all_replaced = true;
    for (Index& ix : indexes) {
        if (ix.failed) all_replaced = false;
        drop_temporary(ix);
    }
    if (!all_replaced) say("The failed index files were left as they were.\n");
    else if (synced) say("New index files created!\n");
    // A whole new set is stamped, so that tarnelo's start need not read it;
    // without a stamp it compares what it can afford to.
    if (all_replaced && synced) write_index_stamp(2000);
    std::fflush(stdout);
    return all_replaced && synced ? kStatusDone : kStatusIncomplete;
}

int tlredex_check() {
    const IndexComparison c = compare_indexes("", kAllIndexes, COMPARE_CONTENTS);
    if (c.database == SOURCE_UNOPENED) {
        if (c.database_cause == EISDIR || c.database_cause == ESPIPE)
            say("Can't open characters file for reading: not a regular file\n");
        else
            report("Can't open characters file for reading", c.database_cause);
        std::fflush(stdout);
        return kStatusNoDatabase;
    }
    // What kept a data file from being compared, tlcombos.dat first.
    if (c.combos == SOURCE_TOO_LARGE) say_too_large("tlcombos.dat");
    if (c.combos == SOURCE_READ_FAILED) report("error reading combos file", c.combos_cause ? c.combos_cause : EIO);
    if (c.database == SOURCE_TOO_LARGE) say_too_large("tarnelo3.dat");
    if (c.database == SOURCE_READ_FAILED) {
        report("error reading characters file", c.database_cause ? c.database_cause : EIO);
        std::fflush(stdout);
        return kStatusNoDatabase;
    }

    for (int i = 0; i < kIndexCount; ++i) {
        const Index& ix = kIndexTable[i];
        const int cause = c.cause[i] ? c.cause[i] : EIO;
        switch (c.fit[i]) {
        case INDEX_FITS:
        case INDEX_NOT_ASKED: break;
        case INDEX_MISSING: std::printf("%s is missing.\n", ix.name); break;
        case INDEX_NOT_REGULAR: std::printf("%s is not a regular file.\n", ix.name); break;
        case INDEX_UNREADABLE: std::printf("%s cannot be read: %s.\n", ix.name, std::strerror(cause)); break;
        case INDEX_DIFFERS: std::printf("%s does not match %s.\n", ix.name, ix.source); break;
        case INDEX_UNCHECKED:
            if (c.combos == SOURCE_UNOPENED)  // only tlcombos.dat can be left unopened here
                std::printf("%s cannot be checked: tlcombos.dat %s.\n", ix.name,
                            c.combos_cause == EISDIR || c.combos_cause == ESPIPE ? "is not a regular file"
                                                                                 : std::strerror(c.combos_cause));
            else
                std::printf("%s cannot be checked against %s.\n", ix.name, ix.source);
            break;
        }
    }
    if (c.all_fit()) say("Index files match the data files.\n");
    std::fflush(stdout);
    return c.all_fit() ? kStatusDone : kStatusDiffers;
}

int tlredex_quick_check() {
    const std::vector<std::string> stale = stale_indexes();
    for (const std::string& name : stale) {
        say(name.c_str());
        say(" does not match its data file.\n");
    }
    if (stale.empty()) say("Index files match the data files.\n");
    std::fflush(stdout);
    return stale.empty() ? kStatusDone : kStatusDiffers;
}

int tlredex_main(int argc, char** argv) {
    if (argc <= 1) return tlredex_run();
    const bool check = std::strcmp(argv[1], "--check") == 0;
    const bool quick = std::strcmp(argv[1], "--quick-check") == 0;
    const bool help = std::strcmp(argv[1], "--help") == 0;
    const bool version = std::strcmp(argv[1], "--version") == 0;
    if (argc == 2 && check) return tlredex_check();
    if (argc == 2 && quick) return tlredex_quick_check();
    if (argc == 2 && help) {
        usage();
        std::fflush(stdout);
        return kStatusDone;
    }
    if (argc == 2 && version) {
        std::printf("tlredex %s\n", TL_VERSION);
        std::fflush(stdout);
        return kStatusDone;
    }
    std::printf("tlredex: unexpected argument '%s'\n", check || quick || help || version ? argv[2] : argv[1]);
    usage();
    std::fflush(stdout);
    return kStatusUsage;
}
