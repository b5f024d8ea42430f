// SPDX-License-Identifier: GPL-2.0-or-later
#include "lookup/entryview.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "data/fileio.h"
#include "data/streams.h"
#include "lookup/radicals.h"
#include "lookup/scan/find.h"
#include "lookup/search.h"
#include "ui/glyphs.h"
#include "ui/mouse.h"
#include "ui/platform.h"
#include "ui/screen.h"
#include "ui/zones.h"

namespace {

RecordOffset viewed_offset = -1;  // the entry show_entry drew last
uint32_t viewed_window = 0;       // in this opening of the message window
// Every record of the viewed character, the viewed one among them, in index
// order; and those of the others listed on the readings line, by zone.
std::vector<RecordOffset> viewed_readings;
std::vector<RecordOffset> listed_readings;

constexpr char kHeader[] = "Character  Radical  Pinyin    Tone  Meaning                  ";
constexpr char kStrokeLabel[] = "   Strokes: ";
constexpr char kReadingsLabel[] = "other readIngs:";
// The row the view leaves free, and its last column that no text wraps from.
constexpr int kReadingsRow = 4, kLastColumn = 76;
static_assert(sizeof kHeader - 1 == 61 && sizeof kStrokeLabel - 1 == 12);

// A text field of the record as text: cut at its width if the file lacks the
// NUL, and control bytes shown as blanks so that a damaged record cannot move
// or scroll the text.
template <size_t N>
std::string field_text(const char (&field)[N]) {
    std::string text;
    for (size_t n = 0; n < N && field[n]; ++n)
        text += static_cast<unsigned char>(field[n]) < 0x20 ? ' ' : field[n];
    return text;
}

// Writes a text field of the record at (row, col) of the message window.
template <size_t N>
void write_field(int row, int col, const char (&field)[N]) {
    text_position(row, col);
    out_text(field_text(field).c_str());
}

void write_number(int row, int col, const char* format, int a, int b = 0) {
    char text[16];
    std::snprintf(text, sizeof text, format, a, b);
    text_position(row, col);
    out_text(text);
}

// Reads the record at offset into record_buffer. A record that cannot be read
// (no whole record there, or the seek or read fails) leaves an empty record,
// never the previous character's data.
bool load_record(RecordOffset offset) {
    if (read_character(offset, record_buffer) == RECORD_READ) return true;
    std::memset(&record_buffer, 0, sizeof record_buffer);
    return false;
}

// The readings line of the record in record_buffer at offset: each other
// reading as pinyin and tone, as many as the row and the zones hold.
void show_readings(RecordOffset offset) {
    const CharacterRecord& viewed = record_buffer;
    if (viewed.gbcode[0] == 0 || !xgbidxptr) return;
    // A failed scan lists what it found.
    scan_gbcode(xgbidxptr, database_records(xcharfileptr), viewed.gbcode, viewed_readings);
    if (viewed_readings.size() < 2) return;
    const int64_t length = tl_size(xcharfileptr);
    text_position(kReadingsRow, 1);
    text_color(COLOR_LIGHT_GREY);
    out_text(kReadingsLabel);
    int col = int(sizeof kReadingsLabel) + 1;
    for (RecordOffset other : viewed_readings) {
        if (other == offset) continue;
        CharacterRecord r;
        if (read_record(xcharfileptr, other, r, length) != RECORD_READ) continue;
        const std::string text = field_text(r.char_pinyin) + field_text(r.char_tone);
        const int last = col + int(text.size()) - 1;
        if (last > kLastColumn || ZONE_FIRST_READING + int(listed_readings.size()) > ZONE_LAST_READING) break;
        text_color(COLOR_YELLOW);
        text_position(kReadingsRow, col);
        out_text(text.c_str());
        const int16_t row = MESSAGE_TOP - 1 + kReadingsRow;
        zone_fill(int16_t(col + MESSAGE_LEFT - 1), row, int16_t(last + MESSAGE_LEFT - 1), row,
                  ZoneId(ZONE_FIRST_READING + listed_readings.size()));
        listed_readings.push_back(other);
        col = last + 3;
    }
}

RecordOffset show_reading(RecordOffset offset) {
    selected_offset = offset;
    show_entry(offset);
    return offset;
}

}  // namespace

void show_entry(RecordOffset offset) {
    mouse_hide();
    const bool readable = load_record(offset);
    if (combo_list_mode == 1) draw_combos_button();
    open_message_window();
    viewed_offset = readable ? offset : -1;
    viewed_window = message_window_count;

    text_color(COLOR_LIGHT_GREY);
    text_position(1, 1);
    out_text(kHeader);
    text_position(5, 26);
    out_text(kStrokeLabel);
    text_position(1, 70);
    if (edit_mode == 0) {
        out_text("[comBos]");
        zone_fill(71, 25, 79, 25, CMD_COMBOS);
    }
    // "[Write]" follows "[comBos]" directly; the row is then full, so it
    // wraps to the next row, where it has no zone.
    if (combo_saved == 0 && combo_list_mode == 0) {
        text_color(COLOR_LIGHT_RED);
        out_text("[Write]");
        zone_fill(71, 25, 79, 25, CMD_COMBOS);
    }

    const CharacterRecord& r = record_buffer;
    text_color(COLOR_YELLOW);
    write_number(5, 1, "%x%x", r.gbcode[0], r.gbcode[1]);
    write_number(5, 12, "%d", r.rad_num);
    write_field(3, 21, r.char_pinyin);
    write_field(3, 31, r.char_tone);
    write_field(3, 37, r.char_means);
    write_number(5, 26, "%d", r.total_strokes);  // over the label's leading blanks
    write_field(5, 37, r.char_strokes);
    if (edit_mode == 0) {
        text_color(COLOR_LIGHT_RED);
        text_position(5, 70);
        out_text("[ Edit ]");
        zone_fill(73, 29, 77, 29, CMD_EDIT);
    }
    viewed_readings.clear();
    listed_readings.clear();
    if (readable && edit_mode == 0) show_readings(offset);
    if (!readable) {
        // Written after the view, on its free last row, so that it stays visible.
        text_color(COLOR_LIGHT_RED);
        text_position(6, 1);
        out_text("Can't access this record.");
    }

    // The images go last, over whatever text rows 26-27 hold.
    if (r.gbcode[0] != 0) draw_glyph24(r.gbcode, 408, 16);
    if (r.rad_num != 0 && find_radical(r.rad_num)) draw_radical(current_radical.chart_bitmap, 15, 104, 408);
    mouse_show();
}

RecordOffset entry_on_view() { return viewed_window == message_window_count ? viewed_offset : -1; }

RecordOffset show_listed_reading(int zone) {
    const int n = zone - ZONE_FIRST_READING;
    if (edit_mode != 0 || entry_on_view() < 0 || n < 0 || n >= int(listed_readings.size())) return -1;
    return show_reading(listed_readings[size_t(n)]);
}

RecordOffset show_next_reading() {
    const RecordOffset viewed = entry_on_view();
    if (edit_mode != 0 || viewed < 0 || listed_readings.empty()) return -1;
    const auto at = std::find(viewed_readings.begin(), viewed_readings.end(), viewed);
    if (at == viewed_readings.end() || at + 1 == viewed_readings.end()) return show_reading(viewed_readings.front());
    return show_reading(*(at + 1));
}
