// SPDX-License-Identifier: GPL-2.0-or-later
// The compound-word line editor: the cursor over the panel, one line of it
// typed over in place, hanzi inserted from the entry shown ("[Write]"), and
// lookups that return into the line. Each changed line is handed to the save,
// which keeps it until it is written.
//
// The line being edited is kept here, apart from combo_buffer: every page
// display reads into combo_buffer and the panel's page and cursor move with
// paging and browsing.
#include "entry/comboedit.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "data/fileio.h"
#include "data/gbtext.h"
#include "data/streams.h"
#include "entry/combos.h"
#include "entry/save.h"
#include "lookup/entryview.h"
#include "lookup/search.h"
#include "ui/keys.h"
#include "ui/mouse.h"
#include "ui/platform.h"
#include "ui/screen.h"
#include "ui/zones.h"

namespace {

// The line editor's state kept across a lookup started from it.
struct ComboResume {
    int16_t column, row, line, page;
    RecordOffset owner;
    uint8_t combotext[40];
};
ComboResume combo_resume;

constexpr int kModeNew = 1, kModeListed = 2;
constexpr int kLine = sizeof(ComboRecord);
// Bytes 0-37 take typed text; the cursor reaches column 39 but types nothing there.
constexpr int kLastTypedColumn = 38, kLastCursorColumn = 39;
constexpr int kLastTypedByte = kLastTypedColumn - 1;
constexpr int kTextColumns = 39;  // bytes 0-38 are shown; byte 39 is 0

// The open line edit (combo_saved 0): its text, its kind, and the slot it came from.
ComboRecord open_text;
int open_mode = kModeNew;
int32_t open_offset = -1;         // file offset of a listed line; -1 for a new one
int16_t open_page, open_line;     // the panel slot it was opened on
int16_t open_row = 1, open_column = 1;  // the cursor when the editor last ended

// A changing key: the open text becomes the line the next save writes.
void mark_changed() {
    combo_buffer = open_text;
    if (open_mode == kModeNew)
        hold_new_line(open_text);
    else
        hold_rewrite(open_offset, open_text);
}

// Draws the open text over its row of the panel (it differs from the file's
// when an unsaved edit is taken up again) and leaves the cursor where it was.
void redraw_open_line() {
    const int16_t row = combo_row, column = combo_column;
    combo_buffer = open_text;
    draw_combo_line();
    combo_row = row;
    combo_column = column;
    text_position(row, column);
}

// The line is read from its start as draw_combo_line reads it: a GB code byte
// (0xA1-0xFE) and the byte after it, whatever that is, are one character over
// two columns. The editor takes such a character as one unit, so that no key
// leaves half of one in the line, and no key types a single such byte: only
// "[Write]" puts a character of two bytes in.

// The first byte of the character that byte i belongs to: i itself, or i - 1
// when i is the second byte of a two-byte code.
int unit_start(const uint8_t* text, int i) {
    int j = 0;
    while (j < i) {
        const int next = j + (gb_byte(text[j]) ? 2 : 1);
        if (next > i) return j;
        j = next;
    }
    return i;
}

// The bytes of the character starting at byte i: 2 for a two-byte code.
int unit_width(const uint8_t* text, int i) {
    return i < kTextColumns && gb_byte(text[i]) ? 2 : 1;
}

// Byte b as the console shows it: it would ring on 7 and move on "\n".
int shown_char(uint8_t b) { return b == 7 || b == '\n' ? ' ' : b; }

// The open edit goes on in its own kind; otherwise the row decides.
void reopen() {
    if (combo_saved == 0 ? open_mode == kModeNew : combo_page * COMBO_SLOTS + combo_line > combo_count)
        open_new_combo();
    else
        open_combo();
}

// The panel's cursor: window rows 1-19 (line n at row 2n - 1), columns 1-40
// (screen column 79).
constexpr int kPanelLastRow = 2 * COMBO_SLOTS - 1, kPanelLastColumn = 40;

// A click while the panel waits for a key: EXIT and the page buttons act as
// their keys; a click on a line puts the cursor there and opens it, and one on
// the gap row above a line picks that line. Rows 22-23 would be a line 11
// that has no slot: they give line 10.
void panel_click(ZoneId zone) {
    if (zone == CMD_EXIT) {
        unread_key(KEY_ESC);
    } else if (zone == ZONE_PAGE_UP) {
        unread_key(SCAN_PAGE_UP);
    } else if (zone == ZONE_PAGE_DOWN) {
        unread_key(SCAN_PAGE_DOWN);
    } else if (zone >= ZONE_PANEL && zone < ZONE_PAGE_UP) {
        int row = (pointer_row / 2) * 2 - 1;
        int col = int(pointer_column) - 39;
        if (row < 1) row = 1;
        if (row > kPanelLastRow) row = kPanelLastRow;
        if (col < 1) col = 1;
        if (col > kPanelLastColumn) col = kPanelLastColumn;
        text_cursor(false);
        mouse_hide();
        text_position(row, col);
        read_back_combo_position();
        text_cursor(true);
        mouse_move(pointer_x, pointer_y + 32);
        mouse_show();
        unread_key(KEY_ENTER);
    }
}

// Up and Down move the cursor a line, the Page keys turn the page. The key's
// code alone is read, so the letters with the same codes act alike.
void move_panel_cursor(int key) {
    switch (key) {
    case SCAN_UP:
        if (combo_row >= 3) combo_row -= 2;
        text_position(combo_row, combo_column);
        break;
    case SCAN_DOWN:
        if (combo_row <= kPanelLastRow - 2) combo_row += 2;
        text_position(combo_row, combo_column);
        break;
    case SCAN_PAGE_UP:
    case SCAN_PAGE_DOWN:
        if (key == SCAN_PAGE_UP ? combo_page <= COMBO_PAGES - 2 : combo_page >= 1) {
            combo_page = int16_t(combo_page + (key == SCAN_PAGE_UP ? 1 : -1));
            text_position(1, 1);
            text_cursor(false);
            show_combo_page(combo_page);
            text_cursor(true);
        }
        break;
    default:
        break;
    }
}

}  // namespace

