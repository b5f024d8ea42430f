// SPDX-License-Identifier: GPL-2.0-or-later
#include "lookup/clipboard.h"

#include <cstdio>

#include "data/gbtext.h"
#include "data/streams.h"
#include "lookup/entryview.h"
#include "lookup/search.h"
#include "ui/glyphs.h"
#include "ui/mouse.h"
#include "ui/platform.h"
#include "ui/screen.h"

namespace {

// The message window's last row: text from its column 1, or a character's
// 16-dot glyph in columns 1-2 followed by the text from column 4.
void last_row(const char* text, const uint8_t* glyph = nullptr) {
    mouse_hide();
    message_window_text();
    text_color(COLOR_YELLOW);
    // The position is relative to the message window and counts from 1, hence the + 1.
    text_position(MESSAGE_BOTTOM - MESSAGE_TOP + 1, 1);
    char line[78];
    // Both formats fill exactly 76 columns (3 blanks + 73, or 76), which cuts long text and wipes
    // what an earlier, longer message left in the row.
    std::snprintf(line, sizeof line, glyph ? "   %-73.73s" : "%-76.76s", text);
    out_text(line);
    // Drawn after the text, whose leading blanks would otherwise cover it. Rows are 16 pixels high
    // and columns 8 wide.
    if (glyph) draw_glyph16(glyph, (MESSAGE_BOTTOM - 1) * 16, (MESSAGE_LEFT - 1) * 8);
    mouse_show();
}

}  // namespace

void copy_shown_character() {
    const RecordOffset offset = entry_on_view();
    CharacterRecord r;
    // The offset is tested first, so -1 never reaches read_character. The record is read afresh
    // from the database.
    if (offset < 0 || read_character(offset, r) != RECORD_READ) {
        beep();
        last_row("No entry is shown: look a character up first, then copy it.");
        return;
    }
    const std::string text = gb_to_utf8(r.gbcode[0], r.gbcode[1]);
    if (text.empty()) {
        beep();
        last_row("This entry has no GB code: there is no character to copy.");
        return;
    }
    if (!clipboard_put(text.c_str())) {
        beep();
        last_row("There is no clipboard to copy to.");
        return;
    }
    // The zero ends the two-byte code for the glyph drawing.
    const uint8_t code[3] = {r.gbcode[0], r.gbcode[1], 0};
    last_row("copied.", code);
}

void paste_character() {
    char text[1024];
    clipboard_get(text, sizeof text);
    uint8_t found[2];
    if (!first_gb_character(text, found)) {
        beep();
        // An empty first byte tells an empty clipboard from one whose text has no usable
        // character.
        last_row(text[0] ? "The clipboard holds no character of GB 2312 to look up."
                         : "The clipboard is empty: copy a Chinese character first.");
        return;
    }
    // As the Guobiao route does with a typed code: a lookup of its own.
    clear_work();
    // While editing, the list context is left as it was.
    if (edit_mode == 0) list_context = 'c';
    const uint8_t code[3] = {found[0], found[1], 0};
    search_gbcode(code);
    // Checked after the search, so the message lands on what the search left in the window.
    if (results.count == 0) {
        beep();
        last_row("is not in the dictionary.", code);
    }
}
