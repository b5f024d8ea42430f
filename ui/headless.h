// SPDX-License-Identifier: GPL-2.0-or-later
// The headless backend's script: input that tests queue before running the
// program, and views of what the program showed. When the program waits for
// input and the script is used up, the backend throws ScriptDone; platform_exit
// throws ProgramExit. Both unwind to the test.
#pragma once
#include <string>
#include <utility>
#include <vector>

struct ScriptDone {};
struct ProgramExit { int status; };

void headless_reset();                  // empty script, fresh screen, display and mouse present
void headless_set_display(bool present);  // false: set_video_mode(VIDEO_GRAPHICS) fails
void headless_set_mouse(bool present);    // false: mousedrv_reset reports no driver
void headless_set_clipboard_present(bool present);  // false: clipboard_put fails, the clipboard unchanged

// Input queued while on arrives while the program runs the command before it
// (a long search), before that command next waits for input: when a command
// ran (command_begin), its clicks are dropped; its keys wait in the backend (a
// field's discard of type-ahead removes them).
void script_while_busy(bool on);
void script_key(int ch);                // one plain key byte
void script_text(const char* s);        // each byte a key
void script_ext(int scan);              // extended key: 0 then scan
void script_alt(char letter);           // Alt+letter as its set-1 scan code
void script_press(int x, int y);        // left press at a screen pixel
void script_move(int x, int y);         // movement with the buttons as they are
void script_release(int x, int y);      // left release
void script_click(int x, int y);        // press then release at one point
void script_drag(const std::vector<std::pair<int, int>>& points);  // press, moves, release
size_t script_pending();                // events not yet delivered

int headless_beeps();                   // beeps since the reset
void headless_set_clipboard(const char* utf8);  // what the desktop's clipboard holds
std::string headless_clipboard();
std::string headless_text_row(int row); // the characters written on screen row 1-30 (80, blank = ' ')
bool headless_write_png(const char* path);  // the composed 640x480 picture
bool headless_pointer_shown();
