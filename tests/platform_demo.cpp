// SPDX-License-Identifier: GPL-2.0-or-later
// A small program on the real window backend for the window test: draws a
// known picture, logs every pointer-handler call and every key it reads, and
// on 'd' dumps the picture it composed so a screenshot can be compared.
//
//   platform_demo LOG DUMP.ppm [SCRIPT]
// Log lines: "ready", "ptr EVENT BUTTONS X Y ROW COL ZONE", "key CODE",
// "dumped", "ran", "bye". 'd' dumps (pointer hidden), ESC ends with status 0.
// 'c' runs a command whose work is the shell script SCRIPT (the test's input
// made while it runs), then logs "ran".
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "ui/backend.h"
#include "ui/mouse.h"
#include "ui/platform.h"
#include "ui/zones.h"

namespace {

FILE* log_file = nullptr;

void log_line(const char* fmt, int a = 0, int b = 0, int c = 0, int d = 0, int e = 0, int f = 0,
              int g = 0) {
    std::fprintf(log_file, fmt, a, b, c, d, e, f, g);
    std::fputc('\n', log_file);
    std::fflush(log_file);
}

void logging_handler(int event, int buttons, int x, int y) {
    pointer_handler(event, buttons, x, y);
    log_line("ptr %d %d %d %d %d %d %d", event, buttons, x, y, pointer_row, pointer_column,
             current_zone);
}

void draw_picture() {
    for (int c = 0; c < 16; ++c) {           // colour bars
        draw_color(c);
        fill_rect(c * 40, 32, c * 40 + 39, 95);
    }
    draw_color(15);
    frame_rect(0, 0, 639, 479);
    draw_color(12);
    draw_line(0, 479, 639, 100);
    text_color(14);
    text_position(8, 3);
    out_text("tarnelo platform demo \x81 \x01\x02\x03");
    text_window(10, 3, 12, 40);
    text_color(11);
    for (int ch = 32; ch < 256; ch += 1) out_char(ch == '\n' ? ' ' : ch);  // wraps and scrolls
    // A checker of colours 1 and 9 through write mode 2 and the bit mask.
    write_mode(2);
    for (int y = 300; y < 340; ++y) {
        for (int xb = 10; xb < 30; ++xb) {
            long at = long(y) * 80 + xb;
            bit_mask(0xAA);
            video_read(at);
            video_write(at, 1);
            bit_mask(0x55);
            video_read(at);
            video_write(at, 9);
        }
    }
    write_mode(0);
    bit_mask(255);
}

bool dump(const char* path) {
    std::vector<uint8_t> frame(640 * 480);
    compose_frame(frame.data());
    FILE* f = std::fopen(path, "wb");
    if (!f) return false;
    std::fprintf(f, "P6\n640 480\n255\n");
    for (uint8_t c : frame) std::fwrite(vga_palette[c & 15], 1, 3, f);
    return std::fclose(f) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: platform_demo LOG DUMP.ppm [SCRIPT]\n");
        return 2;
    }
    log_file = std::fopen(argv[1], "w");
    if (!log_file) return 2;
    if (!set_video_mode(VIDEO_GRAPHICS)) return 3;
    if (!zone_map_create() || !mouse_reset()) return 3;
    zone_fill(1, 1, 1, 1, 1);
    zone_fill(80, 30, 80, 30, 2);
    draw_picture();
    event_mask = 31;
    mousedrv_install(logging_handler, event_mask);
    mouse_show();
    backend_present_if_dirty();
    log_line("ready");
    for (;;) {
        int k = read_key();
        log_line("key %d", k);
        if (k == 'd') {
            mouse_hide();
            backend_present_if_dirty();
            log_line(dump(argv[2]) ? "dumped" : "dump failed");
        } else if (k == 'c' && argc == 4) {
            command_begin();
            const int status = std::system(("sh " + std::string(argv[3])).c_str());
            command_end();
            log_line(status == 0 ? "ran" : "script failed");
        } else if (k == 27) {
            log_line("bye");
            set_video_mode(VIDEO_TEXT);
            platform_exit(0);
        }
    }
}
