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
#include "data/indexcheck.h"
#include "data/lock.h"
#include "data/streams.h"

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

// A file a save writes: which file it is (its inode, so that a file put in
// its place since is told apart) and its lengths before and after the save.
struct FileState {
    std::string name;
    uint64_t inode;
    int64_t old_length;
    int64_t new_length;
};

// One write: the bytes there before (those below the old length) and the
// bytes written.
struct Undo {
    uint8_t file;  // index into the FileStates
    int64_t offset;
    std::vector<uint8_t> old_bytes;
    std::vector<uint8_t> new_bytes;
};

struct Journal {
    std::vector<FileState> files;
    std::vector<Undo> writes;
};

std::vector<Planned> planned;
bool blocked;  // a journal is kept that could not be undone
long commit_end;  // tl_operation_count() when the last commit ended

// ---- The journal file ----------------------------------------------------------
// "TLJ2"; the file count (u8), then per file: the name's length (u8) and
// bytes, inode (u64), old length (i64), new length (i64); the write count
// (u32), then per write: the file's index (u8), offset (i64), the old bytes'
// count (u32) and bytes, the new bytes' count (u32) and bytes; then an FNV-1a
// checksum (u32) of all that, and "END2". Numbers are little-endian.

void put(std::vector<uint8_t>& out, const void* p, size_t n) {
    const auto* b = static_cast<const uint8_t*>(p);
    out.insert(out.end(), b, b + n);
}

uint32_t fnv1a(const uint8_t* p, size_t n) {
    uint32_t h = 2166136261u;
    for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 16777619u;
    return h;
}

std::vector<uint8_t> encode(const Journal& j) {
    std::vector<uint8_t> out;
    put(out, "TLJ2", 4);
    const uint8_t files = uint8_t(j.files.size());
    put(out, &files, 1);
    for (const FileState& f : j.files) {
        const uint8_t len = uint8_t(f.name.size());
        put(out, &len, 1);
        put(out, f.name.data(), len);
        put(out, &f.inode, 8);
        put(out, &f.old_length, 8);
        put(out, &f.new_length, 8);
    }
    const uint32_t count = uint32_t(j.writes.size());
    put(out, &count, 4);
    for (const Undo& u : j.writes) {
        put(out, &u.file, 1);
        put(out, &u.offset, 8);
        for (const std::vector<uint8_t>* bytes : {&u.old_bytes, &u.new_bytes}) {
            const uint32_t n = uint32_t(bytes->size());
            put(out, &n, 4);
            put(out, bytes->data(), n);
        }
    }
    const uint32_t sum = fnv1a(out.data(), out.size());
    put(out, &sum, 4);
    put(out, "END2", 4);
    return out;
}

// Reads a journal whole; false when it is not one this program wrote whole
// (another format, a checksum that fails, a count beyond its bytes) or names
// a file a save never writes (its name then goes to foreign).
bool decode(const std::vector<uint8_t>& in, Journal& j, std::string& foreign) {
    if (in.size() < 16 || std::memcmp(in.data(), "TLJ2", 4) != 0 ||
        std::memcmp(in.data() + in.size() - 4, "END2", 4) != 0)
        return false;
    const size_t body = in.size() - 8;
    uint32_t sum;
    std::memcpy(&sum, in.data() + body, 4);
    if (sum != fnv1a(in.data(), body)) return false;
    size_t at = 4;
    auto take = [&](void* p, size_t n) {
        if (n > body - at) return false;
        if (n > 0) std::memcpy(p, in.data() + at, n);
        at += n;
        return true;
    };
    uint8_t files;
    if (!take(&files, 1)) return false;
    for (uint8_t i = 0; i < files; ++i) {
        FileState f;
        uint8_t len;
        char name[256];
        if (!take(&len, 1) || !take(name, len) || !take(&f.inode, 8) || !take(&f.old_length, 8) ||
            !take(&f.new_length, 8))
            return false;
        f.name.assign(name, len);
        if (!saved_file(f.name)) {
            foreign = f.name;
            return false;
        }
        for (const FileState& other : j.files)
            if (other.name == f.name) return false;
        j.files.push_back(std::move(f));
    }
    uint32_t count;
    if (!take(&count, 4)) return false;
    for (uint32_t i = 0; i < count; ++i) {
        Undo u;
        if (!take(&u.file, 1) || !take(&u.offset, 8) || u.file >= j.files.size()) return false;
        for (std::vector<uint8_t>* bytes : {&u.old_bytes, &u.new_bytes}) {
            uint32_t n;
            if (!take(&n, 4) || n > body - at) return false;
            bytes->resize(n);
            if (!take(bytes->data(), n)) return false;
        }
        j.writes.push_back(std::move(u));
    }
    return at == body;
}

