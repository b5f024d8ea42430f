// SPDX-License-Identifier: GPL-2.0-or-later
#include "lookup/scan/recognise.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>

#include "data/fileio.h"
#include "lookup/scan/classify.h"
#include "lookup/scan/find.h"
#include "lookup/scan/recognise_weights.h"

namespace {

// Ranks the records of a shape table by how cheaply their strokes pair with those of a drawing.
// load_shape_table feeds the database and the shape file through shape_table_add, which brings
// stored shapes into the same box and grid that recognise gives the drawing, so both sides compare
// directly. recognise then drops records far off in stroke count or grid, has match price the
// rest, adds the class cost and sorts. The table must be filled first; recognise only reads it.
constexpr int P = kShapePoints;
using Stroke = std::array<ShapePoint, P>;

// A side of the box is stretched to the whole box only down to this share of
// the longer side: a flat 一 stays flat, a squashed 口 becomes square again.
constexpr float kMinAspect = 0.35f;

constexpr int kCountStep = 16;  // of the grid's 256

// The strokes (each P points) into the 0-255 box: the box of their points
// centred, each side scaled to 255 (see kMinAspect).
void normalise(std::vector<Stroke>& strokes) {
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    for (const Stroke& s : strokes)
        for (const ShapePoint& p : s) {
            x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
            y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
        }
    // The 1e-3 floor keeps the divisions below finite when all points coincide; they then land on
    // the box's centre.
    const float w = x1 - x0, h = y1 - y0, side = std::max({w, h, 1e-3f});
    // Points 100 wide and 10 high: the height counts as 35, so sx is 2.55 and sy about 7.29, and
    // the shape becomes 255 wide but only about 73 high. At a height of 50 it would fill the box.
    const float sx = 255.0f / std::max(w, kMinAspect * side), sy = 255.0f / std::max(h, kMinAspect * side);
    const float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
    for (Stroke& s : strokes)
        for (ShapePoint& p : s) p = {127.5f + (p.x - cx) * sx, 127.5f + (p.y - cy) * sy};
}

// Where the points lie: a 4x4 grid of the box, counts scaled to sum 128.
std::array<uint8_t, 16> grid_of(const std::vector<Stroke>& strokes) {
    int count[16] = {};
    int total = 0;
    for (const Stroke& s : strokes)
        for (const ShapePoint& p : s) {
            const int gx = std::clamp(int(p.x / 64.0f), 0, 3), gy = std::clamp(int(p.y / 64.0f), 0, 3);
            ++count[gy * 4 + gx];
            ++total;
        }
    std::array<uint8_t, 16> g{};
    // Adding total / 2 rounds to nearest, so the sum can miss 128 slightly: 5 points of 15 give
    // (640 + 7) / 15 = 43, and three such cells make 129.
    for (int i = 0; i < 16; ++i) g[size_t(i)] = uint8_t(total ? (count[i] * 128 + total / 2) / total : 0);
    return g;
}

int grid_distance(const std::array<uint8_t, 16>& a, const std::array<uint8_t, 16>& b) {
    int d = 0;
    for (size_t i = 0; i < 16; ++i) d += std::abs(int(a[i]) - int(b[i]));
    return d;
}

// The stroke must have at least one point: resample_stroke returns nothing for an empty one, and
// the loop reads P points.
Stroke to_stroke(const ShapeStroke& s) {
    const ShapeStroke r = resample_stroke(s, P);
    Stroke out;
    for (int k = 0; k < P; ++k) out[size_t(k)] = r[size_t(k)];
    return out;
}

// Two strokes one after the other as one (the second's start joined to the
// first's end).
Stroke joined(const Stroke& a, const Stroke& b) {
    ShapeStroke s(a.begin(), a.end());
    s.insert(s.end(), b.begin(), b.end());
    return to_stroke(s);
}

float distance(const Stroke& a, const Stroke& b) {
    float d = 0;
    for (int k = 0; k < P; ++k) d += std::hypot(a[size_t(k)].x - b[size_t(k)].x, a[size_t(k)].y - b[size_t(k)].y);
    return d / P;
}

float reversed_distance(const Stroke& a, const Stroke& b) {
    float d = 0;
    for (int k = 0; k < P; ++k)
        d += std::hypot(a[size_t(P - 1 - k)].x - b[size_t(k)].x, a[size_t(P - 1 - k)].y - b[size_t(k)].y);
    return d / P;
}

float gap(const Stroke& a, const Stroke& b) {
    return std::hypot(a[P - 1].x - b[0].x, a[P - 1].y - b[0].y);
}

// A unit of a side: one stroke, or two consecutive ones joined.
struct Unit {
    Stroke shape;
    int first, count;
};

// Both sides must be normalised before this, since joinable_gap is in box units. The gap runs from
// one stroke's end to the next one's start, so stroke order and direction matter here.
std::vector<Unit> units_of(const std::vector<Stroke>& strokes, float joinable_gap) {
    std::vector<Unit> u;
    for (size_t i = 0; i < strokes.size(); ++i) u.push_back({strokes[i], int(i), 1});
    for (size_t i = 0; i + 1 < strokes.size(); ++i)
        if (gap(strokes[i], strokes[i + 1]) <= joinable_gap)
            u.push_back({joined(strokes[i], strokes[i + 1]), int(i), 2});
    return u;
}

struct Pair {
    float cost;
    uint16_t row, col;
};

// The cost of the drawing's units against a character's: pairs cheapest
// first while a pair costs less than leaving its strokes unpaired.
float match(const std::vector<Unit>& drawn, size_t drawn_strokes, const std::vector<Unit>& stored,
            size_t stored_strokes, const RecogniseCosts& c, std::vector<Pair>& pairs) {
    pairs.clear();
    for (size_t r = 0; r < drawn.size(); ++r)
        for (size_t s = 0; s < stored.size(); ++s) {
            const Unit &a = drawn[r], &b = stored[s];
            // With two joins ruled out, a joined unit is only ever set against a single stroke,
            // and just one of split and join can apply.
            if (a.count == 2 && b.count == 2) continue;
            float cost = distance(a.shape, b.shape);
            if (a.count == 1 && b.count == 1) cost = std::min(cost, reversed_distance(a.shape, b.shape) + c.reversed);
            cost += a.count == 2 ? c.split : b.count == 2 ? c.join : 0.0f;
            const float unpaired = float(a.count) * c.extra + float(b.count) * c.missing;
            // The pair is stored as what it saves, a negative number. With missing and extra at 40
            // and split at 8, two single strokes 10 apart give 10 - 80 = -70, while a split stroke
            // 10 apart gives 18 - 120 = -102 and is tried earlier.
            if (cost < unpaired) pairs.push_back({cost - unpaired, uint16_t(r), uint16_t(s)});
        }
    std::sort(pairs.begin(), pairs.end(), [](const Pair& x, const Pair& y) { return x.cost < y.cost; });
    uint64_t drawn_used = 0, stored_used = 0;
    // Starts with nothing paired; each pair taken then adds its negative cost. Three strokes
    // against three start at 240 with both charges at 40, and three pairs 20 apart bring that down
    // to 60.
    float total = float(drawn_strokes) * c.extra + float(stored_strokes) * c.missing;
    // stored_of[i]: the first stored stroke drawn stroke i is paired with.
    int stored_of[64];
    std::fill(std::begin(stored_of), std::end(stored_of), -1);
    for (const Pair& p : pairs) {
        const Unit &a = drawn[p.row], &b = stored[p.col];
        // One bit per stroke: a unit with first 2 and count 2 gives 3 << 2 = 12, bits 2 and 3. The
        // kShapeStrokes limit of 34 keeps the shifts within 64 bits.
        const uint64_t am = ((uint64_t(1) << a.count) - 1) << a.first, bm = ((uint64_t(1) << b.count) - 1) << b.first;
        // A pair once taken is not undone, so a cheaper one can block two later ones that share
        // its strokes.
        if ((drawn_used & am) || (stored_used & bm)) continue;
        drawn_used |= am;
        stored_used |= bm;
        total += p.cost;
        // Only the first stroke of a joined drawn unit is entered; the second stays -1 and the
        // order check skips it.
        stored_of[a.first] = b.first;
    }
    int last = -1;
    for (size_t i = 0; i < drawn_strokes; ++i) {
        if (stored_of[i] < 0) continue;
        // Each step back is charged once, against the previous paired stroke and not the highest
        // so far: stored strokes 2, 0, 1 cost one charge, at the 0.
        if (stored_of[i] < last) total += c.out_of_order;
        last = stored_of[i];
    }
    return total;
}

std::vector<Stroke> stored_strokes(const ShapeTable& t, size_t k) {
    std::vector<Stroke> s(t.strokes[k]);
    for (size_t i = 0; i < s.size(); ++i) {
        const auto& p = t.points[t.first[k] + i];
        for (int j = 0; j < P; ++j) s[i][size_t(j)] = {float(p[size_t(2 * j)]), float(p[size_t(2 * j + 1)])};
    }
    return s;
}

}  // namespace

