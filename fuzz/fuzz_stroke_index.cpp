// SPDX-License-Identifier: GPL-2.0-or-later
// tlsc.idx as the input: searches by stroke count and by drawn strokes over the
// standard database, and the entry of every cell they draw.
#include <cstring>

#include "fuzz/harness.h"
#include "lookup/search.h"
#include "lookup/strokes.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_setup();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_restore();
    fuzz_put("tlsc.idx", data, size);
    fuzz_open_program();
    StrokeIndexEntry first{};
    if (size >= sizeof first) std::memcpy(&first, data, sizeof first);
    const int16_t counts[] = {3, first.total_strokes};
    for (int16_t n : counts) {
        fuzz_step([&] { search_stroke_count(n); });
        fuzz_pick_results();
    }
    const char* drawn[] = {"241"};
    for (const char* seq : drawn) {
        fuzz_step([&] {
            std::memset(drawn_strokes, 0, sizeof drawn_strokes);
            std::strcpy(drawn_strokes, seq);
            drawn_count = int16_t(std::strlen(seq));
            strokes_drawn = 1;
            search_stroke_order();
        });
        fuzz_pick_results();
    }
    fuzz_close_program();
    return 0;
}
