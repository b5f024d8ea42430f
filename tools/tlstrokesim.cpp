// SPDX-License-Identifier: GPL-2.0-or-later
// tlstrokesim: simulated hands on the stroke pad, for the costs of the nearest
// stroke orders (lookup/scan/find.h) and the figures of bench/nearest_bench.sh.
//
//   tlstrokesim --weights DICT_DIR MEDIANS_DIR > lookup/scan/stroke_weights.h
//   tlstrokesim --bench DICT_DIR MEDIANS_DIR
//   tlstrokesim --time DATABASE [REPEATS]
//
// MEDIANS_DIR is hanzi-writer-data's folder of <character>.json files. A hand
// draws each stroke of one of the 3500 most frequent characters (the first
// 3500 distinct GB codes of tarnelo3.dat, in database order, that have
// medians) in the direction from its median's start to its end, turned by a
// Gaussian error of sigma degrees; the stroke pad's classifier gives the class
// drawn. The random numbers come from fixed seeds: every run draws the same.
//
// --weights derives the substitution costs from the confusions at 8 degrees
// and tunes the cost scale and the missing and extra stroke costs for the
// share of characters on the first screen of the nearest list, averaged over
// 5, 8 and 12 degrees, with a stroke left out of 10% of the drawings and one
// added to another 10%; it writes lookup/scan/stroke_weights.h to standard output.
// --bench prints, for drawings of another seed, the share the exact search
// finds and the share on the first screen of the nearest list as the built
// costs make it. --time prints the median time of one nearest search.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "data/records.h"
#include "lookup/scan/classify.h"
#include "lookup/scan/find.h"
#include "tools/dictbuild.h"
#include "tools/simrandom.h"
#include "tools/utf8.h"

namespace {

const size_t kCharacters = 3500;
const size_t kFirstScreen = 180;   // results on the window's first screen
const double kConfusionSigma = 8.0;
const int kConfusionRounds = 8;    // drawings of each character the confusions count
const double kSmoothing = 0.001;   // of a row's strokes, added evenly over its classes
const double kTuningSigmas[] = {5.0, 8.0, 12.0};
const double kBenchSigmas[] = {0.0, 5.0, 8.0, 12.0};
const double kScales[] = {2, 3, 4, 6, 8, 12, 16};   // cost units per nat tried
const double kMissingShare = 0.10, kExtraShare = 0.10;
const uint64_t kTuningSeed = 0x7A61C3D2E5F40917ull, kBenchSeed = 0x3C9B1E4D8A2F6051ull;
// A drawing as long as the most common stroke counts, for --time.
const char kTimedDrawing[] = "4413121251";

// ------------------------------------------------------------------ the data

struct Character {
    uint8_t gb[2];
    std::vector<double> angles;   // per stroke, degrees counter-clockwise with y up
};

struct Data {
    std::vector<CharacterRecord> records;
    std::vector<Character> characters;
    // by_length[n]: the indexes of the records whose stored sequence has n strokes.
    std::vector<std::vector<uint32_t>> by_length;
};

size_t stored_length(const CharacterRecord& r) { return strnlen(r.char_strokes, sizeof r.char_strokes); }

bool load_records(const std::string& path, std::vector<CharacterRecord>& out) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        std::perror(path.c_str());
        return false;
    }
    CharacterRecord r;
    while (std::fread(&r, sizeof r, 1, f) == 1) out.push_back(r);
    std::fclose(f);
    return !out.empty();
}

