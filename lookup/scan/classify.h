// SPDX-License-Identifier: GPL-2.0-or-later
// The stroke classifier: the direction from press to release as one of the
// stroke classes '1'-'5' stored in the database's stroke sequences.
#pragma once

// '1' right (-10..60 deg), '2' down, '3' down-left, '4' down-right, '5' other.
// dx, dy in screen orientation (y grows downwards).
char classify_stroke(float dx, float dy);
// The class of an angle theta (degrees, 0-360) alone, bounds as above.
char stroke_class(float theta);
