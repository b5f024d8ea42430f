// STUB: to be replaced by the real implementation.
#include "app/loop.h"
void poll_events() {}
void dispatch(uint8_t) {}
uint8_t lookup_menu_key(int) { return 0; }
uint8_t edit_menu_key(int) { return 0; }
