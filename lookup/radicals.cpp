// STUB: to be replaced by the real implementation.
#include "lookup/radicals.h"
RadicalChartEntry current_radical;
void show_radical_chart() {}
bool find_radical(int16_t) { return false; }
void radicals_reset() {}
