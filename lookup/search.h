// SPDX-License-Identifier: GPL-2.0-or-later
// The index searches and the result grid.
#pragma once
#include <cstdint>
#include <vector>

#include "data/records.h"
#include "ui/zones.h"

struct ResultList {
    int32_t count;
    RecordOffset offsets[200];
};

extern ResultList results;          // filled by every search, in index order
extern CharacterRecord record_buffer;  // the record last read by a search, the grid or the entry view
extern RecordOffset selected_offset;   // the record chosen from the grid (or the single result)
// Every match of the last search, in order, a record per reading. The grid
// shows one cell per character, at its first match; results holds the screen
// of cells that starts at results_first (a cell's number).
extern std::vector<RecordOffset> all_matches;
extern int32_t results_first;
// The cells of the last search, shown or not (>= results.count): its matches
// with every character counted once.
int32_t results_matched();

// How many results the grid can show now: ids from next_zone_id stay below 200,
// cells stay on the screen (19 columns of 11, or 9 beside the compound-word
// panel), and never more than the list holds.
int32_t result_capacity();
// A new search's matches: all_matches emptied (its memory kept, so a large
// result fills pages already made), for the search to append to in order.
std::vector<RecordOffset>& new_matches();
// The matches appended as the results: one cell per character, the first
// screen of them in the list.
void set_results();

void search_radical();               // the chart cell is current_zone
void search_pinyin();
void search_stroke_count(int16_t n); // 0 cancels
void search_gbcode(const uint8_t* code);  // nullptr: ask for one; empty cancels
void search_english();               // asks for a word; empty cancels
void show_results();
// The next (direction +1) or previous (-1) screen of cells of the last search;
// false, with nothing drawn, when there is none.
bool page_results(int direction);
RecordOffset pick_result();          // the record of the clicked cell (current_zone); -1 when it names no cell

void search_reset();
