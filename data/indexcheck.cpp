// SPDX-License-Identifier: GPL-2.0-or-later
#include "data/indexcheck.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "data/fileio.h"
#include "data/records.h"

const char* const kIndexNames[5] = {"tlsc.idx", "tlrad.idx", "tlpy.idx", "tlgb.idx", "tlcombos.dex"};

bool IndexComparison::all_fit() const {
    for (IndexFit f : fit)
        if (f != INDEX_FITS && f != INDEX_NOT_ASKED) return false;
    return true;
}

namespace {

// Where an index entry's meaning lies: a NUL-terminated key of key_width
// bytes at offset 0 (0: no key), read up to its NUL; a filler up to fixed_at;
// from fixed_at to the end of the entry, integers compared whole. Bytes
// after the key's NUL and the filler carry no meaning (a rebuild writes them
// as zeros, a save may not).
struct EntryLayout {
    size_t size, key_width, fixed_at;
};
const EntryLayout kLayouts[INDEX_COUNT] = {
    {sizeof(StrokeIndexEntry), 0, 0},
    {sizeof(RadicalIndexEntry), 0, 0},
    {sizeof(PinyinIndexEntry), sizeof PinyinIndexEntry::pinyin, offsetof(PinyinIndexEntry, coffset)},
    {sizeof(GbIndexEntry), sizeof GbIndexEntry::gbcode, offsetof(GbIndexEntry, coffset)},
    {sizeof(ComboIndexEntry), 0, 0},
};

// Whether n entries of an index (got) say what a rebuild writes (want) in
// every byte that carries meaning.
bool entries_agree(const EntryLayout& layout, const void* got, const void* want, size_t n) {
    const auto* g = static_cast<const uint8_t*>(got);
    const auto* w = static_cast<const uint8_t*>(want);
    // Nearly always the bytes are all equal; only a difference is looked at
    // entry by entry.
    if (std::memcmp(g, w, layout.size * n) == 0) return true;
    for (size_t e = 0; e < n; ++e, g += layout.size, w += layout.size) {
        for (size_t i = 0; i < layout.key_width; ++i) {
            if (g[i] != w[i]) return false;
            if (w[i] == 0) break;
        }
        if (std::memcmp(g + layout.fixed_at, w + layout.fixed_at, layout.size - layout.fixed_at) != 0)
            return false;
    }
    return true;
}

bool from_combos(int index) { return index == INDEX_COMBODEX; }
size_t record_size(int index) { return from_combos(index) ? sizeof(ComboRecord) : sizeof(CharacterRecord); }

// The length a rebuild gives index from a data file of source_size bytes:
// one entry per whole record.
int64_t index_length(int index, int64_t source_size) {
    return source_size / int64_t(record_size(index)) * int64_t(kLayouts[index].size);
}

std::string in_dir(const std::string& dir, const char* name) {
    return dir.empty() || dir == "." ? std::string(name) : dir + "/" + name;
}

// ---- The comparison ----

// A data file being compared with its indexes: an open stream, or bytes in
// memory (the header line that stands for a missing tlcombos.dat).
struct Source {
    FILE* f = nullptr;
    const void* bytes = nullptr;
    int64_t size = 0;
    SourceFit fit = SOURCE_READ;
    int cause = 0;
};

// Opens the data file path; a missing one is read as the bytes of
// stand_in when given.
void open_source(Source& s, const std::string& path, size_t record, const void* stand_in, size_t stand_in_size) {
    s.f = tl_open(path.c_str(), "rb");
    if (!s.f && stand_in && errno == ENOENT) {
        s.bytes = stand_in;
        s.size = int64_t(stand_in_size);
        return;
    }
    if (!s.f) {
        s.fit = SOURCE_UNOPENED;
        s.cause = errno;
        return;
    }
    s.size = tl_size(s.f);
    if (s.size < 0) {
        s.fit = SOURCE_READ_FAILED;
        s.cause = errno;
    } else if (s.size / int64_t(record) > records_within_offset_limit(record)) {
        s.fit = SOURCE_TOO_LARGE;
    }
}

// Reads n bytes at offset at of the source: the bytes delivered, -1 (errno
// set) when the read fails.
long read_source(const Source& s, void* buf, size_t n, int64_t at) {
    if (s.f) return tl_pread(s.f, buf, n, at);
    const int64_t have = at < s.size ? std::min(int64_t(n), s.size - at) : 0;
    std::memcpy(buf, static_cast<const uint8_t*>(s.bytes) + at, size_t(have));
    return long(have);
}

constexpr size_t kBlock = 4096;  // records or lines compared at a time

// What a rebuild writes for n records of a data file, the first of them
// record number first, into one block per index made from it.
using MakeEntries = void (*)(const uint8_t* records, size_t n, int64_t first, void* const want[]);

void make_character_entries(const uint8_t* records, size_t n, int64_t first, void* const want[]) {
    const auto* r = reinterpret_cast<const CharacterRecord*>(records);
    auto* sc = static_cast<StrokeIndexEntry*>(want[INDEX_SC]);
    auto* rad = static_cast<RadicalIndexEntry*>(want[INDEX_RAD]);
    auto* py = static_cast<PinyinIndexEntry*>(want[INDEX_PY]);
    auto* gb = static_cast<GbIndexEntry*>(want[INDEX_GB]);
    for (size_t k = 0; k < n; ++k)
        make_index_entries(r[k], RecordOffset((first + int64_t(k)) * int64_t(sizeof r[k])), sc[k], rad[k], py[k],
                           gb[k]);
}

void make_combo_entries(const uint8_t* records, size_t n, int64_t first, void* const want[]) {
    const auto* line = reinterpret_cast<const ComboRecord*>(records);
    auto* dex = static_cast<ComboIndexEntry*>(want[INDEX_COMBODEX]);
    for (size_t k = 0; k < n; ++k)
        dex[k] = ComboIndexEntry{int32_t((first + int64_t(k)) * int64_t(sizeof line[k])), line[k].indexer};
}

// Compares, a block at a time, the indexes first..last (made from the
// source), those not yet found wanting, with what make gives of the
// source's records; stops when none is left to compare.
void compare_contents(Source& s, int first, int last, MakeEntries make, FILE* const index[], IndexComparison& c) {
    static uint8_t records[kBlock * sizeof(CharacterRecord)];
    static uint8_t want[INDEX_COUNT][kBlock * sizeof(PinyinIndexEntry)];  // the widest entry
    static uint8_t got[kBlock * sizeof(PinyinIndexEntry)];
    void* const wants[INDEX_COUNT] = {want[0], want[1], want[2], want[3], want[4]};
    const size_t record = record_size(first);
    const int64_t total = s.size / int64_t(record);
    auto comparing = [&] {
        for (int i = first; i <= last; ++i)
            if (c.fit[i] == INDEX_FITS) return true;
        return false;
    };
    for (int64_t done = 0; done < total && comparing();) {
        const size_t n = size_t(std::min(int64_t(kBlock), total - done));
        const long read = read_source(s, records, n * record, done * int64_t(record));
        for (int i = first; i <= last && read != long(n * record); ++i) {
            if (c.fit[i] != INDEX_FITS) continue;
            // A failed read leaves the indexes unchecked; a data file that
            // ended early (it shrank meanwhile) is shorter than its indexes.
            c.fit[i] = read < 0 ? INDEX_UNCHECKED : INDEX_DIFFERS;
        }
        if (read < 0) {
            s.fit = SOURCE_READ_FAILED;
            s.cause = errno;
        }
        if (read != long(n * record)) return;
        make(records, n, done, wants);
        for (int i = first; i <= last; ++i) {
            if (c.fit[i] != INDEX_FITS) continue;
            const size_t bytes = n * kLayouts[i].size;
            const long have = tl_pread(index[i], got, bytes, done * int64_t(kLayouts[i].size));
            if (have < 0) {
                c.fit[i] = INDEX_UNREADABLE;
                c.cause[i] = errno;
            } else if (size_t(have) != bytes || !entries_agree(kLayouts[i], got, want[i], n)) {
                c.fit[i] = INDEX_DIFFERS;
            }
        }
        done += int64_t(n);
    }
}

constexpr char kStampName[] = "tlindex.stm";
constexpr char kStampTemp[] = ".tlindex.stm.XXXXXX";  // tlredex removes one a crash left
constexpr size_t kStampMax = 4096;                    // a stamp is about 400 bytes

// The files a stamp names: the two data files, then the five indexes in
// the order of kIndexNames.
const char* const kStamped[] = {"tarnelo3.dat", "tlcombos.dat", "tlsc.idx", "tlrad.idx",
                                "tlpy.idx",     "tlgb.idx",     "tlcombos.dex"};
constexpr size_t kStampedCount = sizeof kStamped / sizeof kStamped[0];
constexpr size_t kFirstIndex = 2;

// The start-up found the indexes fitting by their stamp or their contents:
// a complete save keeps them fitting, and may renew the stamp.
bool indexes_known_to_fit = false;

bool later(const timespec& a, const timespec& b) {
    return a.tv_sec != b.tv_sec ? a.tv_sec > b.tv_sec : a.tv_nsec > b.tv_nsec;
}

// What the files are now: for each, stat's answer, or missing (not there, or
// not a regular file).
struct Now {
    struct stat st[kStampedCount];
    bool there[kStampedCount];
    int64_t size(size_t i) const { return there[i] ? int64_t(st[i].st_size) : -1; }
};

Now look_now(const std::string& dir) {
    Now now{};
    for (size_t i = 0; i < kStampedCount; ++i)
        now.there[i] = stat(in_dir(dir, kStamped[i]).c_str(), &now.st[i]) == 0 && S_ISREG(now.st[i].st_mode);
    return now;
}

// The stamp's text for the files as they are now, and the newest of their
// modification times; false when a file is missing.
bool stamp_text(const Now& now, std::string& text, timespec& newest) {
    text = "tarnelo index stamp 1\n";
    newest = timespec{0, 0};
    for (size_t i = 0; i < kStampedCount; ++i) {
        if (!now.there[i]) return false;
        const struct stat& st = now.st[i];
        char line[160];
        std::snprintf(line, sizeof line, "%s %" PRId64 " %" PRIu64 " %" PRId64 ".%09ld\n", kStamped[i],
                      int64_t(st.st_size), uint64_t(st.st_ino), int64_t(st.st_mtim.tv_sec),
                      long(st.st_mtim.tv_nsec));
        text += line;
        if (later(st.st_mtim, newest)) newest = st.st_mtim;
    }
    return true;
}

// Whether tlindex.stm in dir names every file as it is now and is younger
// than all of them (a file written in the stamp's own clock tick could still
// show the stamped time). A stamp that cannot be read is not trusted, and
// the comparison follows: so its reads are no operations of the file layer.
bool stamp_fits(const std::string& dir, const Now& now) {
    std::string want;
    timespec newest;
    if (!stamp_text(now, want, newest)) return false;
    const int fd = open(in_dir(dir, kStampName).c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    char got[kStampMax];
    ssize_t n = -1;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && later(st.st_mtim, newest)) {
        while ((n = read(fd, got, sizeof got)) < 0 && errno == EINTR) {
        }
    }
    close(fd);
    return n >= 0 && size_t(n) == want.size() && std::memcmp(got, want.data(), want.size()) == 0;
}

// The judgement of judge_indexes; known: the indexes were found fitting by
// their stamp or their contents, not by lengths alone.
IndexComparison judge(const std::string& dir, unsigned which, bool& known) {
    const Now now = look_now(dir);
    known = stamp_fits(dir, now);
    if (known) {
        IndexComparison c{};
        for (int i = 0; i < INDEX_COUNT; ++i) c.fit[i] = which & (1u << i) ? INDEX_FITS : INDEX_NOT_ASKED;
        return c;
    }
    int64_t total = 0;
    for (size_t i = 0; i < kStampedCount; ++i) total += std::max<int64_t>(now.size(i), 0);
    const CompareDepth depth = total > kFullCheckBytes ? COMPARE_LENGTHS : COMPARE_CONTENTS;
    const IndexComparison c = compare_indexes(dir, which, depth);
    known = depth == COMPARE_CONTENTS && c.all_fit();
    return c;
}

}  // namespace

