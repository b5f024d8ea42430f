// STUB: to be replaced by the real implementation.
#include <cstdlib>
#include "ui/backend.h"
#include "ui/headless.h"
bool backend_open() { return true; }
void backend_close() {}
void backend_pump(bool) { throw ScriptDone{}; }
void backend_present_if_dirty() {}
void backend_beep() {}
void backend_warp(int, int) {}
bool backend_has_pointer() { return true; }
[[noreturn]] void backend_exit(int status) { throw ProgramExit{status}; }
void headless_reset() {}
void headless_set_display(bool) {}
void headless_set_mouse(bool) {}
void script_key(int) {}
void script_text(const char*) {}
void script_ext(int) {}
void script_alt(char) {}
void script_press(int, int) {}
void script_move(int, int) {}
void script_release(int, int) {}
void script_click(int, int) {}
void script_drag(const std::vector<std::pair<int, int>>&) {}
size_t script_pending() { return 0; }
int headless_beeps() { return 0; }
std::string headless_text_row(int) { return std::string(80, ' '); }
bool headless_write_png(const char*) { return false; }
bool headless_pointer_shown() { return false; }
