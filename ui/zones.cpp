// The hot-zone map, the pointer handler and the program's thin layer over the
// mouse driver.
#include "ui/zones.h"

#include <algorithm>
#include <new>

#include "ui/platform.h"

namespace {
constexpr int kRows = 30, kCols = 80;
}  // namespace

ZoneId* zone_map = nullptr;
volatile ZoneId current_zone = ZONE_NONE;
uint16_t pointer_event = 0, pointer_buttons = 0, pointer_x = 0, pointer_y = 0;
uint8_t pointer_column = 0, pointer_row = 0;
int16_t event_mask = 2;
uint16_t pointer_shown = 0;
uint8_t handler_busy = 0;

bool zone_map_create() {
    if (!zone_map) zone_map = new (std::nothrow) ZoneId[kRows * kCols];
    if (!zone_map) return false;
    std::fill(zone_map, zone_map + kRows * kCols, ZoneId(ZONE_NONE));
    return true;
}

void zone_map_free() {
    delete[] zone_map;
    zone_map = nullptr;
}

ZoneId zone_at(int row, int col) {
    if (!zone_map || row < 1 || row > kRows || col < 1 || col > kCols) return ZONE_NONE;
    return zone_map[(row - 1) * kCols + (col - 1)];
}

// Callers keep the rectangle inside the map; one that strays is cut to it
// rather than written past the block.
void zone_fill(int16_t c1, int16_t r1, int16_t c2, int16_t r2, ZoneId id) {
    if (!zone_map) return;
    int row1 = std::max<int>(r1, 1), row2 = std::min<int>(r2, kRows);
    int col1 = std::max<int>(c1, 1), col2 = std::min<int>(c2, kCols);
    for (int r = row1; r <= row2; ++r)
        for (int c = col1; c <= col2; ++c) zone_map[(r - 1) * kCols + (c - 1)] = id;
}

namespace {
// The handler body: the pointer record, the cell, the current zone, and for
// the background an Enter in the push-back slot (dropped when the slot is full).
void pointer_handler_body(int event, int buttons, int x, int y) {
    pointer_event = uint16_t(event);
    pointer_buttons = uint16_t(buttons);
    pointer_x = uint16_t(x);
    pointer_y = uint16_t(y);
    pointer_column = uint8_t(x / 8 + 1);
    pointer_row = uint8_t(y / 16 + 1);
    current_zone = zone_at(pointer_row, pointer_column);
    if (current_zone == ZONE_BACKGROUND) unread_key(13);
}
}  // namespace

// The handler entry: a call that arrives while one runs is dropped.
void pointer_handler(int event, int buttons, int x, int y) {
    if (handler_busy) return;
    handler_busy = 1;
    pointer_handler_body(event, buttons, x, y);
    handler_busy = 0;
}

void mouse_handler(int mask) { mousedrv_install(pointer_handler, mask); }

int mouse_reset() {
    if (!mousedrv_reset()) return 0;
    pointer_shown = 0;  // the reset hid the pointer
    return 1;
}

void mouse_show() {
    if (pointer_shown) return;
    mousedrv_show();
    pointer_shown = 1;
}

void mouse_hide() {
    if (!pointer_shown) return;
    mousedrv_hide();
    pointer_shown = 0;
}

void mouse_move(int x, int y) {
    mousedrv_set_position(x, y);
    int b, px, py;
    mousedrv_state(&b, &px, &py);
    pointer_buttons = uint16_t(b);
    pointer_x = uint16_t(px);
    pointer_y = uint16_t(py);
}

void mouse_limit(int x1, int y1, int x2, int y2) {
    mousedrv_limit_y(y1, y2);
    mousedrv_limit_x(x1, x2);
}

void zones_reset() {
    zone_map_free();
    current_zone = ZONE_NONE;
    pointer_event = pointer_buttons = pointer_x = pointer_y = 0;
    pointer_column = pointer_row = 0;
    event_mask = 2;
    pointer_shown = 0;
    handler_busy = 0;
}
