// SPDX-License-Identifier: GPL-2.0-or-later
// tlgb.idx as the input: GB-code searches over the standard database, and the
// entry of every cell they draw.
#include <cstring>

#include "fuzz/harness.h"
#include "lookup/search.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_setup();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_restore();
    fuzz_put("tlgb.idx", data, size);
    fuzz_open_program();
    GbIndexEntry first{};
    if (size >= sizeof first) std::memcpy(&first, data, sizeof first);
    const uint8_t codes[][3] = {{0xB3, 0xA4, 0}, {0xB0, 0xA1, 0}, {first.gbcode[0], first.gbcode[1], 0}};
    for (const auto& code : codes) {
        fuzz_step([&] { search_gbcode(code); });
        fuzz_pick_results();
    }
    fuzz_step([] {
        script_text("d6d0\r");
        search_gbcode(nullptr);
    });
    fuzz_pick_results();
    fuzz_close_program();
    return 0;
}