void browse_combos() {
    current_zone = ZONE_NONE;
    combo_saved = 1;
    flush_keys();
    text_position(1, 1);
    read_back_combo_position();
    text_color(COLOR_WHITE);
    text_cursor(true);
    zone_fill(1, 2, 38, 20, ZONE_BACKGROUND);

    bool escaped = false;
    int key = 0;
    do {
        wait_for_key_or_click(panel_click);
        key = read_key();
        if (key == 0) key = read_key();
        current_zone = ZONE_NONE;
        if (key == KEY_ESC) {
            key = KEY_ENTER;
            escaped = true;
        } else if (key != KEY_ENTER) {
            move_panel_cursor(key);
        }
        read_back_combo_position();
        combo_line = int16_t((combo_row + 1) / 2);
    } while (key != KEY_ENTER);

    text_color(COLOR_LIGHT_RED);
    text_cursor(false);
    if (escaped) {
        clear_upper_work();
        message_window_text();
        return;
    }
    draw_lookup_button();
    text_color(COLOR_LIGHT_RED);
    text_position(combo_row, combo_column);
    reopen();  // no edit is open here: the row decides
}

// A new line on a row below the listed ones. A new line that waits unsaved is
// taken up again rather than dropped, so that a second visit cannot lose it.
void open_new_combo() {
    if (combo_saved == 1) {
        open_offset = -1;
        open_page = combo_page;
        open_line = combo_line;
        if (const ComboRecord* held = held_new_line()) {
            open_text = *held;
            redraw_open_line();
        } else {
            open_text.indexer = current_offset;
            std::memset(open_text.combotext, ' ', sizeof open_text.combotext - 1);
            open_text.combotext[sizeof open_text.combotext - 1] = 0;
            combo_buffer = open_text;
        }
    }
    if (edit_combo_line(kModeNew) == 1) start_combo_lookup();
}

// The listed line under the cursor, read from the file, or its unsaved edit
// when one waits.
void open_combo() {
    if (combo_saved == 1) {
        if (combo_page < 0 || combo_page >= COMBO_PAGES || combo_line < 1 || combo_line > COMBO_SLOTS) {
            beep();
            return;
        }
        const int32_t offset = combo_offsets[combo_page][combo_line - 1];
        open_offset = offset;
        open_page = combo_page;
        open_line = combo_line;
        if (const ComboRecord* held = held_rewrite(offset)) {
            open_text = *held;
            redraw_open_line();
        } else {
            ComboRecord combos;
            if (!tl_valid_offset(xcombosptr, offset, sizeof combos) || !tl_seek(xcombosptr, offset) ||
                tl_read(&combos, sizeof combos, xcombosptr) != sizeof combos) {
                beep();  // an unreadable line is not opened: a save would write it blank
                return;
            }
            open_text = combos;
            combo_buffer = combos;
        }
    }
    if (edit_combo_line(kModeListed) == 1) start_combo_lookup();
}

