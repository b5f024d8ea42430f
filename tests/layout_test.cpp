// SPDX-License-Identifier: GPL-2.0-or-later
// The window's geometry: the picture's place for a table of window sizes
// (the whole-number and filtering thresholds with a pixel either side, odd,
// tiny, very wide and very tall windows), the black bands around it, the
// pointer mapped back at every edge and in the bands, warp targets that map
// back to their pixel, and the first window's size.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ui/sdl/layout.h"

namespace {

using layout::kHeight;
using layout::kWidth;
using layout::Placement;
using layout::Rect;

struct PlaceCase {
    const char* name;
    int w, h;
    bool integer;
    Rect dest;
    int scale;
    bool filtered;
};

// A window (its output pixels and its own coordinates the same size) and
// where the picture lies in it. The thresholds, in window widths: a 4:3 fit
// of up to 672 (1x), 1344 (2x) or 2020 (3x) pixels is within 5% of the
// whole-number scale below it; the fit's width is the window's (or 4/3 of
// its height) rounded down to a multiple of 4.
const PlaceCase kPlaceCases[] = {
    {"the picture's own size", 640, 480, false, {0, 0, 640, 480}, 1, false},
    {"exactly 2x", 1280, 960, false, {0, 0, 1280, 960}, 2, false},
    {"exactly 3x", 1920, 1440, false, {0, 0, 1920, 1440}, 3, false},
    {"2560x1440 is 3x, pillarboxed", 2560, 1440, false, {320, 0, 1920, 1440}, 3, false},
    // 2x starts at 1280 wide, or 960 high.
    {"2x, width just reached", 1280, 1000, false, {0, 20, 1280, 960}, 2, false},
    {"a pixel short of 2x wide: filtered", 1279, 1000, false, {1, 21, 1276, 957}, 2, true},
    {"2x, height just reached", 1400, 960, false, {60, 0, 1280, 960}, 2, false},
    {"a pixel short of 2x high: filtered", 1400, 959, false, {62, 1, 1276, 957}, 2, true},
    // Within 5% of 1x: a fit of 672 is, 676 is not.
    {"last width drawn 1x", 675, 600, false, {17, 60, 640, 480}, 1, false},
    {"first width filtered above 1x", 676, 600, false, {0, 46, 676, 507}, 2, true},
    {"last height drawn 1x", 800, 506, false, {80, 13, 640, 480}, 1, false},
    {"first height filtered above 1x", 800, 507, false, {62, 0, 676, 507}, 2, true},
    {"last width drawn 2x", 1347, 1100, false, {33, 70, 1280, 960}, 2, false},
    {"first width filtered above 2x", 1348, 1100, false, {0, 44, 1348, 1011}, 3, true},
    {"last width drawn 3x", 2023, 1600, false, {51, 80, 1920, 1440}, 3, false},
    {"first width filtered above 3x", 2024, 1600, false, {0, 41, 2024, 1518}, 4, true},
    {"1366x768", 1366, 768, false, {171, 0, 1024, 768}, 2, true},
    {"1920x1080", 1920, 1080, false, {240, 0, 1440, 1080}, 3, true},
    {"3840x2160", 3840, 2160, false, {480, 0, 2880, 2160}, 5, true},
    // Whole-number scales only: the largest that fits, however small.
    {"integer: 676 wide stays 1x", 676, 600, true, {18, 60, 640, 480}, 1, false},
    {"integer: a pixel short of 2x is 1x", 1279, 1000, true, {319, 260, 640, 480}, 1, false},
    {"integer: 1366x768", 1366, 768, true, {363, 144, 640, 480}, 1, false},
    {"integer: 1920x1080", 1920, 1080, true, {320, 60, 1280, 960}, 2, false},
    {"integer: 2x exactly", 1280, 960, true, {0, 0, 1280, 960}, 2, false},
    // Odd sizes: the fit's width a multiple of 4, its height exact.
    {"641x481", 641, 481, false, {0, 0, 640, 480}, 1, false},
    {"1001x751", 1001, 751, false, {0, 0, 1000, 750}, 2, true},
    {"1001x999 (width-limited, odd band)", 1001, 999, false, {0, 124, 1000, 750}, 2, true},
    // Smaller than the picture: its middle at 1x, never shrunk.
    {"639x479", 639, 479, false, {0, 0, 640, 480}, 1, false},
    {"320x240", 320, 240, false, {-160, -120, 640, 480}, 1, false},
    {"1x1", 1, 1, false, {-319, -239, 640, 480}, 1, false},
    {"0x0 counts as 1x1", 0, 0, false, {-319, -239, 640, 480}, 1, false},
    // Very wide and very tall: the height or the width decides.
    {"5000x480", 5000, 480, false, {2180, 0, 640, 480}, 1, false},
    {"4000x600", 4000, 600, false, {1600, 0, 800, 600}, 2, true},
    {"640x5000", 640, 5000, false, {0, 2260, 640, 480}, 1, false},
    {"800x4000", 800, 4000, false, {0, 1700, 800, 600}, 2, true},
};

std::string rect_text(const Rect& r) {
    return std::to_string(r.w) + "x" + std::to_string(r.h) + "+" + std::to_string(r.x) + "+" + std::to_string(r.y);
}

Placement placed(const PlaceCase& c) { return layout::place(c.w, c.h, c.w, c.h, c.integer); }

TEST(Layout, PictureRectangleAndScale) {
    for (const PlaceCase& c : kPlaceCases) {
        SCOPED_TRACE(c.name);
        const Placement p = placed(c);
        EXPECT_EQ(rect_text(p.dest), rect_text(c.dest));
        EXPECT_EQ(p.scale, c.scale);
        EXPECT_EQ(p.filtered, c.filtered);
        // A filtered picture is enlarged past its final size, never short of it.
        if (p.filtered) {
            EXPECT_GT(p.scale * kWidth, p.dest.w);
        }
        EXPECT_EQ(p.dest.w * kHeight, p.dest.h * kWidth);  // 4:3, exactly
    }
}

long long area(const Rect& r) { return r.w > 0 && r.h > 0 ? (long long)r.w * r.h : 0; }

Rect clip(const Rect& r, const Rect& to) {
    const int x1 = std::max(r.x, to.x), y1 = std::max(r.y, to.y);
    const int x2 = std::min(r.x + r.w, to.x + to.w), y2 = std::min(r.y + r.h, to.y + to.h);
    return Rect{x1, y1, x2 - x1, y2 - y1};
}

// The bands and the picture's visible part cover the output, each pixel once.
TEST(Layout, BordersAndPictureTileTheOutput) {
    for (const PlaceCase& c : kPlaceCases) {
        SCOPED_TRACE(c.name);
        const Placement p = placed(c);
        const Rect out{0, 0, p.out_w, p.out_h};
        Rect parts[5];
        layout::borders(p, parts);
        parts[4] = p.dest;
        long long total = 0;
        for (int i = 0; i < 5; ++i) {
            if (i < 4 && area(parts[i]) > 0) {
                EXPECT_EQ(area(clip(parts[i], out)), area(parts[i])) << "band " << i;
            }
            total += area(clip(parts[i], out));
            for (int j = 0; j < i; ++j)
                EXPECT_EQ(area(clip(clip(parts[i], out), parts[j])), 0) << "parts " << j << " and " << i << " overlap";
        }
        EXPECT_EQ(total, (long long)p.out_w * p.out_h);
    }
}

// Scaled displays: the output has more pixels than the window's own
// coordinates. Each case keeps at least one window unit per logical pixel.
struct ScaledCase {
    const char* name;
    int out_w, out_h, win_w, win_h;
};
const ScaledCase kScaledCases[] = {
    {"twice as many output pixels", 2560, 1920, 1280, 960},
    {"1.5 times", 1920, 1440, 1280, 960},
    {"twice, filtered, letterboxed", 2732, 1536, 1366, 768},
    {"twice, odd sizes", 2002, 1998, 1001, 999},
};

long long floor_div(long long a, long long b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// The window positions along one axis, swept across the whole window and a
// little past it, mapped to logical pixels: in order; outside the picture
// below 0 or past the last pixel, on its side; inside it every pixel in turn,
// none skipped, each over a run of window positions as long as the scale.
void sweep_axis(const Placement& p, bool horizontal) {
    const int win = horizontal ? p.win_w : p.win_h, out = horizontal ? p.out_w : p.out_h;
    const int logical = horizontal ? kWidth : kHeight;
    const int first = horizontal ? p.dest.x : p.dest.y, size = horizontal ? p.dest.w : p.dest.h;
    const double span = double(size) * win / out / logical;  // window units per logical pixel
    std::vector<int> runs(size_t(logical), 0);
    int previous = -1000000;
    for (int w = -2; w < win + 2; ++w) {
        int x, y;
        layout::window_to_logical(p, horizontal ? w : 0, horizontal ? 0 : w, &x, &y);
        const int v = horizontal ? x : y;
        ASSERT_GE(v, previous) << "out of order at window " << w;
        previous = v;
        // The output pixel whose centre lies under the window position.
        const long long o = floor_div((2LL * w + 1) * out, 2LL * win);
        if (o < first) {
            ASSERT_LT(v, 0) << "window " << w;
        } else if (o >= first + size) {
            ASSERT_GE(v, logical) << "window " << w;
        } else {
            ASSERT_GE(v, 0) << "window " << w;
            ASSERT_LT(v, logical) << "window " << w;
            ++runs[size_t(v)];
        }
    }
    for (int i = 0; i < logical; ++i) {
        ASSERT_GE(runs[size_t(i)], std::max(1, int(span))) << "logical " << i;
        ASSERT_LE(runs[size_t(i)], int(span) + 1) << "logical " << i;
    }
}

TEST(Layout, PointerAtEveryEdgeAndInTheBands) {
    for (const PlaceCase& c : kPlaceCases) {
        if (c.w < kWidth || c.h < kHeight) continue;  // no edge inside the window
        SCOPED_TRACE(c.name);
        const Placement p = placed(c);
        const Rect& d = p.dest;
        struct Edge { const char* name; int wx, wy, x, y; };
        const int mx = d.x + d.w / 2, my = d.y + d.h / 2;  // the picture's middle: (320, 240)
        const Edge edges[] = {
            {"middle", mx, my, kWidth / 2, kHeight / 2},
            {"left edge", d.x, my, 0, kHeight / 2},
            {"right edge", d.x + d.w - 1, my, kWidth - 1, kHeight / 2},
            {"top edge", mx, d.y, kWidth / 2, 0},
            {"bottom edge", mx, d.y + d.h - 1, kWidth / 2, kHeight - 1},
            {"top-left corner", d.x, d.y, 0, 0},
            {"bottom-right corner", d.x + d.w - 1, d.y + d.h - 1, kWidth - 1, kHeight - 1},
        };
        for (const Edge& e : edges) {
            int x, y;
            layout::window_to_logical(p, e.wx, e.wy, &x, &y);
            EXPECT_EQ(x, e.x) << e.name;
            EXPECT_EQ(y, e.y) << e.name;
        }
        // In the bands: the driver clamps what lies past an edge to it.
        int x, y;
        layout::window_to_logical(p, d.x - 1, d.y - 1, &x, &y);
        EXPECT_EQ(x, -1);
        EXPECT_EQ(y, -1);
        layout::window_to_logical(p, d.x + d.w, d.y + d.h, &x, &y);
        EXPECT_EQ(x, kWidth);
        EXPECT_EQ(y, kHeight);
        layout::window_to_logical(p, 0, 0, &x, &y);
        if (d.x > 0) {
            EXPECT_LT(x, 0);
        }
        if (d.y > 0) {
            EXPECT_LT(y, 0);
        }
        layout::window_to_logical(p, p.win_w - 1, p.win_h - 1, &x, &y);
        if (d.x + d.w < p.out_w) {
            EXPECT_GE(x, kWidth);
        }
        if (d.y + d.h < p.out_h) {
            EXPECT_GE(y, kHeight);
        }
        sweep_axis(p, true);
        sweep_axis(p, false);
    }
    for (const ScaledCase& c : kScaledCases) {
        SCOPED_TRACE(c.name);
        const Placement p = layout::place(c.out_w, c.out_h, c.win_w, c.win_h, false);
        sweep_axis(p, true);
        sweep_axis(p, false);
    }
}

// A window smaller than the picture shows its middle: the window's own
// middle is the picture's.
TEST(Layout, PointerInAWindowSmallerThanThePicture) {
    int x, y;
    layout::window_to_logical(layout::place(1, 1, 1, 1, false), 0, 0, &x, &y);
    EXPECT_EQ(x, 319);
    EXPECT_EQ(y, 239);
    layout::window_to_logical(layout::place(320, 240, 320, 240, false), 0, 0, &x, &y);
    EXPECT_EQ(x, 160);
    EXPECT_EQ(y, 120);
}

// A warp puts the pointer where it maps back to the pixel it was sent to, for
// every pixel of both axes.
TEST(Layout, WarpTargetsMapBack) {
    auto round_trip = [](const Placement& p) {
        for (int i = 0; i < kWidth; ++i) {
            const int lx = i, ly = i % kHeight;
            int wx, wy, x, y;
            layout::logical_to_window(p, lx, ly, &wx, &wy);
            layout::window_to_logical(p, wx, wy, &x, &y);
            ASSERT_EQ(x, lx) << "window " << wx;
            ASSERT_EQ(y, ly) << "window " << wy;
        }
    };
    for (const PlaceCase& c : kPlaceCases) {
        SCOPED_TRACE(c.name);
        round_trip(placed(c));
    }
    for (const ScaledCase& c : kScaledCases) {
        SCOPED_TRACE(c.name);
        round_trip(layout::place(c.out_w, c.out_h, c.win_w, c.win_h, false));
    }
}

TEST(Layout, FirstWindowSize) {
    struct Case { const char* name; int usable_w, usable_h; bool integer; int w, h; };
    // 90% of the usable area, its width down to a multiple of 32; a
    // whole-number scale when that is at least 7/8 of it (a fit of up to 704
    // for 1x, 1440 for 2x).
    const Case kCases[] = {
        {"640x480 display", 640, 480, false, 640, 480},
        {"800x600", 800, 600, false, 640, 480},
        {"1366x768", 1366, 768, false, 896, 672},
        {"1366x768, integer", 1366, 768, true, 640, 480},
        {"1600x1200", 1600, 1200, false, 1280, 960},
        {"1920x1080", 1920, 1080, false, 1280, 960},
        {"3840x2160", 3840, 2160, false, 2560, 1920},
        {"last width kept at 1x", 817, 2000, false, 640, 480},
        {"first width past 7/8 of 1x", 818, 2000, false, 736, 552},
        {"last width kept at 2x", 1635, 3000, false, 1280, 960},
        {"first width past 7/8 of 2x", 1636, 3000, false, 1472, 1104},
        {"integer keeps 2x", 1636, 3000, true, 1280, 960},
        {"height decides", 3000, 1200, false, 1280, 960},
        {"a small display: never below 640x480", 100, 100, false, 640, 480},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        int w = 0, h = 0;
        layout::first_window_size(c.usable_w, c.usable_h, c.integer, &w, &h);
        EXPECT_EQ(w, c.w);
        EXPECT_EQ(h, c.h);
    }
}

TEST(Layout, IntegerScaleSetting) {
    struct Case { const char* value; bool want; };
    const Case kCases[] = {{nullptr, false}, {"", false}, {"0", false}, {"1", true}, {"yes", true}, {"00", true}};
    for (const Case& c : kCases) EXPECT_EQ(layout::integer_only(c.value), c.want) << (c.value ? c.value : "unset");
}

}  // namespace
