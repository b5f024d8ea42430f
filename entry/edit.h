// SPDX-License-Identifier: GPL-2.0-or-later
// Editing entries: the edit menu, the field editor, the save, and the flags of
// editing (their transitions are tabled where each is set).
#pragma once
#include <cstdint>

#include "data/records.h"
#include "ui/screen.h"   // edit_mode, combo_saved, combo_list_mode

extern RecordOffset current_offset;  // the record under edit; every save writes there
extern uint8_t record_modified;      // the entry under edit holds changes the next save writes
extern uint8_t new_line;             // a new compound-word line waits to be appended
extern uint8_t line_edited;          // a listed line was changed and waits to be rewritten

// The entry under edit: the record at current_offset as the edit menu last
// read it, changed by the field editor and written by save_record. It is kept
// apart from record_buffer, which every search, grid and entry view refills, so
// that a save can only ever write the character being edited. Written by the
// edit commands (12, 13, 15, 16) and the field editor.
extern CharacterRecord edit_record;

void save_record();

// A save step that failed (a seek, a short write, a failed flush): the message
// is shown at once on the last row of the message window, and again after the
// save command has drawn the entry anew, so that nothing fails unseen.
void report_save_problem(const char* message);
// As report_save_problem, for what the save mended by itself: the save goes on.
void report_save_notice(const char* message);
// The message for a write or flush of file that failed, with the cause.
void report_write_problem(const char* file);

// The edit commands of the dispatcher: 12 "[ Edit ]", 13 "sAve", 15 "Text",
// 16 "strOkes", 17 "comBos" (edit menu).
void command_edit();
void command_save();
void command_text();
void command_strokes();
void command_edit_combos();

void edit_reset();
