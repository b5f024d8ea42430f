// SPDX-License-Identifier: GPL-2.0-or-later
// The hot-zone map: which zone each text cell of the screen belongs to.
#include "ui/zones.h"

#include <algorithm>
#include <new>

namespace {
constexpr int kRows = kZoneRows, kCols = kZoneCols;
}  // namespace

ZoneId* zone_map = nullptr;
volatile ZoneId current_zone = ZONE_NONE;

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

void zones_reset() {
    zone_map_free();
    current_zone = ZONE_NONE;
}
