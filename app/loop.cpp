#include "app/loop.h"

#include "app/startup.h"
#include "entry/combos.h"
#include "entry/comboedit.h"
#include "entry/edit.h"
#include "lookup/entryview.h"
#include "lookup/radicals.h"
#include "lookup/search.h"
#include "lookup/strokes.h"
#include "ui/mouse.h"
#include "ui/linereader.h"
#include "ui/platform.h"
#include "ui/screen.h"
#include "ui/zones.h"

namespace {

constexpr int kEsc = 27;
constexpr int kScanPageUp = 73;
constexpr int kScanPageDown = 81;

struct KeyCommand { int scan; uint8_t code; };

// Alt-key shortcuts by set-1 scan code: Alt plus the capital of a caption.
constexpr KeyCommand kLookupMenuKeys[] = {
    {18, 12},  // Alt-E  "[ Edit ]"
    {19, 3},   // Alt-R  "Radical"
    {25, 4},   // Alt-P  "Pinyin"
    {31, 5},   // Alt-S  "Stroke-count"
    {32, 2},   // Alt-D  "Drawing"
    {34, 6},   // Alt-G  "Guobiao"
    {45, 8},   // Alt-X  "eXit/done"
    {47, 7},   // Alt-V  "Void"
    {48, 18},  // Alt-B  "[comBos]"
    {50, 11},  // Alt-M  "[coMbos list]"
    {kScanPageUp, ZONE_PAGE_UP},
    {kScanPageDown, ZONE_PAGE_DOWN},
};

constexpr KeyCommand kEditMenuKeys[] = {
    {20, 15},  // Alt-T  "Text"
    {24, 16},  // Alt-O  "strOkes"
    {30, 13},  // Alt-A  "sAve"
    {45, 8},   // Alt-X  "eXit/done", not while the compound-word panel is shown
    {47, 7},   // Alt-V  "Void", likewise
    {48, 17},  // Alt-B  "comBos"
    {kScanPageUp, ZONE_PAGE_UP},
    {kScanPageDown, ZONE_PAGE_DOWN},
};

template <size_t N>
uint8_t find_key(const KeyCommand (&table)[N], int scan) {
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
void dispatch_dynamic(uint8_t code) {
    ZoneId zone = current_zone;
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
        if (zone != ZONE_NONE && results.count > 1) show_picked_result();
        break;
    case 'r':
        if (zone != ZONE_NONE) search_radical();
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
    constexpr uint16_t kPresses = 2 | 8;  // left or right button went down
    if (event_mask == 31 && current_zone != 1 && !(pointer_event & kPresses)) return 0;
    return current_zone;
}

}  // namespace

uint8_t lookup_menu_key(int scan) { return find_key(kLookupMenuKeys, scan); }

uint8_t edit_menu_key(int scan) {
    uint8_t code = find_key(kEditMenuKeys, scan);
    if ((code == 8 || code == 7) && list_context == 'b') return 0;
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
    if (key == kEsc) dispatch(10);
    int scan = key == 0 ? read_key() : 0;
    if (menu_level == 1) {
        if (uint8_t code = lookup_menu_key(scan)) dispatch(code);
        // A key that switched to the edit menu is not looked up again there.
        scan = 0;
    }
    if (menu_level == 2) {
        if (uint8_t code = edit_menu_key(scan)) dispatch(code);
    }
}

void dispatch(uint8_t code) {
    // Anything but the stroke pad's drawing area ends the all-events mode a
    // stroke in progress uses.
    if (event_mask == 31 && current_zone != 1) {
        event_mask = 2;
        mouse_handler(event_mask);
    }
    switch (code) {
    case 0:   // background: the pushed-back Enter is read and ignored
        break;
    case 1:
        track_stroke();
        break;
    case 2:
        start_lookup();
        open_stroke_pad();
        break;
    case 3:
        start_lookup();
        show_radical_chart();
        break;
    case 4:
        start_lookup();
        search_pinyin();
        break;
    case 5:
        start_lookup();
        search_stroke_count(strokes_drawn == 1 ? drawn_count : ask_stroke_count());
        break;
    case 6:
        start_lookup();
        search_gbcode(nullptr);
        break;
    case 7:
        open_stroke_pad();
        break;
    case 8:
        if (event_mask == 31) {
            event_mask = 2;
            mouse_handler(event_mask);
        }
        mouse_limit(1, 1, 639, 479);  // the stroke pad had narrowed it
        clear_upper_work();
        if (strokes_drawn == 1) {
            if (edit_mode == 0 || list_context == 'b')
                search_stroke_order();
            else if (list_context == 'c')
                record_modified = 1;  // new strokes for the entry under edit
        }
        break;
    case 9:
        start_combo_lookup();
        break;
    case 10:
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
        break;
    case 11:
        end_combo_lookup();
        break;
    case 12:
        command_edit();
        break;
    case 13:
        command_save();
        break;
    case 14:
        break;
    case 15:
        command_text();
        break;
    case 16:
        command_strokes();
        break;
    case 17:
        command_edit_combos();
        break;
    case 18:
        clear_upper_work();
        load_combos(selected_offset);
        show_combo_page(0);
        break;
    case ZONE_NONE:
        break;
    default:
        dispatch_dynamic(code);
        break;
    }
    current_zone = ZONE_NONE;
}
