// SPDX-License-Identifier: GPL-2.0-or-later
#include <cmath>

#include "lookup/scan/classify.h"

char stroke_class(float theta) {
    char cls = '5';
    if (theta >= 0.0f && theta <= 60.0f) cls = '1';
    if (theta >= 350.0f && theta < 360.0f) cls = '1';
    if (theta >= 260.0f && theta < 280.0f) cls = '2';
    if (theta >= 190.0f && theta < 260.0f) cls = '3';
    if (theta >= 280.0f && theta < 350.0f) cls = '4';
    return cls;
}

// The angle is measured counter-clockwise from the rightward direction, screen y
// pointing down. The factor 57.3248 (not 180/pi) and the vertical constants are
// the classifier's calibration: stored sequences were made with them, so the
// boundaries must fall exactly where they always have.
char classify_stroke(float dx, float dy) {
    float theta;
    if (dx != 0.0f)
        theta = float(std::atan2(-double(dy), double(dx)) * 57.3248);
    else
        theta = dy >= 0.0f ? 269.999808f : 89.999936f;
    if (theta < 0.0f) theta += 360.0f;
    return stroke_class(theta);
}
