// SPDX-License-Identifier: GPL-2.0-or-later
// What the portable adapter needs from a backend (ui/sdl or ui/headless).
#pragma once
#include <cstddef>
#include <cstdint>

bool backend_open();                 // the real window or the in-memory screen; false = no display
void backend_close();                // back to "text mode": window closed
// Delivers pending input: keys go to keyboard_push, pointer events to
// mouse_event. With wait and nothing pending it blocks, in the window with no
// time limit: until the display sends something, a signal comes or a
// held-back frame is due. Without a window (or a display connection to wait
// on) it waits a few ms at most. Either way it may return with nothing
// delivered: a caller that needs input calls again.
void backend_pump(bool wait);
// command_begin and command_end (ui/platform.h): the button events that come
// from the start of a command to its first pump, and from its last pump to
// its end, are dropped; keys are kept.
void backend_command_begin();
void backend_command_end();
void backend_present_if_dirty();     // shows the planes when they changed
// Discards the keys that wait in the backend, not yet delivered (a field's
// discard of type-ahead); pointer events stay.
void backend_flush_keys();
void backend_beep();
bool backend_clipboard_put(const char* utf8);        // the clipboard and the primary selection
void backend_clipboard_get(char* out, size_t size);  // NUL-terminated, cut to size
void backend_warp(int x, int y);     // the real pointer follows mousedrv_set_position
// True when the backend has the display draw the pointer (a cursor of the
// program's arrow): the planes' picture then leaves it out, and moving it
// repaints nothing. backend_pointer_shown shows or hides that cursor.
bool backend_shows_pointer();
void backend_pointer_shown(bool shown);
bool backend_has_pointer();
[[noreturn]] void backend_exit(int status);

// Provided by the portable side for the backends.
void keyboard_push(int ch);          // a typed key byte into the type-ahead queue
void mouse_event(int event, int buttons, int x, int y);  // raw driver event (clamped, masked, dispatched)
extern bool screen_dirty;            // set by every change of the planes
// The 640x480 picture as colour indices, composed from the planes, with the
// pointer arrow drawn over it while it is shown.
void compose_frame(uint8_t* out /* 640*480 */);

// ---- Shared between the portable side and the backends ---------------------
// The pointer arrow, hot spot at its tip: 'X' black outline, 'o' white, ' '
// clear, rows of up to kPointerArrowCols columns.
constexpr int kPointerArrowRows = 17, kPointerArrowCols = 11;
extern const char* const pointer_arrow[kPointerArrowRows];
// The standard 16-colour palette as R, G, B bytes; never changed.
extern const uint8_t vga_palette[16][3];
// The characters text output last wrote on screen row 1-30 (80 bytes, blank
// = ' '; a fill, a clear or a scroll that covers a cell blanks it).
const char* adapter_text_row(int row);
// True while the driver shows its pointer; *x, *y its position.
bool mousedrv_pointer_visible(int* x, int* y);
void adapter_reset();                // registers, text state, planes cleared
void keyboard_reset();               // queue and held-back key emptied
void mousedrv_reset_state();         // driver state at process start
// Text output while the screen is in text mode (no window): the SDL backend
// writes it to standard output so a message shown then is seen.
void backend_text_out(int ch);
