// SPDX-License-Identifier: GPL-2.0-or-later
// The random numbers of the simulated hands (tools/tlstrokesim,
// tools/tlrecogsim): splitmix64, small, and the same numbers on every
// platform, so every run draws the same.
#pragma once
#include <cmath>
#include <cstdint>

struct Random {
    uint64_t state;
    uint64_t next() {
        uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    double uniform() { return double(next() >> 11) * 0x1.0p-53; }   // [0, 1)
    double normal() {   // Box-Muller
        const double u = 1.0 - uniform(), v = uniform();
        return std::sqrt(-2.0 * std::log(u)) * std::cos(2.0 * M_PI * v);
    }
};
