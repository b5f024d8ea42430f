// SPDX-License-Identifier: GPL-2.0-or-later
#include "tlmerge/merge.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>

namespace {

// Signed like the int32_t offsets it divides and produces: record n starts at byte n * kCharsize.
constexpr int32_t kCharsize = int32_t(sizeof(CharacterRecord));

// Compares all bytes, so a difference behind a string's NUL also makes two records differ.
bool same_record(const CharacterRecord& a, const CharacterRecord& b) { return std::memcmp(&a, &b, sizeof a) == 0; }
bool same_line(const ComboRecord& a, const ComboRecord& b) { return std::memcmp(&a, &b, sizeof a) == 0; }
// Leaves the indexer out: it is an offset into one release's tarnelo3.dat, so the same line can
// carry different ones in the copy and the shipped files.
bool same_text(const ComboRecord& a, const ComboRecord& b) {
    return std::memcmp(a.combotext, b.combotext, sizeof a.combotext) == 0;
}

// A character's key: its GB code (none when the first byte is 0) and its
// reading, each up to its NUL.
std::string record_key(const CharacterRecord& r) {
    std::string key;
    if (r.gbcode[0] != 0) key.assign(reinterpret_cast<const char*>(r.gbcode), r.gbcode[1] ? 2 : 1);
    key += '|';
    // strnlen stops at the field's end, so a reading that fills the field without a NUL is still
    // read within bounds.
    key.append(r.char_pinyin, strnlen(r.char_pinyin, sizeof r.char_pinyin));
    return key;
}

// A line's word: its text up to the first blank, a GB code's two bytes taken
// together.
std::string line_word(const ComboRecord& c) {
    // A byte in A1..FE takes its successor along, so a blank in second position does not end the
    // word. B0 A1 B0 A2 20 moves n from 0 to 2 to 4 and gives four bytes. Such a byte at 38 moves
    // n to 40, which the min below cuts back to 39. A NUL does not end the word.
    size_t n = 0;
    while (n < 39 && c.combotext[n] != ' ') n += c.combotext[n] >= 0xA1 && c.combotext[n] <= 0xFE ? 2 : 1;
    return std::string(reinterpret_cast<const char*>(c.combotext), std::min<size_t>(n, 39));
}

// The record number of a line's owner in d, -1 when the indexer names no
// record (the header line, a damaged line).
int32_t owner_of(const MergeDictionary& d, const ComboRecord& c) {
    // The sign is tested first because the header's -1 must not reach record_number; an offset
    // that falls inside a record is refused as well.
    if (c.indexer < 0 || c.indexer % kCharsize != 0) return -1;
    const int32_t r = record_number(c.indexer);
    return size_t(r) < d.records.size() ? r : -1;
}

// The place is a shipped record number, never a copy's, so that lines of both sides meet under one
// key although their owners' offsets differ.
std::string line_key(int32_t place, const ComboRecord& c) { return std::to_string(place) + '|' + line_word(c); }

// Keys to places: the n-th claim of a key takes the n-th place of that key.
struct Places {
    // Places not yet claimed, taken from the front; add must therefore be called in ascending
    // place order for the n-th claim to get the n-th place.
    std::map<std::string, std::deque<int32_t>> free;
    // Every place ever added; claims do not shrink it, so any() also sees places already taken.
    std::map<std::string, std::vector<int32_t>> all;
    void add(const std::string& key, int32_t place) {
        free[key].push_back(place);
        all[key].push_back(place);
    }
    // With places 4 and 9 under a key, successive claims give 4, 9 and then -1; an unknown key
    // gives -1 at once.
    int32_t claim(const std::string& key) {
        auto it = free.find(key);
        if (it == free.end() || it->second.empty()) return -1;
        const int32_t p = it->second.front();
        it->second.pop_front();
        return p;
    }
    template <class Same>
    bool any(const std::string& key, Same same) const {
        auto it = all.find(key);
        if (it == all.end()) return false;
        for (int32_t p : it->second)
            if (same(p)) return true;
        return false;
    }
};

}  // namespace

