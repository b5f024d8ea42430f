// The radical chart and the current radical record.
#pragma once
#include <cstdint>

#include "data/records.h"

extern RadicalChartEntry current_radical;  // read by the chart, find_radical and the radical search

void show_radical_chart();
void find_radical(int16_t n);

void radicals_reset();
