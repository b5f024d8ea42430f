// SPDX-License-Identifier: GPL-2.0-or-later
#include "data/journal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

#include "data/fileio.h"

namespace {

// The only files a save writes, and so the only ones a journal may name: a
// damaged or planted journal can never make the program write anywhere else.
const char* const kSavedFiles[] = {"tarnelo3.dat", "tlsc.idx",     "tlrad.idx",   "tlpy.idx",
                                   "tlgb.idx",     "tlcombos.dat", "tlcombos.dex"};

bool saved_file(const std::string& name) {
    for (const char* f : kSavedFiles)
        if (name == f) return true;
    return false;
}

struct Planned {
    std::string name;
    int64_t offset;
    std::vector<uint8_t> bytes;
};

// What a write overwrites: the bytes there before and the file's length before
// the save.
struct Undo {
    std::string name;
    int64_t offset;
    int64_t old_length;
    std::vector<uint8_t> old_bytes;
};

std::vector<Planned> planned;

// ---- The journal file ----------------------------------------------------------
// "TLJ1", the entry count (u32), then per entry: the name's length (u8) and
// bytes, offset (i64), the file's old length (i64), the old bytes' count (u32)
// and bytes; then an FNV-1a checksum (u32) of all that, and "END1". Numbers
// are little-endian. A journal that does not end so was cut short while it
// was written, before the save wrote anything.

void put(std::vector<uint8_t>& out, const void* p, size_t n) {
    const auto* b = static_cast<const uint8_t*>(p);
    out.insert(out.end(), b, b + n);
}

uint32_t fnv1a(const uint8_t* p, size_t n) {
    uint32_t h = 2166136261u;
    for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 16777619u;
    return h;
}

std::vector<uint8_t> encode(const std::vector<Undo>& undo) {
    std::vector<uint8_t> out;
    put(out, "TLJ1", 4);
    const uint32_t count = uint32_t(undo.size());
    put(out, &count, 4);
    for (const Undo& u : undo) {
        const uint8_t len = uint8_t(u.name.size());
        put(out, &len, 1);
        put(out, u.name.data(), len);
        put(out, &u.offset, 8);
        put(out, &u.old_length, 8);
        const uint32_t n = uint32_t(u.old_bytes.size());
        put(out, &n, 4);
        put(out, u.old_bytes.data(), n);
    }
    const uint32_t sum = fnv1a(out.data(), out.size());
    put(out, &sum, 4);
    put(out, "END1", 4);
    return out;
}

bool decode(const std::vector<uint8_t>& in, std::vector<Undo>& undo) {
    if (in.size() < 16 || std::memcmp(in.data(), "TLJ1", 4) != 0 ||
        std::memcmp(in.data() + in.size() - 4, "END1", 4) != 0)
        return false;
    const size_t body = in.size() - 8;
    uint32_t sum;
    std::memcpy(&sum, in.data() + body, 4);
    if (sum != fnv1a(in.data(), body)) return false;
    size_t at = 4;
    auto take = [&](void* p, size_t n) {
        if (at + n > body) return false;
        if (n > 0) std::memcpy(p, in.data() + at, n);
        at += n;
        return true;
    };
    uint32_t count;
    if (!take(&count, 4)) return false;
    for (uint32_t i = 0; i < count; ++i) {
        Undo u;
        uint8_t len;
        uint32_t n;
        char name[256];
        if (!take(&len, 1) || !take(name, len) || !take(&u.offset, 8) || !take(&u.old_length, 8) || !take(&n, 4))
            return false;
        u.name.assign(name, len);
        if (!saved_file(u.name) || u.offset < 0 || u.old_length < 0 || n > body - at) return false;
        u.old_bytes.resize(n);
        if (!take(u.old_bytes.data(), n)) return false;
        undo.push_back(std::move(u));
    }
    return at == body;
}

bool write_journal(const std::vector<Undo>& undo) {
    const std::vector<uint8_t> bytes = encode(undo);
    FILE* j = tl_open(kJournalName, "wb");
    if (!j) return false;
    const bool ok = tl_write(bytes.data(), bytes.size(), j) == bytes.size() && tl_sync(j);
    const int cause = errno;
    tl_close(j);
    if (!ok) {
        std::remove(kJournalName);
        errno = cause;
        return false;
    }
    tl_sync_directory();  // the journal's directory entry reaches the disk
    return true;
}

void remove_journal() {
    std::remove(kJournalName);
    tl_sync_directory();
}

// The streams of the files a save touches, each opened once for reading and
// writing, by name.
struct OpenFiles {
    std::vector<std::pair<std::string, FILE*>> files;
    FILE* get(const std::string& name) {
        for (auto& [n, f] : files)
            if (n == name) return f;
        FILE* f = tl_open(name.c_str(), "r+b");
        // Unbuffered: a write that reports failure leaves nothing behind in
        // a buffer that a later close could still write over the undoing.
        if (f) {
            std::setvbuf(f, nullptr, _IONBF, 0);
            files.emplace_back(name, f);
        }
        return f;
    }
    bool sync_all() {
        bool ok = true;
        for (auto& [n, f] : files) ok = tl_sync(f) && ok;
        return ok;
    }
    ~OpenFiles() {
        for (auto& [n, f] : files) tl_close(f);
    }
};

// Puts every file back as the undo list says: old bytes first, last write
// first, then each file at its old length. True when all of it was done.
bool roll_back(const std::vector<Undo>& undo) {
    OpenFiles files;
    bool ok = true;
    for (auto u = undo.rbegin(); u != undo.rend(); ++u) {
        FILE* f = files.get(u->name);
        if (!f) {
            ok = false;
            continue;
        }
        if (!u->old_bytes.empty() &&
            (!tl_seek(f, long(u->offset)) || tl_write(u->old_bytes.data(), u->old_bytes.size(), f) != u->old_bytes.size()))
            ok = false;
    }
    for (const Undo& u : undo) {
        FILE* f = files.get(u.name);
        if (!f || !tl_flush(f)) {
            ok = false;
            continue;
        }
        if (tl_size(f) > u.old_length && ftruncate(fileno(f), off_t(u.old_length)) != 0) ok = false;
    }
    return files.sync_all() && ok;
}

}  // namespace

