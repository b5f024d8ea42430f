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
