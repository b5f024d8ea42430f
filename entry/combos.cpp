// SPDX-License-Identifier: GPL-2.0-or-later
// The compound-word panel: the lines of tlcombos.dat that one character owns,
// ten to a page and five pages, in the panel window (screen rows 3-23,
// columns 40-80). Line n of a page stands at window row 2n - 1; byte i of a
// line at window column i + 1.
#include "entry/combos.h"

#include <cstring>

#include "data/fileio.h"
#include "data/gbtext.h"
#include "data/streams.h"
#include "lookup/search.h"
#include "ui/glyphs.h"
#include "ui/mouse.h"
#include "ui/platform.h"
#include "ui/screen.h"
#include "ui/zones.h"

int32_t combo_offsets[COMBO_PAGES][COMBO_SLOTS];
int16_t combo_count, combo_page, combo_row, combo_column, combo_line;
ComboRecord combo_buffer;
uint8_t combo_codes[100][3];

namespace {

constexpr int kMaxLines = COMBO_PAGES * COMBO_SLOTS;
// combo_codes has one entry per zone id 20-119; a page's later hanzi get none,
// so next_zone_id never passes 120 and the result grid beside the panel always
// starts inside the range the dispatcher can tell apart from panel cells.
constexpr int kCodeLimit = ZONE_FIRST_DYNAMIC + 100;

// A cell of a result grid (a zone from 20 up) in the work area left of the panel.
bool result_grid_beside_panel() {
    for (int row = 2; row <= 24; ++row)
        for (int col = 1; col <= 37; ++col) {
            ZoneId z = zone_at(row, col);
            if (z >= ZONE_FIRST_DYNAMIC && z < ZONE_PAGE_UP) return true;
        }
    return false;
}

}  // namespace

void read_back_combo_position() {
    int r = 1, c = 1;
    get_text_position(&r, &c);
    combo_row = int16_t(r);
    combo_column = int16_t(c);
}

// Collects the owner's lines from tlcombos.dex in file order. An entry whose
// combodexoffset does not name a whole line of tlcombos.dat is skipped, so a
// damaged pair of files never sends a page display outside the file. Only the
// first 50 lines are kept, and combo_count counts exactly those, so that a
// list position beyond combo_count is always a free row.
void load_combos(RecordOffset offset) {
    list_context = 'b';
    combo_page = 0;
    combo_count = 0;
    std::memset(combo_offsets, 0, sizeof combo_offsets);

    if (!tl_seek(xcombodexptr, 0)) {
        error_report("Error seeking xcombodexptr");
        return;
    }
    ComboIndexEntry combodex;
    while (combo_count < kMaxLines &&
           tl_read(&combodex, sizeof combodex, xcombodexptr) == sizeof combodex) {
        if (combodex.coffset != offset) continue;
        if (!tl_valid_offset(xcombosptr, combodex.combodexoffset, sizeof(ComboRecord))) continue;
        combo_offsets[combo_count / COMBO_SLOTS][combo_count % COMBO_SLOTS] = combodex.combodexoffset;
        ++combo_count;
    }
}

// "[Lookup]" on the panel's last row, in the panel's text window.
void draw_lookup_button() {
    text_position(21, 1);
    text_color(COLOR_YELLOW);
    out_text("[Lookup]");
    zone_fill(40, 23, 47, 23, CMD_LOOKUP);
}

void draw_combo_panel(int colour) {
    mouse_hide();
    list_context = 'b';
    draw_color(colour);
    fill_rect(310, 31, 637, 366);
    text_window(3, 40, 23, 80);
    text_color(COLOR_WHITE);
    zone_fill(40, 3, 79, 23, ZONE_PANEL);
    text_position(21, 15);
    out_text("<Page Up>   <Page Down>");
    zone_fill(55, 23, 63, 23, ZONE_PAGE_UP);
    zone_fill(67, 23, 77, 23, ZONE_PAGE_DOWN);
    mouse_show();
}

// Every line is read from the file afresh, so lines rewritten in place show
// their new text. Slot s is always drawn at window row 2s + 1: a slot holding
// 0 inside the list (the line stored at offset 0, which 0 cannot tell from an
// empty slot) and a line that cannot be read leave their row blank, and the
// row under the cursor in browse_combos stays the slot that opens.
void show_combo_page(int16_t page) {
    if (page < 0) page = 0;
    if (page >= COMBO_PAGES) page = COMBO_PAGES - 1;
    // A result grid beside the panel numbers its cells from the next_zone_id of
    // the page it was looked up from; this page renumbers, so the grid goes.
    if (result_grid_beside_panel()) clear_left_work();
    next_zone_id = ZONE_FIRST_DYNAMIC;
    combo_page = page;
    list_context = 'b';
    draw_combo_panel(COLOR_BLACK);
    mouse_hide();
    text_position(1, 1);
    read_back_combo_position();
    for (int s = 0; s < COMBO_SLOTS; ++s) {
        int32_t off = combo_offsets[page][s];
        if (off <= 0) continue;
        ComboRecord combos;
        if (!tl_seek(xcombosptr, off) || tl_read(&combos, sizeof combos, xcombosptr) != sizeof combos)
            continue;
        combo_buffer = combos;
        combo_row = int16_t(2 * s + 1);
        draw_combo_line();
    }
    text_position(21, 39);
    out_char('1' + page);
    text_position(1, 1);
    mouse_show();
}

// Draws the 39 columns of combo_buffer on window row combo_row. A GB code
// byte (0xA1-0xFE) and the byte after it are one GB code drawn as a 16-dot
// glyph over the two cells (a code starting at byte 38 takes byte 39); every
// other byte, the code page's letters 0x80-0xA0 among them, is one console
// character. Outside edit mode each hanzi becomes a clickable zone
// whose code combo_codes keeps; in edit mode the codes are kept all the same.
void draw_combo_line() {
    const uint8_t* text = combo_buffer.combotext;
    combo_column = 1;
    text_position(combo_row, 1);
    for (int i = 0; i <= 38; ++i) {
        uint8_t b = text[i];
        if (gb_byte(b)) {
            const uint8_t code[3] = {b, text[i + 1], 0};
            ++i;
            draw_glyph16(code, (combo_row + 1) * 16, (combo_column + 38) * 8);
            if (next_zone_id >= ZONE_FIRST_DYNAMIC && next_zone_id < kCodeLimit) {
                std::memcpy(combo_codes[next_zone_id - ZONE_FIRST_DYNAMIC], code, 3);
                if (edit_mode == 0) {
                    int16_t col = int16_t(combo_column + 39), row = int16_t(combo_row + 2);
                    zone_fill(col, row, int16_t(col + 1), row, next_zone_id);
                }
                ++next_zone_id;
            }
            combo_column += 2;
        } else {
            // The console would ring on 7 and move the position on "\n"; in a
            // line they are just unprintable bytes.
            out_char(b == 7 || b == '\n' ? ' ' : b);
            combo_column += 1;
        }
        text_position(combo_row, combo_column);
    }
    combo_row += 2;
    combo_column = 1;
    text_position(combo_row, 1);
}

void combos_reset() {
    std::memset(combo_offsets, 0, sizeof combo_offsets);
    combo_count = 0;
    combo_page = 0;
    combo_row = 0;
    combo_column = 0;
    combo_line = 0;
    std::memset(&combo_buffer, 0, sizeof combo_buffer);
    std::memset(combo_codes, 0, sizeof combo_codes);
}
