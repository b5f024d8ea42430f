// STUB: to be replaced by the real implementation.
#include "lookup/search.h"
ResultList results;
CharacterRecord record_buffer;
RecordOffset selected_offset;
ZoneId next_zone_id = 20;
int32_t results_matched;
int32_t result_capacity() { return 180; }
void add_result(RecordOffset) {}
void search_radical() {}
void search_pinyin() {}
void search_stroke_count(int16_t) {}
void search_gbcode(const uint8_t*) {}
void show_results() {}
RecordOffset pick_result() { return 0; }
void search_reset() {}
