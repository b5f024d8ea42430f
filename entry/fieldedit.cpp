// SPDX-License-Identifier: GPL-2.0-or-later
// The field editor: the five fields of the entry under edit typed over the
// entry view in the message window.
#include "entry/fieldedit.h"

#include <cstring>

#include "entry/save.h"
#include "lookup/scan/find.h"
#include "ui/keys.h"
#include "ui/linereader.h"
#include "ui/mouse.h"
#include "ui/platform.h"
#include "ui/screen.h"
#include "ui/zones.h"

namespace {

// The field editor reads a key's code alone, so the characters with the codes
// of Left, Right and Alt-A act alike ('K' is Left, 'M' Right, control
// character 30 Alt-A).
constexpr int kFieldCount = 5;

// Where each field stands in the message window (rows 25-30, columns 3-79):
// GB code, radical number, pinyin, tone, meaning, in their editing order. The
// entry view shows each value at the same place, so a field is typed over it.
struct FieldPlace { int row, col; };
constexpr FieldPlace kFields[kFieldCount] = {{5, 1}, {5, 12}, {3, 21}, {3, 31}, {3, 37}};

constexpr char kEditNote[] = "editing! <TAB> <--> <ESC>";
static_assert(sizeof kEditNote - 1 == 25);

void field_position(int f) {
    text_position(kFields[f].row, kFields[f].col);
    text_cursor(true);
}

// Runs the reader of field f, whose first key has been pushed back, and stores
// what it accepted in the entry under edit.
void read_field(int f) {
    switch (f) {
    case 0: {
        const uint8_t* code = read_gbcode();
        // An empty entry or "0000" leaves the record without a code.
        std::memset(edit_record.gbcode, 0, sizeof edit_record.gbcode);
        if (code[0] != 0) {
            edit_record.gbcode[0] = code[0];
            edit_record.gbcode[1] = code[1];
        }
        break;
    }
    case 1:
        edit_record.rad_num = read_radical_number();
        break;
    case 2: {
        // char_pinyin holds 8 letters and the NUL: a ninth letter is refused.
        // It is stored as a pinyin search looks it up: a typed v is u-umlaut.
        char key[10];
        pinyin_key(read_pinyin(int(sizeof edit_record.char_pinyin) - 1), key);
        std::memset(edit_record.char_pinyin, 0, sizeof edit_record.char_pinyin);
        for (size_t i = 0; i + 1 < sizeof edit_record.char_pinyin && key[i]; ++i)
            edit_record.char_pinyin[i] = key[i];
        break;
    }
    case 3:
        read_line(edit_record.char_tone, int(sizeof edit_record.char_tone) - 1);
        break;
    default:
        read_line(edit_record.char_means, int(sizeof edit_record.char_means) - 1);
        break;
    }
}

}  // namespace

// The field editor over the entry view. Tab, Enter and Right (and 'M') step to
// the next field, Left ('K') to the previous one; any other key opens the
// field with that key as its first character. ESC or a click on EXIT ends;
// Alt-A saves and goes on; a click on sAve saves and ends.
void edit_fields() {
    int f = 1;  // editing starts at the radical number
    flush_keys();
    record_modified = 0;
    // With the compound-word panel loaded a change is not marked, so no save
    // may write it: a later change that is marked (new strokes) saves the
    // whole record under edit.
    const CharacterRecord unmarked = edit_record;
    message_window_text();
    text_color(COLOR_LIGHT_RED);
    text_position(1, 45);
    out_text(kEditNote);
    field_position(f);

    int key = 0;
    do {
        wait_for_key_or_click([](ZoneId zone) {
            if (zone == CMD_EXIT) {
                unread_key(KEY_ESC);
            } else if (zone == CMD_SAVE) {
                save_edits();
                current_zone = ZONE_NONE;
                unread_key(KEY_ESC);
            }
        });
        key = read_key();
        if (key == 0) key = read_key();
        if (f >= kFieldCount) f = 0;
        field_position(f);

        switch (key) {
        case KEY_TAB:
        case KEY_ENTER:
        case SCAN_RIGHT:
            ++f;
            break;
        case KEY_ESC:
            break;
        case alt_scan('A'):
            save_edits();
            current_zone = ZONE_NONE;
            break;
        case SCAN_LEFT:
            if (f >= 1)
                --f;
            else
                beep();
            break;
        default:
            unread_key(key);
            if (list_context == 'c') record_modified = 1;
            read_field(f);
            ++f;
            break;
        }
        if (f >= kFieldCount) f = 0;
        field_position(f);
    } while (key != KEY_ESC);

    if (list_context != 'c') edit_record = unmarked;
    flush_keys();
    text_cursor(false);
    text_position(1, 45);
    out_text("                         ");
    if (pointer_shown == 0) mouse_show();
}

