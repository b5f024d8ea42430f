// tlredex: rebuilds the four character indexes from tarnelo3.dat and
// tlcombos.dex from tlcombos.dat. Each index is written strictly in data-file
// order into a file that starts empty, so entry k of every index describes
// record k of its data file; tarnelo's save path rewrites entries in place on
// that assumption.
//
// Speed: the data files are read in blocks of whole records and the entries
// are gathered into blocks before they are written, so a record costs a few
// memory copies and no stream call; offsets are counted, never asked of the
// stream. A million records take about as long as cp of the database.
#include "tlredex/redex.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <system_error>

#include "data/fileio.h"
#include "data/records.h"

namespace {

// ---- Program-wide state of one run; zeroed at the start of every run. ----
// The handle names are those of tarnelo's streams (data/streams.h); these are
// tlredex's own and live in this file only.
int16_t charsize;             // database record size, the read size
CharacterRecord character;    // database record last read
ComboRecord combos;           // compound-word record last read
int32_t idxoffset;            // RecordOffset of the database record last read

FILE* xcharfileptr;   // tarnelo3.dat "r+b" (only read, but must be writable)
FILE* xcombosptr;     // tlcombos.dat "a+b" (only read; created when missing)
FILE* xradidxptr;     // tlrad.idx    "a+b" after the old file was removed
FILE* xscidxptr;      // tlsc.idx
FILE* xgbidxptr;      // tlgb.idx
FILE* xcombodexptr;   // tlcombos.dex
FILE* xpyidxptr;      // tlpy.idx

bool run_incomplete;  // an entry was lost or a data file not read to its end

constexpr int kStatusDone = 0;
constexpr int kStatusNoCombos = 1;
constexpr int kStatusNoDatabase = 2;
constexpr int kStatusIncomplete = 3;

// The only files the rebuilder removes and recreates. Nothing else in the
// directory is touched, other .idx files included.
const char* const kIndexFiles[] = {"tlsc.idx", "tlrad.idx", "tlpy.idx", "tlgb.idx", "tlcombos.dex"};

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
        size_t got = tl_read(read_block + rest, want, f);
        read_ended = got < want;  // the end of the file, or a failed read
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

void reset_state() {
    charsize = 0;
    character = {};
    combos = {};
    idxoffset = 0;
    xcharfileptr = xcombosptr = nullptr;
    xradidxptr = xscidxptr = xgbidxptr = xcombodexptr = xpyidxptr = nullptr;
    run_incomplete = false;
    read_have = read_at = 0;
    read_ended = false;
    batched = 0;
}

void say(const char* text) { std::fputs(text, stdout); }

// Opens a file whose bytes move only in whole blocks: the stream keeps no
// buffer of its own, which saves one copy of every byte.
FILE* open_unbuffered(const char* name, const char* mode) {
    FILE* f = tl_open(name, mode);
    if (f) std::setvbuf(f, nullptr, _IONBF, 0);
    return f;
}

// Opens a new index file for appending. The old file was removed before; if
// that failed it is emptied here, because appending after stale entries would
// shift every entry away from its record.
FILE* open_index(const char* name, const char* failure) {
    std::error_code ec;
    if (std::filesystem::is_regular_file(name, ec) && std::filesystem::file_size(name, ec) != 0)
        std::filesystem::resize_file(name, 0, ec);
    FILE* f = open_unbuffered(name, "a+b");
    if (f && tl_length(f) != 0) {
        // Could not be emptied: appending to it would misplace every entry.
        tl_close(f);
        f = nullptr;
    }
    if (!f) say(failure);
    return f;
}

// Writes n gathered entries of size bytes to an index. Every entry not
// written whole gets the index's write-error message, as if it had been
// written on its own. The entries of a file that could not be created are
// dropped without a message each: its failure was reported at the open.
void write_entries(const void* block, size_t size, size_t n, FILE*& f, const char* failure) {
    if (n == 0) return;
    if (!f) {
        run_incomplete = true;
        return;
    }
    size_t written = tl_write(block, size * n, f);
    if (written != size * n) {
        for (size_t lost = (size * n - written + size - 1) / size; lost > 0; --lost) say(failure);
        run_incomplete = true;
        // Entries appended after a lost one would each stand where an earlier
        // record's entry belongs, and tarnelo's save would overwrite the wrong
        // entry: the index ends with its last whole entry, and the rest of its
        // entries are dropped (reported above, and by the exit status).
        struct stat st;
        if (fstat(fileno(f), &st) == 0 && st.st_size % off_t(size) != 0 &&
            ftruncate(fileno(f), st.st_size - st.st_size % off_t(size)) != 0) {
            // The torn entry stays; the index was reported incomplete already.
        }
        tl_close(f);
        f = nullptr;
    }
}

void write_combo_block() {
    if (batched == 0) return;
    write_entries(combodex_block, sizeof(ComboIndexEntry), batched, xcombodexptr,
                  "error writing combos index");
    batched = 0;
}

void write_character_blocks() {
    if (batched == 0) return;
    write_entries(rad_block, sizeof(RadicalIndexEntry), batched, xradidxptr,
                  "error writing to radical index");
    write_entries(sc_block, sizeof(StrokeIndexEntry), batched, xscidxptr,
                  "error writing to stroke count index");
    write_entries(py_block, sizeof(PinyinIndexEntry), batched, xpyidxptr,
                  "error writing to pinyin index");
    write_entries(gb_block, sizeof(GbIndexEntry), batched, xgbidxptr,
                  "error writing to guobiao index");
    batched = 0;
}

// Copies a NUL-terminated key of at most n bytes: the bytes up to the NUL, the
// rest zero. A key that fills all n bytes is copied without a NUL.
void copy_key(void* to, const void* from, size_t n) {
    const auto* src = static_cast<const uint8_t*>(from);
    auto* dst = static_cast<uint8_t*>(to);
    // Branch-free: keys end at unpredictable places, and a mispredicted
    // branch per record costs more than the whole copy.
    uint8_t keep = 0xFF;  // becomes 0 at the NUL and stays 0
    for (size_t i = 0; i < n; ++i) {
        keep &= uint8_t(-uint8_t(src[i] != 0));
        dst[i] = src[i] & keep;
    }
}

// A pass that could not read its data file to the end leaves its indexes
// short; the run says so and ends with the incomplete status.
void read_failed(const char* message) {
    say(message);
    run_incomplete = true;
}

// Every ComboRecord read at byte p gives the entry {p, indexer}.
void combo_pass() {
    read_have = read_at = 0;
    read_ended = false;
    if (!tl_seek(xcombosptr, 0)) {
        read_failed("error reading combos file\n");
        return;
    }
    int64_t position = 0;  // bytes delivered so far
    while (next_record(xcombosptr, &combos, sizeof combos)) {
        position += int64_t(sizeof combos);
        ComboIndexEntry& e = combodex_block[batched++];
        e.coffset = combos.indexer;
        e.combodexoffset = int32_t(position - int64_t(sizeof combos));
        if (batched == kBatch) write_combo_block();
    }
    write_combo_block();
    if (!std::feof(xcombosptr)) read_failed("error reading combos file\n");
}

// Every CharacterRecord read at byte k * 96 gives entry k of each of the four
// indexes.
void character_pass() {
    read_have = read_at = 0;
    read_ended = false;
    if (!tl_seek(xcharfileptr, 0)) {
        read_failed("error reading characters file\n");
        return;
    }
    const size_t size = size_t(charsize);
    int64_t position = 0;  // bytes delivered so far
    while (next_record(xcharfileptr, &character, size)) {
        position += charsize;
        idxoffset = int32_t(position - int64_t(charsize));

        // Each entry is built in its block slot: building entries field by
        // field elsewhere and copying them whole would stall every copy.
        RadicalIndexEntry& r = rad_block[batched];
        r.radical = character.rad_num;
        r.coffset = idxoffset;

        StrokeIndexEntry& sc = sc_block[batched];
        sc.total_strokes = character.total_strokes;
        sc.coffset = idxoffset;

        PinyinIndexEntry& p = py_block[batched];
        copy_key(p.pinyin, character.char_pinyin, sizeof p.pinyin);
        p.filler = 0;
        p.coffset = idxoffset;

        GbIndexEntry& g = gb_block[batched];
        copy_key(g.gbcode, character.gbcode, sizeof g.gbcode);
        g.filler = 0;
        g.coffset = idxoffset;
        if (++batched == kBatch) write_character_blocks();
    }
    write_character_blocks();
    if (!std::feof(xcharfileptr)) read_failed("error reading characters file\n");
}

}  // namespace

