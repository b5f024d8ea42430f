// SPDX-License-Identifier: GPL-2.0-or-later
// Key codes as the keyboard delivers them: a plain key as one byte, an
// extended key (arrows, Page keys, Alt+letter) as 0 followed by its set-1 scan
// code.
#pragma once

enum : int {
    KEY_CTRL_C = 3,
    KEY_BACKSPACE = 8,
    KEY_TAB = 9,
    KEY_ENTER = 13,
    KEY_CTRL_V = 22,
    KEY_ESC = 27,
    KEY_U_UMLAUT = 0x81,  // u with diaeresis in the console's code page
};

// The console's code page (437) above 0x7F: entry b - 0x80 is the Unicode
// character of byte b. The font draws every byte as this page does, so a
// character typed in the window is stored as its byte here.
constexpr char16_t kCodePageHigh[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// The code-page byte of Unicode character c: c itself below 0x7F, its byte
// from the table above, 0 when the page has none.
constexpr int code_page_byte(char32_t c) {
    if (c < 0x7F) return int(c);
    for (int i = 0; i < 128; ++i)
        if (kCodePageHigh[i] == c) return 0x80 + i;
    return 0;
}

// Set-1 scan codes of the extended keys.
enum : int {
    SCAN_F1 = 59,
    SCAN_HOME = 71,
    SCAN_UP = 72,
    SCAN_PAGE_UP = 73,
    SCAN_LEFT = 75,
    SCAN_RIGHT = 77,
    SCAN_END = 79,
    SCAN_DOWN = 80,
    SCAN_PAGE_DOWN = 81,
    SCAN_INSERT = 82,
    SCAN_DELETE = 83,
    SCAN_F11 = 133,
    SCAN_F12 = 134,
};

// A control byte that only Ctrl+letter types (1-26 but Backspace, Tab and
// Enter, which keys of their own type too): a command, never text, so a line
// reader refuses it rather than storing it.
constexpr bool ctrl_letter_byte(int ch) {
    return ch >= 1 && ch <= 26 && ch != KEY_BACKSPACE && ch != KEY_TAB && ch != KEY_ENTER;
}

// The scan code Alt+letter delivers, for 'A'-'Z' or 'a'-'z'; 0 for any other
// character.
constexpr int alt_scan(char letter) {
    constexpr unsigned char kLetterScan[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                               49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
    if (letter >= 'a' && letter <= 'z') return kLetterScan[letter - 'a'];
    if (letter >= 'A' && letter <= 'Z') return kLetterScan[letter - 'A'];
    return 0;
}
