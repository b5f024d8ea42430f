// SPDX-License-Identifier: GPL-2.0-or-later
// The event loop and the command dispatcher. A command code is a ZoneId: a
// click on a label and its Alt-key shortcut run the same command.
#pragma once
#include <cstdint>

void poll_events();         // one pass: wait, dispatch a zone or a mapped key
void dispatch(uint8_t code);  // runs the command; leaves current_zone at 255

// Command code of an extended key's scan code at a menu level, 0 for none
// (the Alt-key tables).
uint8_t lookup_menu_key(int scan);
uint8_t edit_menu_key(int scan);