// The journal goes to a name of its own first and is renamed into place once
// it is whole and synced: a tlsave.jnl is never a torn one, and neither name
// is followed if a link was planted there.
bool write_journal(const Journal& j) {
    const std::vector<uint8_t> bytes = encode(j);
    FILE* f = tl_create(kJournalTempName);
    if (!f) return false;
    bool ok = tl_write(bytes.data(), bytes.size(), f) == bytes.size() && tl_sync(f);
    int cause = errno;
    tl_close(f);
    // Its directory entry must reach the disk before the first write does.
    if (ok && !(tl_rename(kJournalTempName, kJournalName) && tl_sync_directory())) {
        ok = false;
        cause = errno;
    }
    if (!ok) {
        unlink(kJournalTempName);
        unlink(kJournalName);
        errno = cause;
        return false;
    }
    return true;
}

// The commit: true once the journal is gone for good.
bool remove_journal() { return tl_remove(kJournalName) && tl_sync_directory(); }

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
    // Syncs every file; the first that failed, or nullptr.
    const char* sync_all() {
        const char* failed = nullptr;
        for (auto& [n, f] : files)
            if (!tl_sync(f) && !failed) failed = n.c_str();
        return failed;
    }
    OpenFiles() = default;
    OpenFiles(const OpenFiles&) = delete;
    OpenFiles& operator=(const OpenFiles&) = delete;
    ~OpenFiles() {
        for (auto& [n, f] : files) tl_close(f);
    }
};

uint64_t inode_of(FILE* f) {
    struct stat st;
    return fstat(fileno(f), &st) == 0 ? uint64_t(st.st_ino) : 0;
}

// Puts every file back as the journal says: old bytes first, last write
// first, then each file at its old length. True when all of it was done.
bool roll_back(const Journal& j, OpenFiles& files) {
    bool ok = true;
    for (auto u = j.writes.rbegin(); u != j.writes.rend(); ++u) {
        FILE* f = files.get(j.files[u->file].name);
        if (!f) {
            ok = false;
            continue;
        }
        if (!u->old_bytes.empty() &&
            (!tl_seek(f, long(u->offset)) || tl_write(u->old_bytes.data(), u->old_bytes.size(), f) != u->old_bytes.size()))
            ok = false;
    }
    for (const FileState& s : j.files) {
        FILE* f = files.get(s.name);
        if (!f || !tl_flush(f)) {
            ok = false;
            continue;
        }
        if (tl_size(f) > s.old_length && ftruncate(fileno(f), off_t(s.old_length)) != 0) ok = false;
    }
    return !files.sync_all() && ok;
}

// Undoes a save that failed part-way; a roll-back that cannot finish keeps
// the journal for the next start, and saves stop until then.
void undo_save(const Journal& j, OpenFiles& files) {
    if (!roll_back(j, files) || !remove_journal()) blocked = true;
    // Undone, the indexes fit their data files as before the save.
    index_stamp_after_save(!blocked);
}

