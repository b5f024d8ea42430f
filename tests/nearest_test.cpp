// SPDX-License-Identifier: GPL-2.0-or-later
// The nearest stroke orders: the weighted distance between a drawn and a
// stored sequence, the list it orders, and what it finds in the bundled
// dictionary for strokes a hand draws off their stored class.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "lookup/scan/find.h"
#include "lookup/scan/stroke_weights.h"
#include "support/fixture.h"

namespace {

TEST(StrokeDistance, Cases) {
    const int missing = kStrokeCosts.missing, extra = kStrokeCosts.extra;
    struct Case {
        const char *name, *drawn, *stored;
        int expected;
    };
    const Case cases[] = {
        {"exact", "2412", "2412", 0},
        {"a stroke missing at the end", "241", "2412", missing},
        {"a stroke missing inside", "212", "2412", missing},
        {"a stroke missing at the start", "412", "2412", missing},
        {"an extra stroke at the end", "24123", "2412", extra},
        {"an extra stroke inside", "24312", "2412", extra},
        {"two strokes missing", "24", "2412", -1},
        {"two strokes extra", "241212", "2412", -1},
        {"nothing drawn", "", "2412", -1},
        {"nothing stored", "2412", "", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(stroke_distance(c.drawn, c.stored, std::strlen(c.stored) + 1), c.expected);
    }
}

// Costs given by the caller, every one of them distinct, so the distance shows
// which pair it weighed: substitution[s][d] = 10 * (s + 1) + (d + 1) for
// stored class s drawn as d, a missing stroke 1000, an extra one 2000.
TEST(StrokeDistance, CostsAsGiven) {
    StrokeCosts costs{};
    for (int s = 0; s < 5; ++s)
        for (int d = 0; d < 5; ++d) costs.substitution[s][d] = s == d ? 0 : 10 * (s + 1) + d + 1;
    costs.missing = 1000;
    costs.extra = 2000;
    struct Case { const char *name, *drawn, *stored; int expected; };
    const Case cases[] = {
        {"exact", "2412", "2412", 0},
        {"stored 2 drawn 4, not 4 drawn 2", "4412", "2412", 24},
        {"two substitutions add", "4422", "2412", 24 + 12},
        {"a byte outside the classes counts as 5", "2412", "2x12", 54},
        {"a stroke missing", "241", "2412", 1000},
        {"an extra stroke", "24123", "2412", 2000},
        // Of the stored strokes left out, the last makes the cheapest pairing:
        // 2 drawn as 4 (24); leaving out the first pairs 1-4, 2-1 (14 + 21).
        {"missing, the rest paired at least cost", "441", "2412", 1000 + 24},
        // Drawn longer: pairs are still weighed [stored][drawn].
        {"extra, the rest paired at least cost", "44123", "2412", 2000 + 24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(stroke_distance(c.drawn, c.stored, std::strlen(c.stored) + 1, costs), c.expected);
    }
}

// A hand confuses the classes next to each other: a vertical drawn leaning
// right ('4') is nearer than one drawn flat ('1'); any substitution costs.
TEST(StrokeDistance, NeighbouringClassesCostLess) {
    const int slanted = stroke_distance("4412", "2412", 5), flat = stroke_distance("1412", "2412", 5);
    EXPECT_GT(slanted, 0);
    EXPECT_LT(slanted, flat);
}

// The stored field is read no further than its size, nor past 35 bytes when
// it has no NUL.
TEST(StrokeDistance, StoredFieldIsBounded) {
    char stored[40];
    std::memset(stored, '1', sizeof stored);
    stored[39] = 0;
    const std::string drawn35(35, '1');
    EXPECT_EQ(stroke_distance(drawn35.c_str(), stored, 35), 0);
    EXPECT_EQ(stroke_distance(drawn35.c_str(), stored, sizeof stored), 0);
    EXPECT_EQ(stroke_distance("241", "2412", 3), 0);
}

// Exact first, then by distance, ties in database order; a record two
// strokes off is not listed. The substitutions of the farther records include
// those of the nearer, so the order holds under any costs. Enough ties that an
// unstable sort would mix them.
TEST(NearestStrokeOrders, NearestFirstTiesInDatabaseOrder) {
    FixtureDir dir;
    const char* kinds[] = {"3413", "24", "2413", "2412"};
    std::vector<CharacterRecord> records;
    for (int i = 0; i < 60; ++i) {
        const char* s = kinds[i % 4];
        records.push_back(make_record(1, int16_t(std::strlen(s)), "a", "m", "1", s, 0xB0A1));
    }
    write_database(records);
    FILE* database = std::fopen("tarnelo3.dat", "rb");
    ASSERT_NE(database, nullptr);
    std::vector<NearMatch> near;
    EXPECT_TRUE(nearest_stroke_orders(database, "2412", near));
    std::fclose(database);

    std::vector<NearMatch> expected;
    for (int kind : {3, 2, 0})
        for (int i = kind; i < 60; i += 4)
            expected.push_back({RecordOffset(i * sizeof(CharacterRecord)), stroke_distance("2412", kinds[kind], 5)});
    ASSERT_EQ(near.size(), expected.size());
    EXPECT_EQ(near.front().distance, 0);
    for (size_t i = 0; i < near.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(near[i].offset, expected[i].offset);
        EXPECT_EQ(near[i].distance, expected[i].distance);
    }
}

// Characters of the bundled dictionary drawn the way a hand draws them, not
// as stored, and where the nearest list shows them.
TEST(NearestStrokeOrders, BundledDictionary) {
    FILE* database = std::fopen(TL_SOURCE_DIR "/dict/tarnelo3.dat", "rb");
    ASSERT_NE(database, nullptr);
    struct Case {
        const char *name, *drawn;
        uint8_t gb[2];
        size_t within;   // listed among the first `within` results
    };
    const Case cases[] = {
        {"zhong exact", "2412", {0xD6, 0xD0}, 1},
        {"zhong, its first vertical leaning right", "4412", {0xD6, 0xD0}, 180},
        {"hao (431421), the hook of zi slanted", "431441", {0xBA, 0xC3}, 180},
        {"hao, the hook of zi ending left", "431431", {0xBA, 0xC3}, 180},
        {"hao, its last stroke missing", "43142", {0xBA, 0xC3}, 180},
        {"hao, an extra stroke", "4314221", {0xBA, 0xC3}, 180},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<NearMatch> near;
        ASSERT_TRUE(nearest_stroke_orders(database, c.drawn, near));
        size_t at = 0;
        for (; at < near.size() && at < c.within; ++at) {
            CharacterRecord r;
            ASSERT_EQ(std::fseek(database, near[at].offset, SEEK_SET), 0);
            ASSERT_EQ(std::fread(&r, sizeof r, 1, database), 1u);
            if (r.gbcode[0] == c.gb[0] && r.gbcode[1] == c.gb[1]) break;
        }
        EXPECT_LT(at, c.within);
    }
    std::fclose(database);
}

}  // namespace
