// SPDX-License-Identifier: GPL-2.0-or-later
// tlrecogsim: simulated hands drawing on the stroke pad, for the costs of the
// drawing recogniser (lookup/scan/recognise.h) and its figures in make bench.
//
//   tlrecogsim --weights DICT_DIR MEDIANS_DIR > lookup/scan/recognise_weights.h
//   tlrecogsim --bench DICT_DIR MEDIANS_DIR
//   tlrecogsim --time DICT_DIR [RECORDS]
//
// MEDIANS_DIR is hanzi-writer-data's folder of <character>.json files. A hand
// draws one of the 3500 most frequent characters (the first 3500 distinct GB
// codes of tarnelo3.dat, in database order, which is Jun Da's frequency
// order) from its strokes' centre lines, in pixels of the pad's drawing area
// (x 360-631, y 48-311), as the mouse reports them (a point every few
// pixels): the character at a size of 45-95% of the area, anywhere in it,
// squashed, slanted and turned a little, each stroke moved, scaled and its
// line wobbled. Noise level 2 doubles every error of level 1. The mistakes:
// none, two neighbouring strokes swapped, one left out, one extra (a short
// stroke anywhere), a turning stroke drawn as two (split at its sharpest
// corner), two strokes that meet drawn as one, and every stroke in a random
// order. The random numbers come from fixed seeds: every run draws the same.
//
// --weights tunes the costs by coordinate descent for the shares in the
// first 1, 5 and 10 candidates over every mistake, both noise levels and two
// seeds on every 7th character, and writes the costs' header. --bench prints
// the shares for another seed on all 3500 characters. --time prints the
// median time of one recognition on the dictionary, or on RECORDS records
// made by repeating its entries.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "data/records.h"
#include "lookup/scan/recognise.h"
#include "lookup/scan/recognise_weights.h"
#include "tools/dictbuild.h"
#include "tools/simrandom.h"
#include "tools/utf8.h"

