// SPDX-License-Identifier: GPL-2.0-or-later
// Where the 640x480 picture lies in the window, and positions mapped between
// the window and the picture's logical pixels. Plain integer arithmetic with
// no window in it: the SDL backend asks it for every size the window gets,
// and the tests ask it for a table of sizes.
//
// The picture is the largest 4:3 rectangle that fits the window, centred on
// black. When a whole-number scale fills it to within 5% (or always, when
// only whole-number scales are wanted) it is drawn at that scale, pixel for
// pixel; otherwise at that rectangle's size, its width a multiple of 4 so the
// height is exact, reached by enlarging by the next whole number above the
// final scale and filtering down. A window smaller than the picture shows
// its middle at scale 1: the picture is never shrunk.
//
// Two sizes describe a window: its output pixels (what is drawn into) and
// its own coordinates (the pointer's). They differ on a scaled display.
#pragma once

namespace layout {

constexpr int kWidth = 640, kHeight = 480;  // the picture's logical pixels

struct Rect {
    int x, y, w, h;
};

struct Placement {
    Rect dest{0, 0, kWidth, kHeight};  // the picture, in output pixels
    int scale = 1;                     // the whole-number scale drawn, or enlarged by before filtering
    bool filtered = false;             // dest is reached through the enlarged picture
    int win_w = kWidth, win_h = kHeight;
    int out_w = kWidth, out_h = kHeight;
};

// TARNELO_INTEGER_SCALE's value (null when unset): whole-number scales only
// when it is set and not "0".
bool integer_only(const char* setting);

// The picture's place in an output of out_w x out_h pixels, for a window of
// win_w x win_h in its own coordinates. A size below 1 counts as 1.
Placement place(int out_w, int out_h, int win_w, int win_h, bool integer_only);

// The output around the picture, in black: the bands above, below, left and
// right of it. A band of no pixels (the picture reaches that edge, or goes
// past it) has a width or height of 0 or less.
void borders(const Placement& p, Rect bands[4]);

// The picture's width in window coordinates (at least 1): the pointer drawn
// by the display is made at this scale.
int window_picture_width(const Placement& p);

// A window position to the logical pixel that the output pixel under it
// mostly shows (the one under its centre). A position in the black around
// the picture maps below 0 or past 639 / 479, on its side: the mouse driver
// clamps it to the edge and holds the pointer back.
void window_to_logical(const Placement& p, int wx, int wy, int* x, int* y);

// The window position of the output pixel at the centre of logical pixel
// (x, y): where a warp puts the pointer, so that it maps back to (x, y).
void logical_to_window(const Placement& p, int x, int y, int* wx, int* wy);

// The first window's size for a display whose usable area is usable_w x
// usable_h: the largest 4:3 size within 90% of it, or the largest
// whole-number scale of the picture when that is at least 7/8 of it (exact
// pixels are worth a slightly smaller window), or always that with
// integer_only. Never below 640x480; the fitted width is a multiple of 32,
// the scale a multiple of 1/20.
void first_window_size(int usable_w, int usable_h, bool integer_only, int* w, int* h);

}  // namespace layout