// Whether journal j can have been left by a save of the files as they are
// now: each file the same file (inode), no longer than the save made it and
// no shorter than before it, every write inside the file's old length or an
// append at it, and every byte a write covers either its old or its new
// value. Otherwise why says what does not fit; nothing is written.
bool fits_files(const Journal& j, OpenFiles& files, std::string& why) {
    std::vector<int64_t> written(j.files.size(), 0);
    for (const Undo& u : j.writes) {
        const FileState& s = j.files[u.file];
        const int64_t end = u.offset + int64_t(u.new_bytes.size());
        const size_t old_count =
            u.offset < s.old_length ? size_t(std::min<int64_t>(int64_t(u.new_bytes.size()), s.old_length - u.offset)) : 0;
        if (u.offset < 0 || u.offset > s.old_length || end > s.new_length || u.old_bytes.size() != old_count) {
            why = "it names a write outside " + s.name;
            return false;
        }
        written[u.file] += int64_t(u.new_bytes.size());
    }
    for (size_t i = 0; i < j.files.size(); ++i) {
        const FileState& s = j.files[i];
        // A save lengthens a file by at most what it writes there.
        if (s.old_length < 0 || s.new_length < s.old_length || s.new_length - s.old_length > written[i]) {
            why = "it names a write outside " + s.name;
            return false;
        }
        FILE* f = files.get(s.name);
        if (!f) {
            why = s.name + ": " + std::strerror(errno);
            return false;
        }
        const int64_t length = tl_size(f);
        if (inode_of(f) != s.inode) {
            why = s.name + " is another file now";
            return false;
        }
        if (length < s.old_length || length > s.new_length) {
            why = s.name + " has changed since";
            return false;
        }
    }
    for (const Undo& u : j.writes) {
        const FileState& s = j.files[u.file];
        FILE* f = files.get(s.name);
        const int64_t length = tl_size(f);
        if (u.offset >= length) continue;
        std::vector<uint8_t> now(size_t(std::min<int64_t>(int64_t(u.new_bytes.size()), length - u.offset)));
        if (tl_pread(f, now.data(), now.size(), u.offset) != long(now.size())) {
            why = s.name + ": " + std::strerror(errno);
            return false;
        }
        for (size_t k = 0; k < now.size(); ++k) {
            const bool as_old = k < u.old_bytes.size() && now[k] == u.old_bytes[k];
            if (!as_old && now[k] != u.new_bytes[k]) {
                why = s.name + " has changed since";
                return false;
            }
        }
    }
    return true;
}

// The largest journal a save can write is a few kilobytes; a larger file is
// none of ours and is not read whole.
constexpr size_t kJournalLimit = 1 << 20;

}  // namespace

void save_begin() { planned.clear(); }

void save_plan(const char* name, long offset, const void* bytes, size_t size) {
    const auto* b = static_cast<const uint8_t*>(bytes);
    planned.push_back(Planned{name, offset, std::vector<uint8_t>(b, b + size)});
}

bool save_blocked() { return blocked; }

void journal_reset() {
    planned.clear();
    blocked = false;
    commit_end = 0;
}

