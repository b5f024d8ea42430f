// The stroke pad: strokes drawn with the mouse, reduced to classes '1'-'5' by
// the direction from press to release, and the search by stroke order.
#pragma once
#include <cstdint>

struct PixelPoint { int16_t x, y; };

extern char drawn_strokes[35];   // classes of the accepted strokes, NUL-terminated; reset by open_stroke_pad
extern int16_t drawn_count;      // number of accepted strokes = strlen(drawn_strokes)
extern uint8_t strokes_drawn;    // 1 once any trace was drawn since the pad opened
extern PixelPoint stroke_start, stroke_end, last_point;
extern float stroke_dx, stroke_dy, stroke_length;

// '1' right (-10..60 deg), '2' down, '3' down-left, '4' down-right, '5' other.
// dx, dy in screen orientation (y grows downwards).
char classify_stroke(float dx, float dy);
// The class of an angle theta (degrees, 0-360) alone, bounds as above.
char stroke_class(float theta);

void open_stroke_pad();
void track_stroke();
void search_stroke_order();

void strokes_reset();
