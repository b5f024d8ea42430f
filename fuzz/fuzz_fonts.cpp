// SPDX-License-Identifier: GPL-2.0-or-later
// tarnelo.f24 or tarnelo.f16 (the first byte's low bit chooses) as the rest of
// the input: glyphs of codes inside, at the edges of and outside the layout,
// and of codes taken from the input, drawn where the program draws them; the
// title screen, an entry and a compound-word page.
#include "app/startup.h"
#include "entry/combos.h"
#include "lookup/entryview.h"
#include "fuzz/harness.h"
#include "lookup/search.h"
#include "tests/support/fixture.h"
#include "ui/glyphs.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_setup();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    fuzz_restore();
    const bool big = (data[0] & 1) == 0;
    fuzz_put(big ? "tarnelo.f24" : "tarnelo.f16", data + 1, size - 1);
    fuzz_open_program();
    const uint8_t codes[][3] = {
        {0xA1, 0xA1, 0}, {0xA1, 0xFE, 0}, {0xA9, 0xFE, 0}, {0xAA, 0xA1, 0}, {0xAF, 0xFE, 0},
        {0xB0, 0xA1, 0}, {0xF7, 0xFE, 0}, {0xFE, 0xFE, 0}, {0xA0, 0xA1, 0}, {0xA1, 0xA0, 0},
        {0x00, 0x00, 0}, {0xFF, 0xFF, 0}, {0x81, 0x40, 0},
        {data[size / 2], data[size - 1], 0}};
    for (const auto& c : codes)
        fuzz_step([&] {
            draw_glyph24(c, 408, 16);
            draw_glyph16(c, 48, 320);
            draw_glyph24(c, 456, 632);  // the last cell of the screen: clipped
        });
    fuzz_step([] {
        script_key(13);
        show_title();
    });
    fuzz_step([] { show_entry(0); });
    fuzz_step([] {
        load_combos(standard_offset(0xD6D0));
        show_combo_page(0);
    });
    fuzz_close_program();
    return 0;
}
