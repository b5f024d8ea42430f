// SPDX-License-Identifier: GPL-2.0-or-later
// The drawing recogniser on the bundled dictionary: drawings made from the
// stored shapes, with the mistakes learners make, find their character
// within the expected rank; and what it does with no shapes to go by.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "lookup/scan/recognise.h"

namespace {

const std::string kDict = std::string(TL_SOURCE_DIR) + "/dict/";

const ShapeTable& bundled() {
    static ShapeTable table;
    static bool loaded = false;
    if (!loaded) {
        FILE* db = std::fopen((kDict + "tarnelo3.dat").c_str(), "rb");
        FILE* shp = std::fopen((kDict + "tarnelo3.shp").c_str(), "rb");
        std::string problem;
        if (db && shp) load_shape_table(shp, db, table, problem);
        if (db) std::fclose(db);
        if (shp) std::fclose(shp);
        loaded = true;
    }
    return table;
}

// The stored strokes of the first record of GB code gb, as pad pixels: the
// 0-255 box put at the pad's top left corner (360, 48).
std::vector<ShapeStroke> stored_drawing(uint16_t gb) {
    const ShapeTable& t = bundled();
    for (size_t k = 0; k < t.size(); ++k) {
        if (t.character[k] != gb) continue;
        std::vector<ShapeStroke> out;
        for (size_t i = 0; i < t.strokes[k]; ++i) {
            ShapeStroke s;
            const auto& p = t.points[t.first[k] + i];
            for (int j = 0; j < kShapePoints; ++j) s.push_back({360.0f + p[size_t(2 * j)], 48.0f + p[size_t(2 * j + 1)]});
            out.push_back(s);
        }
        return out;
    }
    return {};
}

enum Change { AS_STORED, SWAP_FIRST_TWO, LAST_LEFT_OUT, SPLIT_AT_CORNER, REVERSED_ORDER, HALF_SIZE, OFF_CENTRE,
              SQUASHED, FIRST_BACKWARDS };

std::vector<ShapeStroke> changed(std::vector<ShapeStroke> s, Change c, int split_stroke) {
    switch (c) {
    case AS_STORED: break;
    case SWAP_FIRST_TWO: std::swap(s[0], s[1]); break;
    case LAST_LEFT_OUT: s.pop_back(); break;
    case SPLIT_AT_CORNER: {
        // The stroke's middle point is its corner (a 横折's turn lies there).
        const ShapeStroke& t = s[size_t(split_stroke)];
        const ShapeStroke a(t.begin(), t.begin() + 3), b(t.begin() + 2, t.end());
        s[size_t(split_stroke)] = b;
        s.insert(s.begin() + split_stroke, a);
        break;
    }
    case REVERSED_ORDER: std::reverse(s.begin(), s.end()); break;
    case HALF_SIZE:
    case OFF_CENTRE:
    case SQUASHED:
        for (ShapeStroke& t : s)
            for (ShapePoint& p : t) {
                if (c == HALF_SIZE) p = {360 + (p.x - 360) / 2, 48 + (p.y - 48) / 2};
                if (c == OFF_CENTRE) p = {p.x + 15, p.y + 8};
                if (c == SQUASHED) p.y = 48 + (p.y - 48) * 0.6f;
            }
        break;
    case FIRST_BACKWARDS: std::reverse(s[0].begin(), s[0].end()); break;
    }
    return s;
}

struct Case {
    const char* name;
    uint16_t gb;
    Change change;
    size_t within;   // the character among the first `within` candidates
    int split_stroke = 0;
};

TEST(Recognise, FindsDrawingsWithTheMistakesLearnersMake) {
    if (bundled().size() == 0) GTEST_SKIP() << "no bundled dictionary with shapes";
    const uint16_t kou = 0xBFDA, wo = 0xCED2, hao = 0xBAC3, guo = 0xB9FA, yong = 0xD3C0;
    const Case cases[] = {
        {"口 as stored", kou, AS_STORED, 1},
        {"我 as stored", wo, AS_STORED, 1},
        {"好 as stored", hao, AS_STORED, 1},
        {"国 as stored", guo, AS_STORED, 1},
        {"永 as stored", yong, AS_STORED, 1},
        {"口 first two swapped", kou, SWAP_FIRST_TWO, 5},
        {"我 first two swapped", wo, SWAP_FIRST_TWO, 5},
        {"我 last stroke left out", wo, LAST_LEFT_OUT, 10},
        {"国 last stroke left out", guo, LAST_LEFT_OUT, 10},
        {"口 横折 drawn as two", kou, SPLIT_AT_CORNER, 10, 1},
        {"国 横折 drawn as two", guo, SPLIT_AT_CORNER, 10, 1},
        {"我 strokes in reverse order", wo, REVERSED_ORDER, 10},
        {"好 strokes in reverse order", hao, REVERSED_ORDER, 10},
        {"我 half the size", wo, HALF_SIZE, 1},
        {"好 off-centre", hao, OFF_CENTRE, 1},
        {"口 squashed", kou, SQUASHED, 5},
        {"永 squashed", yong, SQUASHED, 5},
        {"我 first stroke backwards", wo, FIRST_BACKWARDS, 5},
    };
    std::vector<Recognised> out;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<ShapeStroke> drawing = changed(stored_drawing(c.gb), c.change, c.split_stroke);
        ASSERT_FALSE(drawing.empty());
        recognise(bundled(), drawing, out);
        size_t at = out.size();
        for (size_t i = 0; i < out.size(); ++i)
            if (bundled().character[size_t(out[i].offset) / sizeof(CharacterRecord)] == c.gb) at = i;
        EXPECT_LT(at, c.within);
        ASSERT_FALSE(out.empty());
        for (size_t i = 1; i < out.size(); ++i) ASSERT_LE(out[i - 1].score, out[i].score);
        // One candidate per character.
        for (size_t i = 0; i < out.size(); ++i)
            for (size_t j = i + 1; j < std::min<size_t>(out.size(), 50); ++j)
                ASSERT_NE(bundled().character[size_t(out[i].offset) / 96],
                          bundled().character[size_t(out[j].offset) / 96]);
    }
}

