// SPDX-License-Identifier: GPL-2.0-or-later
// The edit menu: the edit commands of the dispatcher, over the entry under
// edit and its save (entry/save.h).
#include "entry/edit.h"

#include "entry/comboedit.h"
#include "entry/combos.h"
#include "entry/fieldedit.h"
#include "entry/save.h"
#include "lookup/entryview.h"
#include "lookup/search.h"
#include "lookup/strokes.h"
#include "ui/screen.h"

void command_edit() {
    drop_held_edits();
    clear_upper_work();
    edit_mode = 1;
    if (selected_offset != 0) {
        current_offset = selected_offset;
        show_entry(current_offset);
    }
    load_edit_record();
    draw_edit_menu();
}

void command_save() { save_edits(); }

void command_text() {
    clear_upper_work();
    show_entry(current_offset);  // unsaved changes of the fields are dropped
    load_edit_record();
    edit_fields();
}

void command_strokes() {
    clear_upper_work();
    if (record_modified == 0) {
        show_entry(current_offset);
        load_edit_record();
    }
    open_stroke_pad();
}

void command_edit_combos() {
    // The line editor shows other entries: pending changes are written first.
    save_entry_first();
    load_combos(current_offset);
    show_combo_page(0);
    browse_combos();
}
