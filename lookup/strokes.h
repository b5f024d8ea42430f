// SPDX-License-Identifier: GPL-2.0-or-later
// The stroke pad: strokes drawn with the mouse, reduced to classes '1'-'5' by
// the direction from press to release, and the search by stroke order.
#pragma once
#include <cstdint>

#include "lookup/scan/classify.h"

struct PixelPoint { int16_t x, y; };

extern char drawn_strokes[35];   // classes of the accepted strokes, NUL-terminated; reset by open_stroke_pad
// The sequence of the last stroke-order search, kept for the nearest list
// (Alt-N); empty before the first.
extern char searched_strokes[35];
extern int16_t drawn_count;      // number of accepted strokes = strlen(drawn_strokes)
extern uint8_t strokes_drawn;    // 1 once any trace was drawn since the pad opened
extern PixelPoint stroke_start, stroke_end, last_point;
extern float stroke_dx, stroke_dy, stroke_length;

void open_stroke_pad();
void track_stroke();
void search_stroke_order();
// The records nearest the last stroke-order search, nearest first: the shape
// recogniser's ranking of the strokes drawn, or, without tarnelo3.shp, the
// class sequence's distance; nothing before a stroke-order search.
void search_nearest_strokes();

// While the pad is open outside edit mode, the best candidates for the
// strokes drawn so far stand left of the pad after each accepted stroke, as
// cells with the ids a grid would have. pick_candidate: the clicked cell's
// record becomes selected_offset (true), or the zone names no candidate.
bool pick_candidate();

void strokes_reset();
