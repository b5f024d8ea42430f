// SPDX-License-Identifier: GPL-2.0-or-later
// From a stroke's release to the candidates beside the stroke pad drawn: the
// recognition of the strokes drawn so far and the cells, in the program, on
// the bundled dictionary (the picture is sent at the next present, within a
// frame: goal, all of it within one frame of 60 Hz, 16.7 ms). The first
// release also reads tarnelo3.shp. Median, minimum and maximum of 50.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "app/startup.h"
#include "data/streams.h"
#include "lookup/strokes.h"
#include "tests/support/session.h"
#include "tlredex/redex.h"
#include "ui/mouse.h"

namespace fs = std::filesystem;

namespace {

using Points = std::vector<std::pair<int, int>>;

// One stroke through the pointer handler's state as the dispatcher hands it
// on; the time of its release alone, in ms.
double stroke(const Points& corners) {
    event_mask = EVENTS_PRESSES;
    for (size_t i = 0; i < corners.size(); ++i) {
        pointer_x = int16_t(corners[i].first);
        pointer_y = int16_t(corners[i].second);
        pointer_buttons = 1;
        track_stroke();
    }
    pointer_buttons = 0;
    const auto t0 = std::chrono::steady_clock::now();
    track_stroke();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

void report(const char* what, std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    std::printf("  %-48s median %6.2f ms   min %6.2f   max %6.2f   (%zu)\n", what, ms[ms.size() / 2], ms.front(),
                ms.back(), ms.size());
}

}  // namespace

int main() {
    const fs::path bundled = fs::path(TL_SOURCE_DIR) / "dict";
    if (!fs::exists(bundled / "tarnelo3.shp")) {
        std::printf("candidates: %s has no tarnelo3.shp yet, skipped\n", bundled.c_str());
        return 0;
    }
    const fs::path previous = fs::current_path();
    const fs::path base = fs::temp_directory_path() / ("tarnelo-candidates-bench-" + std::to_string(::getpid()));
    fs::create_directories(base);
    fs::copy(bundled, base, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    fs::current_path(base);
    std::fflush(stdout);
    tlredex_run();
    std::printf("candidates beside the stroke pad, bundled dictionary (goal: within a frame, 16.7 ms)\n");

    new_session();
    init_display();
    open_data_files();
    // 口 drawn bottom first, then its left side, then the turning stroke.
    const Points bottom = {{430, 220}, {490, 220}, {550, 220}}, left = {{430, 100}, {430, 160}, {430, 220}},
                 turn = {{430, 100}, {550, 100}, {550, 160}, {550, 220}};
    open_stroke_pad();
    std::vector<double> first{stroke(bottom)};
    std::vector<double> one, three;
    for (int i = 0; i < 50; ++i) {
        open_stroke_pad();
        one.push_back(stroke(bottom));
        stroke(left);
        three.push_back(stroke(turn));
    }
    report("first release of the run (tarnelo3.shp read)", first);
    report("release of a first stroke", one);
    report("release of a third stroke", three);
    close_data_files();
    fs::current_path(previous);
    std::error_code ec;
    fs::remove_all(base, ec);
    return 0;
}
