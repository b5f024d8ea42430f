// SPDX-License-Identifier: GPL-2.0-or-later
// The window's geometry in integers: every position rounds down, toward minus
// infinity on the left of and above the picture, and the products that can
// pass an int are taken in long long.
#include "ui/sdl/layout.h"

#include <algorithm>
#include <cstring>

namespace layout {
namespace {

// floor(a / b) for b > 0, negative a included: a position left of or above
// the picture maps below 0.
long long floor_div(long long a, long long b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

}  // namespace

bool integer_only(const char* setting) { return setting && *setting && std::strcmp(setting, "0") != 0; }

Placement place(int out_w, int out_h, int win_w, int win_h, bool integer_only) {
    Placement p;
    p.out_w = std::max(1, out_w);
    p.out_h = std::max(1, out_h);
    p.win_w = std::max(1, win_w);
    p.win_h = std::max(1, win_h);
    const int fit_w = std::max(4, std::min(p.out_w, p.out_h * kWidth / kHeight) / 4 * 4);
    const int n = std::max(1, fit_w / kWidth);
    p.scale = n;
    if (integer_only || 100 * n * kWidth >= 95 * fit_w) {
        p.dest = Rect{(p.out_w - n * kWidth) / 2, (p.out_h - n * kHeight) / 2, n * kWidth, n * kHeight};
        p.filtered = false;
    } else {
        const int fit_h = fit_w * kHeight / kWidth;
        p.dest = Rect{(p.out_w - fit_w) / 2, (p.out_h - fit_h) / 2, fit_w, fit_h};
        p.filtered = true;
        // Enlarged past the final size and filtered down: an output pixel
        // then blends two texels of one block unless it lies on a block's
        // edge. Enlarged short of it and filtered up, as good as every output
        // pixel between 1x and 2x would blend two logical pixels.
        if (fit_w > n * kWidth) p.scale = n + 1;
    }
    return p;
}

void borders(const Placement& p, Rect bands[4]) {
    const Rect& d = p.dest;
    bands[0] = Rect{0, 0, p.out_w, d.y};
    bands[1] = Rect{0, d.y + d.h, p.out_w, p.out_h - d.y - d.h};
    bands[2] = Rect{0, d.y, d.x, d.h};
    bands[3] = Rect{d.x + d.w, d.y, p.out_w - d.x - d.w, d.h};
}

int window_picture_width(const Placement& p) { return std::max(1, int((long long)p.dest.w * p.win_w / p.out_w)); }

// The inverse of the drawing: the output pixel i of the picture shows mostly
// the logical pixel under its centre, (i + 0.5) * 640 / width.
void window_to_logical(const Placement& p, int wx, int wy, int* x, int* y) {
    const long long ox = floor_div((2LL * wx + 1) * p.out_w, 2LL * p.win_w);
    const long long oy = floor_div((2LL * wy + 1) * p.out_h, 2LL * p.win_h);
    *x = int(floor_div((2 * (ox - p.dest.x) + 1) * kWidth, 2LL * p.dest.w));
    *y = int(floor_div((2 * (oy - p.dest.y) + 1) * kHeight, 2LL * p.dest.h));
}

void logical_to_window(const Placement& p, int x, int y, int* wx, int* wy) {
    const long long ox = p.dest.x + floor_div((2LL * x + 1) * p.dest.w, 2LL * kWidth);
    const long long oy = p.dest.y + floor_div((2LL * y + 1) * p.dest.h, 2LL * kHeight);
    *wx = int(floor_div((2 * ox + 1) * p.win_w, 2LL * p.out_w));
    *wy = int(floor_div((2 * oy + 1) * p.win_h, 2LL * p.out_h));
}

void first_window_size(int usable_w, int usable_h, bool integer_only, int* w, int* h) {
    *w = kWidth;
    *h = kHeight;
    const int fit_w = std::min(usable_w * 9 / 10, usable_h * 9 / 10 * kWidth / kHeight) / 32 * 32;
    if (fit_w <= kWidth) return;
    const int n = fit_w / kWidth;
    const int width = (integer_only || 8 * n * kWidth >= 7 * fit_w) ? n * kWidth : fit_w;
    *w = width;
    *h = width * kHeight / kWidth;
}

}  // namespace layout
