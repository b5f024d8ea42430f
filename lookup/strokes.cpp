// SPDX-License-Identifier: GPL-2.0-or-later
#include "lookup/strokes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "data/fileio.h"
#include "data/streams.h"
#include "lookup/entryview.h"
#include "lookup/scan/find.h"
#include "lookup/scan/recognise.h"
#include "lookup/search.h"
#include "ui/glyphs.h"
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

// ---- The shapes of the strokes drawn, and the candidates for them ----------
std::vector<ShapeStroke> drawn_shapes;     // the accepted strokes' points, in drawing order
std::vector<ShapeStroke> searched_shapes;  // those of the last stroke-order search (Alt-N)
ShapeStroke tracing;                       // the points of the stroke being drawn

// The stroke shapes of the database, read at the first stroke that needs
// them; a missing or damaged tarnelo3.shp is told once, and drawing then
// goes by the classes alone.
enum ShapeState { SHAPES_UNREAD, SHAPES_READ, SHAPES_MISSING };
ShapeState shape_state = SHAPES_UNREAD;
ShapeTable shape_table;

// The candidate cells: at most two rows of ten in the work area left of the
// pad (x 5-351), under a caption on screen row 2.
constexpr int kCandidateColumns = 10, kCandidateRows = 2, kCandidates = kCandidateColumns * kCandidateRows;
// A candidate is shown only while its cost stays within this much per drawn
// stroke (units of the recogniser's 0-255 box): a character drawn well costs
// about 30 a stroke, drawn out of order about 70, scattered dots 80 and more.
constexpr int kCandidateCostPerStroke = 80;
RecordOffset candidates[kCandidates];
int candidate_count;
int candidate_first_id;  // the zone id of the first cell

const ShapeTable* shapes() {
    if (shape_state == SHAPES_UNREAD) {
        std::string problem;
        if (!xshapeptr)
            problem = "tarnelo3.shp is missing";
        else if (!load_shape_table(xshapeptr, xcharfileptr, shape_table, problem))
            problem = "tarnelo3.shp: " + problem;
        shape_state = problem.empty() ? SHAPES_READ : SHAPES_MISSING;
        if (!problem.empty()) {
            const std::string line = problem + "; drawing finds characters by their stroke classes.";
            std::fprintf(stderr, "%s\n", line.c_str());
            mouse_hide();
            open_message_window();
            out_text(line.c_str());
            mouse_show();
        }
    }
    return shape_state == SHAPES_READ ? &shape_table : nullptr;
}

// The area left of the pad, empty as the pad leaves it.
void clear_candidates() {
    mouse_hide();
    draw_color(COLOR_DARK_GREY);
    fill_rect(5, 16, 351, 377);
    zone_fill(1, 2, 44, 24, ZONE_BACKGROUND);
    mouse_show();
}

// Recognises the strokes drawn so far and shows the best candidates; with
// none near enough (or no shapes) the area is left empty.
void show_candidates() {
    const ShapeTable* table = shapes();
    if (!table) return;
    std::vector<Recognised> ranked;
    recognise(*table, drawn_shapes, ranked);
    const int limit = kCandidateCostPerStroke * int(drawn_shapes.size());
    const int had = candidate_count;
    candidate_count = 0;
    for (const Recognised& r : ranked) {
        if (candidate_count == kCandidates || r.score > limit) break;
        candidates[candidate_count++] = r.offset;
    }
    if (candidate_count == 0 && had == 0) return;
    clear_candidates();
    if (candidate_count == 0) return;
    mouse_hide();
    text_window(2, 2, 2, 44);
    text_color(COLOR_YELLOW);
    out_text("Nearest by shape, best first: click one");
    candidate_first_id = std::max<int>(ZONE_FIRST_DYNAMIC, next_zone_id);
    const int64_t length = tl_size(xcharfileptr);
    for (int i = 0; i < candidate_count; ++i) {
        const int x = 15 + 32 * (i % kCandidateColumns), y = 32 + 32 * (i / kCandidateColumns);
        CharacterRecord r;
        // A record without a code (or that cannot be read) keeps its cell empty.
        if (read_record(xcharfileptr, candidates[i], r, length) != RECORD_READ || r.gbcode[0] == 0) continue;
        draw_glyph24(r.gbcode, y, x);
        zone_fill(int16_t(x / 8 + 1), int16_t(y / 16 + 1), int16_t((x + 24) / 8 + 1), int16_t((y + 24) / 16 + 1),
                  ZoneId(candidate_first_id + i));
    }
    // The pointer may leave the pad leftwards now, to reach the cells; a
    // stroke that leaves the drawing area is dropped, as one that leaves it
    // downwards always was.
    mouse_limit(5, 35, 623, 370);
    text_window(kPadTop, kPadLeft, kPadBottom, kPadRight);
    mouse_show();
}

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
    drawn_shapes.clear();
    tracing.clear();
    candidate_count = 0;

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
        tracing.clear();
    }
    tracing.push_back(ShapePoint{float(x), float(y)});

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
        drawn_shapes.push_back(tracing);
        if (edit_mode == 0) show_candidates();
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
    searched_shapes = drawn_shapes;
    candidate_count = 0;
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
    std::vector<RecordOffset>& found = new_matches();
    const ShapeTable* table = searched_shapes.empty() ? nullptr : shapes();
    if (table) {
        std::vector<Recognised> ranked;
        recognise(*table, searched_shapes, ranked);
        for (const Recognised& r : ranked) found.push_back(r.offset);
    } else {
        std::vector<NearMatch> near;
        if (!nearest_stroke_orders(xcharfileptr, searched_strokes, near)) {
            error_report("main dbf read error");
            wait_for_key();
        }
        for (const NearMatch& m : near) found.push_back(m.offset);
    }
    set_results();
    if (found.empty()) {
        open_message_window();
        beep();
        out_text("No stroke order is near the one drawn.");
        return;
    }
    show_results();
}

bool pick_candidate() {
    const int cell = int(current_zone) - candidate_first_id;
    if (cell < 0 || cell >= candidate_count) return false;
    selected_offset = candidates[cell];
    return true;
}

void strokes_reset() {
    drawn_shapes.clear();
    searched_shapes.clear();
    tracing.clear();
    shape_state = SHAPES_UNREAD;
    shape_table = ShapeTable{};
    candidate_count = 0;
    candidate_first_id = 0;
    std::memset(drawn_strokes, 0, sizeof drawn_strokes);
    std::memset(searched_strokes, 0, sizeof searched_strokes);
    drawn_count = 0;
    strokes_drawn = 0;
    stroke_start = stroke_end = last_point = PixelPoint{0, 0};
    stroke_dx = stroke_dy = stroke_length = 0.0f;
}