// Only the two end points count. recognise passes the raw points, as the unequal scaling in
// normalise could turn the direction.
char drawn_class(const ShapeStroke& stroke) {
    if (stroke.empty()) return classify_stroke(0, 0);
    return classify_stroke(stroke.back().x - stroke.front().x, stroke.back().y - stroke.front().y);
}

// Every per-record vector grows by one entry here, even for a record without strokes, so index k
// means the same record in all of them. Only points grows by the number of strokes.
void shape_table_add(ShapeTable& t, const CharacterRecord& r, const ShapeEntry& e) {
    std::vector<Stroke> s(std::min<size_t>(e.strokes, kShapeStrokes));
    for (size_t i = 0; i < s.size(); ++i)
        for (int j = 0; j < P; ++j) s[i][size_t(j)] = {float(e.points[i][j][0]), float(e.points[i][j][1])};
    if (!s.empty()) normalise(s);
    t.strokes.push_back(uint8_t(s.size()));
    t.first.push_back(uint32_t(t.points.size()));
    for (const Stroke& st : s) {
        std::array<uint8_t, 2 * P> b;
        for (int j = 0; j < P; ++j) {
            b[size_t(2 * j)] = uint8_t(std::lround(std::clamp(st[size_t(j)].x, 0.0f, 255.0f)));
            b[size_t(2 * j + 1)] = uint8_t(std::lround(std::clamp(st[size_t(j)].y, 0.0f, 255.0f)));
        }
        t.points.push_back(b);
    }
    t.grid.push_back(grid_of(s));
    std::array<char, 35> cls{};
    std::memcpy(cls.data(), r.char_strokes, sizeof r.char_strokes);
    cls[34] = 0;
    t.classes.push_back(cls);
    t.character.push_back(uint16_t(r.gbcode[0] ? r.gbcode[0] << 8 | r.gbcode[1] : 0));
}

