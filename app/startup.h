// SPDX-License-Identifier: GPL-2.0-or-later
// The life of the tarnelo process: start-up, title screen, shutdown, and the
// program-wide state whose start values are given here.
#pragma once

int tarnelo_main();        // the program entry: start-up, event loop, shutdown
void init_display();
void open_data_files();
void show_title();
void show_record_count();
[[noreturn]] void require_vga_mouse();
[[noreturn]] void shutdown();
