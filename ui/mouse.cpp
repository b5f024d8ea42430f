// SPDX-License-Identifier: GPL-2.0-or-later
// The pointer handler and the program's thin layer over the mouse driver.
#include "ui/mouse.h"

#include "ui/keys.h"
#include "ui/platform.h"
#include "ui/zones.h"

uint16_t pointer_event = 0, pointer_buttons = 0, pointer_x = 0, pointer_y = 0;
uint8_t pointer_column = 0, pointer_row = 0;
int16_t event_mask = EVENTS_PRESSES;
uint16_t pointer_shown = 0;
uint8_t handler_busy = 0;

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
    if (current_zone == ZONE_BACKGROUND) unread_key(KEY_ENTER);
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

void mouse_reset_state() {
    pointer_event = pointer_buttons = pointer_x = pointer_y = 0;
    pointer_column = pointer_row = 0;
    event_mask = EVENTS_PRESSES;
    pointer_shown = 0;
    handler_busy = 0;
}
