// SPDX-License-Identifier: GPL-2.0-or-later
// Checks of the committed dictionary in dict/: what the program relies on
// holds for every record, glyph and line, not only for a sample.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>

#include "data/records.h"
#include "tests/support/fixture.h"
#include "tools/dictbuild.h"
#include "tools/utf8.h"

namespace {

// Loads a whole dictionary file by copying its bytes straight into an array of T, so T must have
// exactly the layout of a record on disk. A size that is no multiple of the record size fails the
// check but still goes on, and the division then drops the partial record at the end.
template <class T>
std::vector<T> records(const char* name) {
    std::string bytes = read_file(std::string(TL_SOURCE_DIR "/dict/") + name);
    EXPECT_EQ(bytes.size() % sizeof(T), 0u) << name;
    std::vector<T> out(bytes.size() / sizeof(T));
    // An empty vector may hand out a null pointer, which memcpy must not be given even for zero
    // bytes.
    if (!out.empty()) std::memcpy(out.data(), bytes.data(), out.size() * sizeof(T));
    return out;
}

// The database is read once, on the first call, and every test in this file then shares the same
// unchanging copy.
const std::vector<CharacterRecord>& db() {
    static const std::vector<CharacterRecord> r = records<CharacterRecord>("tarnelo3.dat");
    return r;
}

// Glyph offsets of the two font layouts.
size_t offset24(int b1, int b2) {
    // A glyph takes 72 bytes (24 x 24 bits) and a row has 94 cells. Rows A1-A9 fill the first 9 *
    // 94 * 72 = 0xEDF0 bytes and row B0 follows directly, so B0A1 lies at 0xEDF0. Lead bytes AA-AF
    // have no cells of their own: AAA1 would also give 0xEDF0.
    return b1 < 0xB0 ? size_t(((b1 - 0xA1) * 94 + (b2 - 0xA1)) * 72)
                     : size_t(((b1 - 0xB0) * 94 + (b2 - 0xA1)) * 72 + 0xEDF0);
}
size_t offset16(int b1, int b2) {
    // Here a glyph takes 32 bytes and only rows A1-A7 come before B0: 7 * 94 * 32 = 0x5240.
    // Callers must keep to lead bytes up to A7 or from B0, because those between would give an
    // offset below the second block.
    return b1 < 0xA8 ? size_t(((b1 - 0xA1) * 94 + (b2 - 0xA1)) * 32)
                     : size_t(((b1 - 0xB0) * 94 + (b2 - 0xA1)) * 32 + 0x5240);
}

// A glyph that reaches past the end of the font counts as blank, so a short file is reported as a
// missing glyph and not read out of bounds.
bool inked(const std::string& font, size_t at, size_t len) {
    if (at + len > font.size()) return false;
    for (size_t k = 0; k < len; ++k)
        if (font[at + k]) return true;
    return false;
}

}  // namespace

