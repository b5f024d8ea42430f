// SPDX-License-Identifier: GPL-2.0-or-later
// The pointer: the handler the mouse driver calls, the pointer record it
// writes, and the program's services over the driver (show, hide, move, limit).
#pragma once
#include <cstdint>

#include "ui/platform.h"

// Event masks for mouse_handler: left presses only (idle), or every event
// (while a stroke is drawn, so the trace follows the pointer).
enum : int16_t { EVENTS_PRESSES = MOUSE_LEFT_DOWN, EVENTS_ALL = MOUSE_MOVED | MOUSE_BUTTON_EVENTS };

// Pointer record, written by pointer_handler (and partly by mouse_move).
extern uint16_t pointer_event, pointer_buttons, pointer_x, pointer_y;
extern uint8_t pointer_column, pointer_row;
extern int16_t event_mask;        // events reported to the handler: EVENTS_PRESSES or EVENTS_ALL
extern uint16_t pointer_shown;    // 1 while the pointer is shown
extern uint8_t handler_busy;      // set while a handler call runs

void pointer_handler(int event, int buttons, int x, int y);  // the driver's callback
void mouse_handler(int mask);     // installs pointer_handler with mask
int mouse_reset();                // 0 without a driver
void mouse_show();                // not nesting
void mouse_hide();
void mouse_move(int x, int y);
void mouse_limit(int x1, int y1, int x2, int y2);

void mouse_reset_state();         // pointer record and flags at process start
