// SPDX-License-Identifier: GPL-2.0-or-later
// The save: what waits to be written (the entry under edit, a new
// compound-word line, edited listed lines) and the one save that plans it,
// commits it whole and reports what went wrong. The edit menu and both
// editors save through here; nothing else in entry/ writes a file.
#pragma once
#include <cstdint>

#include "data/records.h"

extern RecordOffset current_offset;  // the record under edit; every save writes there. Written by the Edit and EXIT commands

// The entry under edit: the record at current_offset as the edit menu last
// read it, changed by the field editor and written by the save. It is kept
// apart from record_buffer, which every search, grid and entry view refills, so
// that a save can only ever write the character being edited.
extern CharacterRecord edit_record;
// edit_record := the record at current_offset as the file holds it (all
// zeros, and never saved, when it cannot be read).
void load_edit_record();

// What the next save writes; each flag is 0 or 1, and start-up sets all three
// to 0.
//   record_modified  edit_record holds changes. Set by the field editor (a key
//                    that opens a field while the list context is 'c') and by
//                    the stroke pad's "eXit/done" after new strokes in edit
//                    mode; cleared by the Edit command, the field editor at
//                    its start and the save.
//   new_line         a new compound-word line waits (hold_new_line).
//   line_edited      listed lines wait to be rewritten (hold_rewrite).
// new_line and line_edited are written only here: by the hold_ calls, the
// save and drop_held_edits. combo_saved (no line edit open) is declared with
// the screen state, as the entry view reads it; past start-up and the title
// screen the line editor, the panel's cursor loop and the save of a line
// write it.
extern uint8_t record_modified, new_line, line_edited;

// The line editor hands over each changed line; a save writes exactly these
// bytes, at the offset the line was opened from.
void hold_new_line(const ComboRecord& line);
void hold_rewrite(int32_t offset, const ComboRecord& line);  // one per listed line; the last text counts
const ComboRecord* held_new_line();               // nullptr unless new_line is 1
const ComboRecord* held_rewrite(int32_t offset);  // nullptr unless that line waits
// The Edit command: what an earlier visit to the edit menu left unsaved is dropped.
void drop_held_edits();

// "sAve": writes everything that waits, in the order tlsc.idx (new strokes
// only), tarnelo3.dat, tlrad.idx, tlpy.idx, tlgb.idx, then tlcombos.dat and
// tlcombos.dex for a new line and tlcombos.dat for edited ones, as one commit:
// all of it or, when a step fails, none. Then the work area is cleared and the
// entry under edit drawn again as the files now hold it, with the save's first
// problem on the message window's last row.
void save_edits();
// Before the compound-word list is shown (it shows other entries): the entry
// under edit alone, when it waits; nothing is drawn again.
void save_entry_first();
// At start-up: an empty tlcombos.dat (one just made) gets its header line
// and the line's index entry, as tlredex writes them.
void start_combos_file();

void save_reset();