// A table of three records: 一 (one stroke right), 十 (right, down) and one
// with classes only, "12" like 十.
ShapeTable small_table() {
    ShapeTable t;
    CharacterRecord r{};
    ShapeEntry e{};
    std::snprintf(r.char_strokes, sizeof r.char_strokes, "1");
    r.gbcode[0] = 0xD2, r.gbcode[1] = 0xBB;
    e.strokes = 1;
    for (int j = 0; j < kShapePoints; ++j) e.points[0][j][0] = uint8_t(28 + 50 * j), e.points[0][j][1] = 128;
    shape_table_add(t, r, e);
    std::snprintf(r.char_strokes, sizeof r.char_strokes, "12");
    r.gbcode[0] = 0xCA, r.gbcode[1] = 0xAE;
    e.strokes = 2;
    for (int j = 0; j < kShapePoints; ++j) e.points[1][j][0] = 128, e.points[1][j][1] = uint8_t(28 + 50 * j);
    shape_table_add(t, r, e);
    r.gbcode[0] = 0;
    shape_table_add(t, r, ShapeEntry{});
    return t;
}

TEST(Recognise, EmptyDrawingsAndRecordsWithoutShapes) {
    const ShapeTable t = small_table();
    std::vector<Recognised> out = {{1, 1}};
    recognise(t, {}, out);
    EXPECT_TRUE(out.empty());
    recognise(t, {{{400, 100}, {500, 100}}, {}}, out);
    EXPECT_TRUE(out.empty()) << "a stroke without points";

    // 十 drawn: 十 first; the record without a shape is listed by its classes.
    recognise(t, {{{400, 150}, {500, 150}}, {{450, 100}, {450, 200}}}, out);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0].offset, 96);
    EXPECT_LE(out[0].score, 1) << "the box rounds to whole units";
    std::vector<RecordOffset> rest = {out[1].offset, out[2].offset};
    std::sort(rest.begin(), rest.end());
    EXPECT_EQ(rest, (std::vector<RecordOffset>{0, 192}));

    // The same drawing anywhere and at any size is the same drawing.
    std::vector<Recognised> moved;
    recognise(t, {{{380, 60}, {400, 60}}, {{390, 50}, {390, 70}}}, moved);
    ASSERT_EQ(moved.size(), out.size());
    for (size_t i = 0; i < out.size(); ++i) EXPECT_EQ(moved[i].offset, out[i].offset);

    // An empty table has no candidates.
    recognise(ShapeTable{}, {{{400, 150}, {500, 150}}}, out);
    EXPECT_TRUE(out.empty());
}

}  // namespace
