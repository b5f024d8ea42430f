// SPDX-License-Identifier: GPL-2.0-or-later
// tarnelo3.dat as the input, with index files that match it: the record count,
// the entry view of every record and of offsets no record has, the searches by
// a record's own keys with their grids, and the search by drawn strokes.
#include <climits>
#include <cstring>

#include "app/startup.h"
#include "lookup/entryview.h"
#include "fuzz/harness.h"
#include "lookup/search.h"
#include "lookup/strokes.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_setup();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_restore();
    const std::string db(reinterpret_cast<const char*>(data), size);
    const IndexFiles idx = fuzz_indexes_of(db);
    fuzz_put("tarnelo3.dat", db);
    fuzz_put("tlsc.idx", idx.sc);
    fuzz_put("tlrad.idx", idx.rad);
    fuzz_put("tlpy.idx", idx.py);
    fuzz_put("tlgb.idx", idx.gb);
    fuzz_open_program();

    fuzz_step([] { show_record_count(); });
    const int32_t records = int32_t(size / sizeof(CharacterRecord));
    for (int32_t k = 0; k < records && k < 12; ++k) fuzz_step([&] { show_entry(k * 96); });
    const RecordOffset odd[] = {-96, -1, 1, 95, records * 96, records * 96 + 48, INT32_MAX, INT32_MIN};
    for (RecordOffset off : odd) fuzz_step([&] { show_entry(off); });

    for (int32_t k = 0; k < records && k < 2; ++k) {
        CharacterRecord r;
        std::memcpy(&r, data + k * 96, sizeof r);
        fuzz_step([&] { search_stroke_count(r.total_strokes); });
        fuzz_pick_results();
        fuzz_step([&] { search_gbcode(r.gbcode); });
        fuzz_pick_results();
        // The record's own sequence as if drawn, cut where a drawing would end.
        fuzz_step([&] {
            std::memset(drawn_strokes, 0, sizeof drawn_strokes);
            for (size_t i = 0; i + 1 < sizeof drawn_strokes && r.char_strokes[i]; ++i)
                drawn_strokes[i] = r.char_strokes[i];
            drawn_count = int16_t(std::strlen(drawn_strokes));
            strokes_drawn = 1;
            search_stroke_order();
        });
        fuzz_pick_results();
    }
    fuzz_close_program();
    fuzz_check(fuzz_read("tarnelo3.dat") == db, "reading the database changed it");
    return 0;
}
