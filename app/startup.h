// The life of the tarnelo process: start-up, title screen, shutdown, and the
// program-wide state whose start values are given here.
#pragma once
#include <cstdint>

// Which list the dynamic zones belong to: 'c' result grid, 'b' compound-word
// panel, 'r' radical chart, '#' on-screen key pad. Written by the searches,
// the chart, the panel and the pads.
extern char list_context;
// 0 title screen, 1 lookup menu, 2 edit menu. Written by show_title,
// draw_lookup_menu and draw_edit_menu.
extern int16_t menu_level;
extern int16_t charsize;                      // 96
extern uint8_t screen_columns, screen_rows;   // 80, 30, from the screen size

int tarnelo_main();        // the program entry: start-up, event loop, shutdown
void init_display();
void open_data_files();
void show_title();
void show_record_count();
[[noreturn]] void require_vga_mouse();
[[noreturn]] void shutdown();

// The error report: the message, ": ", the system's text for errno and a
// newline on standard error, and the same line in the message window (a
// window user sees no terminal). Does not wait.
void error_report(const char* message);
// Waits until a key is ready, leaving it unread (polling loop).
void wait_for_key();

// Every subsystem's program-wide state back to its value at process start.
void reset_program_state();
void startup_reset();
