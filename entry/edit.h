// SPDX-License-Identifier: GPL-2.0-or-later
// The edit menu: the edit commands of the dispatcher. What they edit and its
// save are in entry/save.h.
#pragma once

// The edit commands of the dispatcher: 12 "[ Edit ]", 13 "sAve", 15 "Text",
// 16 "strOkes", 17 "comBos" (edit menu).
void command_edit();
void command_save();
void command_text();
void command_strokes();
void command_edit_combos();