// Matches records, then lines, then writes records, then lines. The order matters: line keys need
// place_of complete, the choice of dropped records needs touched from the line pass, and kept
// lines need the new record numbers in merged_at.
MergeResult merge_dictionaries(const MergeDictionary* base, const MergeDictionary& shipped,
                               const MergeDictionary& copy) {
    // An origin the copy cannot have grown from (it has more records or
    // lines) is no record of it.
    if (base && (base->records.size() > copy.records.size() || base->lines.size() > copy.lines.size()))
        base = nullptr;
    // Without an origin both are 0, so each index below takes the branch that compares with the
    // shipped data.
    const size_t nb = base ? base->records.size() : 0, nbl = base ? base->lines.size() : 0;
    const size_t ns = shipped.records.size(), nc = copy.records.size();
    MergeResult out;
    MergeCounts& counts = out.counts;

    // Each copy record claims the shipped place of its key (its origin's key,
    // so that a corrected reading still finds its place).
    Places places;
    for (size_t j = 0; j < ns; ++j) places.add(record_key(shipped.records[j]), int32_t(j));
    // Inverse maps: place_of leads from copy record to shipped place, claimant back again; -1
    // means no partner. A place is claimed at most once, so no claimant is overwritten.
    std::vector<int32_t> place_of(nc, -1), claimant(ns, -1);
    std::vector<bool> changed(nc), touched(nc);
    for (size_t i = 0; i < nc; ++i) {
        const CharacterRecord& c = copy.records[i];
        const std::string key = record_key(i < nb ? base->records[i] : c);
        // Without an origin record, equality with any shipped record of the key is enough, not
        // just the one claimed below, so duplicates in another order do not count as changes.
        changed[i] = i < nb ? !same_record(c, base->records[i])
                            : !places.any(key, [&](int32_t j) { return same_record(c, shipped.records[j]); });
        place_of[i] = places.claim(key);
        if (place_of[i] >= 0) claimant[size_t(place_of[i])] = int32_t(i);
    }

    // Each copy line claims the shipped line of its owner's place and its word.
    Places line_places;
    for (size_t j = 0; j < shipped.lines.size(); ++j) {
        const int32_t owner = owner_of(shipped, shipped.lines[j]);
        // Shipped lines without an owner get no key, so nothing can claim them and they pass into
        // the result as they are.
        if (owner >= 0) line_places.add(line_key(owner, shipped.lines[j]), int32_t(j));
    }
    std::vector<int32_t> line_claimant(shipped.lines.size(), -1);
    std::vector<bool> line_kept(copy.lines.size()), line_added(copy.lines.size());
    std::vector<int32_t> line_owner(copy.lines.size(), -1);
    for (size_t m = 0; m < copy.lines.size(); ++m) {
        const ComboRecord& c = copy.lines[m];
        const int32_t owner = owner_of(copy, c);
        line_owner[m] = owner;
        // Leaves line_kept false and line_owner -1; the last loop relies on the former to avoid
        // indexing with the latter.
        if (owner < 0) continue;  // shown nowhere: not the user's work
        // An origin line that names no owner has no usable key, so the copy's line is then judged
        // against the shipped lines instead.
        const bool partnered = m < nbl && owner_of(*base, base->lines[m]) >= 0;
        const ComboRecord& as_shipped = partnered ? base->lines[m] : c;
        const int32_t place = place_of[size_t(owner)];
        // The empty key matches nothing, since real keys contain '|'. A line with no origin
        // partner whose owner is gone from the shipped records thus counts as differing, and keeps
        // that owner alive through touched.
        const std::string key = place >= 0 ? line_key(place, as_shipped) : std::string();
        const bool differs = partnered ? !same_line(c, base->lines[m])
                                       : !line_places.any(key, [&](int32_t j) { return same_text(c, shipped.lines[j]); });
        // Unchanged lines claim too; otherwise a later line with the same word would take their
        // place.
        const int32_t j = place >= 0 ? line_places.claim(key) : -1;
        if (j >= 0) line_claimant[size_t(j)] = int32_t(m);
        line_kept[m] = differs;
        line_added[m] = base ? m >= nbl : j < 0;
        if (differs && place < 0) touched[size_t(owner)] = true;
    }

    // The records: the shipped places in order, then the kept ones beyond.
    std::vector<int32_t> merged_at(nc, -1);
    // Pushes exactly one record per shipped place, so record j stays at j * kCharsize and the
    // shipped lines' indexers remain valid.
    for (size_t j = 0; j < ns; ++j) {
        const int32_t i = claimant[j];
        if (i >= 0 && changed[size_t(i)]) {
            out.merged.records.push_back(copy.records[size_t(i)]);
            ++counts.corrections;
        } else {
            out.merged.records.push_back(shipped.records[j]);
            if (i < 0) ++counts.new_characters;
        }
        if (i >= 0) merged_at[size_t(i)] = int32_t(j);
        out.source.push_back(int32_t(j));
    }
    for (size_t i = 0; i < nc; ++i) {
        if (place_of[i] >= 0) continue;
        // A dropped record keeps merged_at at -1.
        if (!changed[i] && !touched[i]) {
            ++counts.dropped;
            continue;
        }
        merged_at[i] = int32_t(out.merged.records.size());
        out.merged.records.push_back(copy.records[i]);
        // The shift by one keeps copy record 0 (-1) apart from shipped record 0; copy record 5
        // becomes -6.
        out.source.push_back(-1 - int32_t(i));
        // A record kept only for its words is no correction; those lines are counted in keep.
        if (changed[i]) ++counts.corrections;
    }

    // The lines: a header first, as every tlcombos.dat has one (the line at
    // offset 0 is never shown); the shipped lines in order; the kept ones.
    if (shipped.lines.empty() || shipped.lines[0].indexer != -1) out.merged.lines.push_back(combos_header_line());
    // Takes the line by value, since its indexer is rewritten to the owner's merged offset while
    // the copy stays untouched.
    auto keep = [&](ComboRecord line, int32_t at, size_t m) {
        line.indexer = at;
        out.merged.lines.push_back(line);
        ++(line_added[m] ? counts.words_added : counts.corrections);
    };
    for (size_t j = 0; j < shipped.lines.size(); ++j) {
        const int32_t m = line_claimant[j];
        if (m >= 0 && line_kept[size_t(m)])
            keep(copy.lines[size_t(m)], shipped.lines[j].indexer, size_t(m));
        else
            out.merged.lines.push_back(shipped.lines[j]);
    }
    std::vector<bool> claimed(copy.lines.size());
    for (int32_t m : line_claimant)
        if (m >= 0) claimed[size_t(m)] = true;
    // Appends kept lines that took no shipped place. line_kept must be tested before merged_at is
    // indexed, because an ownerless line has owner -1.
    for (size_t m = 0; m < copy.lines.size(); ++m)
        if (!claimed[m] && line_kept[m] && merged_at[size_t(line_owner[m])] >= 0)
            keep(copy.lines[m], merged_at[size_t(line_owner[m])] * kCharsize, m);
    return out;
}