namespace {

const size_t kCharacters = 3500;
const int kThreads = 8;
const uint64_t kTuningSeeds[] = {0x51A7E3C90B2D4F18ull, 0x2E94B7D1C6035A8Full};
const uint64_t kBenchSeed = 0x7D3F19A4C25E06B1ull;

enum Mistake { NONE, SWAPPED, LEFT_OUT, EXTRA, SPLIT, JOINED, ANY_ORDER, MISTAKES };
const char* const kMistakeNames[] = {"as written", "neighbours swapped", "one left out", "one extra",
                                     "a turn as two", "two joined", "any order"};

// A stroke in the unit box, y down.
using Line = std::vector<ShapePoint>;

struct Character {
    uint16_t gb;
    std::vector<Line> strokes;
};

struct Data {
    ShapeTable table;
    std::vector<Character> characters;
};

bool load(const std::string& dict, const std::string& medians_dir, Data& data) {
    FILE* db = std::fopen((dict + "/tarnelo3.dat").c_str(), "rb");
    FILE* shp = std::fopen((dict + "/tarnelo3.shp").c_str(), "rb");
    std::string problem;
    const bool ok = db && shp && load_shape_table(shp, db, data.table, problem);
    if (db) std::fclose(db);
    if (shp) std::fclose(shp);
    if (!ok) {
        std::fprintf(stderr, "tlrecogsim: %s: %s\n", dict.c_str(), problem.empty() ? "cannot open" : problem.c_str());
        return false;
    }
    if (medians_dir.empty()) return true;
    std::vector<bool> seen(1 << 16);
    for (size_t k = 0; k < data.table.size() && data.characters.size() < kCharacters; ++k) {
        const uint16_t gb = data.table.character[k];
        if (gb == 0 || seen[gb]) continue;
        seen[gb] = true;
        const char32_t cp = gb_to_unicode(uint8_t(gb >> 8), uint8_t(gb));
        std::string json;
        if (cp == 0 || !read_source(medians_dir + "/" + utf8_encode(cp) + ".json", json)) continue;
        Character c{gb, {}};
        for (const Median& m : parse_medians(json)) {
            Line l;
            for (const auto& [x, y] : m) l.push_back({float(x / 1024.0), float((900.0 - y) / 1024.0)});
            if (!l.empty()) c.strokes.push_back(l);
        }
        if (!c.strokes.empty() && c.strokes.size() <= size_t(kShapeStrokes)) data.characters.push_back(c);
    }
    if (data.characters.size() < kCharacters) {
        std::fprintf(stderr, "tlrecogsim: only %zu characters with medians in %s\n", data.characters.size(),
                     medians_dir.c_str());
        return false;
    }
    return true;
}

// ------------------------------------------------------------------ the hand


size_t below(Random& rng, size_t n) { return size_t(rng.uniform() * double(n)); }

// The interior point of the sharpest turn of a line and its angle in degrees.
std::pair<size_t, double> sharpest_turn(const Line& l) {
    size_t at = 0;
    double best = 0;
    for (size_t i = 1; i + 1 < l.size(); ++i) {
        const double a1 = std::atan2(l[i].y - l[i - 1].y, l[i].x - l[i - 1].x);
        const double a2 = std::atan2(l[i + 1].y - l[i].y, l[i + 1].x - l[i].x);
        double d = std::fabs(a2 - a1) * 180.0 / M_PI;
        if (d > 180) d = 360 - d;
        if (d > best) best = d, at = i;
    }
    return {at, best};
}

// The strokes with the mistake made; false when the character cannot have it
// (one stroke to swap or leave out, no turn to split, nothing to join).
bool make_mistake(std::vector<Line>& s, Mistake m, Random& rng) {
    switch (m) {
    case NONE: return true;
    case SWAPPED: {
        if (s.size() < 2) return false;
        const size_t i = below(rng, s.size() - 1);
        std::swap(s[i], s[i + 1]);
        return true;
    }
    case LEFT_OUT:
        if (s.size() < 2) return false;
        s.erase(s.begin() + long(below(rng, s.size())));
        return true;
    case EXTRA: {
        if (s.size() >= size_t(kShapeStrokes)) return false;
        const float x = float(0.1 + 0.8 * rng.uniform()), y = float(0.1 + 0.8 * rng.uniform());
        const double a = 2 * M_PI * rng.uniform(), len = 0.1 + 0.25 * rng.uniform();
        const Line l = {{x, y}, {float(x + len * std::cos(a)), float(y + len * std::sin(a))}};
        s.insert(s.begin() + long(below(rng, s.size() + 1)), l);
        return true;
    }
    case SPLIT: {
        std::vector<size_t> turns;
        for (size_t i = 0; i < s.size(); ++i)
            if (sharpest_turn(s[i]).second >= 50.0) turns.push_back(i);
        if (turns.empty() || s.size() >= size_t(kShapeStrokes)) return false;
        const size_t i = turns[below(rng, turns.size())];
        const size_t at = sharpest_turn(s[i]).first;
        const Line a(s[i].begin(), s[i].begin() + long(at) + 1), b(s[i].begin() + long(at), s[i].end());
        s[i] = b;
        s.insert(s.begin() + long(i), a);
        return true;
    }
    case JOINED: {
        std::vector<size_t> meet;
        for (size_t i = 0; i + 1 < s.size(); ++i)
            if (std::hypot(s[i].back().x - s[i + 1].front().x, s[i].back().y - s[i + 1].front().y) < 0.12)
                meet.push_back(i);
        if (meet.empty()) return false;
        const size_t i = meet[below(rng, meet.size())];
        s[i].insert(s[i].end(), s[i + 1].begin(), s[i + 1].end());
        s.erase(s.begin() + long(i) + 1);
        return true;
    }
    case ANY_ORDER:
        if (s.size() < 2) return false;
        for (size_t i = s.size() - 1; i > 0; --i) std::swap(s[i], s[below(rng, i + 1)]);
        return true;
    default: return false;
    }
}

// One drawing in pad pixels; empty when the character cannot have the mistake.
std::vector<ShapeStroke> draw(const Character& c, size_t index, Mistake mistake, int level, uint64_t seed) {
    Random rng{seed ^ (uint64_t(index) * 0xD1B54A32D192ED03ull) ^ (uint64_t(mistake) << 56) ^ uint64_t(level) << 48};
    std::vector<Line> s = c.strokes;
    if (!make_mistake(s, mistake, rng)) return {};
    const double n = level;
    const double side = 0.45 + 0.5 * rng.uniform();
    const double aspect = std::exp(0.10 * n * rng.normal()), slant = 0.07 * n * rng.normal();
    const double turn = 3.0 * n * rng.normal() * M_PI / 180.0;
    const double area_w = 271, area_h = 263;
    const double w = side * area_w * std::sqrt(aspect), h = side * area_h / std::sqrt(aspect);
    const double left = 360 + (area_w - w) * rng.uniform(), top = 48 + (area_h - h) * rng.uniform();
    std::vector<ShapeStroke> out;
    for (const Line& l : s) {
        const double mx = 0.025 * n * rng.normal(), my = 0.025 * n * rng.normal();
        const double grow = std::exp(0.08 * n * rng.normal());
        double cx = 0, cy = 0;
        for (const ShapePoint& p : l) cx += p.x, cy += p.y;
        cx /= double(l.size()), cy /= double(l.size());
        // The line as the hand moves along it: its vertices wobbled, then
        // a point every 3 pixels.
        std::vector<std::pair<double, double>> px;
        for (const ShapePoint& p : l) {
            double u = cx + (p.x - cx) * grow + mx + 0.012 * n * rng.normal();
            double v = cy + (p.y - cy) * grow + my + 0.012 * n * rng.normal();
            u -= 0.5, v -= 0.5;
            const double ru = u * std::cos(turn) - v * std::sin(turn), rv = u * std::sin(turn) + v * std::cos(turn);
            px.push_back({left + (ru + 0.5 + slant * (0.5 - rv)) * w, top + (rv + 0.5) * h});
        }
        ShapeStroke st;
        for (size_t i = 0; i < px.size(); ++i) {
            if (i == 0) {
                st.push_back({float(std::lround(px[0].first)), float(std::lround(px[0].second))});
                continue;
            }
            const double len = std::hypot(px[i].first - px[i - 1].first, px[i].second - px[i - 1].second);
            const int steps = std::max(1, int(len / 3));
            for (int k = 1; k <= steps; ++k) {
                const double t = double(k) / steps;
                st.push_back({float(std::lround(px[i - 1].first + t * (px[i].first - px[i - 1].first))),
                              float(std::lround(px[i - 1].second + t * (px[i].second - px[i - 1].second)))});
            }
        }
        out.push_back(st);
    }
    return out;
}

// ---------------------------------------------------------------- the shares

struct Drawing {
    uint16_t gb;
    uint8_t mistake, level;
    std::vector<ShapeStroke> strokes;
};

std::vector<Drawing> drawings(const Data& d, uint64_t seed, size_t every) {
    std::vector<Drawing> out;
    for (int level = 1; level <= 2; ++level)
        for (int m = 0; m < MISTAKES; ++m)
            for (size_t k = 0; k < d.characters.size(); k += every) {
                std::vector<ShapeStroke> s = draw(d.characters[k], k, Mistake(m), level, seed);
                if (!s.empty()) out.push_back({d.characters[k].gb, uint8_t(m), uint8_t(level), std::move(s)});
            }
    return out;
}

// shares[level-1][mistake][0..2]: counts first, in the first 5, first 10;
// [3]: drawings.
struct Shares {
    double n[2][MISTAKES][4] = {};
    double share(int level, int m, int within) const {
        return n[level][m][3] > 0 ? n[level][m][within] / n[level][m][3] : 0;
    }
};

Shares measure(const Data& d, const std::vector<Drawing>& ds, const RecogniseCosts& c) {
    std::vector<int> rank(ds.size());
    std::atomic<size_t> next{0};
    auto work = [&] {
        std::vector<Recognised> out;
        for (size_t i; (i = next++) < ds.size();) {
            recognise(d.table, ds[i].strokes, out, c);
            rank[i] = 1 << 20;
            for (size_t r = 0; r < out.size() && r < 10; ++r)
                if (d.table.character[size_t(out[r].offset) / sizeof(CharacterRecord)] == ds[i].gb) {
                    rank[i] = int(r);
                    break;
                }
        }
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) threads.emplace_back(work);
    for (std::thread& t : threads) t.join();
    Shares s;
    for (size_t i = 0; i < ds.size(); ++i) {
        double* n = s.n[ds[i].level - 1][ds[i].mistake];
        n[0] += rank[i] < 1;
        n[1] += rank[i] < 5;
        n[2] += rank[i] < 10;
        n[3] += 1;
    }
    return s;
}

double objective(const Shares& s) {
    double sum = 0;
    for (int l = 0; l < 2; ++l)
        for (int m = 0; m < MISTAKES; ++m) sum += s.share(l, m, 0) + s.share(l, m, 1) + s.share(l, m, 2);
    return sum / (2 * MISTAKES * 3);
}

// ---------------------------------------------------------------- --weights

const int kCosts = 9;
const char* const kCostNames[kCosts] = {"missing", "extra", "split", "join", "reversed", "out_of_order", "classes",
                                  "joinable_gap", "rarity"};

int weights(const Data& d, const std::string& dict, const std::string& medians) {
    std::vector<Drawing> ds;
    for (uint64_t seed : kTuningSeeds) {
        std::vector<Drawing> more = drawings(d, seed, 7);
        ds.insert(ds.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
    }
    RecogniseCosts best = kRecogniseCosts;
    float* v = &best.missing;
    double best_score = objective(measure(d, ds, best));
    std::fprintf(stderr, "tlrecogsim: %zu drawings, start %.4f\n", ds.size(), best_score);
    const float kSteps[] = {0.5f, 0.75f, 1.33f, 2.0f};
    for (int pass = 0; pass < 2; ++pass)
        for (int p = 0; p < kCosts; ++p)
            for (float step : kSteps) {
                RecogniseCosts trial = best;
                float* tv = &trial.missing;
                tv[p] = v[p] == 0 ? 1.0f : v[p] * step;
                const double s = objective(measure(d, ds, trial));
                if (s > best_score) {
                    best_score = s;
                    best = trial;
                    std::fprintf(stderr, "tlrecogsim: %s %g: %.4f\n", kCostNames[p], double(v[p]), s);
                }
            }
    const Shares s = measure(d, ds, best);
    std::printf("// SPDX-License-Identifier: GPL-2.0-or-later\n"
                "// The costs of the drawing recogniser (lookup/scan/recognise.h). Generated by\n"
                "//   tlrecogsim --weights %s %s\n"
                "// (make recognise-weights); not to be edited by hand.\n//\n"
                "// Tuned by coordinate descent for the mean share of the drawn character in\n"
                "// the first 1, 5 and 10 candidates, over %zu simulated drawings (every 7th\n"
                "// of the %zu most frequent characters, two seeds, two noise levels, every\n"
                "// mistake of tools/tlrecogsim.cpp). Reached, first / first 5 / first 10:\n",
                dict.c_str(), medians.c_str(), ds.size(), d.characters.size());
    for (int m = 0; m < MISTAKES; ++m)
        std::printf("//   %-20s level 1 %5.1f %5.1f %5.1f%%, level 2 %5.1f %5.1f %5.1f%%\n", kMistakeNames[m],
                    100 * s.share(0, m, 0), 100 * s.share(0, m, 1), 100 * s.share(0, m, 2),
                    100 * s.share(1, m, 0), 100 * s.share(1, m, 1), 100 * s.share(1, m, 2));
    std::printf("#pragma once\n#include \"lookup/scan/recognise.h\"\n\nconstexpr RecogniseCosts kRecogniseCosts = {\n");
    for (int p = 0; p < kCosts; ++p) std::printf("    %.3ff,  // %s\n", double(v[p]), kCostNames[p]);
    std::printf("};\n");
    return std::fflush(stdout) == 0 ? 0 : 1;
}

// ------------------------------------------------------------------ --bench

int bench(const Data& d) {
    const std::vector<Drawing> ds = drawings(d, kBenchSeed, 1);
    const Shares s = measure(d, ds, kRecogniseCosts);
    std::printf("drawings of the %zu most frequent characters (a seed the costs were not tuned on)\n",
                d.characters.size());
    std::printf("%-20s %-7s %7s %8s %9s %9s\n", "mistake", "noise", "first", "first 5", "first 10", "drawings");
    for (int m = 0; m < MISTAKES; ++m)
        for (int l = 0; l < 2; ++l)
            std::printf("%-20s level %d %6.1f%% %7.1f%% %8.1f%% %9.0f\n", kMistakeNames[m], l + 1,
                        100 * s.share(l, m, 0), 100 * s.share(l, m, 1), 100 * s.share(l, m, 2), s.n[l][m][3]);
    struct Goal { int mistake, within; double at_least; const char* what; };
    const Goal goals[] = {{NONE, 0, 0.90, "as written, first"},       {NONE, 1, 0.98, "as written, first 5"},
                          {SWAPPED, 1, 0.90, "swapped, first 5"},      {LEFT_OUT, 2, 0.85, "one left out, first 10"},
                          {SPLIT, 2, 0.90, "a turn as two, first 10"}, {ANY_ORDER, 2, 0.75, "any order, first 10"}};
    for (const Goal& g : goals) {
        const double worst = std::min(s.share(0, g.mistake, g.within), s.share(1, g.mistake, g.within));
        std::printf("goal %-24s >= %.0f%%: %s (%.1f%% at the worse noise level)\n", g.what, 100 * g.at_least,
                    worst >= g.at_least ? "reached" : "not reached", 100 * worst);
    }
    return 0;
}

// ------------------------------------------------------------------- --time

int time_recognition(const Data& d, long records) {
    const ShapeTable* table = &d.table;
    ShapeTable big;
    if (records > 0) {
        // Entries repeated: the prefilter and the full match do the same work
        // per record as on real data.
        for (long k = 0; k < records; ++k) {
            const size_t from = size_t(k) % d.table.size();
            ShapeEntry e{};
            e.strokes = d.table.strokes[from];
            for (size_t i = 0; i < e.strokes; ++i)
                std::memcpy(e.points[i], d.table.points[d.table.first[from] + i].data(), 2 * kShapePoints);
            CharacterRecord r{};
            std::memcpy(r.char_strokes, d.table.classes[from].data(), 35);
            r.gbcode[0] = uint8_t(d.table.character[from] >> 8);
            r.gbcode[1] = uint8_t(d.table.character[from]);
            shape_table_add(big, r, e);
        }
        table = &big;
    }
    // 我 as written, 7 strokes at the pad's size: the stroke count most
    // records share.
    const std::vector<ShapeStroke> drawing = {
        {{420, 90}, {470, 80}},    {{380, 150}, {560, 140}}, {{455, 70}, {455, 280}, {430, 270}},
        {{380, 230}, {520, 180}},  {{490, 70}, {550, 270}, {600, 230}}, {{560, 180}, {500, 260}},
        {{540, 90}, {560, 110}},
    };
    std::vector<Recognised> out;
    recognise(*table, drawing, out);
    std::vector<double> ms;
    for (int i = 0; i < 31; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        recognise(*table, drawing, out);
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    std::sort(ms.begin(), ms.end());
    std::printf("one recognition of 7 strokes, %zu records: %.2f ms (median of 31), %zu candidates\n",
                table->size(), ms[ms.size() / 2], out.size());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if ((mode == "--weights" || mode == "--bench") && argc == 4) {
        Data d;
        if (!load(argv[2], argv[3], d)) return 1;
        return mode == "--weights" ? weights(d, argv[2], argv[3]) : bench(d);
    }
    if (mode == "--time" && (argc == 3 || argc == 4)) {
        Data d;
        if (!load(argv[2], "", d)) return 1;
        return time_recognition(d, argc == 4 ? std::atol(argv[3]) : 0);
    }
    std::fprintf(stderr,
                 "usage: tlrecogsim --weights DICT_DIR MEDIANS_DIR > lookup/scan/recognise_weights.h\n"
                 "       tlrecogsim --bench DICT_DIR MEDIANS_DIR\n"
                 "       tlrecogsim --time DICT_DIR [RECORDS]\n");
    return 2;
}
