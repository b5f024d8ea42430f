// SPDX-License-Identifier: GPL-2.0-or-later
// tlpy.idx as the input: pinyin searches typed at the prompt over the standard
// database, and the entry of every cell they draw.
#include <cstring>
#include <string>

#include "fuzz/harness.h"
#include "lookup/search.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_setup();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_restore();
    fuzz_put("tlpy.idx", data, size);
    fuzz_open_program();
    // The first entry's key as the user would type it (letters only).
    std::string own;
    for (size_t i = 0; i < 8 && i < size && data[i] >= 'a' && data[i] <= 'z'; ++i) own += char(data[i]);
    const std::string typed[] = {"zhong", "n\x81", own.empty() ? std::string("a") : own};
    for (const std::string& t : typed) {
        fuzz_step([&] {
            script_text((t + "\r").c_str());
            search_pinyin();
        });
        fuzz_pick_results();
    }
    fuzz_close_program();
    return 0;
}
