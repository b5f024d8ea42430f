// SPDX-License-Identifier: GPL-2.0-or-later
// The rebuilder as a whole: tarnelo3.dat and tlcombos.dat (split by the first
// two bytes) as the input, stale index files in place. Afterwards every index
// must hold exactly one entry per whole record, in data-file order.
#include <cstdio>
#include <cstring>

#include "data/records.h"
#include "fuzz/harness.h"
#include "tlredex/redex.h"

// Runs the index rebuild on two data files cut from one input, then holds every index it wrote
// against the records themselves. Each input starts from restored files, and the five indexes are
// overwritten with junk before the run, so their contents afterwards can only come from the
// rebuild. The checks read the indexes back from disk and compare entry k with record k, which
// tests order as well as content.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_setup();
    return 0;
}

namespace {

template <class Entry>
void check_index(const char* name, size_t records, size_t record_size, const std::string& data,
                 bool (*same)(const Entry&, const char* record, int32_t offset)) {
    const std::string idx = fuzz_read(name);
    // The exact size is settled first because the loop below copies entries out of idx without
    // further bounds checks.
    fuzz_check(idx.size() == records * sizeof(Entry), name);
    for (size_t k = 0; k < records; ++k) {
        Entry e;
        std::memcpy(&e, idx.data() + k * sizeof e, sizeof e);
        // Entry k must carry the byte offset of record k: for 96-byte records, entry 2 goes with
        // offset 192.
        fuzz_check(same(e, data.data() + k * record_size, int32_t(k * record_size)), name);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_restore();
    auto [db, dat] = fuzz_split(data, size);
    fuzz_put("tarnelo3.dat", db);
    fuzz_put("tlcombos.dat", dat);
    // Five junk bytes also catch an index left alone when there is no whole record, since its size
    // must then be 0.
    for (const char* name : {"tlsc.idx", "tlrad.idx", "tlpy.idx", "tlgb.idx", "tlcombos.dex"}) fuzz_put(name, "stale");
    fuzz_check(tlredex_run() == 0, "a complete run reports failure");
    // Abort need not flush stdio, so text still buffered from the run goes out before the checks
    // that may end the process.
    std::fflush(stdout);

    // The division drops a trailing piece: 197 bytes of 96-byte records count as 2.
    const size_t n = db.size() / sizeof(CharacterRecord), m = dat.size() / sizeof(ComboRecord);
    check_index<StrokeIndexEntry>("tlsc.idx", n, 96, db, [](const StrokeIndexEntry& e, const char* r, int32_t off) {
        CharacterRecord c;
        std::memcpy(&c, r, sizeof c);
        return e.coffset == off && e.total_strokes == c.total_strokes;
    });
    check_index<RadicalIndexEntry>("tlrad.idx", n, 96, db, [](const RadicalIndexEntry& e, const char* r, int32_t off) {
        CharacterRecord c;
        std::memcpy(&c, r, sizeof c);
        return e.coffset == off && e.radical == c.rad_num;
    });
    check_index<PinyinIndexEntry>("tlpy.idx", n, 96, db, [](const PinyinIndexEntry& e, const char* r, int32_t off) {
        CharacterRecord c;
        std::memcpy(&c, r, sizeof c);
        // The comparison stops at a NUL, so bytes behind the end of a shorter spelling do not
        // count.
        return e.coffset == off && e.filler == 0 && std::strncmp(e.pinyin, c.char_pinyin, 9) == 0;
    });
    check_index<GbIndexEntry>("tlgb.idx", n, 96, db, [](const GbIndexEntry& e, const char* r, int32_t off) {
        CharacterRecord c;
        std::memcpy(&c, r, sizeof c);
        return e.coffset == off && e.filler == 0 &&
               std::strncmp(reinterpret_cast<const char*>(e.gbcode), reinterpret_cast<const char*>(c.gbcode), 3) == 0;
    });
    // Here coffset is the value in the record's first four bytes, and combodexoffset is the
    // record's own position.
    check_index<ComboIndexEntry>("tlcombos.dex", m, 44, dat, [](const ComboIndexEntry& e, const char* r, int32_t off) {
        int32_t indexer;
        std::memcpy(&indexer, r, 4);
        return e.combodexoffset == off && e.coffset == indexer;
    });
    fuzz_check(fuzz_read("tarnelo3.dat") == db && fuzz_read("tlcombos.dat") == dat, "the rebuilder changed a data file");
    return 0;
}
