// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include "lookup/strokes.h"

namespace {

struct Case { const char* name; float dx, dy; char want; };  // screen deltas, y down

TEST(ClassifyStroke, Directions) {
    const Case cases[] = {
        {"right", 10, 0, '1'},
        {"straight down", 0, 10, '2'},
        {"straight up", 0, -10, '5'},
        {"left", -10, 0, '5'},
        {"down-left 45", -10, 10, '3'},
        {"down-right 45", 10, 10, '4'},
        {"up-right 30", 10, -5.77f, '1'},
        {"up-right 65", 4.2f, -9, '5'},
        {"10 deg below right is 1", 10, 1.76f, '1'},
        {"12 deg below right is 4", 10, 2.13f, '4'},
        {"(400,100)->(403,104)", 3, 4, '4'},
        {"no movement", 0, 0, '2'},
        // 59.97 deg by 180/pi; the calibration factor puts it just past 60.
        {"calibration stroke (100,-173)", 100, -173, '5'},
    };
    for (const Case& c : cases) EXPECT_EQ(classify_stroke(c.dx, c.dy), c.want) << c.name;
}

// The bounds as written: 0 <= t <= 60 and 350 <= t < 360 are '1', 260 <= t < 280
// '2', 190 <= t < 260 '3', 280 <= t < 350 '4', the rest '5'.
TEST(ClassifyStroke, AngleBounds) {
    struct B { float theta; char want; };
    const B bounds[] = {{0, '1'},      {60, '1'},     {60.01f, '5'}, {189.99f, '5'},
                        {190, '3'},    {259.99f, '3'}, {260, '2'},   {279.99f, '2'},
                        {280, '4'},    {349.99f, '4'}, {350, '1'},   {359.99f, '1'}};
    for (const B& b : bounds) EXPECT_EQ(stroke_class(b.theta), b.want) << "theta " << b.theta;
}

}  // namespace
