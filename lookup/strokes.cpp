// SPDX-License-Identifier: GPL-2.0-or-later
#include "lookup/strokes.h"

#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "data/streams.h"
#include "lookup/scan/find.h"
#include "lookup/search.h"
#include "ui/mouse.h"
#include "ui/platform.h"
#include "ui/screen.h"
#include "ui/zones.h"

char drawn_strokes[35];
char searched_strokes[35];
int16_t drawn_count;
uint8_t strokes_drawn;
PixelPoint stroke_start, stroke_end, last_point;
float stroke_dx, stroke_dy, stroke_length;

namespace {

// The pad's text window: screen rows 2-23, columns 49-78 (30 columns, so a
// sequence of more than 30 classes continues on the next row).
constexpr int kPadTop = 2, kPadLeft = 49, kPadBottom = 23, kPadRight = 78;

constexpr int kMaxStrokes = 34;          // the width of char_strokes
constexpr float kMinStrokeLength = 5.0f;  // shorter strokes are taken for slips

// The trace is drawn this many pixels above the pointer, so the arrow's tip
// does not hide the ink it leaves.
constexpr int kTraceLift = 3;

// Idle, only left presses reach the handler; while a stroke is drawn every
// event does, so the trace follows the pointer until the button comes up. A
// stroke that leaves the drawing area is dropped by the dispatcher, which goes
// back to idle for any event outside the drawing area.
void begin_drawing() {
    event_mask = EVENTS_ALL;
    mouse_handler(EVENTS_ALL);
}

void end_drawing() {
    event_mask = EVENTS_PRESSES;
    mouse_handler(EVENTS_PRESSES);
}

}  // namespace

// Draws the empty pad at the right of the work area and starts a new drawing.
// The event mask is left alone: the dispatcher has already put it back to idle.
void open_stroke_pad() {
    clear_upper_work();
    mouse_hide();
    text_window(kPadTop, kPadLeft, kPadBottom, kPadRight);
    draw_color(COLOR_LIGHT_GREY);

    std::memset(drawn_strokes, 0, sizeof drawn_strokes);
    drawn_count = 0;
    strokes_drawn = 0;

    fill_rect(352, 16, 639, 377);
    draw_color(COLOR_RED);
    frame_rect(353, 17, 638, 376);   // the pad
    frame_rect(353, 312, 638, 376);  // the button strip
    zone_fill(45, 3, 78, 19, CMD_TRACK_STROKE);

    if (edit_mode) text_color(COLOR_LIGHT_RED);
    text_position(20, 1);
    out_text("Void");
    zone_fill(49, 21, 52, 21, CMD_VOID);
    text_position(20, 18);
    out_text("eXit/done");
    zone_fill(66, 21, 77, 21, CMD_DONE);

    // Inside this range the pointer can leave the drawing area only downwards,
    // into the button strip.
    mouse_limit(360, 35, 623, 370);
    mouse_move(400, 240);
    mouse_show();
}

// One pointer event in the drawing area. The press that begins a stroke arrives
// while idle (only presses are reported then, so the stored position is the
// press point); every later event up to the release extends the trace. The
// stroke is classified by the straight line from press to release, whatever
// path the trace took.
void track_stroke() {
    const int16_t x = int16_t(pointer_x), y = int16_t(pointer_y);
    const PixelPoint trace{x, int16_t(y - kTraceLift)};

    if (event_mask == EVENTS_PRESSES) {
        begin_drawing();
        last_point = trace;
        stroke_start = {x, y};
    }

    if (pointer_buttons & 1) {
        draw_color(COLOR_RED);
        plot(trace.x, trace.y);
        draw_line(trace.x, trace.y, last_point.x, last_point.y);
        strokes_drawn = 1;
        last_point = trace;
        return;
    }

    end_drawing();
    stroke_end = {x, y};
    stroke_dx = float(int16_t(stroke_end.x - stroke_start.x));
    stroke_dy = float(int16_t(stroke_end.y - stroke_start.y));
    stroke_length = float(std::hypot(double(stroke_dx), double(stroke_dy)));
    const char cls = classify_stroke(stroke_dx, stroke_dy);

    if (drawn_count < kMaxStrokes && stroke_length >= kMinStrokeLength) {
        drawn_strokes[drawn_count] = cls;
        drawn_count += 1;
        drawn_strokes[drawn_count] = '\0';
        // The pad's window again: nothing should have moved it since the pad
        // opened, but the sequence must land under the pad whatever did.
        text_window(kPadTop, kPadLeft, kPadBottom, kPadRight);
        text_position(21, 1);
        out_text(drawn_strokes);
    } else {
        beep();  // the trace stays on the pad; the sequence is unchanged
    }
}

namespace {
void report_seek(bool index) {
    if (index) {
        error_report("sc index file seek error");
    } else {
        error_report("main dbf seek error");
        wait_for_key();
    }
}
}  // namespace

// Lists the records whose stored stroke sequence equals the drawn one. Only the
// index entries with the drawn number of strokes lead to a database read.
void search_stroke_order() {
    std::memcpy(searched_strokes, drawn_strokes, sizeof searched_strokes);
    std::vector<RecordOffset>& found = new_matches();
    scan_stroke_order(xscidxptr, database_records(xcharfileptr), xcharfileptr, drawn_strokes, found, report_seek);
    set_results();

    if (results.count == 0 && results_matched() == 0 && strokes_drawn == 1) {
        open_message_window();
        beep();
        out_text("No matches found for this stroke order!\n");
        out_text("Alt-N lists the nearest stroke orders.");
        return;
    }
    show_results();
}

void search_nearest_strokes() {
    if (searched_strokes[0] == 0) return;
    std::vector<NearMatch> near;
    if (!nearest_stroke_orders(xcharfileptr, searched_strokes, near)) {
        error_report("main dbf read error");
        wait_for_key();
    }
    std::vector<RecordOffset>& found = new_matches();
    for (const NearMatch& m : near) found.push_back(m.offset);
    set_results();
    if (near.empty()) {
        open_message_window();
        beep();
        out_text("No stroke order is near the one drawn.");
        return;
    }
    show_results();
}

void strokes_reset() {
    std::memset(drawn_strokes, 0, sizeof drawn_strokes);
    std::memset(searched_strokes, 0, sizeof searched_strokes);
    drawn_count = 0;
    strokes_drawn = 0;
    stroke_start = stroke_end = last_point = PixelPoint{0, 0};
    stroke_dx = stroke_dy = stroke_length = 0.0f;
}
