// SPDX-License-Identifier: GPL-2.0-or-later
// tlrad.idx as the input: the radical search from chart cells over the
// standard database, and the entry of every cell it draws.
#include <cstring>

#include "fuzz/harness.h"
#include "lookup/search.h"
#include "ui/screen.h"
#include "ui/zones.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_setup();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_restore();
    fuzz_put("tlrad.idx", data, size);
    fuzz_open_program();
    RadicalIndexEntry first{};
    if (size >= sizeof first) std::memcpy(&first, data, sizeof first);
    // Chart record i carries radical i + 1 in the standard chart.
    const int cells[] = {ZONE_PANEL + 29, ZONE_PANEL + 1, ZONE_PANEL + (first.radical - 1) % 235};
    for (int z : cells) {
        fuzz_step([&] {
            list_context = 'r';
            current_zone = ZoneId(z < ZONE_PANEL ? ZONE_PANEL : z);
            search_radical();
            current_zone = ZONE_NONE;
        });
        fuzz_pick_results();
    }
    fuzz_close_program();
    return 0;
}
