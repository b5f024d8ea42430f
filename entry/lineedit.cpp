// STUB: to be replaced by the real implementation.
#include "entry/lineedit.h"
ComboResume combo_resume;
void open_new_combo() {}
void open_combo() {}
int edit_combo_line(int) { return 0; }
void start_combo_lookup() {}
void end_combo_lookup() {}
void append_combo() {}
void rewrite_combo() {}
void lineedit_reset() {}
