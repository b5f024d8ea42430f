// SPDX-License-Identifier: GPL-2.0-or-later
// The window backend's costs: the median time of one present (compose the
// planes, convert through the palette, copy, present) and the CPU used while
// the program waits for a key for 10 seconds. Needs a display; run it under
// Xvfb with bench/platform_sdl_bench.sh.
//
// A wait for a key blocks until input comes (the backend has no timer), so
// the 10 seconds end with a timer signal, which ends the wait as any signal
// does; after the first, it repeats every 100 ms in case one came between
// two waits.
#include <signal.h>
#include <sys/resource.h>
#include <sys/time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "ui/backend.h"
#include "ui/platform.h"

namespace {
void on_timer(int) {}

long switches() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_nvcsw + u.ru_nivcsw;
}

double cpu_seconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}
}  // namespace

int main() {
    using clock = std::chrono::steady_clock;
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
        std::printf("no display: skipped (bench/platform_sdl_bench.sh runs it under Xvfb)\n");
        return 0;
    }
    auto t0 = clock::now();
    if (!set_video_mode(VIDEO_GRAPHICS)) {
        std::printf("cannot open the window: skipped\n");
        return 0;
    }
    backend_present_if_dirty();
    double open_ms = std::chrono::duration<double, std::milli>(clock::now() - t0).count();

    std::vector<double> ms;
    for (int i = 0; i < 200; ++i) {
        draw_color(i & 15);
        fill_rect(0, 0, 639, 479);
        auto a = clock::now();
        backend_present_if_dirty();
        ms.push_back(std::chrono::duration<double, std::milli>(clock::now() - a).count());
    }
    std::sort(ms.begin(), ms.end());

    struct sigaction sa{};
    sa.sa_handler = on_timer;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGALRM, &sa, nullptr);
    itimerval timer{{0, 100000}, {10, 0}};
    double cpu0 = cpu_seconds();
    long sw0 = switches();
    auto w0 = clock::now();
    setitimer(ITIMER_REAL, &timer, nullptr);
    while (clock::now() - w0 < std::chrono::seconds(10)) key_ready();
    double wall = std::chrono::duration<double>(clock::now() - w0).count();
    double cpu = cpu_seconds() - cpu0;
    long sw = switches() - sw0;
    itimerval off{};
    setitimer(ITIMER_REAL, &off, nullptr);

    std::printf("window open + first present: %.1f ms\n", open_ms);
    std::printf("present: median %.2f ms, 90th percentile %.2f ms (200 presents)\n", ms[100], ms[180]);
    std::printf("idle waiting for a key: %.2f%% of a core over %.1f s, %ld context switches (the timer's own included)\n",
                100.0 * cpu / wall, wall, sw);
    set_video_mode(VIDEO_TEXT);
    return 0;
}
