// STUB: to be replaced by the real implementation.
#include "app/startup.h"
#include "ui/platform.h"
char list_context = 'c';
int16_t menu_level = 0;
int16_t charsize = 96;
uint8_t screen_columns = 80, screen_rows = 30;
int tarnelo_main() { platform_exit(1); }
void init_display() {}
void open_data_files() {}
void show_title() {}
void show_record_count() {}
[[noreturn]] void require_vga_mouse() { platform_exit(1); }
[[noreturn]] void shutdown() { platform_exit(1); }
void error_report(const char*) {}
void wait_for_key() {}
void reset_program_state() {}
void startup_reset() {}