bool merge_per_record(const std::string& shipped_file, size_t shipped_records, const std::string& copy_file,
                      size_t copy_records, const std::vector<int32_t>& source, std::string& out) {
    // The zero test comes first to guard the division. On false, out is left as it was.
    if (shipped_records == 0 || shipped_file.size() % shipped_records != 0) return false;
    // The entry width is inferred: 400 bytes for 100 records make 4-byte entries. The copy's file
    // must have the same width to be used.
    const size_t w = shipped_file.size() / shipped_records;
    const bool copy_fits = copy_file.size() == copy_records * w;
    out.clear();
    out.reserve(source.size() * w);
    for (int32_t s : source) {
        if (s >= 0)
            out.append(shipped_file, size_t(s) * w, w);
        else if (copy_fits)
            out.append(copy_file, size_t(-1 - s) * w, w);
        else
            out.append(w, '\0');
    }
    return true;
}

// The dropped count is not part of the sentence.
std::string merge_report(const MergeCounts& c) {
    char line[160];
    std::snprintf(line, sizeof line, "%d of your corrections kept, %d word%s you added kept, %d new character%s",
                  c.corrections, c.words_added, c.words_added == 1 ? "" : "s", c.new_characters,
                  c.new_characters == 1 ? "" : "s");
    return line;
}

// ---- The program ----

namespace {

void say(const std::string& what) { std::fprintf(stderr, "tlmerge: %s\n", what.c_str()); }

// The whole file; false (said) when it cannot be read. missing_ok: a file
// that is not there reads as empty.
bool read_whole(const std::string& path, std::string& bytes, bool missing_ok = false) {
    // A missing file accepted through missing_ok thus looks the same to the caller as an empty
    // one.
    bytes.clear();
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        if (missing_ok && errno == ENOENT) return true;
        say("cannot read " + path + ": " + std::strerror(errno));
        return false;
    }
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.append(buf, n);
    // fread returns 0 both at the end and on an error, so ferror decides, and it must be asked
    // before the stream is closed.
    const bool ok = !std::ferror(f);
    std::fclose(f);
    if (!ok) say("cannot read " + path);
    return ok;
}

