// SPDX-License-Identifier: GPL-2.0-or-later
// The event loop and the command dispatcher. A command code is a ZoneId: a
// click on a label and its Alt-key shortcut run the same command.
#pragma once
#include <cstdint>

// A command code is wider than a ZoneId: codes 0-255 are the zones' (a click
// runs the command of the zone under it), and the commands that only keys
// give lie above them, where no zone of any list can reach.
enum : int {
    CMD_FIND_ENGLISH = 256,  // Alt-F: the characters whose meaning holds an English word
    CMD_COPY,                // Ctrl+C, Ctrl+Insert: the character shown to the clipboard
    CMD_PASTE,               // Ctrl+V, Shift+Insert: look up the character in the clipboard
    CMD_HELP,                // F1: every key and click, until a key
    CMD_NEXT_READING,        // Alt-I: the entry of the character's next reading
};

void poll_events();         // one pass: wait, dispatch a zone or a mapped key
void dispatch(int code);    // runs the command; leaves current_zone at 255

// Command code of an extended key's scan code at a menu level, 0 for none
// (the Alt-key tables).
int lookup_menu_key(int scan);
int edit_menu_key(int scan);
