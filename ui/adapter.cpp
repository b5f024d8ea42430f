// STUB: to be replaced by the real implementation.
#include "ui/platform.h"
#include "ui/backend.h"
bool screen_dirty = false;
bool set_video_mode(int) { return true; }
void video_config(int* w, int* h) { *w = 640; *h = 480; }
void text_window(int, int, int, int) {}
void text_position(int, int) {}
void get_text_position(int* r, int* c) { *r = 1; *c = 1; }
void text_color(int) {}
void draw_color(int) {}
void out_text(const char*) {}
void out_char(int) {}
void fill_rect(int, int, int, int) {}
void frame_rect(int, int, int, int) {}
void draw_line(int, int, int, int) {}
void plot(int, int) {}
void set_viewport(int, int, int, int) {}
void set_clip(int, int, int, int) {}
void clear_screen(int) {}
void text_cursor(bool) {}
void plane_mask(int) {}
void write_mode(int) {}
void bit_mask(int) {}
uint8_t video_read(long) { return 0; }
void video_write(long, uint8_t) {}
int pixel_at(int, int) { return 0; }
void compose_frame(uint8_t*) {}
void platform_reset() {}