bool load(const std::string& dict_dir, const std::string& medians_dir, Data& data) {
    if (!load_records(dict_dir + "/tarnelo3.dat", data.records)) return false;
    std::vector<bool> seen(1 << 16);
    for (const CharacterRecord& r : data.records) {
        if (data.characters.size() == kCharacters) break;
        if (r.gbcode[0] == 0 || seen[r.gbcode[0] << 8 | r.gbcode[1]]) continue;
        seen[r.gbcode[0] << 8 | r.gbcode[1]] = true;
        const char32_t cp = gb_to_unicode(r.gbcode[0], r.gbcode[1]);
        std::string json;
        if (cp == 0 || !read_source(medians_dir + "/" + utf8_encode(cp) + ".json", json)) continue;
        Character c{{r.gbcode[0], r.gbcode[1]}, {}};
        for (const Median& m : parse_medians(json)) {
            // A median of one point has no direction; the classifier takes
            // such a stroke as drawn straight down.
            const double dx = m.size() < 2 ? 0 : m.back().first - m.front().first;
            const double dy = m.size() < 2 ? -1 : m.back().second - m.front().second;
            c.angles.push_back(std::atan2(dy, dx) * 180.0 / M_PI);
        }
        if (!c.angles.empty()) data.characters.push_back(c);
    }
    if (data.characters.size() < kCharacters) {
        std::fprintf(stderr, "tlstrokesim: only %zu characters with medians in %s\n", data.characters.size(),
                     medians_dir.c_str());
        return false;
    }
    data.by_length.assign(36, {});
    for (size_t i = 0; i < data.records.size(); ++i)
        data.by_length[stored_length(data.records[i])].push_back(uint32_t(i));
    return true;
}

// ------------------------------------------------------------------ the hand

char class_of(double degrees) {
    const double r = degrees * M_PI / 180.0;
    return classify_stroke(float(std::cos(r)), float(-std::sin(r)));   // the pad's y points down
}

// One drawing of character `index` for a seed. The random numbers do not
// depend on sigma: a drawing at 12 degrees is the one at 8 with every error
// half as large again. slips: a stroke left out of kMissingShare of the
// drawings (never the only one) and one of a direction at random added to
// kExtraShare.
std::string draw(const Character& c, size_t index, uint64_t seed, double sigma, bool slips) {
    Random rng{seed ^ (uint64_t(index) * 0xD1B54A32D192ED03ull)};
    std::string drawn;
    for (double a : c.angles) drawn += class_of(a + sigma * rng.normal());
    const double which = rng.uniform(), where = rng.uniform(), angle = rng.uniform() * 360.0;
    if (!slips) return drawn;
    if (which < kMissingShare && drawn.size() > 1)
        drawn.erase(size_t(where * double(drawn.size())), 1);
    else if (which >= 1.0 - kExtraShare && drawn.size() < 34)
        drawn.insert(size_t(where * double(drawn.size() + 1)), 1, class_of(angle));
    return drawn;
}

bool same_character(const CharacterRecord& r, const Character& c) {
    return r.gbcode[0] == c.gb[0] && r.gbcode[1] == c.gb[1];
}

// ---------------------------------------------------------------- --weights

// counts[stored][drawn] over the strokes of the characters whose medians and
// first record have the same number of strokes, at kConfusionSigma.
void confusions(const Data& data, double counts[5][5]) {
    for (int s = 0; s < 5; ++s)
        for (int d = 0; d < 5; ++d) counts[s][d] = 0;
    for (size_t k = 0; k < data.characters.size(); ++k) {
        const Character& c = data.characters[k];
        const CharacterRecord* first = nullptr;
        for (const CharacterRecord& r : data.records)
            if (same_character(r, c)) {
                first = &r;
                break;
            }
        if (!first || stored_length(*first) != c.angles.size()) continue;
        for (int round = 0; round < kConfusionRounds; ++round) {
            const std::string drawn = draw(c, k, kTuningSeed + uint64_t(round), kConfusionSigma, false);
            for (size_t i = 0; i < drawn.size(); ++i) {
                const int s = first->char_strokes[i] - '1', d = drawn[i] - '1';
                if (s >= 0 && s < 5 && d >= 0 && d < 5) counts[s][d] += 1;
            }
        }
    }
}

// P(drawn | stored), smoothed; a row without strokes gives every class alike.
void probabilities(const double counts[5][5], double p[5][5]) {
    for (int s = 0; s < 5; ++s) {
        double total = 0;
        for (int d = 0; d < 5; ++d) total += counts[s][d];
        const double add = total > 0 ? kSmoothing * total / 5 : 1;
        for (int d = 0; d < 5; ++d) p[s][d] = (counts[s][d] + add) / (total + 5 * add);
    }
}

