// SPDX-License-Identifier: GPL-2.0-or-later
// The platform services tarnelo draws, reads keys and follows the pointer
// through: a 640x480 16-colour screen with a text layer, the four-plane video
// memory of the adapter, a mouse driver and a PC keyboard. The portable parts
// (video memory, drawing, text layer) live in ui/adapter.cpp and ui/keyboard.cpp;
// a backend (ui/sdl or ui/headless, chosen at link time) turns the planes into
// pixels and supplies input. No SDL type appears here.
#pragma once
#include <cstddef>
#include <cstdint>

// ---- Display ---------------------------------------------------------------
enum { VIDEO_TEXT = 3, VIDEO_GRAPHICS = 18 };  // default text mode; 640x480x16
enum { CLEAR_SCREEN = 0, CLEAR_CLIP = 1, CLEAR_WINDOW = 2 };
// The sixteen colours of the standard palette.
enum : int {
    COLOR_BLACK, COLOR_BLUE, COLOR_GREEN, COLOR_CYAN, COLOR_RED, COLOR_MAGENTA, COLOR_BROWN,
    COLOR_LIGHT_GREY, COLOR_DARK_GREY, COLOR_LIGHT_BLUE, COLOR_LIGHT_GREEN, COLOR_LIGHT_CYAN,
    COLOR_LIGHT_RED, COLOR_LIGHT_MAGENTA, COLOR_YELLOW, COLOR_WHITE,
};

bool set_video_mode(int mode);           // false when the mode cannot be had
void video_config(int* width, int* height);
void text_window(int r1, int c1, int r2, int c2);  // 1-based screen cells; position (1,1)
void text_position(int row, int col);    // 1-based, inside the text window
void get_text_position(int* row, int* col);
void text_color(int c);
void draw_color(int c);
void out_text(const char* s);            // cells in the text colour on colour 0; "\n"; wrap; scroll
void out_char(int ch);                   // one character at the text position, as out_text
void fill_rect(int x1, int y1, int x2, int y2);   // viewport coordinates, clipped
void frame_rect(int x1, int y1, int x2, int y2);
void draw_line(int x1, int y1, int x2, int y2);
void plot(int x, int y);
void set_viewport(int x1, int y1, int x2, int y2);  // origin (x1,y1), clip = the rectangle
void set_clip(int x1, int y1, int x2, int y2);      // screen pixels
void clear_screen(int form);             // to colour 0; forms 0 and 2 reset the position
void text_cursor(bool on);

// ---- Video memory (four planes, 80 bytes a row, offset y*80 + x/8, bit 7 leftmost)
void plane_mask(int m);                  // planes that writes reach; 15 all
void write_mode(int m);                  // 0 or 2
void bit_mask(int m);                    // pixels of a byte a write changes
uint8_t video_read(long offset);         // loads the latches
void video_write(long offset, uint8_t value);

// Colour 0-15 of screen pixel (x, y), from the planes.
int pixel_at(int x, int y);

// ---- Screen snapshot -------------------------------------------------------
// All the adapter shows and draws with: the four planes, what text output last
// wrote in each cell (adapter_text_row), the text window, position, colour and
// cursor, the viewport, clip and drawing colour, and the video registers and
// latches. A page drawn over the screen for a while (the help) saves it first
// and restores it after, so the screen underneath comes back as it was. Large
// (about 150 KB): keep one in static storage rather than on the stack.
struct ScreenSnapshot {
    uint8_t planes[4][80 * 480];
    uint8_t latches[4];
    char text[30][80];
    int plane_mask, write_mode, bit_mask;
    int origin_x, origin_y, clip_x1, clip_y1, clip_x2, clip_y2, graphics_colour;
    int win_r1, win_c1, win_r2, win_c2, text_row, text_col, text_colour;
    bool cursor;
};
void screen_snapshot(ScreenSnapshot* out);
void screen_restore(const ScreenSnapshot& in);  // the screen shown again as saved

// ---- Mouse driver ----------------------------------------------------------
// Event bits passed to the handler. Buttons: bit 0 left, bit 1 right.
enum : int {
    MOUSE_MOVED = 1,
    MOUSE_LEFT_DOWN = 2,
    MOUSE_LEFT_UP = 4,
    MOUSE_RIGHT_DOWN = 8,
    MOUSE_RIGHT_UP = 16,
    MOUSE_BUTTON_EVENTS = MOUSE_LEFT_DOWN | MOUSE_LEFT_UP | MOUSE_RIGHT_DOWN | MOUSE_RIGHT_UP,
};
using MouseHandlerFn = void (*)(int event, int buttons, int x, int y);
bool mousedrv_reset();                   // false without a pointer; hides it, drops the handler
void mousedrv_show();
void mousedrv_hide();
void mousedrv_state(int* buttons, int* x, int* y);
void mousedrv_set_position(int x, int y);
void mousedrv_limit_x(int x1, int x2);
void mousedrv_limit_y(int y1, int y2);
void mousedrv_install(MouseHandlerFn fn, int mask);  // called for events in mask

// ---- Keyboard and console --------------------------------------------------
// The program's way out when a stop was asked for (tl_request_stop): the
// keyboard services call it instead of waiting.
void set_stop_handler(void (*handler)());
bool key_ready();       // a key is held back or typed (pumps events, never busy-spins)
int read_key();         // held-back key first, else waits; extended keys: 0 then scan code
bool unread_key(int ch);  // holds one key for read_key; false while one is held
void flush_keys();      // discards type-ahead, also what the backend holds; a held-back key stays
void beep();

// ---- Commands ----------------------------------------------------------------
// The dispatcher runs each command between command_begin and command_end.
// A button press or release that comes while a command runs is dropped (it
// was aimed at the screen before the command), except while the command
// waits for input: from its first wait to its last (a field, an editor, a
// cursor loop) the pointer is input to that command. Keys typed at any time
// are kept.
void command_begin();
void command_end();

// ---- Clipboard ---------------------------------------------------------------
// The desktop's clipboard, as UTF-8 text. put also sets the primary selection
// (what a middle click pastes); false when there is no clipboard.
bool clipboard_put(const char* utf8);
// The clipboard's text, cut to size - 1 bytes and NUL-terminated; "" when empty.
void clipboard_get(char* out, size_t size);

// ---- Process ---------------------------------------------------------------
// Ends the process with this status (the headless backend throws ProgramExit).
[[noreturn]] void platform_exit(int status);

// Resets every service to its state at process start (tests).
void platform_reset();
