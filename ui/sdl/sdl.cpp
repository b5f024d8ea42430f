// STUB: to be replaced by the real implementation.
#include <cstdlib>
#include "ui/backend.h"
bool backend_open() { return false; }
void backend_close() {}
void backend_pump(bool) {}
void backend_present_if_dirty() {}
void backend_beep() {}
void backend_warp(int, int) {}
bool backend_has_pointer() { return true; }
[[noreturn]] void backend_exit(int status) { std::exit(status); }
