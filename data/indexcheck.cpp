// SPDX-License-Identifier: GPL-2.0-or-later
#include "data/indexcheck.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "data/fileio.h"
#include "data/records.h"

namespace {

// An index being compared with what its data file makes of it, a block at a
// time: what the data file's records give is appended to want, and compared
// with the same number of bytes of the index when the block ends.
struct Compared {
    Compared(const char* index, size_t entry_size) : name(index), entry(entry_size) {}
    Compared(const Compared&) = delete;
    Compared& operator=(const Compared&) = delete;
    const char* name;
    size_t entry;
    FILE* f = nullptr;
    bool agrees = true;
    std::string want;

    void open(long records) {
        f = tl_open(name, "rb");
        // An index of another length than one entry per record disagrees,
        // and is not read.
        agrees = f && tl_size(f) == int64_t(records) * int64_t(entry);
    }
    void flush() {
        if (agrees && !want.empty()) {
            std::string got(want.size(), '\0');
            agrees = std::fread(got.data(), 1, got.size(), f) == got.size() && got == want;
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

}  // namespace

std::vector<std::string> stale_indexes() {
    FILE* database = tl_open("tarnelo3.dat", "rb");
    if (!database) return {"tlsc.idx", "tlrad.idx", "tlpy.idx", "tlgb.idx"};
    Compared sc{"tlsc.idx", sizeof(StrokeIndexEntry)}, rad{"tlrad.idx", sizeof(RadicalIndexEntry)},
        py{"tlpy.idx", sizeof(PinyinIndexEntry)}, gb{"tlgb.idx", sizeof(GbIndexEntry)};
    const long records = tl_size(database) / long(sizeof(CharacterRecord));
    for (Compared* c : {&sc, &rad, &py, &gb}) c->open(records);
    static CharacterRecord block[kBlock];
    int32_t at = 0;
    for (long done = 0; done < records;) {
        const size_t n = std::fread(block, sizeof block[0], kBlock, database);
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
        done += long(n);
        if (n < kBlock) break;
    }
    tl_close(database);

    // A missing tlcombos.dat has no lines.
    FILE* combos = tl_open("tlcombos.dat", "rb");
    Compared dex{"tlcombos.dex", sizeof(ComboIndexEntry)};
    dex.open(combos ? tl_size(combos) / long(sizeof(ComboRecord)) : 0);
    if (combos) {
        static ComboRecord lines[kBlock];
        int32_t line_at = 0;
        size_t n;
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
