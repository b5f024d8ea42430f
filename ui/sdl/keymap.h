// SPDX-License-Identifier: GPL-2.0-or-later
// Translation of the window system's keyboard events into the bytes a PC
// keyboard delivers: plain keys as one byte, extended keys as 0 and the set-1
// scan code. Pure functions over SDL's numeric scancodes (stable values, so no
// SDL header is needed here and tests compile this on the headless build).
#pragma once
#include <cstdint>

#include "ui/keys.h"

namespace keymap {

// SDL scancode values used below.
enum : int {
    SC_A = 4, SC_Z = 29,
    SC_F1 = 58, SC_F10 = 67, SC_F11 = 68, SC_F12 = 69,
    SC_RETURN = 40, SC_ESCAPE = 41, SC_BACKSPACE = 42, SC_TAB = 43,
    SC_INSERT = 73, SC_HOME = 74, SC_PAGEUP = 75, SC_DELETE = 76, SC_END = 77, SC_PAGEDOWN = 78,
    SC_RIGHT = 79, SC_LEFT = 80, SC_DOWN = 81, SC_UP = 82,
    SC_KP_ENTER = 88, SC_KP_1 = 89, SC_KP_2 = 90, SC_KP_3 = 91, SC_KP_4 = 92,
    SC_KP_6 = 94, SC_KP_7 = 95, SC_KP_8 = 96, SC_KP_9 = 97, SC_KP_0 = 98, SC_KP_PERIOD = 99,
};

// The bytes of one key: count 0 (no key), 1 or 2.
struct KeyBytes {
    int count;
    uint8_t b[2];
};

inline KeyBytes plain(int ch) { return KeyBytes{1, {uint8_t(ch), 0}}; }
inline KeyBytes extended(int scan) { return KeyBytes{2, {0, uint8_t(scan)}}; }

// A key press. alt, ctrl: an Alt or Ctrl key is held; numlock: the keypad
// types digits (they then arrive as text, so the keypad gives no key here).
// Printable characters are not produced here: they come from the text events
// (key_text). Ctrl+letter is the control character 1-26, as on a PC keyboard;
// Ctrl+Insert and Shift+Insert, the other copy and paste keys, come as Ctrl+C
// and Ctrl+V.
inline KeyBytes key_down(int scancode, bool alt, bool numlock, bool ctrl, bool shift) {
    if (scancode == SC_INSERT && ctrl) return plain(KEY_CTRL_C);
    if (scancode == SC_INSERT && shift) return plain(KEY_CTRL_V);
    if (alt && scancode >= SC_A && scancode <= SC_Z) return extended(alt_scan(char('a' + scancode - SC_A)));
    if (ctrl && scancode >= SC_A && scancode <= SC_Z) return plain(1 + scancode - SC_A);
    if (scancode >= SC_F1 && scancode <= SC_F10) return extended(SCAN_F1 + scancode - SC_F1);
    if (scancode == SC_F11) return extended(SCAN_F11);
    if (scancode == SC_F12) return extended(SCAN_F12);
    switch (scancode) {
    case SC_RETURN: case SC_KP_ENTER: return plain(KEY_ENTER);
    case SC_ESCAPE: return plain(KEY_ESC);
    case SC_BACKSPACE: return plain(KEY_BACKSPACE);
    case SC_TAB: return plain(KEY_TAB);
    case SC_UP: return extended(SCAN_UP);
    case SC_DOWN: return extended(SCAN_DOWN);
    case SC_LEFT: return extended(SCAN_LEFT);
    case SC_RIGHT: return extended(SCAN_RIGHT);
    case SC_PAGEUP: return extended(SCAN_PAGE_UP);
    case SC_PAGEDOWN: return extended(SCAN_PAGE_DOWN);
    case SC_HOME: return extended(SCAN_HOME);
    case SC_END: return extended(SCAN_END);
    case SC_INSERT: return extended(SCAN_INSERT);
    case SC_DELETE: return extended(SCAN_DELETE);
    default: break;
    }
    if (!numlock) {
        switch (scancode) {
        case SC_KP_8: return extended(SCAN_UP);
        case SC_KP_2: return extended(SCAN_DOWN);
        case SC_KP_4: return extended(SCAN_LEFT);
        case SC_KP_6: return extended(SCAN_RIGHT);
        case SC_KP_9: return extended(SCAN_PAGE_UP);
        case SC_KP_3: return extended(SCAN_PAGE_DOWN);
        case SC_KP_7: return extended(SCAN_HOME);
        case SC_KP_1: return extended(SCAN_END);
        case SC_KP_0: return extended(SCAN_INSERT);
        case SC_KP_PERIOD: return extended(SCAN_DELETE);
        default: break;
        }
    }
    return KeyBytes{0, {0, 0}};
}

// True when the text event that follows this key press must be dropped: an
// Alt+letter is delivered as its scan code and a Ctrl+letter as its control
// character, and the window system may still send the plain letter as text.
inline bool key_swallows_text(int scancode, bool alt, bool ctrl) {
    return (alt || ctrl) && scancode >= SC_A && scancode <= SC_Z;
}

// The bytes of a UTF-8 text event, at most max of them: printable ASCII as it
// is, every other character of the console's code page as its byte there
// (u with diaeresis 0x81, e-acute 0x82, ...); every other character (controls,
// hanzi, a sequence cut short) is dropped. Returns the count.
inline int key_text(const char* utf8, uint8_t* out, int max) {
    int n = 0;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(utf8);
    while (*p && n < max) {
        const unsigned char c = *p++;
        if (c < 0x80) {
            if (c >= 0x20 && c < 0x7F) out[n++] = c;
            continue;
        }
        // The lead byte says how many continuation bytes follow; the whole
        // sequence is taken, or skipped when it is not whole.
        const int more = (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : 0;
        char32_t cp = more == 1 ? c & 0x1F : more == 2 ? c & 0x0F : c & 0x07;
        int have = 0;
        for (; (*p & 0xC0) == 0x80; ++p, ++have) cp = (cp << 6) | (*p & 0x3F);
        if (more == 0 || have != more) continue;
        if (const int b = code_page_byte(cp); b >= 0x80) out[n++] = uint8_t(b);
    }
    return n;
}

}  // namespace keymap