IndexComparison compare_indexes(const std::string& dir, unsigned which, CompareDepth depth) {
    IndexComparison c{};
    for (int i = 0; i < INDEX_COUNT; ++i) c.fit[i] = which & (1u << i) ? INDEX_FITS : INDEX_NOT_ASKED;
    static const ComboRecord header = combos_header_line();
    Source database, combos;
    if (which & ~(1u << INDEX_COMBODEX))
        open_source(database, in_dir(dir, "tarnelo3.dat"), sizeof(CharacterRecord), nullptr, 0);
    if (which & (1u << INDEX_COMBODEX))
        open_source(combos, in_dir(dir, "tlcombos.dat"), sizeof(ComboRecord), &header, sizeof header);

    // An index of the wrong length is not read.
    FILE* index[INDEX_COUNT] = {};
    for (int i = 0; i < INDEX_COUNT; ++i) {
        if (c.fit[i] != INDEX_FITS) continue;
        const Source& s = from_combos(i) ? combos : database;
        if (s.fit != SOURCE_READ) {
            c.fit[i] = INDEX_UNCHECKED;
            continue;
        }
        index[i] = tl_open(in_dir(dir, kIndexNames[i]).c_str(), "rb");
        const int64_t length = index[i] ? tl_size(index[i]) : -1;
        if (length < 0) {
            c.cause[i] = errno;
            c.fit[i] = !index[i] && errno == ENOENT                        ? INDEX_MISSING
                       : !index[i] && (errno == EISDIR || errno == ESPIPE) ? INDEX_NOT_REGULAR
                                                                           : INDEX_UNREADABLE;
        } else if (length != index_length(i, s.size)) {
            c.fit[i] = INDEX_DIFFERS;
        }
    }
    if (depth == COMPARE_CONTENTS) {
        compare_contents(database, INDEX_SC, INDEX_GB, make_character_entries, index, c);
        compare_contents(combos, INDEX_COMBODEX, INDEX_COMBODEX, make_combo_entries, index, c);
    }
    for (FILE* f : index) tl_close(f);
    tl_close(database.f);
    tl_close(combos.f);
    c.database = database.fit;
    c.database_cause = database.cause;
    c.combos = combos.fit;
    c.combos_cause = combos.cause;
    return c;
}

