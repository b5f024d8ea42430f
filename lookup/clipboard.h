// SPDX-License-Identifier: GPL-2.0-or-later
// Copy and paste with the desktop's clipboard: the character of the entry
// shown goes out as UTF-8; a character pasted in is looked up by its GB code.
#pragma once

void copy_shown_character();   // Ctrl+C, Ctrl+Insert
void paste_character();        // Ctrl+V, Shift+Insert
