// SPDX-License-Identifier: GPL-2.0-or-later
// A whole tarnelo session on damaged data files. The input is a list of
// patches to the standard dictionary, each
//   byte 0      file (index into kFiles)
//   bytes 1-3   offset, little-endian, taken modulo the file's length + 1
//   byte 4      length n: 0 truncates the file at the offset, 255 removes the
//               file, otherwise n bytes follow and are written at the offset
// and the session is one fixed script of clicks and keys over every route:
// the chart, pinyin, stroke count, GB code, drawing, compound words with
// paging, editing the fields and the strokes, a new and an edited compound
// word, and the saves.
#include <algorithm>
#include <utility>
#include <vector>

#include "fuzz/harness.h"
#include "tests/support/session.h"

namespace {

const char* const kFiles[] = {"tarnelo3.dat", "tlsc.idx",     "tlrad.idx",    "tlpy.idx",
                              "tlgb.idx",     "tarnelo3.rad", "tlcombos.dat", "tlcombos.dex",
                              "tarnelo.f24",  "tarnelo.f16"};
constexpr size_t kFileCount = sizeof kFiles / sizeof kFiles[0];

void click_cell(int i) { script_click(8 + 32 * (i / 11) + 12, 32 + 32 * (i % 11) + 12); }

void drag(int x1, int y1, int x2, int y2) {
    std::vector<std::pair<int, int>> p;
    for (int i = 0; i <= 4; ++i) p.push_back({x1 + (x2 - x1) * i / 4, y1 + (y2 - y1) * i / 4});
    script_drag(p);
}

// kou, 241, on the drawing pad.
void draw_kou() {
    drag(420, 90, 420, 130);
    drag(460, 130, 490, 160);
    drag(500, 170, 540, 170);
}

void queue_script() {
    script_key(13);                     // past the title screen
    script_alt('r');                    // the chart
    script_click(8 + 48 + 12, 16 + 32 * 7 + 12);  // radical 30
    click_cell(1);
    script_alt('p');                    // pinyin
    script_text("zhong\r");
    click_cell(0);
    script_alt('b');                    // its compound words
    script_ext(73);                     // paging
    script_ext(81);
    script_click(316, 40);              // a character of the first line
    click_cell(0);
    script_alt('s');                    // stroke count
    script_text("3\r");
    click_cell(3);
    script_alt('g');                    // GB code
    script_text("b3a4\r");
    click_cell(1);
    script_alt('d');                    // drawing
    draw_kou();
    script_alt('x');
    script_alt('g');
    script_text("d6d0\r");
    script_alt('e');                    // edit the entry
    script_alt('t');
    script_text("31\r");
    script_text("zhang\r");
    script_key(27);
    script_alt('a');
    script_alt('o');                    // new strokes
    draw_kou();
    script_alt('x');
    script_alt('a');
    script_alt('b');                    // a new compound word
    script_ext(80);
    script_ext(80);
    script_key(13);
    script_text("xy");
    script_alt('a');
    script_alt('b');                    // an edited one
    script_key(13);
    script_text("Q");
    script_alt('a');
    script_key(27);                     // back to the lookup menu
    script_alt('m');
    script_key(27);                     // the title screen
    script_key(13);
    script_key(27);
    script_key(27);                     // the end
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_setup();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_restore(true);
    std::string files[kFileCount];
    bool changed[kFileCount] = {}, removed[kFileCount] = {};
    for (size_t i = 0; i < kFileCount; ++i) files[i] = fuzz_baseline(kFiles[i]);
    size_t pos = 0;
    while (pos + 5 <= size) {
        const size_t f = data[pos] % kFileCount;
        size_t at = size_t(data[pos + 1]) | size_t(data[pos + 2]) << 8 | size_t(data[pos + 3]) << 16;
        const size_t n = data[pos + 4];
        pos += 5;
        at %= files[f].size() + 1;
        changed[f] = true;
        if (n == 0) {
            files[f].resize(at);
        } else if (n == 255) {
            removed[f] = true;
        } else {
            const size_t take = std::min(n, size - pos);
            if (files[f].size() < at + take) files[f].resize(at + take);
            files[f].replace(at, take, reinterpret_cast<const char*>(data + pos), take);
            pos += take;
        }
    }
    for (size_t i = 0; i < kFileCount; ++i) {
        if (removed[i]) fuzz_remove(kFiles[i]);
        else if (changed[i]) fuzz_put(kFiles[i], files[i]);
    }

    new_session();
    queue_script();
    const int status = run_session();
    const size_t left = script_pending();
    fuzz_close_program();

    // On the undamaged dictionary the script runs to its last key (ESC on the
    // title screen) and its saves write the database; otherwise the script no
    // longer walks the routes it means to.
    if (size == 0) {
        fuzz_check(status == 1 && left == 0, "the script did not reach its end on the valid dictionary");
        fuzz_check(fuzz_read("tarnelo3.dat") != fuzz_baseline("tarnelo3.dat"), "the script saved nothing");
        fuzz_check(fuzz_read("tlcombos.dat").size() == fuzz_baseline("tlcombos.dat").size() + 44,
                   "the script added no compound word");
    }

    // tarnelo never adds or removes a record, and never writes the files it
    // only reads.
    if (!removed[0]) fuzz_check(fuzz_read("tarnelo3.dat").size() == files[0].size(), "the database changed its length");
    if (!removed[5]) fuzz_check(fuzz_read("tarnelo3.rad") == files[5], "the chart was written");
    return 0;
}
