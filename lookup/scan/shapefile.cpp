// SPDX-License-Identifier: GPL-2.0-or-later
#include "lookup/scan/shapefile.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "data/fileio.h"

// Turns strokes into a fixed number of evenly spaced points, and builds and reads the shape
// entries that hold them. resample_stroke measures the length along the polyline and interpolates
// at equal steps; shape_entry_from_medians uses it on each centre line before scaling to bytes.
// read_shape_file takes a file of such entries and checks header, size and stroke counts, so that
// a caller gets either all the entries or none.
ShapeStroke resample_stroke(const ShapeStroke& stroke, int n) {
    ShapeStroke out;
    if (stroke.empty() || n <= 0) return out;
    std::vector<float> along(stroke.size(), 0.0f);
    for (size_t i = 1; i < stroke.size(); ++i)
        along[i] = along[i - 1] + std::hypot(stroke[i].x - stroke[i - 1].x, stroke[i].y - stroke[i - 1].y);
    const float total = along.back();
    if (total <= 0.0f || n == 1) return ShapeStroke(size_t(n), stroke.front());
    size_t seg = 1;
    for (int k = 0; k < n; ++k) {
        // For (0,0), (10,0), (10,10) and n = 5 the total is 20 and the steps are 0, 5, 10, 15, 20,
        // giving (0,0), (5,0), (10,0), (10,5), (10,10). As at only grows, seg need not go back.
        const float at = total * float(k) / float(n - 1);
        while (seg + 1 < stroke.size() && along[seg] < at) ++seg;
        const float len = along[seg] - along[seg - 1];
        // Repeated points make a segment of no length; t = 0 then avoids dividing by zero.
        const float t = len > 0 ? std::clamp((at - along[seg - 1]) / len, 0.0f, 1.0f) : 0.0f;
        out.push_back({stroke[seg - 1].x + t * (stroke[seg].x - stroke[seg - 1].x),
                       stroke[seg - 1].y + t * (stroke[seg].y - stroke[seg - 1].y)});
    }
    // Rounding in at could leave the last point slightly short of the end.
    out.back() = stroke.back();
    return out;
}

ShapeEntry shape_entry_from_medians(const std::vector<std::vector<std::pair<double, double>>>& medians) {
    ShapeEntry e{};
    auto byte = [](double v) { return uint8_t(std::lround(std::clamp(v, 0.0, 255.0))); };
    for (const auto& m : medians) {
        if (e.strokes == kShapeStrokes) break;
        ShapeStroke s;
        for (const auto& [x, y] : m) s.push_back({float(x), float(y)});
        if (s.empty()) s.push_back({512.0f, 388.0f});   // no point at all: the box's centre
        const ShapeStroke r = resample_stroke(s, kShapePoints);
        for (int k = 0; k < kShapePoints; ++k) {
            e.points[e.strokes][k][0] = byte(r[size_t(k)].x * 255.0 / 1024.0);
            // Subtracting from 900 flips y: 900 becomes 0, and -124 becomes 1024 and so 255.
            e.points[e.strokes][k][1] = byte((900.0 - r[size_t(k)].y) * 255.0 / 1024.0);
        }
        ++e.strokes;
    }
    return e;
}

bool read_shape_file(FILE* file, long records, std::vector<ShapeEntry>& out, std::string& problem) {
    out.clear();
    auto fail = [&](const std::string& why) {
        problem = why;
        out.clear();
        out.shrink_to_fit();
        return false;
    };
    if (!file) return fail("cannot be opened");
    if (records < 0) return fail("no database to describe");
    const int64_t size = tl_size(file);
    ShapeFileHeader h{};
    if (size < int64_t(sizeof h) || !tl_seek(file, 0) || tl_read(&h, sizeof h, file) != sizeof h)
        return fail("too short for its header");
    if (std::memcmp(h.magic, kShapeMagic, sizeof h.magic) != 0) return fail("not a shape file (wrong magic)");
    if (int64_t(h.records) != records)
        return fail("describes " + std::to_string(h.records) + " records, the database holds " +
                    std::to_string(records));
    // Checked before out is resized, so a wrong count cannot cause an allocation larger than the
    // file. No records and a bare header of 8 bytes pass.
    if (size != int64_t(sizeof h) + int64_t(sizeof(ShapeEntry)) * records)
        return fail("is " + std::to_string(size) + " bytes, not " +
                    std::to_string(int64_t(sizeof h) + int64_t(sizeof(ShapeEntry)) * records));
    out.resize(size_t(records));
    const size_t bytes = sizeof(ShapeEntry) * size_t(records);
    if (bytes && tl_read(out.data(), bytes, file) != bytes) return fail("cannot be read whole");
    for (size_t k = 0; k < out.size(); ++k)
        if (out[k].strokes > kShapeStrokes)
            return fail("entry " + std::to_string(k) + " has " + std::to_string(out[k].strokes) + " strokes");
    return true;
}
