// SPDX-License-Identifier: GPL-2.0-or-later
// The radical chart and the current radical record.
#pragma once
#include <cstdint>

#include "data/records.h"

extern RadicalChartEntry current_radical;  // read by the chart, find_radical and the radical search

void show_radical_chart();
bool find_radical(int16_t n);  // false (buffer unchanged) when no chart record carries n

void radicals_reset();
