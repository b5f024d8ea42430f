// SPDX-License-Identifier: GPL-2.0-or-later
// The cost of a save as the user waits for it: a corrected record with its
// index entries, and a new compound word with its entry, each through the
// journal with every file synced. Median, minimum and maximum of 20 on a copy
// of the bundled dictionary in the temporary directory (goal: at most 20 ms on
// a local disk).
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/startup.h"
#include "data/journal.h"
#include "data/streams.h"
#include "entry/edit.h"
#include "entry/save.h"
#include "tests/support/fixture.h"
#include "tests/support/session.h"
#include "tlredex/redex.h"
#include "ui/headless.h"

namespace fs = std::filesystem;

namespace {

void report(const char* what, std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    std::printf("  %-44s median %6.2f ms   min %6.2f   max %6.2f   (%zu saves)\n", what, ms[ms.size() / 2],
                ms.front(), ms.back(), ms.size());
}

template <class F>
std::vector<double> time_saves(int runs, F prepare) {
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        prepare(i);
        const auto t0 = std::chrono::steady_clock::now();
        command_save();
        const auto t1 = std::chrono::steady_clock::now();
        ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    }
    return ms;
}

}  // namespace

int main() {
    const fs::path bundled = fs::path(TL_SOURCE_DIR) / "dict";
    if (!fs::exists(bundled / "tarnelo3.dat")) {
        std::printf("save: %s has no tarnelo3.dat yet, skipped\n", bundled.c_str());
        return 0;
    }
    const fs::path previous = fs::current_path();
    const fs::path base = fs::temp_directory_path() / ("tarnelo-save-bench-" + std::to_string(::getpid()));
    fs::create_directories(base);
    fs::copy(bundled, base, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    fs::current_path(base);
    std::fflush(stdout);
    tlredex_run();
    struct statfs fs_info;
    const bool in_memory = statfs(".", &fs_info) == 0 && fs_info.f_type == 0x01021994;  // tmpfs
    std::printf("save, bundled dictionary in %s (goal: at most 20 ms)%s\n", base.c_str(),
                in_memory ? "\n  (a tmpfs: syncs cost nothing here; set TMPDIR to a directory on a disk)" : "");

    new_session();
    init_display();
    open_data_files();

    // The record of 中 (record 0 of the bundled dictionary is a common
    // character): its meaning changed each time.
    report("a record and its four index entries", time_saves(20, [](int i) {
               current_offset = 96 * 3;
               command_edit();
               std::snprintf(edit_record.char_means, sizeof edit_record.char_means, "meaning %d", i);
               record_modified = 1;
           }));
    // A character without compound words, so that the line editor opens on a
    // new line at once: typed through the program, then saved.
    const std::string dex = read_file("tlcombos.dex");
    std::vector<bool> owns(size_t(fs::file_size("tarnelo3.dat") / 96), false);
    for (size_t at = 0; at + 8 <= dex.size(); at += 8) {
        int32_t owner;
        std::memcpy(&owner, dex.data() + at + 4, 4);
        if (owner >= 0 && size_t(owner / 96) < owns.size()) owns[size_t(owner / 96)] = true;
    }
    static char code[5];
    for (size_t k = 0; k < owns.size() && !code[0]; ++k) {
        CharacterRecord r;
        if (owns[k] || read_character(RecordOffset(k * 96), r) != RECORD_READ || r.gbcode[0] == 0) continue;
        std::snprintf(code, sizeof code, "%02x%02x", r.gbcode[0], r.gbcode[1]);
    }
    report("a new compound word and its index entry", time_saves(20, [](int i) {
               script_key(27);  // back to the lookup menu
               script_key(27);
               script_alt('g');
               script_text(code);
               script_key(13);
               script_alt('e');
               script_alt('b');
               script_key(13);  // no lines yet: a new one
               char word[16];
               std::snprintf(word, sizeof word, "w%d", i);
               script_text(word);
               script_key(13);
               run_main_loop();
           }));

    close_data_files();
    fs::current_path(previous);
    std::error_code ec;
    fs::remove_all(base, ec);
    return 0;
}
