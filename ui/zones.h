// The hot-zone map: every clickable thing on the screen is a rectangle of text
// cells registered under a ZoneId; the pointer handler (ui/mouse.h) turns a
// pointer event into the zone under it (the current zone), which the event loop
// and the inner loops poll.
#pragma once
#include <cstdint>

using ZoneId = uint8_t;

enum : ZoneId {
    ZONE_BACKGROUND = 0,    // a click is delivered as Enter
    ZONE_PANEL = 19,        // compound-word panel; first radical-chart cell
    ZONE_FIRST_DYNAMIC = 20,
    ZONE_PAGE_UP = 200,
    ZONE_PAGE_DOWN = 201,
    ZONE_EXIT_TO_DOS = 254,
    ZONE_NONE = 255,
};

extern ZoneId* zone_map;          // 30 x 80 cells, row-major; created by init_display
extern volatile ZoneId current_zone;  // zone of the last pointer event; 255 = none pending

bool zone_map_create();           // every cell 255; false when it cannot be allocated
void zone_map_free();
ZoneId zone_at(int row, int col); // 1-based; 255 outside the map
void zone_fill(int16_t c1, int16_t r1, int16_t c2, int16_t r2, ZoneId id);

void zones_reset();               // state at process start (map freed)
