// SPDX-License-Identifier: GPL-2.0-or-later
// The hot-zone map: every clickable thing on the screen is a rectangle of text
// cells registered under a ZoneId; the pointer handler (ui/mouse.h) turns a
// pointer event into the zone under it (the current zone), which the event loop
// and the inner loops poll.
#pragma once
#include <cstdint>

using ZoneId = uint8_t;

// The fixed zones. Zones 1-18 are commands: a click on the label and its
// Alt-key shortcut run the same one.
enum : ZoneId {
    ZONE_BACKGROUND = 0,    // a click is delivered as Enter
    CMD_TRACK_STROKE = 1,   // the stroke pad's drawing area
    CMD_DRAWING = 2,        // "Drawing": the stroke pad
    CMD_RADICAL = 3,        // "Radical": the radical chart
    CMD_PINYIN = 4,         // "Pinyin"
    CMD_STROKE_COUNT = 5,   // "Stroke-count"
    CMD_GUOBIAO = 6,        // "Guobiao"
    CMD_VOID = 7,           // "Void": the stroke pad anew
    CMD_DONE = 8,           // "eXit/done": the strokes drawn
    CMD_LOOKUP = 9,         // "[Lookup]" of the compound-word line editor
    CMD_EXIT = 10,          // "EXIT", and ESC
    CMD_COMBOS_LIST = 11,   // "[coMbos list]": back to the line editor
    CMD_EDIT = 12,          // "[ Edit ]"
    CMD_SAVE = 13,          // "sAve"
    CMD_NEAREST = 14,       // Alt-N: the nearest stroke orders (no label carries it)
    CMD_TEXT = 15,          // "Text": the field editor
    CMD_STROKES = 16,       // "strOkes": the stroke pad for the entry under edit
    CMD_EDIT_COMBOS = 17,   // "comBos" of the edit menu: the line editor
    CMD_COMBOS = 18,        // "[comBos]" beside an entry: its compound words
    ZONE_PANEL = 19,        // compound-word panel; first radical-chart cell
    ZONE_FIRST_DYNAMIC = 20,
    ZONE_PAGE_UP = 200,
    ZONE_PAGE_DOWN = 201,
    // 202-209: the other readings listed under an entry. The radical chart's
    // cells reach these numbers too; the list on the screen tells them apart.
    ZONE_FIRST_READING = 202,
    ZONE_LAST_READING = 209,
    ZONE_EXIT_TO_DOS = 254,
    ZONE_NONE = 255,
};

constexpr int kZoneRows = 30, kZoneCols = 80;
extern ZoneId* zone_map;          // kZoneRows x kZoneCols cells, row-major; created by init_display
extern volatile ZoneId current_zone;  // zone of the last pointer event; 255 = none pending

bool zone_map_create();           // every cell 255; false when it cannot be allocated
void zone_map_free();
ZoneId zone_at(int row, int col); // 1-based; 255 outside the map
void zone_fill(int16_t c1, int16_t r1, int16_t c2, int16_t r2, ZoneId id);

void zones_reset();               // state at process start (map freed)
