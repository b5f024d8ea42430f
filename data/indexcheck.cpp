// SPDX-License-Identifier: GPL-2.0-or-later
#include "data/indexcheck.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "data/fileio.h"
#include "data/records.h"

const char* const kIndexNames[5] = {"tlsc.idx", "tlrad.idx", "tlpy.idx", "tlgb.idx", "tlcombos.dex"};

const EntryLayout kStrokeEntryLayout{sizeof(StrokeIndexEntry), 0, 0};
const EntryLayout kRadicalEntryLayout{sizeof(RadicalIndexEntry), 0, 0};
const EntryLayout kPinyinEntryLayout{sizeof(PinyinIndexEntry), sizeof PinyinIndexEntry::pinyin,
                                     offsetof(PinyinIndexEntry, coffset)};
const EntryLayout kGbEntryLayout{sizeof(GbIndexEntry), sizeof GbIndexEntry::gbcode, offsetof(GbIndexEntry, coffset)};
const EntryLayout kComboEntryLayout{sizeof(ComboIndexEntry), 0, 0};

bool index_entries_agree(const EntryLayout& layout, const void* got, const void* want, size_t n) {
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

namespace {

constexpr char kStampName[] = "tlindex.stm";
constexpr char kStampTemp[] = ".tlindex.stm.XXXXXX";  // tlredex removes one a crash left
constexpr size_t kStampMax = 4096;                    // a stamp is about 400 bytes

// The files a stamp names; the data files first, then the indexes.
struct Stamped {
    const char* name;
    size_t entry;       // index: its entry size; data file: 0
    size_t per;         // index: the record size of its data file
    bool from_combos;   // index made from tlcombos.dat
};
const Stamped kStamped[] = {
    {"tarnelo3.dat", 0, 0, false},
    {"tlcombos.dat", 0, 0, true},
    {"tlsc.idx", sizeof(StrokeIndexEntry), sizeof(CharacterRecord), false},
    {"tlrad.idx", sizeof(RadicalIndexEntry), sizeof(CharacterRecord), false},
    {"tlpy.idx", sizeof(PinyinIndexEntry), sizeof(CharacterRecord), false},
    {"tlgb.idx", sizeof(GbIndexEntry), sizeof(CharacterRecord), false},
    {"tlcombos.dex", sizeof(ComboIndexEntry), sizeof(ComboRecord), true},
};
constexpr size_t kStampedCount = sizeof kStamped / sizeof kStamped[0];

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

Now look_now() {
    Now now{};
    for (size_t i = 0; i < kStampedCount; ++i)
        now.there[i] = stat(kStamped[i].name, &now.st[i]) == 0 && S_ISREG(now.st[i].st_mode);
    return now;
}

// Whether index i holds one entry per record of its data file; a missing
// tlcombos.dat has no lines, a missing tarnelo3.dat fits no index.
bool length_fits(const Now& now, size_t i) {
    const Stamped& s = kStamped[i];
    int64_t data = now.size(s.from_combos ? 1 : 0);
    if (data < 0 && !s.from_combos) return false;
    if (data < 0) data = 0;
    return now.there[i] && now.size(i) == data / int64_t(s.per) * int64_t(s.entry);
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
        std::snprintf(line, sizeof line, "%s %" PRId64 " %" PRIu64 " %" PRId64 ".%09ld\n", kStamped[i].name,
                      int64_t(st.st_size), uint64_t(st.st_ino), int64_t(st.st_mtim.tv_sec),
                      long(st.st_mtim.tv_nsec));
        text += line;
        if (later(st.st_mtim, newest)) newest = st.st_mtim;
    }
    return true;
}

// Whether tlindex.stm names every file as it is now and is younger than all
// of them (a file written in the stamp's own clock tick could still show the
// stamped time).
bool stamp_fits(const Now& now) {
    std::string want;
    timespec newest;
    if (!stamp_text(now, want, newest)) return false;
    const int fd = open(kStampName, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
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

// An index being compared with what its data file makes of it, a block at a
// time: what the data file's records give is appended to want, and compared
// with the same number of entries of the index when the block ends.
struct Compared {
    Compared(const char* index, const EntryLayout& l) : name(index), layout(l) {}
    Compared(const Compared&) = delete;
    Compared& operator=(const Compared&) = delete;
    const char* name;
    const EntryLayout& layout;
    FILE* f = nullptr;
    bool agrees = true;
    std::string want;

    void open() {
        f = tl_open(name, "rb");
        agrees = f != nullptr;
    }
    void flush() {
        if (agrees && !want.empty()) {
            std::string got(want.size(), '\0');
            agrees = std::fread(got.data(), 1, got.size(), f) == got.size() &&
                     index_entries_agree(layout, got.data(), want.data(), want.size() / layout.size);
        }
        want.clear();
    }
    template <class Entry>
    void add(const Entry& e) {
        if (agrees) want.append(reinterpret_cast<const char*>(&e), sizeof e);
    }
    ~Compared() { tl_close(f); }
};

constexpr size_t kBlock = 1024;  // records or lines read at a time

// The contents of the five indexes, whose lengths fit, compared with what
// the data files make of them: the names of those that disagree.
std::vector<std::string> compare_contents() {
    Compared sc{"tlsc.idx", kStrokeEntryLayout}, rad{"tlrad.idx", kRadicalEntryLayout},
        py{"tlpy.idx", kPinyinEntryLayout}, gb{"tlgb.idx", kGbEntryLayout};
    FILE* database = tl_open("tarnelo3.dat", "rb");
    for (Compared* c : {&sc, &rad, &py, &gb}) c->open();
    if (!database)
        for (Compared* c : {&sc, &rad, &py, &gb}) c->agrees = false;
    static CharacterRecord block[kBlock];
    int32_t at = 0;
    size_t n;
    while (database && (n = std::fread(block, sizeof block[0], kBlock, database)) > 0) {
        for (size_t i = 0; i < n; ++i, at += int32_t(sizeof(CharacterRecord))) {
            StrokeIndexEntry s;
            RadicalIndexEntry r;
            PinyinIndexEntry p;
            GbIndexEntry g;
            make_index_entries(block[i], at, s, r, p, g);
            sc.add(s);
            rad.add(r);
            py.add(p);
            gb.add(g);
        }
        for (Compared* c : {&sc, &rad, &py, &gb}) c->flush();
        if (n < kBlock) break;
    }
    tl_close(database);

    // A missing tlcombos.dat has no lines.
    FILE* combos = tl_open("tlcombos.dat", "rb");
    Compared dex{"tlcombos.dex", kComboEntryLayout};
    dex.open();
    if (combos) {
        static ComboRecord lines[kBlock];
        int32_t line_at = 0;
        while (dex.agrees && (n = std::fread(lines, sizeof lines[0], kBlock, combos)) > 0) {
            for (size_t j = 0; j < n; ++j, line_at += int32_t(sizeof(ComboRecord)))
                dex.add(ComboIndexEntry{line_at, lines[j].indexer});
            dex.flush();
        }
        tl_close(combos);
    }

    std::vector<std::string> stale;
    for (const Compared* c : {&sc, &rad, &py, &gb, &dex})
        if (!c->agrees) stale.push_back(c->name);
    return stale;
}

}  // namespace

std::vector<std::string> stale_indexes() {
    const Now now = look_now();
    indexes_known_to_fit = stamp_fits(now);
    if (indexes_known_to_fit) return {};

    std::vector<std::string> stale;
    int64_t total = 0;
    for (size_t i = 0; i < kStampedCount; ++i) {
        total += now.size(i) > 0 ? now.size(i) : 0;
        if (kStamped[i].entry && !length_fits(now, i)) stale.push_back(kStamped[i].name);
    }
    // An index of the wrong length is not read; with the lengths right and
    // the files small, the contents decide.
    if (!stale.empty() || total > kFullCheckBytes) return stale;
    stale = compare_contents();
    indexes_known_to_fit = stale.empty();
    return stale;
}

// The stamp only lets a start skip the comparison while every file is as it
// describes (inode, length, time), so a stamp lost or left stale by a failed
// write or a crash costs a comparison, never a wrong answer. Its writes are
// therefore neither reported nor operations of the fault injector.
static bool sync_directory_quietly() {
    const int fd = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = fsync(fd) == 0 || errno == EINVAL;
    close(fd);
    return ok;
}

bool write_index_stamp(int max_wait_ms) {
    drop_index_stamp();
    const Now now = look_now();
    std::string text;
    timespec newest;
    if (!stamp_text(now, text, newest)) return false;
    for (size_t i = 0; i < kStampedCount; ++i)
        if (kStamped[i].entry && !length_fits(now, i)) return false;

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
    return sync_directory_quietly();
}

void drop_index_stamp() {
    if (unlink(kStampName) == 0) sync_directory_quietly();
}

void index_stamp_after_save(bool complete) {
    if (!complete) indexes_known_to_fit = false;
    // A save is waited for by the user: a short wait for the clock, and a
    // stamp that cannot be made leaves the next start to compare contents.
    if (!indexes_known_to_fit || !write_index_stamp(50)) drop_index_stamp();
}
