// SPDX-License-Identifier: GPL-2.0-or-later
#include "lookup/search.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "data/fileio.h"
#include "data/streams.h"
#include "lookup/entryview.h"
#include "lookup/radicals.h"
#include "lookup/scan/find.h"
#include "lookup/strokes.h"
#include "ui/glyphs.h"
#include "ui/mouse.h"
#include "ui/linereader.h"
#include "ui/platform.h"
#include "ui/screen.h"

ResultList results;
CharacterRecord record_buffer;
RecordOffset selected_offset;
std::vector<RecordOffset> all_matches;
int32_t results_first;

namespace {

constexpr int kCellsPerColumn = 11;
constexpr int kCellsFullArea = 19 * kCellsPerColumn;    // x up to 591
constexpr int kCellsBesidePanel = 9 * kCellsPerColumn;  // x up to 271
constexpr int32_t kListSize = int32_t(sizeof results.offsets / sizeof results.offsets[0]);

// The cells of the last search: of all_matches, the first record of each
// character (GB code), in their order. A record without a code, or one that
// cannot be read, is a cell of its own.
std::vector<RecordOffset> cells;

int first_grid_id() { return std::max<int>(ZONE_FIRST_DYNAMIC, next_zone_id); }

void start_results() {
    results.count = 0;
    results_first = 0;
    all_matches.clear();
    cells.clear();
}

// The GB code of each match comes from tlgb.idx, whose entry k describes
// record k: one read of the entries that span the matches, where a record
// read per match would cost a system call each (tens of thousands on a large
// dictionary). An entry that does not name its record (a stale or damaged
// index) is checked against the record itself.
std::vector<GbIndexEntry> gb_entries;  // kept between searches, as all_matches

void make_cells() {
    cells.clear();
    if (all_matches.empty()) return;
    const auto [low, high] = std::minmax_element(all_matches.begin(), all_matches.end());
    const int64_t first = std::max<int64_t>(0, record_number(*low)), last = std::max<int64_t>(first, record_number(*high));
    gb_entries.resize(size_t(last - first + 1));
    const long got = tl_pread(xgbidxptr, gb_entries.data(), gb_entries.size() * sizeof(GbIndexEntry),
                              first * int64_t(sizeof(GbIndexEntry)));
    const int64_t have = got < 0 ? 0 : got / long(sizeof(GbIndexEntry));
    std::vector<bool> seen(1 << 16);
    const int64_t length = tl_size(xcharfileptr);
    CharacterRecord r;
    for (RecordOffset offset : all_matches) {
        const int64_t k = int64_t(record_number(offset)) - first;
        uint8_t code[2] = {0, 0};
        if (k >= 0 && k < have && gb_entries[size_t(k)].coffset == offset) {
            code[0] = gb_entries[size_t(k)].gbcode[0];
            code[1] = gb_entries[size_t(k)].gbcode[1];
        } else if (read_record(xcharfileptr, offset, r, length) == RECORD_READ) {
            code[0] = uint8_t(r.gbcode[0]);
            code[1] = uint8_t(r.gbcode[1]);
        }
        if (code[0] != 0) {
            const size_t c = size_t(code[0]) << 8 | code[1];
            if (seen[c]) continue;
            seen[c] = true;
        }
        cells.push_back(offset);
    }
}

// The screen of cells that starts at first.
void fill_screen(int32_t first, int32_t capacity) {
    results_first = first;
    results.count = std::min<int32_t>(std::max(capacity, 0), int32_t(cells.size()) - first);
    std::copy_n(cells.begin() + first, results.count, results.offsets);
}

// The end of every index search: a failed seek or read is reported (what was
// found before it stays), then the matches become the results and are shown.
void show_scan(ScanEnd end, const char* seek_error) {
    if (end == SCAN_FAILED) {
        error_report(seek_error);
        wait_for_key();
    }
    set_results();
    show_results();
}

}  // namespace

int32_t result_capacity() {
    int32_t by_ids = std::max(0, int(ZONE_PAGE_UP) - first_grid_id());
    int32_t on_screen = list_context == 'b' ? kCellsBesidePanel : kCellsFullArea;
    return std::min({by_ids, on_screen, kListSize});
}

int32_t results_matched() { return int32_t(cells.size()); }

std::vector<RecordOffset>& new_matches() {
    start_results();
    return all_matches;
}

void set_results() {
    make_cells();
    fill_screen(0, result_capacity());
}

bool page_results(int direction) {
    const int32_t capacity = result_capacity();
    const int32_t total = results_matched();
    if (capacity <= 0 || direction == 0) return false;
    const int32_t first = results_first + (direction > 0 ? capacity : -capacity);
    if (first < 0 || first >= total) return false;
    fill_screen(first, capacity);
    show_results();
    return true;
}

void search_radical() {
    // The chart cell clicked names a record of the screen shown; any other zone names no radical.
    int record = chart_record_at(current_zone);
    long at = long(record) * long(sizeof(RadicalChartEntry));
    if (record < 0 || !tl_valid_offset(xradchartptr, at, sizeof(RadicalChartEntry)))
        return;
    strokes_drawn = 0;
    if (!tl_seek(xradchartptr, at)) {
        // The search goes on with the radical already loaded.
        error_report("Rad index seek error");
        wait_for_key();
    } else {
        RadicalChartEntry entry;
        if (tl_read(&entry, sizeof entry, xradchartptr) != sizeof entry) return;
        current_radical = entry;
    }
    show_scan(scan_radical(xradidxptr, database_records(xcharfileptr), current_radical.chart_radical, new_matches()),
              "Radical index seek error");
}

