// STUB: to be replaced by the real implementation.
#include "ui/zones.h"
ZoneId* zone_map = nullptr;
volatile ZoneId current_zone = 255;
uint16_t pointer_event, pointer_buttons, pointer_x, pointer_y;
uint8_t pointer_column, pointer_row;
int16_t event_mask = 2;
uint16_t pointer_shown;
uint8_t handler_busy;
bool zone_map_create() { return true; }
void zone_map_free() {}
ZoneId zone_at(int, int) { return 255; }
void zone_fill(int16_t, int16_t, int16_t, int16_t, ZoneId) {}
void pointer_handler(int, int, int, int) {}
void mouse_handler(int) {}
int mouse_reset() { return 1; }
void mouse_show() {}
void mouse_hide() {}
void mouse_move(int, int) {}
void mouse_limit(int, int, int, int) {}
void zones_reset() {}
