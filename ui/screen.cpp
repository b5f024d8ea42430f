// SPDX-License-Identifier: GPL-2.0-or-later
#include "ui/screen.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "ui/mouse.h"
#include "ui/platform.h"
#include "ui/zones.h"

char list_context = 'c';
ZoneId next_zone_id = ZONE_FIRST_DYNAMIC;
int16_t menu_level = 0;
uint8_t edit_mode = 0, combo_saved = 1, combo_list_mode = 0;
uint8_t grid_shown = 0;
uint32_t message_window_count = 0;

// Rectangles below are drawing coordinates: once the title screen has set the
// viewport, their origin is screen pixel (1, 1), so each covers the screen
// pixels one to the right and one down.

namespace {

// A menu bar: its captions in two runs of text on row 1 and the zones of its
// commands. A caption's zone need not match its text exactly: some zones lie
// a column to the right of their caption or are a column wider, as the menus
// have always had them.
struct MenuText { int col; const char* text; };
struct MenuZone { int16_t first, last; ZoneId code; };
struct MenuBar {
    int16_t level;
    uint8_t edit_mode;
    int color;
    int16_t background_last;  // the background zone ends here
    MenuText texts[2];
    MenuZone zones[6];
};

constexpr MenuBar kLookupMenu = {
    1, 0, COLOR_YELLOW, 79,
    {{4, "EXIT   Look up by: Drawing     Radical"}, {46, "Stroke-count    Pinyin   Guobiao"}},
    {{4, 7, CMD_EXIT}, {23, 29, CMD_DRAWING}, {36, 42, CMD_RADICAL},
     {46, 57, CMD_STROKE_COUNT}, {62, 67, CMD_PINYIN}, {71, 77, CMD_GUOBIAO}},
};

constexpr MenuBar kEditMenu = {
    2, 1, COLOR_LIGHT_RED, 80,
    {{4, "EXIT         edit: Text        strOkes"}, {46, "comBos                     sAve   "}},
    {{4, 7, CMD_EXIT}, {23, 26, CMD_TEXT}, {36, 42, CMD_STROKES},
     {46, 51, CMD_EDIT_COMBOS}, {73, 77, CMD_SAVE}, {0, 0, ZONE_NONE}},
};

// Leaves the menu row as the text window and the bar's colour as the text colour.
void draw_menu_bar(const MenuBar& bar) {
    menu_level = bar.level;
    edit_mode = bar.edit_mode;
    text_color(bar.color);
    mouse_hide();
    text_window(1, 1, 2, 80);
    zone_fill(1, 1, bar.background_last, 1, ZONE_BACKGROUND);
    for (const MenuText& t : bar.texts) {
        text_position(1, t.col);
        out_text(t.text);
    }
    for (const MenuZone& z : bar.zones)
        if (z.code != ZONE_NONE) zone_fill(z.first, 1, z.last, 1, z.code);
    mouse_show();
}

}  // namespace

void draw_lookup_menu() { draw_menu_bar(kLookupMenu); }

void draw_edit_menu() {
    draw_menu_bar(kEditMenu);
    // The message rows, one column short of the message window's right edge.
    text_window(MESSAGE_TOP, MESSAGE_LEFT, MESSAGE_BOTTOM, MESSAGE_RIGHT - 1);
}

void clear_work() {
    mouse_hide();
    text_window(1, 1, 1, 80);
    // From here on graphics cannot reach the menu bar's pixel rows 0-15; the
    // clip stays until the title screen sets the viewport again.
    set_clip(0, 16, 639, 479);
    zone_fill(1, 2, 79, 29, ZONE_BACKGROUND);
    clear_screen(CLEAR_CLIP);
    draw_color(COLOR_DARK_GREY);
    fill_rect(4, 4, 639, 479);
    text_color(COLOR_LIGHT_BLUE);
    mouse_limit(1, 1, 639, 479);
    current_zone = ZONE_NONE;
    grid_shown = 0;
    ++message_window_count;  // the message window went with the rest
    if (combo_list_mode == 1) draw_combos_button();
    mouse_show();
}

void clear_upper_work() {
    mouse_hide();
    draw_color(COLOR_DARK_GREY);
    fill_rect(5, 16, 639, 377);
    zone_fill(1, 2, 79, 24, ZONE_BACKGROUND);
    grid_shown = 0;
    if (combo_list_mode == 1) draw_combos_button();
    mouse_show();
}

void clear_left_work() {
    mouse_hide();
    draw_color(COLOR_DARK_GREY);
    fill_rect(5, 16, 306, 377);
    zone_fill(1, 2, 37, 24, ZONE_BACKGROUND);
    grid_shown = 0;
    mouse_show();
}

void open_message_window() {
    ++message_window_count;
    mouse_hide();
    draw_color(COLOR_LIGHT_GREY);
    fill_rect(5, 380, 634, 472);
    message_window_text();
    // A click anywhere in the message window acts as Enter.
    zone_fill(1, 25, 79, 30, ZONE_BACKGROUND);
    mouse_show();
}

void message_window_text() { text_window(MESSAGE_TOP, MESSAGE_LEFT, MESSAGE_BOTTOM, MESSAGE_RIGHT); }

// Its callers bracket it with mouse_hide / mouse_show. Leaves the message
// window's text window and yellow text in force, without redrawing the window.
void draw_combos_button() {
    text_color(COLOR_LIGHT_RED);
    text_window(23, 66, 23, 79);
    out_text("[coMbos list]");
    zone_fill(66, 23, 79, 23, CMD_COMBOS_LIST);
    text_color(COLOR_YELLOW);
    message_window_text();
}

void error_report(const char* message) {
    const char* cause = std::strerror(errno);
    std::fprintf(stderr, "%s: %s\n", message, cause);
    std::fflush(stderr);
    // Whatever text window is current (the menu row after clear_work, a row of
    // the compound-word panel), the report goes to the message window. The
    // pointer stays as the caller had it.
    const bool shown = pointer_shown != 0;
    open_message_window();
    if (!shown) mouse_hide();
    out_text(message);
    out_text(": ");
    out_text(cause);
    out_text("\n");
}

void wait_for_key() {
    while (!key_ready()) {
    }
}

void screen_reset() {
    list_context = 'c';
    next_zone_id = ZONE_FIRST_DYNAMIC;
    menu_level = 0;
    edit_mode = 0;
    combo_saved = 1;
    combo_list_mode = 0;
    grid_shown = 0;
}