namespace {

// The state of one run of the line editor.
struct LineEdit {
    int result = 0;  // 1: a lookup was asked for
    bool done = false;
};

void save_from_line_editor() {
    save_edits();
    current_zone = ZONE_NONE;
    combo_saved = 1;
    clear_upper_work();
}

// "[Write]": the GB code of the character the entry view shows goes in at the
// cursor as one character. Over either byte of a two-byte character it takes
// that character's place; over a one-byte character followed by a two-byte one
// it covers the first byte of that one and blanks its second, which would
// otherwise stay as half a character. A character without a code, or one that
// would not end by byte 37, inserts nothing.
void write_shown_code(int col) {
    const uint8_t first = record_buffer.gbcode[0], second = record_buffer.gbcode[1];
    uint8_t* text = open_text.combotext;
    const int at = unit_start(text, col - 1);
    const bool cut = unit_width(text, at) == 1 && unit_width(text, at + 1) == 2;
    if (first == 0 || second == 0 || at + (cut ? 2 : 1) > kLastTypedByte) {
        beep();
        return;
    }
    combo_saved = 0;
    text[at] = first;
    text[at + 1] = second;
    if (cut) text[at + 2] = ' ';
    text_position(combo_row, at + 1);
    out_char(first);
    out_char(second);
    if (cut) out_char(' ');
    text_position(combo_row, at + 3);
    mark_changed();
}

// A click while the editor waits for a key.
void line_editor_click(LineEdit& e, ZoneId zone) {
    switch (zone) {
    case CMD_EXIT:
        unread_key(KEY_ESC);
        break;
    case CMD_SAVE:
        save_from_line_editor();
        unread_key(KEY_ENTER);
        break;
    case CMD_COMBOS:
        read_back_combo_position();
        mouse_hide();
        write_shown_code(combo_column);
        mouse_show();
        break;
    case CMD_LOOKUP:
        e.result = 1;
        unread_key(KEY_ENTER);
        break;
    default:  // a click on the background has pushed Enter itself
        break;
    }
}

// An extended key: the cursor keys and the editor's Alt-keys. Left and Right
// step over a two-byte character as one and land on its first byte.
void line_editor_scan(LineEdit& e, int scan, int col) {
    const uint8_t* text = open_text.combotext;
    mouse_hide();
    switch (scan) {
    case SCAN_RIGHT:
        if (col <= kLastCursorColumn - 1) {
            const int at = unit_start(text, col - 1);
            // A character at bytes 37-38 ends past the cursor's last column.
            const int next = at + unit_width(text, at) + 1;
            text_position(combo_row, next < kLastCursorColumn ? next : kLastCursorColumn);
        } else {
            beep();
        }
        break;
    case SCAN_LEFT:
        if (col >= 2)
            text_position(combo_row, unit_start(text, col - 2) + 1);
        else
            beep();
        break;
    case alt_scan('A'):
        save_from_line_editor();
        e.done = true;
        break;
    case alt_scan('L'):
        e.result = 1;
        unread_key(KEY_ENTER);
        break;
    case alt_scan('W'):
        write_shown_code(col);
        break;
    default:
        break;
    }
    mouse_show();
}

// Backspace blanks the character left of the cursor and leaves the cursor on
// its first byte; any other byte but a GB code byte is typed over the
// character under the cursor, and over a two-byte one it is followed by a
// blank. Neither writes
// past byte 37: at a character that reaches byte 38 they beep instead.
void line_editor_type(int key, int col) {
    combo_saved = 0;
    uint8_t* text = open_text.combotext;
    if (key == KEY_BACKSPACE) {
        // Column 40, reached by a click at the right edge, erases as column 39.
        const int c = col < kLastCursorColumn ? col : kLastCursorColumn;
        const int at = c >= 2 ? unit_start(text, c - 2) : 0;
        const int width = unit_width(text, at);
        if (c >= 2 && at + width - 1 <= kLastTypedByte) {
            std::memset(text + at, ' ', size_t(width));
            text_position(combo_row, at + 1);
            for (int k = 0; k < width; ++k) out_char(' ');
            text_position(combo_row, at + 1);
        } else {
            beep();
        }
        mark_changed();  // even when nothing was blanked: the line counts as changed
    } else if (col > kLastTypedColumn || gb_byte(uint8_t(key))) {
        beep();  // a GB code byte alone would pair with the byte after it
    } else {
        const int at = unit_start(text, col - 1), width = unit_width(text, at);
        if (at + width - 1 > kLastTypedByte) {
            beep();
            return;
        }
        text[at] = uint8_t(key);  // kept as typed, even where the console shows a blank
        if (width == 2) {
            text[at + 1] = ' ';
            text_position(combo_row, at + 1);
            out_char(shown_char(uint8_t(key)));
            out_char(' ');
            text_position(combo_row, at + 2);
        } else {
            out_char(shown_char(uint8_t(key)));
        }
        mark_changed();
    }
}

}  // namespace

