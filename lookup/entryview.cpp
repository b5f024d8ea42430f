// SPDX-License-Identifier: GPL-2.0-or-later
#include "lookup/entryview.h"

#include <cstdio>
#include <cstring>

#include "data/streams.h"
#include "lookup/radicals.h"
#include "lookup/search.h"
#include "ui/glyphs.h"
#include "ui/mouse.h"
#include "ui/platform.h"
#include "ui/screen.h"
#include "ui/zones.h"

namespace {

RecordOffset viewed_offset = -1;  // the entry show_entry drew last
uint32_t viewed_window = 0;       // in this opening of the message window

constexpr char kHeader[] = "Character  Radical  Pinyin    Tone  Meaning                  ";
constexpr char kStrokeLabel[] = "   Strokes: ";
static_assert(sizeof kHeader - 1 == 61 && sizeof kStrokeLabel - 1 == 12);

// Writes a text field of the record at (row, col) of the message window. The
// field is cut at its width if the file lacks the NUL, and control bytes are
// shown as blanks so that a damaged record cannot move or scroll the text.
template <size_t N>
void write_field(int row, int col, const char (&field)[N]) {
    char text[N + 1];
    size_t n = 0;
    for (; n < N && field[n]; ++n) {
        unsigned char c = static_cast<unsigned char>(field[n]);
        text[n] = c < 0x20 ? ' ' : char(c);
    }
    text[n] = 0;
    text_position(row, col);
    out_text(text);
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
