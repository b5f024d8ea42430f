// STUB: to be replaced by the real implementation.
#include "app/regions.h"
void draw_lookup_menu() {}
void clear_work() {}
void clear_upper_work() {}
void clear_left_work() {}
void open_message_window() {}
void draw_combos_button() {}