int tlredex_run() {
    reset_state();
    charsize = int16_t(sizeof(CharacterRecord));
    say("Standby.... creating new index files!\n");

    xcharfileptr = open_unbuffered("tarnelo3.dat", "r+b");
    if (!xcharfileptr) {
        say("Can't open characters file for read/write");
        std::fflush(stdout);
        return kStatusNoDatabase;
    }
    xcombosptr = open_unbuffered("tlcombos.dat", "a+b");
    if (!xcombosptr) {
        say("Can't open combos file!\n");
        std::fflush(stdout);
        tl_close(xcharfileptr);
        xcharfileptr = nullptr;
        return kStatusNoCombos;
    }

    // Only now, with both data files open, do the old indexes go.
    for (const char* name : kIndexFiles) {
        std::error_code ec;
        std::filesystem::remove(name, ec);  // a failure is mended by open_index
    }

    xradidxptr = open_index("tlrad.idx", "Can't open new radical index file for append. \n");
    xscidxptr = open_index("tlsc.idx", "Can't open new stroke-count index file for append. \n");
    xgbidxptr = open_index("tlgb.idx", "Can't open new guobiao index file for append. \n");
    xcombodexptr = open_index("tlcombos.dex", "Can't open new combos index file for append. \n");
    xpyidxptr = open_index("tlpy.idx", "Can't open new pinyin index file for append. \n");

    combo_pass();
    character_pass();

    // Every stream is unbuffered: nothing is left to flush at the close.
    for (FILE** f : {&xcombodexptr, &xradidxptr, &xscidxptr, &xpyidxptr, &xgbidxptr,
                     &xcombosptr, &xcharfileptr}) {
        tl_close(*f);
        *f = nullptr;
    }

    say("New index files created!\n");
    std::fflush(stdout);
    return run_incomplete ? kStatusIncomplete : kStatusDone;
}