// scale * -ln P(drawn | stored), at least 1 off the diagonal and 0 on it.
StrokeCosts substitution_costs(const double p[5][5], double scale) {
    StrokeCosts costs{};
    for (int s = 0; s < 5; ++s)
        for (int d = 0; d < 5; ++d)
            costs.substitution[s][d] = d == s ? 0 : std::max(1, int(std::lround(-scale * std::log(p[s][d]))));
    return costs;
}

// A drawing's candidates under substitution costs with nothing charged for a
// missing or an extra stroke. Those charges are the same wherever the stroke
// is, so each candidate's distance is its cost here plus its group's charge,
// and its position under any charges is found by binary search.
struct Prepared {
    // Per group of records (0 as many strokes as drawn, 1 one more: a stroke
    // missing, 2 one fewer: a stroke extra), cost << 32 | record index, sorted.
    std::vector<uint64_t> group[3];
    std::vector<uint64_t> target[3];   // the character's own records, likewise
};

Prepared prepare(const Data& data, const Character& c, const std::string& drawn, const StrokeCosts& costs) {
    Prepared p;
    const size_t n = drawn.size();
    for (size_t len = n - 1; len <= n + 1; ++len) {
        if (len == 0 || len >= data.by_length.size()) continue;
        const int g = len == n ? 0 : len > n ? 1 : 2;
        for (uint32_t i : data.by_length[len]) {
            const CharacterRecord& r = data.records[i];
            const int d = stroke_distance(drawn.c_str(), r.char_strokes, sizeof r.char_strokes, costs);
            const uint64_t key = uint64_t(d) << 32 | i;
            p.group[g].push_back(key);
            if (same_character(r, c)) p.target[g].push_back(key);
        }
        std::sort(p.group[g].begin(), p.group[g].end());
    }
    return p;
}

// Where the character's first record stands in the nearest list (0 the top;
// SIZE_MAX not listed): nearest first, ties in database order.
size_t position(const Prepared& p, int missing, int extra) {
    const int64_t charge[3] = {0, missing, extra};
    int64_t best = -1, best_at = 0;
    for (int g = 0; g < 3; ++g)
        for (uint64_t key : p.target[g]) {
            const int64_t d = int64_t(key >> 32) + charge[g], at = int64_t(key & 0xFFFFFFFF);
            if (best < 0 || d < best || (d == best && at < best_at)) {
                best = d;
                best_at = at;
            }
        }
    if (best < 0) return SIZE_MAX;
    size_t ahead = 0;
    for (int g = 0; g < 3; ++g) {
        if (best < charge[g]) continue;
        const uint64_t bound = uint64_t(best - charge[g]) << 32 | uint64_t(best_at);
        ahead += size_t(std::lower_bound(p.group[g].begin(), p.group[g].end(), bound) - p.group[g].begin());
    }
    return ahead;
}

// The share on the first screen decides; among equal shares the lower mean
// position (past the first screen counted as its end) wins.
struct Score {
    double share[3] = {};   // per tuning sigma
    double mean_share = 0, mean_place = 0;
    bool operator<(const Score& o) const {
        return mean_share != o.mean_share ? mean_share < o.mean_share : mean_place > o.mean_place;
    }
};

// drawings: kCharacters per tuning sigma, in the order of kTuningSigmas.
Score score(const std::vector<Prepared>& drawings, int missing, int extra) {
    Score s;
    for (size_t i = 0; i < drawings.size(); ++i) {
        const size_t at = position(drawings[i], missing, extra);
        s.share[i / kCharacters] += at < kFirstScreen;
        s.mean_place += double(std::min(at, kFirstScreen));
    }
    for (double& share : s.share) {
        share /= double(kCharacters);
        s.mean_share += share / 3;
    }
    s.mean_place /= double(drawings.size());
    return s;
}