TEST(BundledDictionary, RecordsCoverGb2312AndAreConsistent) {
    const std::vector<CharacterRecord>& recs = db();
    // A character has one record per reading, so there are more records than the 6763 characters
    // of GB2312; the set of codes below counts each character once.
    ASSERT_GT(recs.size(), 6763u);
    std::set<std::pair<int, int>> codes;
    std::set<int16_t> radicals;
    int no_meaning = 0;   // a handful of rare characters no source defines
    for (const RadicalChartEntry& e : records<RadicalChartEntry>("tarnelo3.rad")) radicals.insert(e.chart_radical);
    for (size_t k = 0; k < recs.size(); ++k) {
        const CharacterRecord& r = recs[k];
        SCOPED_TRACE("record " + std::to_string(k));
        ASSERT_GE(r.gbcode[0], 0xB0);
        ASSERT_LE(r.gbcode[0], 0xF7);
        ASSERT_GE(r.gbcode[1], 0xA1);
        ASSERT_LE(r.gbcode[1], 0xFE);
        EXPECT_EQ(r.gbcode[2], 0);
        codes.insert({r.gbcode[0], r.gbcode[1]});
        EXPECT_TRUE(radicals.count(r.rad_num)) << r.rad_num;
        // A sequence as long as the stroke total, so drawing finds every record.
        ASSERT_LT(std::strlen(r.char_strokes), sizeof r.char_strokes);
        EXPECT_EQ(int(std::strlen(r.char_strokes)), r.total_strokes);
        // strspn gives the length of the leading run of digits 1-5, so it equals the full length
        // only if no other character occurs: "4361" would give 2 against 4.
        EXPECT_EQ(std::strspn(r.char_strokes, "12345"), std::strlen(r.char_strokes));
        ASSERT_LT(std::strlen(r.char_pinyin), sizeof r.char_pinyin);
        ASSERT_GT(std::strlen(r.char_pinyin), 0u);
        for (const char* p = r.char_pinyin; *p; ++p)
            EXPECT_TRUE((*p >= 'a' && *p <= 'z') || uint8_t(*p) == 0x81) << r.char_pinyin;
        EXPECT_EQ(std::strlen(r.char_tone), 1u);
        EXPECT_TRUE(r.char_tone[0] >= '1' && r.char_tone[0] <= '5');
        ASSERT_LT(std::strlen(r.char_means), sizeof r.char_means);
        if (!r.char_means[0]) ++no_meaning;
        // Where char is signed, a byte of 0x80 or more would be negative and pass this comparison
        // without the cast.
        for (const char* p = r.char_means; *p; ++p) EXPECT_LT(uint8_t(*p), 0x80);
    }
    EXPECT_EQ(codes.size(), 6763u);
    EXPECT_LE(no_meaning, 20);
}

TEST(BundledDictionary, EveryCharacterAndPadKeyHasAGlyphInBothFonts) {
    const std::string f24 = read_file(TL_SOURCE_DIR "/dict/tarnelo.f24");
    const std::string f16 = read_file(TL_SOURCE_DIR "/dict/tarnelo.f16");
    // 72 is the number of rows from B0 to F7. The exact sizes tie both files to the offset
    // formulas above.
    ASSERT_EQ(f24.size(), size_t(846 + 72 * 94) * 72);
    ASSERT_EQ(f16.size(), size_t(658 + 72 * 94) * 32);
    std::vector<std::pair<int, int>> codes;
    for (const CharacterRecord& r : db()) codes.push_back({r.gbcode[0], r.gbcode[1]});
    // Row A3 holds the full-width ASCII forms, each at its ASCII code plus 0x80: 'a' is 0x61,
    // hence 0xE1, and '<' is 0x3C, hence 0xBC.
    for (int b2 = 0xE1; b2 <= 0xFA; ++b2) codes.push_back({0xA3, b2});   // a-z
    for (int b2 = 0xC1; b2 <= 0xDA; ++b2) codes.push_back({0xA3, b2});   // A-Z
    for (int b2 = 0xB0; b2 <= 0xB9; ++b2) codes.push_back({0xA3, b2});   // 0-9
    codes.push_back({0xA3, 0xBC});                                        // <
    codes.push_back({0xA5, 0xFE});                                        // the letter pad's u-umlaut
    int empty24 = 0, empty16 = 0;
    for (auto [b1, b2] : codes) {
        if (!inked(f24, offset24(b1, b2), 72)) ++empty24, ADD_FAILURE() << std::hex << b1 << b2 << " 24";
        if (!inked(f16, offset16(b1, b2), 32)) ++empty16, ADD_FAILURE() << std::hex << b1 << b2 << " 16";
        // Stops after a few blanks, so that a badly broken font does not flood the report.
        if (empty24 + empty16 > 10) break;
    }
    // The pad's glyph must be a copy of A8B9, the standard place of the u-umlaut. Only the 24-dot
    // font is compared, since the 16-dot layout has no row A8.
    EXPECT_EQ(f24.compare(offset24(0xA5, 0xFE), 72, f24, offset24(0xA8, 0xB9), 72), 0);
}

