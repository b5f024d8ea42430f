// SPDX-License-Identifier: GPL-2.0-or-later
#include "ui/help.h"

#include <cstring>

#include "ui/mouse.h"
#include "ui/platform.h"
#include "ui/screen.h"
#include "ui/zones.h"

namespace {

constexpr int kZoneCells = kZoneRows * kZoneCols;

// One line of a column: a key in yellow and what it does, from kDescCol cells
// to the right; a heading stands alone in its own colour; {} is a blank line.
struct HelpLine {
    const char* key;
    const char* text;
    bool heading;
};
constexpr int kDescCol = 10;  // the longest key, "Page Down", and one blank
constexpr int kLeftCol = 2, kRightCol = 42, kFirstRow = 4;  // columns 38 cells wide

constexpr HelpLine kLeft[] = {
    {nullptr, "LOOKUP MENU", true},
    {"Alt-D", "Drawing: the stroke pad", false},
    {"Alt-R", "Radical: the radical chart", false},
    {"Alt-S", "Stroke-count", false},
    {"Alt-P", "Pinyin", false},
    {"Alt-G", "Guobiao: the GB 2312 code", false},
    {"Alt-F", "find by English", false},
    {"Alt-X", "eXit/done: find the strokes", false},
    {"Alt-V", "Void: the stroke pad anew", false},
    {"Alt-N", "the nearest characters,", false},
    {"", "after a search by drawing", false},
    {"Alt-B", "[comBos]: compound words", false},
    {"Alt-E", "[ Edit ]: edit the entry", false},
    {"Alt-I", "readIngs: the entry's next", false},
    {"Alt-M", "[coMbos list]: to the line", false},
    {"ESC", "EXIT: the title screen", false},
    {},
    {nullptr, "EDIT MENU", true},
    {"Alt-T", "Text: correct the fields", false},
    {"Alt-O", "strOkes: draw new strokes", false},
    {"Alt-B", "comBos: edit compound words", false},
    {"Alt-A", "sAve: write every change", false},
    {"Alt-X", "eXit/done (stroke pad)", false},
    {"Alt-V", "Void (stroke pad)", false},
    {"ESC", "EXIT: leave, nothing saved", false},
};

constexpr HelpLine kRight[] = {
    {nullptr, "COMPOUND-WORD LINE", true},
    {"Alt-W", "[Write]: the character shown", false},
    {"Alt-L", "[Lookup]: find a character", false},
    {"Alt-A", "sAve: write the line", false},
    {"ESC", "leave without writing", false},
    {},
    {nullptr, "BOTH MENUS", true},
    {"Page Up", "next page of compound words,", false},
    {"", "the grid's or the chart's", false},
    {"Page Down", "the previous one", false},
    {"Ctrl+C", "copy the character shown", false},
    {"Ctrl+Ins", "to the clipboard", false},
    {"Ctrl+V", "look up the character in", false},
    {"Shift+Ins", "the clipboard", false},
    {"Enter", "ends an input, as a click", false},
    {"", "on the background does", false},
    {"F1", "this help", false},
    {"Alt+Enter", "full screen (window only)", false},
    {},
    {nullptr, "CLICKS", true},
    {"caption", "its command, as its Alt key", false},
    {"character", "its entry", false},
    {"radical", "lists its characters", false},
    {"pad key", "types it", false},
    {"stroke", "drag with the left button", false},
};

// Every line fits its column: a key leaves a blank before its text, and no
// text runs into the other column or the screen's last cell.
constexpr int length(const char* s) { return s && *s ? 1 + length(s + 1) : 0; }
template <size_t N>
constexpr bool fits(const HelpLine (&lines)[N], int width) {
    for (const HelpLine& l : lines) {
        if (l.heading ? length(l.text) > width
                      : length(l.key) >= kDescCol || kDescCol + length(l.text) > width)
            return false;
    }
    return kFirstRow + int(N) - 1 <= 28;
}
static_assert(fits(kLeft, 38) && fits(kRight, 38), "a help line is longer than its column");

void put(int row, int col, int colour, const char* s) {
    text_color(colour);
    text_position(row, col);
    out_text(s);
}

template <size_t N>
void draw_column(const HelpLine (&lines)[N], int col) {
    for (size_t i = 0; i < N; ++i) {
        const HelpLine& l = lines[i];
        const int row = kFirstRow + int(i);
        if (!l.text) continue;
        if (l.heading) {
            put(row, col, COLOR_LIGHT_CYAN, l.text);
            continue;
        }
        if (*l.key) put(row, col, COLOR_YELLOW, l.key);
        put(row, col + kDescCol, COLOR_WHITE, l.text);
    }
}

// The page over the whole screen: a title bar as the menus have, the two
// columns of keys and clicks, and how to go back. Rows 1-30 in the text
// window of the whole screen; no line reaches column 80, so none wraps.
void draw_help_page() {
    set_viewport(0, 0, 639, 479);
    text_cursor(false);
    text_window(1, 1, 30, 80);
    clear_screen(CLEAR_SCREEN);
    // Dark grey rules, the work area's colour: under the title and the note,
    // between the columns, above the last row.
    draw_color(COLOR_DARK_GREY);
    fill_rect(0, 38, 639, 41);
    fill_rect(318, 60, 321, 452);
    fill_rect(0, 460, 639, 463);

    put(1, 4, COLOR_YELLOW, "HELP   every key and click of tarnelo");
    put(2, 4, COLOR_LIGHT_RED, "Shortcuts need Alt: letters alone run nothing in the menus.");
    draw_column(kLeft, kLeftCol);
    draw_column(kRight, kRightCol);
    put(1, 56, COLOR_YELLOW, "any key or click: back");
    put(30, 4, COLOR_LIGHT_GREY, "On the title screen any key goes on and ESC ends the program.");
}

}  // namespace

void show_help() {
    // What the page covers, put back when it goes: the screen, the hot zones,
    // the zone pending and the pointer as it was.
    static ScreenSnapshot screen;
    static ZoneId zones[kZoneCells];
    screen_snapshot(&screen);
    if (zone_map) std::memcpy(zones, zone_map, sizeof zones);
    const ZoneId zone = current_zone;
    const bool pointer = pointer_shown != 0;

    mouse_hide();
    draw_help_page();
    // The whole page is background: a click anywhere ends the help.
    zone_fill(1, 1, 80, 30, ZONE_BACKGROUND);
    current_zone = ZONE_NONE;
    mouse_show();
    // A key, or a click (on the background it pushes Enter), ends the help
    // and runs nothing: the key is taken, an extended key's scan code too.
    wait_for_key();
    if (read_key() == 0) read_key();

    mouse_hide();
    screen_restore(screen);
    if (zone_map) std::memcpy(zone_map, zones, sizeof zones);
    current_zone = zone;
    if (pointer) mouse_show();
}