int weights(const Data& data, const std::string& dict_dir, const std::string& medians_dir) {
    double counts[5][5], p[5][5];
    confusions(data, counts);
    probabilities(counts, p);
    std::vector<std::string> drawn;
    for (double sigma : kTuningSigmas)
        for (size_t k = 0; k < data.characters.size(); ++k)
            drawn.push_back(draw(data.characters[k], k, kTuningSeed, sigma, true));

    StrokeCosts best{};
    Score best_score;
    double best_scale = 0;
    for (double scale : kScales) {
        const StrokeCosts costs = substitution_costs(p, scale);
        std::vector<Prepared> drawings;
        for (size_t i = 0; i < drawn.size(); ++i)
            drawings.push_back(prepare(data, data.characters[i % kCharacters], drawn[i], costs));
        // The missing and extra stroke costs in quarter nats, up to 10 nats.
        for (int m = 0; m <= 40; ++m)
            for (int e = 0; e <= 40; ++e) {
                const int missing = int(std::lround(scale * m / 4)), extra = int(std::lround(scale * e / 4));
                const Score s = score(drawings, missing, extra);
                if (best_scale == 0 || best_score < s) {
                    best = costs;
                    best.missing = missing;
                    best.extra = extra;
                    best_score = s;
                    best_scale = scale;
                }
            }
        std::fprintf(stderr, "tlstrokesim: scale %g: best so far %.2f%% (scale %g)\n", scale,
                     100 * best_score.mean_share, best_scale);
    }

    std::printf("// The costs of the nearest stroke orders (lookup/scan/find.h). Generated by\n"
                "//   tlstrokesim --weights %s %s\n"
                "// (make stroke-weights); not to be edited by hand.\n//\n",
                dict_dir.c_str(), medians_dir.c_str());
    std::printf("// Simulated hands draw the %zu most frequent characters, each stroke from\n"
                "// its median's start towards its end, turned by a Gaussian error of sigma\n"
                "// degrees. A substitution costs %g * -ln P(drawn | stored), 0 on the\n"
                "// diagonal, P from the confusions at %g degrees (%g%% of each row added\n"
                "// evenly as smoothing), in percent:\n"
                "//   stored   drawn '1'    '2'    '3'    '4'    '5'\n",
                data.characters.size(), best_scale, kConfusionSigma, 100 * kSmoothing);
    for (int s = 0; s < 5; ++s) {
        std::printf("//   '%d'       ", s + 1);
        for (int d = 0; d < 5; ++d) std::printf(" %6.2f", 100 * p[s][d]);
        std::printf("\n");
    }
    std::printf("// The scale and the missing and extra stroke costs are tuned for the share\n"
                "// of characters on the first screen of the nearest list (%zu results),\n"
                "// with a stroke missing in %.0f%% of the drawings and one extra in %.0f%%:\n"
                "//   sigma 5: %.2f%%, sigma 8: %.2f%%, sigma 12: %.2f%%; mean %.2f%%.\n",
                kFirstScreen, 100 * kMissingShare, 100 * kExtraShare, 100 * best_score.share[0],
                100 * best_score.share[1], 100 * best_score.share[2], 100 * best_score.mean_share);
    std::printf("#pragma once\n#include \"lookup/scan/find.h\"\n\n"
                "constexpr StrokeCosts kStrokeCosts = {\n    {\n");
    for (int s = 0; s < 5; ++s) {
        std::printf("        {");
        for (int d = 0; d < 5; ++d) std::printf("%s%d", d ? ", " : "", best.substitution[s][d]);
        std::printf("},\n");
    }
    std::printf("    },\n    %d,  // missing: a stored stroke not drawn\n"
                "    %d,  // extra: a drawn stroke the record lacks\n};\n",
                best.missing, best.extra);
    return std::fflush(stdout) == 0 ? 0 : 1;
}

// ------------------------------------------------------------------ --bench

// Whether the exact search finds the character: a record of it whose stroke
// count and stored sequence are the drawing's, as scan_stroke_order compares.
bool exact_match(const Data& data, const Character& c, const std::string& drawn) {
    for (const CharacterRecord& r : data.records)
        if (same_character(r, c) && size_t(r.total_strokes) == drawn.size() &&
            std::strncmp(r.char_strokes, drawn.c_str(), sizeof r.char_strokes) == 0)
            return true;
    return false;
}

