// SPDX-License-Identifier: GPL-2.0-or-later
#include "tests/support/fixture.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "tlredex/redex.h"

namespace fs = std::filesystem;

// Builds small dictionaries from records held in memory, for tests to run against. The writers use
// the file names as given, so a FixtureDir comes first: it moves the process into a fresh
// directory and the files land there. Records lie end to end in tarnelo3.dat, and a record's byte
// offset identifies it: write_indexes finds the offsets by reading the database back, so the
// database must be written before it, and compound lines name their owner by the same offset.
FixtureDir::FixtureDir() {
    previous_ = fs::current_path().string();
    char tmpl[] = "/tmp/tarnelo-test-XXXXXX";
    if (!mkdtemp(tmpl)) throw std::runtime_error("mkdtemp failed");
    path_ = tmpl;
    fs::current_path(path_);
}

// The old directory is made current again first, so the process is not left standing in a removed
// one. The error_code forms do not throw on a file system error, which would be fatal in a
// destructor.
FixtureDir::~FixtureDir() {
    std::error_code ec;
    fs::current_path(previous_, ec);
    fs::remove_all(path_, ec);
}

// Takes two characters a step, so digits must stand in unbroken pairs: "04 60" gives the bytes
// 0x04 and 0x60.
std::string hex(const char* text) {
    std::string out;
    for (const char* p = text; *p;) {
        if (*p == ' ') {
            ++p;
            continue;
        }
        out.push_back(char(std::stoi(std::string(p, 2), nullptr, 16)));
        p += 2;
    }
    return out;
}

