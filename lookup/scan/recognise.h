// SPDX-License-Identifier: GPL-2.0-or-later
// The drawing recogniser: the strokes as drawn, every sampled point of each,
// against the stroke shapes of tarnelo3.shp (lookup/scan/shapefile.h). It
// forgives what learners do: any stroke order, strokes missing or extra, a
// turning stroke drawn as two or two strokes drawn as one, a stroke drawn
// backwards, and a drawing small, large, off-centre or squashed (both are
// brought to one box first). The class sequence the stroke pad computes
// weighs in too, so a character drawn as written still comes first.
//
// How: each drawn stroke and each stored one is its centre line at
// kShapePoints points; two strokes are as far apart as their points are on
// average. The strokes are paired cheapest first, where a pair may join two
// consecutive strokes of the drawing or of the character; what stays
// unpaired costs a missing or an extra stroke, a pair drawn before the one it
// follows costs an out-of-order charge. Only the candidates within
// kCountWindow strokes of the drawing and nearest by a coarse grid of where
// the ink lies (kFullMatches of them) get the full match.
#pragma once
#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "data/records.h"
#include "lookup/scan/shapefile.h"

// The costs, in units of the 0-255 box (a point off by d units costs d).
// lookup/scan/recognise_weights.h holds the ones in use, tuned on simulated
// drawings by tools/tlrecogsim.
struct RecogniseCosts {
    float missing;        // a stroke of the character not drawn
    float extra;          // a drawn stroke the character lacks
    float split;          // one stroke drawn as two (beside their distance)
    float join;           // two strokes drawn as one
    float reversed;       // a stroke drawn from its end to its start
    float out_of_order;   // a drawn stroke paired with one before its predecessor's
    float classes;        // per unit of the class sequence's stroke_distance
    float joinable_gap;   // how near one stroke's end and the next one's start lie for the two to join
    float rarity;         // per unit of ln(1 + record number / 100): of two near shapes the commoner
                          // character first (the database is in frequency order)
};

constexpr int kCountWindow = 3;     // candidates have the drawing's stroke count +- this
constexpr int kFullMatches = 1000;  // candidates matched in full

// The stored shapes, normalised to the recogniser's box, with what the
// prefilter reads. Entry k describes database record k.
struct ShapeTable {
    std::vector<uint8_t> strokes;                  // per record; 0: no shape, classes only
    std::vector<uint32_t> first;                   // per record: its first stroke in points
    std::vector<std::array<uint8_t, 2 * kShapePoints>> points;   // x0 y0 x1 y1 ... per stroke
    std::vector<std::array<uint8_t, 16>> grid;     // per record: the coarse grid of its points
    std::vector<std::array<char, 35>> classes;     // per record: char_strokes
    std::vector<uint16_t> character;               // per record: GB code, 0 none
    size_t size() const { return strokes.size(); }
};

// Appends database record r with its entry of tarnelo3.shp.
void shape_table_add(ShapeTable& table, const CharacterRecord& r, const ShapeEntry& e);
// The table of a database and its shape file, both read whole. false (the
// table empty, problem saying what) when either cannot be read or the shape
// file is damaged (read_shape_file).
bool load_shape_table(FILE* shapes, FILE* database, ShapeTable& table, std::string& problem);

// One candidate: the record and its cost (lower is nearer; about 0 for a
// character drawn exactly as stored).
struct Recognised {
    RecordOffset offset;
    int score;
};

// The candidates for the drawing, nearest first, ties in database order;
// one per character (the first of its records in the database), records
// without a GB code each on their own. drawn: the strokes in any coordinates
// with y downwards (the pad's pixels), each at least one point; an empty
// drawing gives no candidates.
void recognise(const ShapeTable& table, const std::vector<ShapeStroke>& drawn, std::vector<Recognised>& out);
void recognise(const ShapeTable& table, const std::vector<ShapeStroke>& drawn, std::vector<Recognised>& out,
               const RecogniseCosts& costs);

// The class the stroke pad gives a drawn stroke: the direction from its first
// point to its last.
char drawn_class(const ShapeStroke& stroke);