void save_begin() { planned.clear(); }

void save_plan(const char* name, long offset, const void* bytes, size_t size) {
    const auto* b = static_cast<const uint8_t*>(bytes);
    planned.push_back(Planned{name, offset, std::vector<uint8_t>(b, b + size)});
}


SaveResult save_commit(SaveFailed on_failure) {
    if (planned.empty()) return SAVE_NOTHING;
    std::vector<Planned> writes;
    writes.swap(planned);

    // What each write will overwrite, read before anything is written.
    OpenFiles files;
    std::vector<Undo> undo;
    std::vector<std::pair<std::string, long>> lengths;  // each file's length before the save
    for (const Planned& w : writes) {
        FILE* f = files.get(w.name);
        if (!f) {
            if (on_failure) on_failure(w.name.c_str(), true);
            return SAVE_NOT_STARTED;
        }
        long old_length = -1;
        for (auto& [n, len] : lengths)
            if (n == w.name) old_length = len;
        if (old_length < 0) {
            old_length = tl_size(f);
            if (old_length < 0) {
                if (on_failure) on_failure(w.name.c_str(), true);
                return SAVE_NOT_STARTED;
            }
            lengths.emplace_back(w.name, old_length);
        }
        Undo u{w.name, w.offset, old_length, {}};
        if (w.offset < old_length) {
            u.old_bytes.resize(size_t(std::min<int64_t>(int64_t(w.bytes.size()), old_length - w.offset)));
            if (!tl_seek(f, long(w.offset)) || tl_read(u.old_bytes.data(), u.old_bytes.size(), f) != u.old_bytes.size()) {
                if (on_failure) on_failure(w.name.c_str(), true);
                return SAVE_NOT_STARTED;
            }
        }
        undo.push_back(std::move(u));
    }
    if (!write_journal(undo)) return SAVE_NO_JOURNAL;

    for (const Planned& w : writes) {
        FILE* f = files.get(w.name);
        const bool seek = tl_seek(f, long(w.offset));
        if (seek && tl_write(w.bytes.data(), w.bytes.size(), f) == w.bytes.size() && tl_flush(f)) continue;
        if (on_failure) on_failure(w.name.c_str(), !seek);
        // One write failed: the save is undone as a whole. A roll-back that
        // cannot finish leaves the journal for the next start to finish.
        if (roll_back(undo)) remove_journal();
        return SAVE_UNDONE;
    }
    if (!files.sync_all()) {
        if (on_failure) on_failure(writes.front().name.c_str(), false);
        if (roll_back(undo)) remove_journal();
        return SAVE_UNDONE;
    }
    remove_journal();
    return SAVE_DONE;
}

bool recover_journal(std::string& message) {
    // Through tl_open: a FIFO or a directory of that name is no journal and
    // never blocks the start.
    FILE* j = tl_open(kJournalName, "rb");
    if (!j) return false;
    std::vector<uint8_t> bytes;
    uint8_t buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, j)) > 0) bytes.insert(bytes.end(), buf, buf + n);
    tl_close(j);
    std::vector<Undo> undo;
    if (!decode(bytes, undo)) {
        // Cut short while it was written: the save had not written anything.
        remove_journal();
        message = "An unfinished save had written nothing: its journal was removed.";
        return true;
    }
    if (roll_back(undo)) {
        remove_journal();
        message = "The last save did not finish: it was undone, the files are as before it.";
    } else {
        message = std::string("The last save did not finish and could not be undone (") + std::strerror(errno) +
                  "); tlsave.jnl is kept for the next start.";
    }
    return true;
}
