// SPDX-License-Identifier: GPL-2.0-or-later
// tarnelo3.shp: the shapes of the characters' strokes, for the recogniser
// (lookup/scan/recognise.h). One entry per record of tarnelo3.dat, in the
// same order; the builder writes it from the stroke centre lines, nothing in
// the program writes it.
//
//   header, 8 bytes
//     offset size field
//       0     4   magic      "TLS1"
//       4     4   records    uint32, little-endian: the number of entries
//   entry k (k = 0 .. records-1), 341 bytes, at 8 + 341 * k
//       0     1   strokes    0-34; 0 = no shape known (the record is found by its classes alone)
//       1   340   points     34 strokes of kShapePoints points (x, y), one byte each;
//                            strokes past `strokes` are zero
//
// A point is in the character's 0-255 box with y growing downwards, as the
// screen has it; each stroke's points are its centre line resampled at equal
// distances along it, from where the brush starts to where it ends. The file
// is exactly 8 + 341 * records bytes.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

constexpr int kShapePoints = 5;
constexpr int kShapeStrokes = 34;   // as many as char_strokes holds

#pragma pack(push, 1)
struct ShapeFileHeader {
    char magic[4];
    uint32_t records;
};
struct ShapeEntry {
    uint8_t strokes;
    uint8_t points[kShapeStrokes][kShapePoints][2];
};
#pragma pack(pop)
static_assert(sizeof(ShapeFileHeader) == 8);
static_assert(offsetof(ShapeFileHeader, records) == 4);
static_assert(sizeof(ShapeEntry) == 341);
static_assert(offsetof(ShapeEntry, points) == 1);

constexpr char kShapeMagic[4] = {'T', 'L', 'S', '1'};

// A stroke as a list of points in any one coordinate system.
struct ShapePoint {
    float x, y;
};
using ShapeStroke = std::vector<ShapePoint>;

// n points at equal distances along the polyline, its first and last point
// included; a stroke of one point (or of no length) gives that point n times.
// Empty in, empty out.
ShapeStroke resample_stroke(const ShapeStroke& stroke, int n);

// The entry of a character from its strokes' centre lines in hanzi-writer's
// 1024 box (y up, baseline at -124): at most kShapeStrokes strokes, each
// resampled to kShapePoints and mapped into the 0-255 box with y down.
ShapeEntry shape_entry_from_medians(const std::vector<std::vector<std::pair<double, double>>>& medians);

// Reads a whole shape file that must describe `records` records. On any
// damage — a short file or a long one, a wrong magic or count, an entry with
// more than kShapeStrokes strokes — returns false with `problem` saying what,
// and leaves `out` empty.
bool read_shape_file(FILE* file, long records, std::vector<ShapeEntry>& out, std::string& problem);
