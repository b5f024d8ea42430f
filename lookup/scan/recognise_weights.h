// SPDX-License-Identifier: GPL-2.0-or-later
// The costs of the drawing recogniser (lookup/scan/recognise.h): a first
// guess, until tools/tlrecogsim tunes them.
#pragma once
#include "lookup/scan/recognise.h"

constexpr RecogniseCosts kRecogniseCosts = {
    40.0f,   // missing
    40.0f,   // extra
    8.0f,    // split
    8.0f,    // join
    15.0f,   // reversed
    3.0f,    // out_of_order
    0.02f,   // classes
    40.0f,   // joinable_gap
};
