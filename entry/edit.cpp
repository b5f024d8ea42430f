// STUB: to be replaced by the real implementation.
#include "entry/edit.h"
RecordOffset current_offset;
uint8_t edit_mode, record_modified, new_line, line_edited, combo_saved = 1, combo_list_mode;
void draw_edit_menu() {}
void edit_fields() {}
void save_record() {}
void command_edit() {}
void command_save() {}
void command_text() {}
void command_strokes() {}
void command_edit_combos() {}
void edit_reset() {}
