// SPDX-License-Identifier: GPL-2.0-or-later
// tarnelo3.rad as the input: the chart drawn with its zones, the radical search
// from cells inside and past the chart and on its second screen, find_radical
// for numbers the chart may or may not carry, and the entries and grid cells
// that draw a radical.
#include <cstring>

#include "lookup/entryview.h"
#include "fuzz/harness.h"
#include "lookup/radicals.h"
#include "lookup/search.h"
#include "ui/screen.h"
#include "ui/zones.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_setup();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_restore();
    fuzz_put("tarnelo3.rad", data, size);
    fuzz_open_program();
    fuzz_step([] { show_radical_chart(); });
    const int records = int(size / sizeof(RadicalChartEntry));
    const int cells[] = {ZONE_PANEL, ZONE_PANEL + 29, ZONE_PANEL + records - 1, ZONE_PANEL + records, 253};
    for (int z : cells) {
        fuzz_step([&] {
            list_context = 'r';
            current_zone = ZoneId(z < ZONE_PANEL ? ZONE_PANEL : z);
            search_radical();
            current_zone = ZONE_NONE;
        });
    }
    // The second screen, when the file has one, and its cells.
    fuzz_step([] { turn_chart(ZONE_PAGE_UP, ZONE_NONE); });
    const int second[] = {ZONE_PANEL, ZONE_PANEL + records - 236, 199, 200};
    for (int z : second) {
        fuzz_step([&] {
            current_zone = ZoneId(z < ZONE_PANEL ? ZONE_PANEL : z);
            search_radical();
            current_zone = ZONE_NONE;
        });
    }
    fuzz_step([] { turn_chart(ZONE_PAGE_DOWN, ZONE_NONE); });
    const int16_t numbers[] = {0, 1, 30, 214, -1, int16_t(records)};
    for (int16_t n : numbers) fuzz_step([&] { find_radical(n); });
    // The code-less record of the standard database is drawn by its radical.
    fuzz_step([] { search_stroke_count(3); });
    for (RecordOffset off = 0; off < 14 * 96; off += 96 * 3) fuzz_step([&] { show_entry(off); });
    fuzz_close_program();
    return 0;
}
