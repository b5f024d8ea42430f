// SPDX-License-Identifier: GPL-2.0-or-later
// tlcombos.dat and tlcombos.dex (split by the first two bytes) as the input:
// the lines of several owners collected, every page shown, a character of the
// page looked up, and the panel browsed and a line opened in the editor.
#include <cstring>

#include "entry/comboedit.h"
#include "entry/combos.h"
#include "fuzz/harness.h"
#include "lookup/search.h"
#include "ui/screen.h"
#include "tests/support/fixture.h"
#include "ui/zones.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_setup();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_restore();
    auto [dat, dex] = fuzz_split(data, size);
    fuzz_put("tlcombos.dat", dat);
    fuzz_put("tlcombos.dex", dex);
    fuzz_open_program();
    ComboIndexEntry first{};
    if (dex.size() >= sizeof first) std::memcpy(&first, dex.data(), sizeof first);
    int32_t indexer = 0;
    if (dat.size() >= 4) std::memcpy(&indexer, dat.data(), 4);
    const RecordOffset owners[] = {standard_offset(0xD6D0), -1, 0, first.coffset, indexer};
    for (RecordOffset owner : owners) {
        fuzz_step([&] { load_combos(owner); });
        for (int16_t page = 0; page < 5; ++page) fuzz_step([&] { show_combo_page(page); });
    }
    // A character of the first page looked up from the panel.
    fuzz_step([&] {
        load_combos(first.coffset);
        show_combo_page(0);
        if (next_zone_id > ZONE_FIRST_DYNAMIC) search_gbcode(combo_codes[0]);
    });
    // Browsing: down, a page forward and back, then a line opened and left.
    fuzz_step([&] {
        selected_offset = first.coffset;
        load_combos(first.coffset);
        show_combo_page(0);
        script_ext(80);
        script_ext(73);
        script_ext(81);
        script_key(13);
        script_text("ab");
        script_key(27);
        browse_combos();
    });
    fuzz_close_program();
    return 0;
}
