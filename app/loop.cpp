// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/loop.h"

#include "app/startup.h"
#include "entry/combos.h"
#include "entry/comboedit.h"
#include "entry/edit.h"
#include "entry/save.h"
#include "lookup/clipboard.h"
#include "lookup/entryview.h"
#include "lookup/radicals.h"
#include "lookup/search.h"
#include "lookup/strokes.h"
#include "ui/help.h"
#include "ui/keys.h"
#include "ui/mouse.h"
#include "ui/linereader.h"
#include "ui/platform.h"
#include "ui/screen.h"
#include "ui/zones.h"

namespace {


struct KeyCommand { int scan; int code; };

// Alt-key shortcuts: Alt plus the capital of a caption.
constexpr KeyCommand kLookupMenuKeys[] = {
    {alt_scan('E'), CMD_EDIT},         // "[ Edit ]"
    {alt_scan('R'), CMD_RADICAL},      // "Radical"
    {alt_scan('P'), CMD_PINYIN},       // "Pinyin"
    {alt_scan('S'), CMD_STROKE_COUNT}, // "Stroke-count"
    {alt_scan('D'), CMD_DRAWING},      // "Drawing"
    {alt_scan('G'), CMD_GUOBIAO},      // "Guobiao"
    {alt_scan('X'), CMD_DONE},         // "eXit/done"
    {alt_scan('V'), CMD_VOID},         // "Void"
    {alt_scan('B'), CMD_COMBOS},       // "[comBos]"
    {alt_scan('M'), CMD_COMBOS_LIST},  // "[coMbos list]"
    {alt_scan('N'), CMD_NEAREST},      // the nearest stroke orders
    {alt_scan('F'), CMD_FIND_ENGLISH}, // find by English
    {alt_scan('I'), CMD_NEXT_READING}, // "other readIngs" under an entry
    {SCAN_F1, CMD_HELP},
    {SCAN_PAGE_UP, ZONE_PAGE_UP},
    {SCAN_PAGE_DOWN, ZONE_PAGE_DOWN},
};

constexpr KeyCommand kEditMenuKeys[] = {
    {alt_scan('T'), CMD_TEXT},         // "Text"
    {alt_scan('O'), CMD_STROKES},      // "strOkes"
    {alt_scan('A'), CMD_SAVE},         // "sAve"
    {alt_scan('X'), CMD_DONE},         // "eXit/done", not while the compound-word panel is shown
    {alt_scan('V'), CMD_VOID},         // "Void", likewise
    {alt_scan('B'), CMD_EDIT_COMBOS},  // "comBos"
    {SCAN_F1, CMD_HELP},
    {SCAN_PAGE_UP, ZONE_PAGE_UP},
    {SCAN_PAGE_DOWN, ZONE_PAGE_DOWN},
};

template <size_t N>
int find_key(const KeyCommand (&table)[N], int scan) {
    for (const KeyCommand& k : table)
        if (k.scan == scan) return k.code;
    return 0;
}

// Pick a result cell and show its entry; a zone that names no cell (a key's
// 255, a zone left from an earlier screen) does nothing.
void show_picked_result() {
    if (pick_result() < 0) return;
    show_entry(selected_offset);
}

// The dynamic codes 19-254, by the list the dynamic zones belong to. Page Up
// and Page Down act on the code; everything else on the zone clicked, which
// is 255 for a key.
void dispatch_dynamic(int code) {
    ZoneId zone = current_zone;
    // A reading listed under the entry; on the radical chart these are cells.
    if ((list_context == 'b' || list_context == 'c') && code >= ZONE_FIRST_READING && code <= ZONE_LAST_READING) {
        show_listed_reading(code);
        return;
    }
    switch (list_context) {
    case 'b':
        if (code == ZONE_PAGE_UP) {
            if (combo_page <= 3) show_combo_page(++combo_page);
        } else if (code == ZONE_PAGE_DOWN) {
            if (combo_page >= 1) show_combo_page(--combo_page);
        } else if (zone == ZONE_NONE) {
            // a key: no cell named
        } else if (zone >= next_zone_id) {
            show_picked_result();
        } else if (zone >= ZONE_FIRST_DYNAMIC && zone - ZONE_FIRST_DYNAMIC < 100) {
            // zone 19, the panel's background, names no character
            search_gbcode(combo_codes[zone - ZONE_FIRST_DYNAMIC]);
        }
        break;
    case 'c':
        if (code == ZONE_PAGE_UP || code == ZONE_PAGE_DOWN) {
            if (grid_shown) page_results(code == ZONE_PAGE_UP ? 1 : -1);
        } else if (zone != ZONE_NONE && grid_shown) {
            show_picked_result();
        } else if (zone != ZONE_NONE && pick_candidate()) {
            show_entry(selected_offset);  // a candidate beside the stroke pad
        }
        break;
    case 'r':
        if (!turn_chart(code, zone) && zone != ZONE_NONE) search_radical();
        break;
    default:  // '#': the key pads' zones are read by their own loops
        break;
    }
}

// Commands 2-6 start a lookup; outside edit mode its results form the grid.
void start_lookup() {
    clear_work();
    if (edit_mode == 0) list_context = 'c';
}

// The command of the pointer event in the current zone. While a stroke is
// drawn every movement stores the zone under the pointer: passing over a
// caption or the background ends the stroke (dispatch drops it) but presses
// nothing; only a press runs a command.
uint8_t pointer_command() {
    constexpr uint16_t kPresses = MOUSE_LEFT_DOWN | MOUSE_RIGHT_DOWN;
    if (event_mask == EVENTS_ALL && current_zone != CMD_TRACK_STROKE && !(pointer_event & kPresses))
        return 0;
    return current_zone;
}

// Back to reporting presses only: a stroke in progress is dropped.
void stop_tracking() {
    if (event_mask == EVENTS_ALL) {
        event_mask = EVENTS_PRESSES;
        mouse_handler(event_mask);
    }
}

// "eXit/done": the pad closes; the strokes drawn are looked up, or outside
// the compound-word panel in edit mode become the entry's new strokes.
void finish_strokes() {
    stop_tracking();
    mouse_limit(1, 1, 639, 479);  // the stroke pad had narrowed it
    clear_upper_work();
    if (strokes_drawn == 1) {
        if (edit_mode == 0 || list_context == 'b')
            search_stroke_order();
        else if (list_context == 'c')
            record_modified = 1;  // new strokes for the entry under edit
    }
}

// "EXIT" and ESC: one level up (the title screen ends the program).
void exit_level() {
    if (menu_level == 0) {
        shutdown();
    } else if (menu_level == 1) {
        if (edit_mode) clear_upper_work();
        else show_title();
    } else {
        clear_work();
        draw_lookup_menu();
        current_offset = 0;
    }
}

// "[comBos]": the compound words of the character shown.
void show_selected_combos() {
    clear_upper_work();
    load_combos(selected_offset);
    show_combo_page(0);
}

}  // namespace