void search_pinyin() {
    strokes_drawn = 0;
    draw_digit_pad();
    draw_letter_pad();
    open_message_window();
    out_text("Enter Pinyin romanization or <ENTER> to cancel:                ");
    text_position(1, 49);
    char key[10];
    pinyin_key(read_pinyin(), key);
    start_results();
    if (key[0] == 0) {
        clear_work();
        return;
    }
    show_scan(scan_pinyin(xpyidxptr, database_records(xcharfileptr), key, new_matches()),
              "Pinyin index seek error");
}

void search_stroke_count(int16_t n) {
    start_results();
    if (n == 0) {
        clear_work();
        return;
    }
    show_scan(scan_stroke_count(xscidxptr, database_records(xcharfileptr), n, new_matches()),
              "Stroke-count index seek error");
}

void search_gbcode(const uint8_t* code) {
    if (!code) code = read_gbcode();
    start_results();
    strokes_drawn = 0;
    if (code[0] == 0) {
        clear_work();
        return;
    }
    show_scan(scan_gbcode(xgbidxptr, database_records(xcharfileptr), code, new_matches()),
              "Guobiao index seek error");
}

void search_english() {
    strokes_drawn = 0;
    open_message_window();
    out_text("Enter an English word or <ENTER> to cancel: ");
    char word[21];
    std::snprintf(word, sizeof word, "%s", read_english());
    start_results();
    // Blanks at either end are no part of the word.
    char* start = word;
    while (*start == ' ') ++start;
    for (size_t n = std::strlen(start); n > 0 && start[n - 1] == ' '; --n) start[n - 1] = 0;
    if (start[0] == 0) {
        clear_work();
        return;
    }
    std::vector<RecordOffset>& found = new_matches();
    if (!scan_english(xcharfileptr, start, found)) {
        error_report("main dbf read error");
        wait_for_key();
    }
    set_results();
    show_results();
}

void show_results() {
    if (list_context != 'b') list_context = 'c';
    const int first_id = first_grid_id();
    // The list never holds more than the grid shows.
    results.count = std::clamp(results.count, 0, std::min(kListSize, result_capacity()));
    // A later screen is a grid even when it holds one cell.
    const bool grid = results.count > 1 || results_first > 0;
    if (list_context == 'b') clear_left_work();
    else clear_work();
    mouse_hide();
    int unreadable = 0;
    if (grid) {
        const int64_t length = tl_size(xcharfileptr);  // once for the whole screen
        for (int32_t i = 0; i < results.count; ++i) {
            const int x = 15 + 32 * (i / kCellsPerColumn), y = 32 + 32 * (i % kCellsPerColumn);
            // A record that cannot be read leaves its cell empty; the cell keeps
            // its place and its zone, so the cells after it stay where they are.
            if (read_record(xcharfileptr, results.offsets[i], record_buffer, length) != RECORD_READ) {
                error_report("Can't access this record.");
                ++unreadable;
            } else if (record_buffer.gbcode[0] == 0) {
                // No GB code: the character is shown by its radical.
                if (find_radical(record_buffer.rad_num)) draw_radical(current_radical.chart_bitmap, 15, x, y);
            } else {
                draw_glyph24(record_buffer.gbcode, y, x);
            }
            zone_fill(int16_t(x / 8 + 1), int16_t(y / 16 + 1), int16_t((x + 24) / 8 + 1),
                      int16_t((y + 24) / 16 + 1), ZoneId(first_id + i));
        }
    }
    grid_shown = grid ? 1 : 0;
    if (!grid && results.count == 1) {
        selected_offset = results.offsets[0];
        show_entry(selected_offset);
    } else {
        open_message_window();
        char line[64];
        std::snprintf(line, sizeof line, "%d records read.\n", int(results.count));
        out_text(line);
        const int32_t total = results_matched();
        if (list_context == 'b' && results.count < total) {
            // Beside the compound-word panel the Page keys page the panel.
            std::snprintf(line, sizeof line, "%d more matches not shown.\n", int(total - results.count));
            out_text(line);
        } else if (results_first > 0 || results.count < total) {
            // Which screen this is, and the keys to the others.
            const bool more = results_first + results.count < total, back = results_first > 0;
            std::snprintf(line, sizeof line, "cells %d-%d of %d;%s%s%s\n", int(results_first + 1),
                          int(results_first + results.count), int(total), more ? " <Page Up> more" : "",
                          more && back ? "," : "", back ? " <Page Down> back" : "");
            out_text(line);
        }
        // The reports above are cleared with the window; the count stays.
        if (unreadable > 0) {
            std::snprintf(line, sizeof line, "%d of them could not be read (empty cells).\n", unreadable);
            out_text(line);
        }
        out_text("select a listed character for its dictionary entry.");
    }
    strokes_drawn = 0;
    mouse_show();
}

RecordOffset pick_result() {
    const int cell = int(current_zone) - first_grid_id();
    if (cell < 0 || cell >= results.count || cell >= kListSize) return -1;
    selected_offset = results.offsets[cell];
    return selected_offset;
}

void search_reset() {
    std::memset(&results, 0, sizeof results);
    std::memset(&record_buffer, 0, sizeof record_buffer);
    selected_offset = 0;
    results_first = 0;
    all_matches.clear();
    all_matches.shrink_to_fit();
    cells.clear();
    cells.shrink_to_fit();
    gb_entries.clear();
    gb_entries.shrink_to_fit();
}
