// STUB: to be replaced by the real implementation.
#include "ui/platform.h"
#include "ui/backend.h"
bool key_ready() { return false; }
int read_key() { return 27; }
bool unread_key(int) { return true; }
void flush_keys() {}
void beep() {}
void keyboard_push(int) {}
void platform_idle() {}
[[noreturn]] void platform_exit(int status) { backend_exit(status); }