namespace {

SaveResult commit_planned(SaveFailed on_failure) {
    if (planned.empty()) return SAVE_NOTHING;
    std::vector<Planned> writes;
    writes.swap(planned);
    // The one check of every write of the program: another copy that holds
    // the lock may have saved since this one read the files.
    if (!dictionary_lock_held()) return SAVE_LOCKED;
    if (blocked) return SAVE_BLOCKED;

    // What each write will overwrite, read before anything is written.
    OpenFiles files;
    Journal j;
    for (const Planned& w : writes) {
        FILE* f = files.get(w.name);
        if (!f) {
            if (on_failure) on_failure(w.name.c_str(), SAVE_STEP_OPEN);
            return SAVE_NOT_STARTED;
        }
        size_t at = 0;
        while (at < j.files.size() && j.files[at].name != w.name) ++at;
        if (at == j.files.size()) {
            const int64_t length = tl_size(f);
            if (length < 0) {
                if (on_failure) on_failure(w.name.c_str(), SAVE_STEP_READ);
                return SAVE_NOT_STARTED;
            }
            j.files.push_back(FileState{w.name, inode_of(f), length, length});
        }
        FileState& s = j.files[at];
        s.new_length = std::max<int64_t>(s.new_length, w.offset + int64_t(w.bytes.size()));
        Undo u{uint8_t(at), w.offset, {}, w.bytes};
        if (w.offset < s.old_length) {
            u.old_bytes.resize(size_t(std::min<int64_t>(int64_t(w.bytes.size()), s.old_length - w.offset)));
            if (!tl_seek(f, long(w.offset)) || tl_read(u.old_bytes.data(), u.old_bytes.size(), f) != u.old_bytes.size()) {
                if (on_failure) on_failure(w.name.c_str(), SAVE_STEP_READ);
                return SAVE_NOT_STARTED;
            }
        }
        j.writes.push_back(std::move(u));
    }
    if (!write_journal(j)) return SAVE_NO_JOURNAL;

    for (const Planned& w : writes) {
        FILE* f = files.get(w.name);
        const bool seek = tl_seek(f, long(w.offset));
        if (seek && tl_write(w.bytes.data(), w.bytes.size(), f) == w.bytes.size() && tl_flush(f)) continue;
        if (on_failure) on_failure(w.name.c_str(), seek ? SAVE_STEP_WRITE : SAVE_STEP_SEEK);
        // One write failed: the save is undone as a whole.
        undo_save(j, files);
        return SAVE_UNDONE;
    }
    if (const char* failed = files.sync_all()) {
        if (on_failure) on_failure(failed, SAVE_STEP_SYNC);
        undo_save(j, files);
        return SAVE_UNDONE;
    }
    if (!remove_journal()) {
        // Without the commit the save is not done: the next start would undo
        // it, so it is undone now.
        if (on_failure) on_failure(kJournalName, SAVE_STEP_COMMIT);
        undo_save(j, files);
        return SAVE_UNDONE;
    }
    index_stamp_after_save(true);  // data and indexes were changed in step
    return SAVE_DONE;
}

}  // namespace

long commit_end_operation() { return commit_end; }

SaveResult save_commit(SaveFailed on_failure) {
    const SaveResult result = commit_planned(on_failure);
    commit_end = tl_operation_count();
    // Whatever was written, the program's streams read the files as they are
    // now: the commit wrote through descriptors of its own.
    if (result != SAVE_NOTHING) refresh_data_files();
    return result;
}

bool recover_journal(std::string& message) {
    // A journal still being written when the program ended: the save had not
    // written anything yet.
    unlink(kJournalTempName);
    // Not followed through a link, and through tl_open's checks: a FIFO, a
    // directory or a link of that name is no journal of ours and never blocks
    // the start (a save replaces a link; it cannot replace a directory).
    FILE* f = tl_open_own(kJournalName);
    if (!f) return false;
    // One positioned read of the whole journal (or of more than a journal
    // can hold, which then fails to decode): a read error is told apart from
    // a short file.
    const int64_t size = tl_size(f);
    std::vector<uint8_t> bytes(size_t(std::clamp<int64_t>(size, 0, int64_t(kJournalLimit) + 1)));
    const long got = size < 0 ? -1 : tl_pread(f, bytes.data(), bytes.size(), 0);
    const bool read_ok = got == long(bytes.size());
    const int cause = got < 0 ? errno : EIO;
    tl_close(f);

    blocked = true;  // until the journal is undone and gone
    const std::string kept = "; tlsave.jnl is kept and nothing can be saved until it is dealt with (man tarnelo).";
    if (!read_ok) {
        message = std::string("The last save did not finish, and tlsave.jnl cannot be read (") + std::strerror(cause) +
                  ")" + kept;
        return true;
    }
    Journal j;
    std::string foreign;
    if (!decode(bytes, j, foreign)) {
        message = foreign.empty() ? "The last save did not finish, and its journal is damaged" + kept
                                  : "The last save did not finish, and its journal names " + foreign +
                                        ", which no save writes" + kept;
        return true;
    }
    OpenFiles files;
    std::string why;
    if (!fits_files(j, files, why)) {
        message = "The last save did not finish, and its journal does not fit the files (" + why + ")" + kept;
        return true;
    }
    if (roll_back(j, files) && remove_journal()) {
        blocked = false;
        message = "The last save did not finish: it was undone, the files are as before it.";
    } else {
        message = std::string("The last save did not finish and could not be undone (") + std::strerror(errno) +
                  "); tlsave.jnl is kept for the next start.";
    }
    return true;
}