// The overwrite editor of the open line at the panel cursor. Ends on Enter (the
// edit stays open), ESC or a save (the edit is closed); returns 1 when a lookup
// was asked for ("[Lookup]", Alt-L).
int edit_combo_line(int mode) {
    flush_keys();
    current_zone = ZONE_NONE;
    combo_saved = 0;
    edit_mode = 1;
    open_mode = mode == kModeListed ? kModeListed : kModeNew;
    show_entry(selected_offset);  // offers "[Write]" for this character

    text_window(3, 40, 23, 79);
    text_color(COLOR_LIGHT_RED);
    text_position(combo_row, combo_column);
    text_cursor(true);

    LineEdit e;
    while (!e.done) {
        current_zone = ZONE_NONE;
        wait_for_key_or_click([&e](ZoneId zone) { line_editor_click(e, zone); });
        const int key = read_key();
        read_back_combo_position();
        current_zone = ZONE_NONE;
        const int col = combo_column;

        if (key == 0) {
            line_editor_scan(e, read_key(), col);
        } else if (key == KEY_ENTER) {
            e.done = true;
        } else if (key == KEY_ESC) {
            combo_saved = 1;
            clear_upper_work();
            show_entry(current_offset);
            e.done = true;
        } else if (ctrl_letter_byte(key)) {
            beep();  // a command key, no text
        } else {
            line_editor_type(key, col);
        }
    }

    read_back_combo_position();
    if (combo_saved == 0) {
        open_row = combo_row;
        open_column = combo_column;
    }
    text_cursor(false);
    return e.result;
}

// Leaves the open line for a lookup; the line, its slot and the cursor wait.
void start_combo_lookup() {
    int16_t row, column, line, page;
    if (combo_saved == 0) {
        row = open_row;
        column = open_column;
        line = open_line;
        page = open_page;
    } else {
        read_back_combo_position();
        row = combo_row;
        column = combo_column;
        line = combo_line;
        page = combo_page;
    }
    combo_resume.column = column;
    combo_resume.row = row;
    combo_resume.line = line;
    combo_resume.page = page;
    combo_resume.owner = current_offset;
    std::memcpy(combo_resume.combotext, open_text.combotext, sizeof combo_resume.combotext);
    combo_list_mode = 1;
    draw_lookup_menu();
    edit_mode = 1;
    next_zone_id = ZONE_FIRST_DYNAMIC;
}

// Back from such a lookup: the panel on the page it showed, the edit menu, and
// the line with the cursor where it was. Without a lookup from the line editor
// there is nothing to return to.
void end_combo_lookup() {
    if (combo_list_mode == 0) return;
    clear_upper_work();
    combo_buffer.indexer = combo_resume.owner;
    combo_line = combo_resume.line;
    load_combos(combo_resume.owner);
    combo_page = combo_resume.page;
    if (combo_page < 0 || combo_page >= COMBO_PAGES) combo_page = 0;
    show_combo_page(combo_page);
    combo_list_mode = 0;
    draw_edit_menu();

    text_window(3, 40, 23, 79);
    draw_lookup_button();

    std::memcpy(combo_buffer.combotext, combo_resume.combotext, sizeof combo_buffer.combotext);
    combo_row = combo_resume.row;
    combo_column = combo_resume.column;
    text_color(COLOR_LIGHT_RED);
    draw_combo_line();
    combo_row = combo_resume.row;
    combo_column = combo_resume.column;
    reopen();
}

void comboedit_reset() {
    std::memset(&combo_resume, 0, sizeof combo_resume);
    std::memset(&open_text, 0, sizeof open_text);
    open_mode = kModeNew;
    open_offset = -1;
    open_page = 0;
    open_line = 0;
    open_row = 1;
    open_column = 1;
}
