// SPDX-License-Identifier: GPL-2.0-or-later
// Damaged data files: bytes patched at known offsets of the small standard
// dictionary, files cut short or emptied. Whatever the damage, tarnelo goes
// on to the end of the user's input and shows a message or an empty result;
// it never reads or draws outside a table.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "data/streams.h"
#include "entry/combos.h"
#include "lookup/search.h"
#include "tests/support/fixture.h"
#include "tests/support/session.h"
#include "ui/headless.h"
#include "ui/platform.h"
#include "ui/zones.h"

namespace {

std::string le32(int32_t v) {
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i) s[size_t(i)] = char(uint32_t(v) >> (8 * i) & 0xFF);
    return s;
}

// Writes bytes over the file at offset (the file grows when they reach past its end).
void patch(const char* name, size_t offset, const std::string& bytes) {
    std::string s = read_file(name);
    if (s.size() < offset + bytes.size()) s.resize(offset + bytes.size());
    s.replace(offset, bytes.size(), bytes);
    write_file(name, s);
}

void cut(const char* name, size_t length) { write_file(name, read_file(name).substr(0, length)); }

// Rows 25-30, the message window, as one text.
std::string message_window() {
    std::string s;
    for (int row = 25; row <= 30; ++row) s += screen_row(row) + "\n";
    return s;
}

bool all_pixels(int x, int y, int size, int colour) {
    for (int r = 0; r < size; ++r)
        for (int c = 0; c < size; ++c)
            if (pixel_at(x + c, y + r) != colour) return false;
    return true;
}

// Record k of the standard dictionary (kStandardRecords order).
constexpr int kZhong = 0, kKou = 1, kChang = 9;
constexpr const char* kNoRecord = "Can't access this record.: Invalid argument\n";
constexpr size_t rec(int k) { return size_t(k) * 96; }

enum Damage { PATCH, CUT };
enum Route { GB_CODE, STROKES, PINYIN, RADICAL, COMBOS_OF_ZHONG, START };

struct Case {
    const char* name;
    Damage damage;
    const char* file;
    size_t offset;          // PATCH: where; CUT: the new length
    std::string bytes;      // PATCH only
    Route route;
    const char* typed;      // the route's input
    const char* shows;      // in the message window ("" = no check)
    const char* reports;    // on standard error ("" = nothing)
    int results;            // results.count afterwards (-1 = no check)
    int combos;             // combo_count afterwards (-1 = no check)
};

void queue_route(const Case& c) {
    script_key(13);  // past the title screen
    switch (c.route) {
    case GB_CODE: script_alt('g'); script_text(c.typed); break;
    case STROKES: script_alt('s'); script_text(c.typed); break;
    case PINYIN: script_alt('p'); script_text(c.typed); break;
    case RADICAL:
        script_alt('r');
        script_click(8 + 48 + 12, 16 + 32 * 7 + 12);  // chart record 29: radical 30
        break;
    case COMBOS_OF_ZHONG: script_alt('g'); script_text("d6d0\r"); script_alt('b'); break;
    case START: break;
    }
}

class Corruption : public ::testing::Test {
protected:
    void TearDown() override { close_data_files(); }
    FixtureDir dir;
};