// The first screen (the 235 records the program draws): the 214 radicals in
// number order, then simplified forms (讠 纟 钅 ...), each with its Kangxi
// radical's number. The second screen after it: the side forms and every
// simplified form of the first screen, each with its Kangxi radical's number.
TEST(BundledDictionary, ChartHoldsTheRadicalsInNumberOrderThenSimplifiedForms) {
    constexpr size_t kFirstScreen = 235;
    std::vector<RadicalChartEntry> chart = records<RadicalChartEntry>("tarnelo3.rad");
    ASSERT_GT(chart.size(), kFirstScreen);
    std::set<int16_t> filed;
    for (const CharacterRecord& r : db()) filed.insert(r.rad_num);
    std::set<std::string> kangxi, second_bits;
    std::set<int16_t> simplified, second;
    for (size_t i = 0; i < chart.size(); ++i) {
        SCOPED_TRACE("chart record " + std::to_string(i));
        EXPECT_EQ(chart[i].chart_reserved, 0);
        std::string bits(reinterpret_cast<const char*>(chart[i].chart_bitmap), 72);
        EXPECT_TRUE(inked(bits, 0, 72));
        const int16_t r = chart[i].chart_radical;
        if (i < 214) {
            EXPECT_EQ(r, int16_t(i + 1));
            kangxi.insert(bits);
        } else if (i < kFirstScreen) {
            EXPECT_TRUE(r >= 1 && r <= 214 && filed.count(r)) << r;
            EXPECT_FALSE(kangxi.count(bits)) << r;
            EXPECT_TRUE(simplified.insert(r).second) << r << " twice";
        } else {
            EXPECT_TRUE(r >= 1 && r <= 214 && filed.count(r)) << r;
            EXPECT_TRUE(second_bits.insert(bits).second) << r << ": a form drawn twice";
            second.insert(r);
        }
    }
    EXPECT_TRUE(simplified.count(149));   // 讠
    // 亻 氵 扌 艹 辶 阝(left) 阝(right) 忄 刂 犭 礻 衤 灬 ⺮ 月 冫 彳 攵
    for (int16_t r : {9, 85, 64, 140, 162, 170, 163, 61, 18, 94, 113, 145, 86, 118, 130, 15, 60, 66})
        EXPECT_TRUE(second.count(r)) << "side form of radical " << r;
    for (int16_t r : simplified) EXPECT_TRUE(second.count(r)) << "simplified form of radical " << r;
}

TEST(BundledDictionary, CompoundLinesHoldOnlyWholeGbCodes) {
    std::vector<ComboRecord> lines = records<ComboRecord>("tlcombos.dat");
    ASSERT_GT(lines.size(), 1u);
    EXPECT_EQ(lines[0].indexer, -1);   // offset 0 is the empty-slot mark: owned by no record
    std::set<std::pair<int, int>> codes;
    for (const CharacterRecord& r : db()) codes.insert({r.gbcode[0], r.gbcode[1]});
    // indexer is the byte offset of the owning record in the database, so a valid one is a
    // multiple of 96 below this end; record 9 is 864.
    const int32_t end = int32_t(db().size() * sizeof(CharacterRecord));
    std::map<int32_t, int> per_owner;
    int bad = 0;
    for (size_t i = 1; i < lines.size() && bad < 10; ++i) {
        const ComboRecord& l = lines[i];
        bool ok = l.indexer >= 0 && l.indexer < end && l.indexer % 96 == 0 && l.combotext[39] == 0;
        // Walks the 39 text bytes: one below 0x80 stands alone, a higher one must begin a known
        // character, and the extra step skips its second byte. A pair may start at 37 at the
        // latest, as byte 39 is the terminator.
        for (int k = 0; k < 39 && ok; ++k) {
            if (l.combotext[k] < 0x80) continue;
            ok = k < 38 && codes.count({l.combotext[k], l.combotext[k + 1]});
            ++k;
        }
        if (!ok) ++bad, ADD_FAILURE() << "line " << i;
        ++per_owner[l.indexer];
    }
    EXPECT_EQ(bad, 0);
    // Five rows of the 50-row list stay free for the user's own words.
    for (auto [owner, n] : per_owner) EXPECT_LE(n, 45) << owner;
}

