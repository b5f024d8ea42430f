#include "ui/screen.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "ui/mouse.h"
#include "ui/platform.h"
#include "ui/zones.h"

char list_context = 'c';
int16_t menu_level = 0;
uint8_t edit_mode = 0, combo_saved = 1, combo_list_mode = 0;

// Rectangles below are drawing coordinates: once the title screen has set the
// viewport, their origin is screen pixel (1, 1), so each covers the screen
// pixels one to the right and one down.

void draw_lookup_menu() {
    menu_level = 1;
    edit_mode = 0;
    text_color(14);
    mouse_hide();
    text_window(1, 1, 2, 80);
    zone_fill(1, 1, 79, 1, ZONE_BACKGROUND);
    text_position(1, 4);
    out_text("EXIT   Look up by: Drawing     Radical");
    zone_fill(4, 1, 7, 1, 10);
    zone_fill(23, 1, 29, 1, 2);
    // The label "Radical" stands in columns 35-41; its zone is one column to
    // the right, as the menu has always had it.
    zone_fill(36, 1, 42, 1, 3);
    text_position(1, 46);
    out_text("Stroke-count    Pinyin   Guobiao");
    zone_fill(46, 1, 57, 1, 5);
    zone_fill(62, 1, 67, 1, 4);
    zone_fill(71, 1, 77, 1, 6);
    mouse_show();
}

void clear_work() {
    mouse_hide();
    text_window(1, 1, 1, 80);
    // From here on graphics cannot reach the menu bar's pixel rows 0-15; the
    // clip stays until the title screen sets the viewport again.
    set_clip(0, 16, 639, 479);
    zone_fill(1, 2, 79, 29, ZONE_BACKGROUND);
    clear_screen(CLEAR_CLIP);
    draw_color(8);
    fill_rect(4, 4, 639, 479);
    text_color(9);
    mouse_limit(1, 1, 639, 479);
    current_zone = ZONE_NONE;
    if (combo_list_mode == 1) draw_combos_button();
    mouse_show();
}

void clear_upper_work() {
    mouse_hide();
    draw_color(8);
    fill_rect(5, 16, 639, 377);
    zone_fill(1, 2, 79, 24, ZONE_BACKGROUND);
    if (combo_list_mode == 1) draw_combos_button();
    mouse_show();
}

void clear_left_work() {
    mouse_hide();
    draw_color(8);
    fill_rect(5, 16, 306, 377);
    zone_fill(1, 2, 37, 24, ZONE_BACKGROUND);
    mouse_show();
}

void open_message_window() {
    mouse_hide();
    draw_color(7);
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
    text_color(12);
    text_window(23, 66, 23, 79);
    out_text("[coMbos list]");
    zone_fill(66, 23, 79, 23, 11);
    text_color(14);
    message_window_text();
}

void error_report(const char* message) {
    const char* cause = std::strerror(errno);
    std::fprintf(stderr, "%s: %s\n", message, cause);
    std::fflush(stderr);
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
    menu_level = 0;
    edit_mode = 0;
    combo_saved = 1;
    combo_list_mode = 0;
}
