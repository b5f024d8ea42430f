// SPDX-License-Identifier: GPL-2.0-or-later
// tarnelo3.shp: the reader against whole and damaged files, and the entries
// the builder makes from stroke centre lines.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "lookup/scan/shapefile.h"

namespace {

// A whole file of n entries, entry k with k + 1 strokes.
std::string whole_file(uint32_t n) {
    // The value-initialised header and entries leave zero in whatever isn't set below, so the same
    // n gives the same bytes each time. With n = 0 the string is the bare header.
    ShapeFileHeader h{};
    std::memcpy(h.magic, kShapeMagic, 4);
    h.records = n;
    std::string s(reinterpret_cast<const char*>(&h), sizeof h);
    for (uint32_t k = 0; k < n; ++k) {
        ShapeEntry e{};
        e.strokes = uint8_t(k + 1);
        // A first coordinate of 0, 10, 20 marks each entry, so entries read in the wrong order or
        // from a wrong offset show up. The byte holds 10 * k only up to k = 25.
        e.points[0][0][0] = uint8_t(10 * k);
        s.append(reinterpret_cast<const char*>(&e), sizeof e);
    }
    return s;
}

// The caller closes the returned stream, which also deletes the temporary file. The rewind lets
// the reader start at byte 0, and is required between writing and reading the same stream.
FILE* file_of(const std::string& bytes) {
    FILE* f = std::tmpfile();
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::rewind(f);
    return f;
}

struct Damage {
    const char* name;
    std::string bytes;
    long records;           // the database's
    const char* problem;    // "" = read whole
};

TEST(ShapeFile, ReadsWholeFilesAndRefusesDamagedOnes) {
    const std::string good = whole_file(3);
    std::string bad_magic = good, bad_count = good, too_many = good;
    bad_magic[0] = 'X';
    // Byte 4 is the low byte of the record count, right behind the magic, so the header now claims
    // 4 records while the length still fits 3.
    bad_count[4] = 4;
    // The header takes 8 bytes and an entry 341, its stroke count first, so this is byte 690, the
    // count of entry 2.
    too_many[8 + 2 * 341] = char(kShapeStrokes + 1);
    std::string garbage(good.size(), '\0');
    for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = char((i * 2654435761u) >> 13);
    const Damage cases[] = {
        {"whole", good, 3, ""},
        {"no records", whole_file(0), 0, ""},
        {"empty", "", 3, "too short for its header"},
        {"header cut", good.substr(0, 7), 3, "too short for its header"},
        {"wrong magic", bad_magic, 3, "wrong magic"},
        {"count differs from the file", bad_count, 3, "describes 4 records, the database holds 3"},
        {"count differs from the database", good, 4, "describes 3 records, the database holds 4"},
        {"last entry cut", good.substr(0, good.size() - 1), 3, "is 1030 bytes, not 1031"},
        {"a byte too many", good + "x", 3, "is 1032 bytes, not 1031"},
        {"an entry with 35 strokes", too_many, 3, "entry 2 has 35 strokes"},
        {"garbage", garbage, 3, "wrong magic"},
    };
    for (const Damage& c : cases) {
        SCOPED_TRACE(c.name);
        FILE* f = file_of(c.bytes);
        // Starting with five entries shows that the reader replaces old contents: a good file
        // leaves exactly its records, a refused one leaves none.
        std::vector<ShapeEntry> out(5);
        std::string problem;
        const bool ok = read_shape_file(f, c.records, out, problem);
        // Closed before the checks, because a failing ASSERT returns from the test at once.
        std::fclose(f);
        if (*c.problem == 0) {
            ASSERT_TRUE(ok) << problem;
            ASSERT_EQ(out.size(), size_t(c.records));
            for (size_t k = 0; k < out.size(); ++k) {
                EXPECT_EQ(out[k].strokes, k + 1);
                EXPECT_EQ(out[k].points[0][0][0], 10 * k);
            }
        } else {
            EXPECT_FALSE(ok);
            EXPECT_TRUE(out.empty());
            EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
        }
    }
    std::vector<ShapeEntry> out;
    std::string problem;
    EXPECT_FALSE(read_shape_file(nullptr, 3, out, problem));
    EXPECT_EQ(problem, "cannot be opened");
}

// The medians' box is 1024 wide with y up and its baseline at -124; the
// entry's is 0-255 with y down. Points lie at equal distances along a stroke.
TEST(ShapeFile, EntriesResampleAndFlipTheMedians) {
    const std::vector<std::vector<std::pair<double, double>>> medians = {
        {{0, 900}, {1024, 900}},                       // across the top, rightwards
        {{512, 900}, {512, 388}, {512, -124}},         // down the middle
        {{100, 100}},                                  // a dot of one point
    };
    const ShapeEntry e = shape_entry_from_medians(medians);
    ASSERT_EQ(e.strokes, 3);
    // Five samples of a 1024-wide stroke lie at 0, 256, 512, 768 and 1024. Scaled by 255/1024 they
    // give 0, 63.75, 127.5, 191.25 and 255, then round to nearest.
    const uint8_t across[kShapePoints] = {0, 64, 128, 191, 255};
    for (int k = 0; k < kShapePoints; ++k) {
        EXPECT_EQ(e.points[0][k][0], across[k]);
        EXPECT_EQ(e.points[0][k][1], 0);
        EXPECT_EQ(e.points[1][k][0], 128);
        EXPECT_EQ(e.points[1][k][1], across[k]);
        // A one-point stroke repeats its point in all samples: x is 100 * 255/1024 = 24.9, and y
        // is (900 - 100) * 255/1024 = 199.2.
        EXPECT_EQ(e.points[2][k][0], 25);
        EXPECT_EQ(e.points[2][k][1], 199);
    }
    EXPECT_EQ(e.points[3][0][0], 0);

    // Strokes beyond the entry's capacity are dropped, so 40 medians give a full entry.
    std::vector<std::vector<std::pair<double, double>>> many(40, {{0, 0}, {10, 10}});
    EXPECT_EQ(shape_entry_from_medians(many).strokes, kShapeStrokes);
}

}  // namespace