int lookup_menu_key(int scan) { return find_key(kLookupMenuKeys, scan); }

int edit_menu_key(int scan) {
    const int code = find_key(kEditMenuKeys, scan);
    if ((code == CMD_DONE || code == CMD_VOID) && list_context == 'b') return 0;
    return code;
}

void poll_events() {
    while (current_zone == ZONE_NONE && !key_ready()) {
    }
    if (current_zone != ZONE_NONE) dispatch(pointer_command());
    // A pointer event delivered while the keyboard is tested waits for the
    // next pass instead of being reset with the key read below.
    if (!key_ready() || current_zone != ZONE_NONE) return;
    current_zone = ZONE_NONE;
    int key = read_key();
    if (key == KEY_ESC) dispatch(CMD_EXIT);
    // Copy and paste work in both menus (on the title screen a key only
    // leaves the title).
    if (menu_level != 0 && key == KEY_CTRL_C) dispatch(CMD_COPY);
    if (menu_level != 0 && key == KEY_CTRL_V) dispatch(CMD_PASTE);
    int scan = key == 0 ? read_key() : 0;
    if (menu_level == 1) {
        if (int code = lookup_menu_key(scan)) dispatch(code);
        // A key that switched to the edit menu is not looked up again there.
        scan = 0;
    }
    if (menu_level == 2) {
        if (int code = edit_menu_key(scan)) dispatch(code);
    }
}

void dispatch(int code) {
    // Anything but the stroke pad's drawing area ends the all-events mode a
    // stroke in progress uses. Tracing a stroke is no command aimed at a
    // screen: the pointer events that come while a point is drawn are the
    // rest of the stroke, so only the other commands drop the clicks made
    // while they run.
    const bool command = current_zone != CMD_TRACK_STROKE;
    if (command) {
        stop_tracking();
        command_begin();
    }
    switch (code) {
    case ZONE_BACKGROUND:  // the pushed-back Enter is read and ignored
        break;
    case CMD_TRACK_STROKE:
        track_stroke();
        break;
    case CMD_DRAWING:
        start_lookup();
        open_stroke_pad();
        break;
    case CMD_RADICAL:
        start_lookup();
        show_radical_chart();
        break;
    case CMD_PINYIN:
        start_lookup();
        search_pinyin();
        break;
    case CMD_STROKE_COUNT:
        start_lookup();
        search_stroke_count(strokes_drawn == 1 ? drawn_count : ask_stroke_count());
        break;
    case CMD_GUOBIAO:
        start_lookup();
        search_gbcode(nullptr);
        break;
    case CMD_VOID:
        open_stroke_pad();
        break;
    case CMD_DONE:
        finish_strokes();
        break;
    case CMD_LOOKUP:
        start_combo_lookup();
        break;
    case CMD_EXIT:
        exit_level();
        break;
    case CMD_COMBOS_LIST:
        end_combo_lookup();
        break;
    case CMD_EDIT:
        command_edit();
        break;
    case CMD_SAVE:
        command_save();
        break;
    case CMD_FIND_ENGLISH:
        start_lookup();
        search_english();
        break;
    case CMD_COPY:
        copy_shown_character();
        break;
    case CMD_PASTE:
        paste_character();
        break;
    case CMD_HELP:
        show_help();
        break;
    case CMD_NEAREST:
        if (searched_strokes[0] != 0) {
            start_lookup();
            search_nearest_strokes();
        }
        break;
    case CMD_TEXT:
        command_text();
        break;
    case CMD_STROKES:
        command_strokes();
        break;
    case CMD_EDIT_COMBOS:
        command_edit_combos();
        break;
    case CMD_COMBOS:
        show_selected_combos();
        break;
    case CMD_NEXT_READING:
        show_next_reading();
        break;
    case ZONE_NONE:
        break;
    default:
        dispatch_dynamic(code);
        break;
    }
    if (command) command_end();
    current_zone = ZONE_NONE;
}