template <class T>
bool read_records(const std::string& path, std::vector<T>& out, bool missing_ok = false) {
    std::string bytes;
    if (!read_whole(path, bytes, missing_ok)) return false;
    // A trailing partial record fails the whole file instead of being cut off.
    if (bytes.size() % sizeof(T) != 0) {
        say(path + " is not a whole number of " + std::to_string(sizeof(T)) + "-byte records");
        return false;
    }
    out.resize(bytes.size() / sizeof(T));
    if (!bytes.empty()) std::memcpy(out.data(), bytes.data(), bytes.size());
    return true;
}

bool read_dictionary(const std::string& dir, MergeDictionary& d) {
    // A missing tlcombos.dat holds no words: tarnelo creates one.
    return read_records(dir + "/tarnelo3.dat", d.records) && read_records(dir + "/tlcombos.dat", d.lines, true);
}

// A new file of bytes, written through to the disk; false (said) when it
// cannot be (a full disk).
bool write_whole(const std::string& path, const void* data, size_t size) {
    // O_EXCL refuses a name that already exists, so a run never overwrites a file in OUT, and a
    // second run into the same directory fails.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    bool ok = fd >= 0;
    const char* p = static_cast<const char*>(data);
    // write may take only part of the bytes, so the loop advances by what it took; an interrupted
    // call is repeated, and a result of 0 counts as failure.
    while (ok && size > 0) {
        const ssize_t n = write(fd, p, size);
        if (n < 0 && errno == EINTR) continue;
        ok = n > 0;
        if (ok) p += n, size -= size_t(n);
    }
    ok = ok && fsync(fd) == 0;
    // Saved before close, which may change errno; a cause of 0 is reported as EIO.
    const int cause = errno;
    if (fd >= 0 && close(fd) != 0) ok = false;
    if (!ok) say("cannot write " + path + ": " + std::strerror(cause ? cause : EIO));
    return ok;
}

int usage() {
    std::fprintf(stderr, "usage: tlmerge [--per-record NAME]... BASE SHIPPED COPY [OUT]\n");
    return 2;
}

}  // namespace

int tlmerge_main(int argc, char** argv) {
    std::vector<std::string> per_record, dirs;
    for (int a = 1; a < argc; ++a) {
        if (std::strcmp(argv[a], "--per-record") == 0) {
            if (++a == argc) return usage();
            per_record.push_back(argv[a]);
        } else {
            dirs.push_back(argv[a]);
        }
    }
    if (dirs.size() != 3 && dirs.size() != 4) return usage();
    const bool have_base = dirs[0] != "-";
    MergeDictionary base, shipped, copy;
    // All dictionaries are read before anything is written, so an unreadable or damaged one leaves
    // OUT untouched.
    if ((have_base && !read_dictionary(dirs[0], base)) || !read_dictionary(dirs[1], shipped) ||
        !read_dictionary(dirs[2], copy))
        return 1;
    const MergeResult r = merge_dictionaries(have_base ? &base : nullptr, shipped, copy);
    if (dirs.size() == 4) {
        const std::string& out = dirs[3];
        for (const std::string& name : per_record) {
            std::string from_shipped, from_copy, merged;
            if (!read_whole(dirs[1] + "/" + name, from_shipped, true)) return 1;
            // A per-record file that is missing or empty in SHIPPED is skipped, even if the copy
            // has one.
            if (from_shipped.empty()) continue;
            if (!read_whole(dirs[2] + "/" + name, from_copy, true)) return 1;
            if (!merge_per_record(from_shipped, shipped.records.size(), from_copy, copy.records.size(), r.source,
                                  merged)) {
                say(dirs[1] + "/" + name + " does not hold one entry per record of tarnelo3.dat");
                return 1;
            }
            if (!write_whole(out + "/" + name, merged.data(), merged.size())) return 3;
        }
        // Written after the per-record files; when a write fails, the files already finished stay
        // in OUT.
        if (!write_whole(out + "/tarnelo3.dat", r.merged.records.data(), r.merged.records.size() * sizeof(CharacterRecord)) ||
            !write_whole(out + "/tlcombos.dat", r.merged.lines.data(), r.merged.lines.size() * sizeof(ComboRecord)))
            return 3;
    }
    std::printf("%s\n", merge_report(r.counts).c_str());
    // The flush brings out an output error that printf may only have buffered, so a lost report
    // gives status 3.
    return std::fflush(stdout) == 0 ? 0 : 3;
}
