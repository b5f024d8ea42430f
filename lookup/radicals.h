// SPDX-License-Identifier: GPL-2.0-or-later
// The radical chart and the current radical record.
#pragma once
#include <cstdint>

#include "data/records.h"
#include "ui/zones.h"

extern RadicalChartEntry current_radical;  // read by the chart, find_radical and the radical search

// The chart has two screens: the file's first 235 records (the radicals in
// number order, then simplified forms), and the side and simplified forms
// after them. Page Up shows the second, Page Down (or the second screen's
// "<Page Down>" caption) the first.
extern int chart_screen;  // 0 or 1, the screen shown last

void show_radical_chart();  // the first screen
// Runs a page key or the caption on the chart; false for anything else, a
// chart cell among them (on the first screen cells take ids 200 and 201 too).
bool turn_chart(int code, ZoneId zone);
// The chart record a cell's zone names on the screen shown; -1 for an id no
// cell takes.
int chart_record_at(ZoneId zone);
bool find_radical(int16_t n);  // false (buffer unchanged) when no chart record carries n

void radicals_reset();