TEST_F(Corruption, DamagedFilesGiveAMessageOrAnEmptyResult) {
    const std::string ff(96, '\xFF');
    const Case cases[] = {
        // Index offsets that name no record: the grid keeps that cell empty
        // and the error report says why; a single result shows an empty entry.
        {"stroke index coffset negative", PATCH, "tlsc.idx", 6 * kKou + 2, le32(-96), STROKES, "3\r",
         "4 records read.", kNoRecord, 4, -1},
        {"pinyin index coffset past the end", PATCH, "tlpy.idx", 14 * kKou + 10, le32(14 * 96), PINYIN,
         "kou\r", "2 records read.", kNoRecord, 2, -1},
        {"pinyin index coffset far past the end", PATCH, "tlpy.idx", 14 * kKou + 10, le32(INT32_MAX), PINYIN,
         "kou\r", "2 records read.", kNoRecord, 2, -1},
        {"gb index coffset not a multiple of 96", PATCH, "tlgb.idx", 8 * kZhong + 4, le32(50), GB_CODE,
         "d6d0\r", "Can't access this record.", "", 1, -1},
        {"gb index coffset of the last record's tail", PATCH, "tlgb.idx", 8 * kZhong + 4, le32(13 * 96 + 1),
         GB_CODE, "d6d0\r", "Can't access this record.", "", 1, -1},
        {"radical index coffset negative", PATCH, "tlrad.idx", 6 * kKou + 2, le32(INT32_MIN), RADICAL, "",
         "3 records read.", kNoRecord, 3, -1},
        {"index cut inside an entry", CUT, "tlgb.idx", 8 * kChang + 5, "", GB_CODE, "b3a4\r",
         "0 records read.", "", 0, -1},
        // The compound-word pair: an entry that names no whole line is left out.
        {"combodexoffset past the end", PATCH, "tlcombos.dex", 8 * 1, le32(44 * 100), COMBOS_OF_ZHONG, "",
         "", "", -1, 1},
        {"combodexoffset not a multiple of 44", PATCH, "tlcombos.dex", 8 * 1, le32(50), COMBOS_OF_ZHONG, "",
         "", "", -1, 1},
        {"combodexoffset negative", PATCH, "tlcombos.dex", 8 * 3, le32(-44), COMBOS_OF_ZHONG, "", "", "", -1, 1},
        {"indexer garbage: the index decides", PATCH, "tlcombos.dat", 44 * 1, le32(0x7FFFFFFF),
         COMBOS_OF_ZHONG, "", "", "", -1, 2},
        {"combo file cut inside a line", CUT, "tlcombos.dat", 44 * 3 + 20, "", COMBOS_OF_ZHONG, "", "", "", -1,
         1},
        // The database itself. An index is read no further than the database
        // has records: its entries past them name none.
        {"0-byte database", CUT, "tarnelo3.dat", 0, "", START, "",
         "Database file contains 0 character records.", "", -1, -1},
        {"0-byte database, then a search", CUT, "tarnelo3.dat", 0, "", STROKES, "3\r", "0 records read.",
         "", 0, -1},
        {"database cut inside a record", CUT, "tarnelo3.dat", rec(kZhong) + 50, "", GB_CODE, "d6d0\r",
         "0 records read.", "", 0, -1},
        {"a record of 0xFF bytes", PATCH, "tarnelo3.dat", rec(kZhong), ff, GB_CODE, "d6d0\r", "ffff", "", 1,
         -1},
        {"a GB code with bytes below 0xA1", PATCH, "tarnelo3.dat", rec(kZhong) + 88, "\x41\x42", GB_CODE,
         "d6d0\r", "4142", "", 1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write_standard_fixture();
        if (c.damage == PATCH) patch(c.file, c.offset, c.bytes);
        else cut(c.file, c.offset);
        const std::string db = read_file("tarnelo3.dat");
        new_session();
        queue_route(c);
        testing::internal::CaptureStderr();
        EXPECT_EQ(run_session(), -1) << "the program waits for the next input";
        std::string err = testing::internal::GetCapturedStderr();
        // Every damage here makes the indexes disagree with the data files,
        // which the start-up says first, naming tlredex.
        const size_t stale = err.find("Stale indexes (");
        ASSERT_NE(stale, std::string::npos) << err;
        EXPECT_NE(err.find("run tlredex here.\n", stale), std::string::npos) << err;
        err.erase(stale, err.find('\n', stale) + 1 - stale);
        save_screen(std::string("corruption_") + std::to_string(&c - cases));
        if (*c.reports) {
            EXPECT_NE(err.find(c.reports), std::string::npos) << err;
        } else {
            EXPECT_EQ(err, "");
        }
        EXPECT_NE(message_window().find(c.shows), std::string::npos) << message_window();
        if (c.results >= 0) {
            EXPECT_EQ(results.count, c.results);
        }
        if (c.combos >= 0) {
            EXPECT_EQ(combo_count, c.combos);
        }
        close_data_files();
        EXPECT_EQ(read_file("tarnelo3.dat"), db) << "a lookup never writes";
    }
}

// A record whose GB code lies outside the font, or whose font is cut short,
// shows an empty white cell; the neighbouring pixels stay as they were.
TEST_F(Corruption, GlyphsOutsideTheirFont) {
    struct FontCase { const char* name; size_t offset; std::string bytes; size_t f24_length; };
    const FontCase cases[] = {
        {"24-dot font shorter than its offset table", 0, "", 0xEDF0},
        {"24-dot font of 10 bytes", 0, "", 10},
        {"code FEFE, past the font's last row", rec(kZhong) + 88, "\xFE\xFE", 0},
        {"code 4142, below the GB range", rec(kZhong) + 88, "\x41\x42", 0},
    };
    for (const FontCase& c : cases) {
        SCOPED_TRACE(c.name);
        write_standard_fixture();
        if (c.f24_length) cut("tarnelo.f24", c.f24_length);
        if (!c.bytes.empty()) patch("tarnelo3.dat", c.offset, c.bytes);
        new_session();
        script_key(13);
        script_alt('g');
        script_text("d6d0\r");
        EXPECT_EQ(run_session(), -1);
        EXPECT_TRUE(all_pixels(16, 408, 24, 15)) << "the entry's glyph cell is empty";
        close_data_files();
    }
}

// Charts of every awkward size: none, one, one full column, one more than the
// zone ids allow. Chart record i answers to zone 19 + i; ids 254 and 255 are
// never handed out.
TEST_F(Corruption, ChartSizes) {
    struct ChartCase { int records; int last_zone; const char* number_row; };
    const ChartCase cases[] = {
        {0, -1, ""},
        {1, 19, ""},
        {11, 29, " 11"},
        {236, 253, " 11 22 33 44 55 66 77 88 99 110121132143154165176187198209220231"},
    };
    for (const ChartCase& c : cases) {
        SCOPED_TRACE(c.records);
        write_standard_fixture();
        write_chart(c.records);
        new_session();
        script_key(13);
        script_alt('r');
        EXPECT_EQ(run_session(), -1);
        EXPECT_EQ(screen_row(24), c.number_row);
        EXPECT_NE(message_window().find("Select radical content"), std::string::npos);
        int highest = -1;
        for (int row = 2; row <= 24; ++row)
            for (int col = 1; col <= 80; ++col) {
                const int z = zone_at(row, col);
                EXPECT_NE(z, ZONE_EXIT_TO_DOS);
                if (z >= ZONE_PANEL && z < ZONE_EXIT_TO_DOS) highest = std::max(highest, z);
            }
        EXPECT_EQ(highest, c.last_zone);
        close_data_files();
    }
}

}  // namespace