// What a learner looks up first: every reading with its tone and the
// meaning of that reading, the everyday sense before the rare one (most of
// them as the reviewed lead senses of tools/lead-senses/ give them).
TEST(BundledDictionary, CommonCharactersReadAsALearnerExpects) {
    struct Case { const char* hanzi; const char* pinyin; char tone; const char* meaning_starts; };
    const Case cases[] = {
        {"好", "hao", '3', "good"},         {"好", "hao", '4', "to be fond of"},
        {"为", "wei", '4', "for; because of"},   {"为", "wei", '2', "as"},
        {"的", "de", '5', "of"},            {"的", "di", '4', "target; bull's-eye"},
        {"山", "shan", '1', "mountain"},    {"门", "men", '2', "door; gate"},
        {"后", "hou", '4', "after; later"}, {"当", "dang", '1', "to act as; to be"},
        {"长", "chang", '2', "long"},       {"长", "zhang", '3', "to grow; chief"},
        {"罗", "luo", '2', "to collect"},        {"迹", "ji", '4', "trace"},
        {"子", "zi", '3', "son; child"},    {"便", "pian", '2', "cheap (in pianyi)"},
    };
    for (const Case& c : cases) {
        uint8_t gb[2] = {0, 0};
        ASSERT_TRUE(unicode_to_gb(utf8_decode(c.hanzi)[0], gb)) << c.hanzi;
        std::string means;
        for (const CharacterRecord& r : db())
            if (r.gbcode[0] == gb[0] && r.gbcode[1] == gb[1] && !std::strcmp(r.char_pinyin, c.pinyin) &&
                r.char_tone[0] == c.tone)
                means = r.char_means;
        EXPECT_EQ(means.rfind(c.meaning_starts, 0), 0u) << c.hanzi << " " << c.pinyin << c.tone << ": " << means;
    }
    // 大学 is glossed by the common word, not left blank by the classic of that name.
    bool daxue = false;
    uint8_t da[2], xue[2];
    ASSERT_TRUE(unicode_to_gb(U'大', da) && unicode_to_gb(U'学', xue));
    const std::string word = {char(da[0]), char(da[1]), char(xue[0]), char(xue[1])};
    for (const ComboRecord& l : records<ComboRecord>("tlcombos.dat")) {
        std::string text(reinterpret_cast<const char*>(l.combotext), 39);
        if (text.rfind(word + " da4xue2 university", 0) == 0) daxue = true;
    }
    EXPECT_TRUE(daxue);
}

// A component is drawn the same way wherever it stands, so drawing 好 as 女
// then 子 finds it.
TEST(BundledDictionary, ComponentsKeepTheirStrokeClasses) {
    // Gives the stroke digits of the first record with this character, or an empty string for an
    // empty name or no match. It uses EXPECT because ASSERT cannot be used in a function that
    // returns a value.
    auto strokes = [](const char* hanzi) {
        if (!*hanzi) return std::string();
        uint8_t gb[2] = {0, 0};
        EXPECT_TRUE(unicode_to_gb(utf8_decode(hanzi)[0], gb)) << hanzi;
        for (const CharacterRecord& r : db())
            if (r.gbcode[0] == gb[0] && r.gbcode[1] == gb[1]) return std::string(r.char_strokes);
        return std::string();
    };
    struct Case { const char* whole; const char* first; const char* last; };
    // An empty component leaves that end of the character unchecked, as an empty string matches
    // anywhere.
    const Case cases[] = {
        {"好", "女", "子"}, {"冰", "冫", "水"}, {"江", "氵", "工"}, {"草", "艹", "早"},
        {"明", "日", "月"}, {"忙", "忄", "亡"}, {"陈", "阝", ""},   {"想", "", "心"},
    };
    for (const Case& c : cases) {
        const std::string whole = strokes(c.whole), first = strokes(c.first), last = strokes(c.last);
        EXPECT_EQ(whole.compare(0, first.size(), first), 0) << c.whole << " " << whole << " " << c.first << " " << first;
        // The size test must come first, or the unsigned subtraction would wrap. For 431421 and
        // 421 the comparison starts at 6 - 3 = 3.
        EXPECT_TRUE(whole.size() >= last.size() && whole.compare(whole.size() - last.size(), last.size(), last) == 0)
            << c.whole << " " << whole << " " << c.last << " " << last;
    }
    // Exact digits for three components: a dot is 4, a rising or level stroke 1, a vertical 2.
    EXPECT_EQ(strokes("冫"), "41");
    EXPECT_EQ(strokes("氵"), "441");
    EXPECT_EQ(strokes("艹"), "122");
}
