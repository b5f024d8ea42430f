// STUB: to be replaced by the real implementation.
#include "lookup/strokes.h"
char drawn_strokes[35];
int16_t drawn_count;
uint8_t strokes_drawn;
PixelPoint stroke_start, stroke_end, last_point;
float stroke_dx, stroke_dy, stroke_length;
void open_stroke_pad() {}
void track_stroke() {}
void search_stroke_order() {}
void strokes_reset() {}
