// SPDX-License-Identifier: GPL-2.0-or-later
// The mouse driver: pointer state, limits, visibility and the event handler.
// Backends feed raw events through mouse_event; the driver clamps them to the
// screen and to the limits in force, then calls the installed handler for the
// events its mask selects.
#include <algorithm>

#include "ui/backend.h"
#include "ui/platform.h"

namespace {
constexpr int kMaxX = 639, kMaxY = 479;

// Written by the mousedrv_* calls and by mouse_event.
int drv_buttons = 0;
int drv_x = 320, drv_y = 240;
int limit_x1 = 0, limit_x2 = kMaxX, limit_y1 = 0, limit_y2 = kMaxY;
bool drv_shown = false;
MouseHandlerFn drv_handler = nullptr;
int drv_mask = 0;

void clamp_position(int* x, int* y) {
    *x = std::clamp(std::clamp(*x, 0, kMaxX), limit_x1, limit_x2);
    *y = std::clamp(std::clamp(*y, 0, kMaxY), limit_y1, limit_y2);
}

// The pointer was shown or hidden: the display's cursor follows, or the
// picture, which has the arrow drawn in, is redrawn.
void pointer_changed() {
    if (backend_shows_pointer())
        backend_pointer_shown(drv_shown);
    else
        screen_dirty = true;
}

void reset_limits() {
    limit_x1 = 0; limit_x2 = kMaxX;
    limit_y1 = 0; limit_y2 = kMaxY;
}
}  // namespace

// Like the driver's reset call: pointer hidden, handler removed, position at
// the centre, limits the whole screen.
bool mousedrv_reset() {
    if (!backend_has_pointer()) return false;
    const bool was_shown = drv_shown;
    mousedrv_reset_state();
    if (was_shown) pointer_changed();
    return true;
}

void mousedrv_show() {
    if (drv_shown) return;
    drv_shown = true;
    pointer_changed();
}

void mousedrv_hide() {
    if (!drv_shown) return;
    drv_shown = false;
    pointer_changed();
}

void mousedrv_state(int* buttons, int* x, int* y) {
    *buttons = drv_buttons;
    *x = drv_x;
    *y = drv_y;
}

void mousedrv_set_position(int x, int y) {
    clamp_position(&x, &y);
    drv_x = x;
    drv_y = y;
    backend_warp(x, y);
    if (drv_shown && !backend_shows_pointer()) screen_dirty = true;
}

// A reversed pair is taken in order; the position moves inside the new range.
void mousedrv_limit_x(int x1, int x2) {
    if (x1 > x2) std::swap(x1, x2);
    limit_x1 = std::clamp(x1, 0, kMaxX);
    limit_x2 = std::clamp(x2, 0, kMaxX);
    drv_x = std::clamp(drv_x, limit_x1, limit_x2);
}

void mousedrv_limit_y(int y1, int y2) {
    if (y1 > y2) std::swap(y1, y2);
    limit_y1 = std::clamp(y1, 0, kMaxY);
    limit_y2 = std::clamp(y2, 0, kMaxY);
    drv_y = std::clamp(drv_y, limit_y1, limit_y2);
}

void mousedrv_install(MouseHandlerFn fn, int mask) {
    drv_handler = fn;
    drv_mask = mask;
}

void mouse_event(int event, int buttons, int x, int y) {
    const int raw_x = x, raw_y = y;
    clamp_position(&x, &y);
    // The display draws the pointer where the hand put it: inside the limits
    // it is moved back to where the driver holds it, so what the user sees is
    // where a click lands.
    if (drv_shown) {
        if (backend_shows_pointer()) {
            if (x != raw_x || y != raw_y) backend_warp(x, y);
        } else if (x != drv_x || y != drv_y) {
            screen_dirty = true;  // the arrow drawn in the picture moved
        }
    }
    drv_buttons = buttons & 3;
    drv_x = x;
    drv_y = y;
    if (drv_handler && (event & drv_mask)) drv_handler(event, drv_buttons, x, y);
}

bool mousedrv_pointer_visible(int* x, int* y) {
    *x = drv_x;
    *y = drv_y;
    return drv_shown;
}

void mousedrv_reset_state() {
    drv_buttons = 0;
    drv_x = 320;
    drv_y = 240;
    reset_limits();
    drv_shown = false;
    drv_handler = nullptr;
    drv_mask = 0;
}