bool load_shape_table(FILE* shapes, FILE* database, ShapeTable& table, std::string& problem) {
    table = ShapeTable{};
    const long records = database_records(database);
    // A negative count is clamped for the allocation only; read_shape_file gets it unchanged and
    // refuses it.
    std::vector<CharacterRecord> db(size_t(std::max(records, 0L)));
    const size_t bytes = db.size() * sizeof(CharacterRecord);
    if (!database || !tl_seek(database, 0) || tl_read(db.data(), bytes, database) != bytes) {
        problem = "the database cannot be read";
        return false;
    }
    std::vector<ShapeEntry> entries;
    if (!read_shape_file(shapes, records, entries, problem)) return false;
    for (size_t k = 0; k < db.size(); ++k) shape_table_add(table, db[k], entries[k]);
    return true;
}

void recognise(const ShapeTable& table, const std::vector<ShapeStroke>& drawn, std::vector<Recognised>& out) {
    recognise(table, drawn, out, kRecogniseCosts);
}

void recognise(const ShapeTable& t, const std::vector<ShapeStroke>& drawn_points, std::vector<Recognised>& out,
               const RecogniseCosts& c) {
    out.clear();
    const size_t m = std::min<size_t>(drawn_points.size(), kShapeStrokes);
    if (m == 0) return;
    std::vector<Stroke> drawn;
    char classes[35] = {};
    for (size_t i = 0; i < m; ++i) {
        if (drawn_points[i].empty()) return;
        drawn.push_back(to_stroke(drawn_points[i]));
        classes[i] = drawn_class(drawn_points[i]);
    }
    // Runs once all strokes are collected, because the box is that of the whole drawing, not of
    // one stroke.
    normalise(drawn);
    const std::array<uint8_t, 16> grid = grid_of(drawn);

    // The prefilter: the grid's distance, and a little for each stroke more
    // or fewer (a stroke left out moves the grid too).
    std::vector<std::pair<int, uint32_t>> near;
    for (size_t k = 0; k < t.size(); ++k) {
        const int n = t.strokes[k] ? t.strokes[k] : int(strnlen(t.classes[k].data(), 34));
        const int diff = std::abs(n - int(m));
        if (diff > kCountWindow || n == 0) continue;
        // Without a shape there is no grid to compare, so a fixed 128 stands in, about half the
        // largest possible distance.
        const int g = t.strokes[k] ? grid_distance(grid, t.grid[k]) : 128;
        near.push_back({g + kCountStep * diff, uint32_t(k)});
    }
    if (near.size() > size_t(kFullMatches)) {
        // Puts the nearest kFullMatches in front without sorting them; equal distances are decided
        // by the lower record number.
        std::nth_element(near.begin(), near.begin() + kFullMatches, near.end());
        near.resize(kFullMatches);
    }

    const std::vector<Unit> drawn_units = units_of(drawn, c.joinable_gap);
    std::vector<Pair> pairs;
    std::vector<std::pair<float, uint32_t>> scored;
    for (const auto& [g, k] : near) {
        float cost;
        const int cd = stroke_distance(classes, t.classes[k].data(), 35);
        const float class_cost = c.classes * float(cd < 0 ? 400 : cd);
        if (t.strokes[k]) {
            const std::vector<Stroke> s = stored_strokes(t, k);
            cost = match(drawn_units, m, units_of(s, c.joinable_gap), s.size(), c, pairs) + class_cost;
        } else {
            // Charged as if no drawn stroke found a partner: five strokes cost 200 with extra at
            // 40. The record's own strokes add nothing.
            cost = float(m) * c.extra + class_cost;
        }
        scored.push_back({cost + c.rarity * std::log1p(float(k) / 100.0f), k});
    }
    std::sort(scored.begin(), scored.end());
    std::vector<uint16_t> seen;
    for (const auto& [cost, k] : scored) {
        const uint16_t ch = t.character[k];
        if (ch) {
            // The list is already sorted, so the record kept for a character is its cheapest; the
            // record number decides only between equal costs.
            if (std::find(seen.begin(), seen.end(), ch) != seen.end()) continue;
            seen.push_back(ch);
        }
        // Rounding comes after the sort, so two candidates with the same score may still differ by
        // a fraction.
        out.push_back({RecordOffset(k * sizeof(CharacterRecord)), int(std::lround(cost))});
    }
}