// Where the character's first record stands in what nearest_stroke_orders
// lists; SIZE_MAX when it is not listed.
size_t listed_at(FILE* database, const Data& data, const Character& c, const std::string& drawn) {
    std::vector<NearMatch> near;
    if (!nearest_stroke_orders(database, drawn.c_str(), near)) return SIZE_MAX;
    for (size_t i = 0; i < near.size(); ++i)
        if (same_character(data.records[size_t(near[i].offset) / sizeof(CharacterRecord)], c)) return i;
    return SIZE_MAX;
}

int bench(const Data& data, const std::string& dict_dir) {
    FILE* database = std::fopen((dict_dir + "/tarnelo3.dat").c_str(), "rb");
    if (!database) {
        std::perror("tarnelo3.dat");
        return 1;
    }
    std::printf("drawings of the %zu most frequent characters; first screen: the first %zu results\n",
                data.characters.size(), kFirstScreen);
    std::printf("sigma  exact search  nearest: first screen  with 10%% a stroke missing, 10%% one extra\n");
    double at_8 = 0;
    for (double sigma : kBenchSigmas) {
        size_t exact = 0, near = 0, near_slips = 0;
        for (size_t k = 0; k < data.characters.size(); ++k) {
            const Character& c = data.characters[k];
            const std::string plain = draw(c, k, kBenchSeed, sigma, false);
            exact += exact_match(data, c, plain);
            near += listed_at(database, data, c, plain) < kFirstScreen;
            near_slips += listed_at(database, data, c, draw(c, k, kBenchSeed, sigma, true)) < kFirstScreen;
        }
        const double percent = double(data.characters.size()) / 100;
        if (sigma == 8.0) at_8 = double(near) / percent;
        std::printf("%4.0f°  %11.2f%%  %20.2f%%  %20.2f%%\n", sigma, double(exact) / percent,
                    double(near) / percent, double(near_slips) / percent);
    }
    std::fclose(database);
    std::printf("goal, at least 97%% on the first screen at 8°: %s\n", at_8 >= 97.0 ? "reached" : "not reached");
    return 0;
}

// ------------------------------------------------------------------- --time

int time_search(const char* path, int repeats) {
    FILE* database = std::fopen(path, "rb");
    if (!database) {
        std::perror(path);
        return 1;
    }
    std::vector<NearMatch> near;
    nearest_stroke_orders(database, kTimedDrawing, near);   // the file into the page cache
    std::vector<double> ms;
    for (int i = 0; i < repeats; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        const bool whole = nearest_stroke_orders(database, kTimedDrawing, near);
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        if (!whole) {
            std::fprintf(stderr, "tlstrokesim: %s could not be read to its end\n", path);
            std::fclose(database);
            return 1;
        }
    }
    std::fseek(database, 0, SEEK_END);
    const long records = std::ftell(database) / long(sizeof(CharacterRecord));
    std::fclose(database);
    std::sort(ms.begin(), ms.end());
    const double median = ms[ms.size() / 2];
    std::printf("nearest search of %zu strokes, %ld records: %.2f ms (median of %d), %zu listed\n",
                std::strlen(kTimedDrawing), records, median, repeats, near.size());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if ((mode == "--weights" || mode == "--bench") && argc == 4) {
        Data data;
        if (!load(argv[2], argv[3], data)) return 1;
        return mode == "--weights" ? weights(data, argv[2], argv[3]) : bench(data, argv[2]);
    }
    if (mode == "--time" && (argc == 3 || argc == 4)) {
        const int repeats = argc == 4 ? std::atoi(argv[3]) : 15;
        if (repeats > 0) return time_search(argv[2], repeats);
    }
    std::fprintf(stderr,
                 "usage: tlstrokesim --weights DICT_DIR MEDIANS_DIR > lookup/scan/stroke_weights.h\n"
                 "       tlstrokesim --bench DICT_DIR MEDIANS_DIR\n"
                 "       tlstrokesim --time DATABASE [REPEATS]\n");
    return 2;
}