std::string read_file(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void write_file(const std::string& name, const std::string& bytes) {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

bool file_exists(const std::string& name) { return fs::exists(name); }

const char* const kDictionaryFiles[7] = {"tarnelo3.dat", "tlsc.idx",     "tlrad.idx",   "tlpy.idx",
                                         "tlgb.idx",     "tlcombos.dat", "tlcombos.dex"};

Files dictionary_snapshot() {
    Files f;
    // read_file gives an empty string for a missing file, so every name gets an entry, and
    // comparing snapshots cannot tell an absent file from an empty one.
    for (const char* name : kDictionaryFiles) f[name] = read_file(name);
    return f;
}

bool copy_bundled_dictionary() {
    const fs::path dict = fs::path(TL_SOURCE_DIR) / "dict";
    if (!fs::exists(dict / "tarnelo3.dat")) return false;
    for (const char* f : {"tarnelo3.dat", "tarnelo3.shp", "tarnelo3.rad", "tarnelo.f24", "tarnelo.f16", "tlcombos.dat"})
        if (fs::exists(dict / f)) fs::copy_file(dict / f, f);
    testing::internal::CaptureStdout();
    const int status = tlredex_run();
    testing::internal::GetCapturedStdout();
    // EXPECT records the failure but the function still returns true, so a caller that cannot go
    // on must check HasFailure() itself.
    EXPECT_EQ(status, 0) << "tlredex on the bundled dictionary";
    return true;
}

void make_special(const char* name, const std::string& kind, const char* device) {
    if (kind == "fifo") {
        ASSERT_EQ(mkfifo(name, 0600), 0) << name;
    } else if (kind == "dir") {
        ASSERT_TRUE(fs::create_directory(name)) << name;
    } else {
        fs::create_symlink(device, name);
    }
}

// Copies the object's memory as it stands, padding and host byte order included, so T must be a
// plain struct laid out as in the file.
template <class T>
static void append(std::string& s, const T& v) {
    s.append(reinterpret_cast<const char*>(&v), sizeof v);
}

CharacterRecord make_record(int16_t rad, int16_t strokes, const char* pinyin, const char* means,
                            const char* tone, const char* sequence, uint16_t gb) {
    CharacterRecord r{};
    r.rad_num = rad;
    r.total_strokes = strokes;
    std::strncpy(r.char_pinyin, pinyin, sizeof r.char_pinyin - 1);
    std::strncpy(r.char_means, means, sizeof r.char_means - 1);
    std::strncpy(r.char_tone, tone, sizeof r.char_tone - 1);
    std::strncpy(r.char_strokes, sequence, sizeof r.char_strokes - 1);
    r.gbcode[0] = uint8_t(gb >> 8);
    r.gbcode[1] = uint8_t(gb & 0xFF);
    return r;
}

void write_database(const std::vector<CharacterRecord>& records) {
    std::string s;
    for (const auto& r : records) append(s, r);
    write_file("tarnelo3.dat", s);
}

void write_indexes() {
    std::string db = read_file("tarnelo3.dat"), sc, rad, py, gb;
    // k is both the read position and the offset stored in the entries; the bound leaves out a
    // partial record at the end.
    for (size_t k = 0; k + sizeof(CharacterRecord) <= db.size(); k += sizeof(CharacterRecord)) {
        CharacterRecord r;
        std::memcpy(&r, db.data() + k, sizeof r);
        int32_t off = int32_t(k);
        append(sc, StrokeIndexEntry{r.total_strokes, off});
        append(rad, RadicalIndexEntry{r.rad_num, off});
        PinyinIndexEntry p{};
        std::strncpy(p.pinyin, r.char_pinyin, sizeof p.pinyin);
        p.coffset = off;
        append(py, p);
        GbIndexEntry g{};
        // strncpy stops at a zero byte and zero-fills the rest, so a record without a code still
        // gets an entry, with an all-zero code.
        std::strncpy(reinterpret_cast<char*>(g.gbcode), reinterpret_cast<const char*>(r.gbcode), 3);
        g.coffset = off;
        append(gb, g);
    }
    write_file("tlsc.idx", sc);
    write_file("tlrad.idx", rad);
    write_file("tlpy.idx", py);
    write_file("tlgb.idx", gb);
}

void write_chart(int n) {
    std::string s;
    for (int r = 1; r <= n; ++r) {
        RadicalChartEntry e{};
        for (int row = 0; row < 24; ++row) {
            uint32_t bits = (row == 0 || row == 23) ? 0xFFFFFFu : 0x800001u;
            // The number starts at bit 4, clear of the frame's bits 0 and 23: r = 5 gives
            // 0x800051, stored as 80 00 51.
            if (row == 2) bits |= uint32_t(r) << 4;
            e.chart_bitmap[row * 3] = uint8_t(bits >> 16);
            e.chart_bitmap[row * 3 + 1] = uint8_t(bits >> 8);
            e.chart_bitmap[row * 3 + 2] = uint8_t(bits);
        }
        e.chart_radical = int16_t(r);
        append(s, e);
    }
    write_file("tarnelo3.rad", s);
}

void write_fonts() {
    // Rows A1-A9 then B0-F7 (f24); A1-A7 then B0-F7 (f16); 94 glyphs a row.
    auto glyph24 = [](int b2) {
        std::string g(72, '\0');
        for (int row = 0; row < 24; ++row) {
            uint32_t bits = (row == 0 || row == 23) ? 0xFFFFFFu : 0x800001u;
            // b2 fills the middle byte of this row: 0xA1 gives 80 A1 01. The lead byte is not
            // drawn, so codes that differ only in it have the same glyph.
            if (row == 12) bits |= uint32_t(b2) << 8;
            g[row * 3] = char(bits >> 16);
            g[row * 3 + 1] = char(bits >> 8);
            g[row * 3 + 2] = char(bits);
        }
        return g;
    };
    auto glyph16 = [](int b2) {
        std::string g(32, '\0');
        for (int row = 0; row < 16; ++row) {
            uint16_t bits = (row == 0 || row == 15) ? 0xFFFF : 0x8001;
            if (row == 8) bits |= uint16_t(b2 << 4);
            g[row * 2] = char(bits >> 8);
            g[row * 2 + 1] = char(bits);
        }
        return g;
    };
    std::string f24, f16;
    for (int b1 = 0xA1; b1 <= 0xF7; ++b1) {
        // Skipped rows leave no gap in the files: B0A1 is glyph 9 * 94 = 846 of f24, counted from
        // 0, and glyph 7 * 94 = 658 of f16.
        bool in24 = b1 <= 0xA9 || b1 >= 0xB0, in16 = b1 <= 0xA7 || b1 >= 0xB0;
        for (int b2 = 0xA1; b2 <= 0xFE; ++b2) {
            if (in24) f24 += glyph24(b2);
            if (in16) f16 += glyph16(b2);
        }
    }
    write_file("tarnelo.f24", f24);
    write_file("tarnelo.f16", f16);
}

ComboRecord make_combo(int32_t owner, const std::string& text) {
    ComboRecord c{};
    c.indexer = owner;
    std::memset(c.combotext, ' ', 39);
    std::memcpy(c.combotext, text.data(), std::min<size_t>(text.size(), 39));
    c.combotext[39] = 0;
    return c;
}

void write_combos(const std::vector<ComboRecord>& lines) {
    std::string dat, dex;
    int32_t p = 0;
    for (const auto& c : lines) {
        append(dat, c);
        // p is the line's byte offset in tlcombos.dat. Entries keep file order, so lines of one
        // owner need not be neighbours.
        append(dex, ComboIndexEntry{p, c.indexer});
        p += int32_t(sizeof(ComboRecord));
    }
    write_file("tlcombos.dat", dat);
    write_file("tlcombos.dex", dex);
}

// Position gives a record its offset, so inserting a row moves those after it. Each stroke count
// equals the length of its sequence. 0xB3A4 stands twice, once for each reading.
const std::vector<StandardChar> kStandardRecords = {
    {0xD6D0, 2, 4, "zhong", "middle; center", "1", "2412"},
    {0xBFDA, 30, 3, "kou", "mouth", "3", "241"},
    {0xC4BE, 75, 4, "mu", "tree; wood", "4", "1234"},
    {0xC8CB, 9, 2, "ren", "person; people", "2", "34"},
    {0xB4F3, 37, 3, "da", "big; great", "4", "134"},
    {0xC8D5, 72, 4, "ri", "sun; day", "4", "2411"},
    {0xCAAE, 24, 2, "shi", "ten", "2", "12"},
    {0xCDF5, 96, 4, "wang", "king", "2", "1121"},
    {0xC5AE, 38, 3, "n\x81", "woman; female", "3", "531"},
    {0xB3A4, 168, 4, "chang", "long", "2", "3154"},
    {0xB3A4, 168, 4, "zhang", "grow; chief", "3", "3154"},
    {0xB0A1, 30, 10, "a", "ah (interjection)", "1", "2415215234"},
    {0x0000, 30, 3, "kou", "(a record without a code)", "", "241"},
    {0xD6D6, 115, 9, "zhong", "to plant; kind", "4", "312342512"},
};

void write_standard_fixture() {
    std::vector<CharacterRecord> recs;
    for (const auto& c : kStandardRecords)
        recs.push_back(make_record(c.rad, c.strokes, c.pinyin, c.means, c.tone, c.seq, c.gb));
    write_database(recs);
    write_indexes();
    write_chart(214);
    write_fonts();
    const std::string zhongguo = "\xD6\xD0\xB9\xFA zhong1guo2 China";
    const std::string zhongxin = "\xD6\xD0\xD0\xC4 zhong1xin1 centre";
    const std::string renkou = "\xC8\xCB\xBF\xDA ren2kou3 population";
    // The two lines of 0xD6D0 are separated by another owner's line, and the renkou text belongs
    // to two records.
    write_combos({
        make_combo(-1, "header line owned by no record"),
        make_combo(standard_offset(0xD6D0), zhongguo),
        make_combo(standard_offset(0xC8CB), renkou),
        make_combo(standard_offset(0xD6D0), zhongxin),
        make_combo(standard_offset(0xBFDA), renkou),
    });
}

// Scans from the front, so 0xB3A4 gives the first of its two records, 9 * sizeof(CharacterRecord).
// The result fits only a database written in table order. The -1 is also the owner of the header
// line above, so a mistyped code there would make an unowned line without an error.
RecordOffset standard_offset(uint16_t gb) {
    for (size_t i = 0; i < kStandardRecords.size(); ++i)
        if (kStandardRecords[i].gb == gb) return RecordOffset(i * sizeof(CharacterRecord));
    return -1;
}