IndexComparison judge_indexes(const std::string& dir, unsigned which) {
    bool known;
    return judge(dir, which, known);
}

std::vector<std::string> stale_indexes() {
    const IndexComparison c = judge("", kAllIndexes, indexes_known_to_fit);
    std::vector<std::string> stale;
    for (int i = 0; i < INDEX_COUNT; ++i)
        if (c.fit[i] != INDEX_FITS) stale.push_back(kIndexNames[i]);
    return stale;
}

// The stamp only lets a start skip the comparison while every file is as it
// describes (inode, length, time), so a stamp lost or left stale by a failed
// write or a crash costs a comparison, never a wrong answer. Its writes are
// therefore neither reported nor operations of the fault injector.
bool write_index_stamp(int max_wait_ms) {
    drop_index_stamp();
    const Now now = look_now("");
    std::string text;
    timespec newest;
    if (!stamp_text(now, text, newest)) return false;
    // The lengths from stat, not through the file layer: a stamp costs the
    // rebuild or the save that makes it no operation that could fail.
    for (int i = 0; i < INDEX_COUNT; ++i)
        if (now.size(kFirstIndex + i) != index_length(i, now.size(from_combos(i) ? 1 : 0))) return false;

    char temp[sizeof kStampTemp];
    std::memcpy(temp, kStampTemp, sizeof temp);
    // mkostemp creates with O_EXCL: a planted name or link is never written through.
    const int fd = mkostemp(temp, O_CLOEXEC);
    if (fd < 0) return false;
    const mode_t mask = umask(0);
    umask(mask);
    bool ok = fchmod(fd, 0666 & ~mask) == 0 && write(fd, text.data(), text.size()) == ssize_t(text.size());
    // The stamp must be younger than the files: touch it until the clock
    // that stamps files has passed their newest time.
    struct stat st;
    for (int waited = 0; ok; ++waited) {
        ok = fstat(fd, &st) == 0 && waited <= max_wait_ms;
        if (!ok || later(st.st_mtim, newest)) break;
        const timespec ms{0, 1000000};
        nanosleep(&ms, nullptr);
        ok = futimens(fd, nullptr) == 0;
    }
    ok = ok && fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    ok = ok && rename(temp, kStampName) == 0;
    if (!ok) {
        unlink(temp);
        return false;
    }
    return tl_sync_directory_quietly();
}

void drop_index_stamp() {
    if (unlink(kStampName) == 0) tl_sync_directory_quietly();
}

void index_stamp_after_save(bool complete) {
    if (!complete) indexes_known_to_fit = false;
    // A save is waited for by the user: a short wait for the clock, and a
    // stamp that cannot be made leaves the next start to compare contents.
    if (!indexes_known_to_fit || !write_index_stamp(50)) drop_index_stamp();
}
