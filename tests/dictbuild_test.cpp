// SPDX-License-Identifier: GPL-2.0-or-later
// The dictionary builder's rules, on a few characters of source excerpts in
// tests/fixtures/dictbuild (so the packages themselves are never needed).
#include <gtest/gtest.h>

#include <cstring>

#include "tools/dictbuild.h"
#include "tools/utf8.h"

namespace {

const std::string kFixture = TL_SOURCE_DIR "/tests/fixtures/dictbuild";

std::vector<Median> fixture_medians(char32_t cp, void*) {
    std::string text;
    if (!read_source(kFixture + "/npm/hanzi-writer-data/" + utf8_encode(cp) + ".json", text)) return {};
    return parse_medians(text);
}

struct Built {
    Sources src;
    BuildReport report;
    std::vector<BuiltRecord> records;
    std::vector<ComboRecord> combos;
};

const Built& fixture_build() {
    static Built* b = [] {
        auto* out = new Built;
        std::string err;
        EXPECT_TRUE(load_sources({kFixture + "/unihan", kFixture + "/npm", ""}, out->src, err)) << err;
        out->records = build_records(out->src, fixture_medians, nullptr, out->report);
        out->combos = build_combos(out->src, out->records, out->report);
        return out;
    }();
    return *b;
}

std::vector<const BuiltRecord*> records_of(const char* ch) {
    std::vector<const BuiltRecord*> out;
    char32_t cp = utf8_decode(ch)[0];
    for (const BuiltRecord& r : fixture_build().records)
        if (r.cp == cp) out.push_back(&r);
    return out;
}

RecordOffset offset_of(const BuiltRecord* r) {
    return RecordOffset((r - fixture_build().records.data()) * sizeof(CharacterRecord));
}

// The GB bytes of a UTF-8 word, as the lines hold them.
std::string gb_of(const char* word) {
    std::string out;
    for (char32_t c : utf8_decode(word)) {
        uint8_t gb[2];
        EXPECT_TRUE(unicode_to_gb(c, gb));
        out += char(gb[0]);
        out += char(gb[1]);
    }
    return out;
}

std::string line_text(const ComboRecord& line) { return std::string(reinterpret_cast<const char*>(line.combotext), 39); }

std::string padded(const std::string& s) { return s + std::string(39 - s.size(), ' '); }

}  // namespace

TEST(Pinyin, ReadingsSplitIntoLettersAndTone) {
    struct Case { const char* in; bool marks; const char* letters; char tone; };
    const Case cases[] = {
        {"lǜ", true, "lv", '4'},      {"zhǎng", true, "zhang", '3'}, {"nǚ", true, "nv", '3'},
        {"me", true, "me", '5'},      {"lüè", true, "lve", '4'},     {"lu:4", false, "lv", '4'},
        {"Zhong1", false, "zhong", '1'}, {"de5", false, "de", '5'},  {"r5", false, "r", '5'},
    };
    for (const Case& c : cases) {
        Pinyin p = c.marks ? pinyin_from_marks(c.in) : pinyin_from_number(c.in);
        EXPECT_EQ(p.letters, c.letters) << c.in;
        EXPECT_EQ(p.tone, c.tone) << c.in;
    }
    EXPECT_EQ(record_pinyin("lve"), "l\x81" "e");
}

TEST(Meaning, CutAtClauseBoundariesNeverMidWord) {
    struct Case { const char* name; const char* in; size_t width; const char* want; };
    const Case cases[] = {
        {"fits as it is", "green; chlorine", 34, "green; chlorine"},
        {"longest ';' prefix that fits", "central; center, middle; in the midst of; hit (target)", 34,
         "central; center, middle"},
        {"a ';' clause exactly the width", "green; chlorine", 5, "green"},
        {"',' when no ';' clause fits", "nation, country, nation-state of the world and more", 20,
         "nation, country"},
        {"asides in brackets go before words", "to be (followed by substantives only)", 20, "to be"},
        {"whole words, no dangling 'or'", "to complete a set in mahjong or playing cards", 34,
         "to complete a set in mahjong"},
        {"whole words, no dangling 'of the'", "the whole of the mountain range", 16, "the whole"},
        {"an aside alone loses its brackets", "(classifier used before a noun that has none)", 34,
         "classifier used before a noun"},
        {"whole without asides beats a clause", "(joining two nouns) and; together with; with", 34,
         "and; together with; with"},
        {"a word is never cut", "pneumonoultramicroscopicsilicovolcanoconiosis", 10, ""},
        {"a nested aside goes whole", "calcium phosphate (Ca3(PO4)2), inorganic salt used in fertilizers", 22,
         "calcium phosphate"},
    };
    for (const Case& c : cases) {
        std::string got = cut_text(c.in, c.width);
        EXPECT_EQ(got, c.want) << c.name;
        EXPECT_LE(got.size(), c.width) << c.name;
    }
}

TEST(Meaning, SensesWithoutAModernMeaningAreDropped) {
    std::vector<std::string> got = usable_senses({
        "surname Zhang", "variant of 長|长[chang2]", "old variant of X", "see 大夫[dai4 fu5]",
        "used in names", "CL:個|个[ge4]", "(bound form) length", "surplus; spare (Taiwan pr. [zhang4])",
        "café", "length",
    });
    EXPECT_EQ(got, (std::vector<std::string>{"length", "surplus; spare", "cafe"}));
    EXPECT_EQ(join_senses({"chief", "head", "elder", "to grow", "to develop"}, 20), "chief; head; elder");
    // A sense that no longer fits gives way to a shorter one after it.
    EXPECT_EQ(join_senses({"square", "power or involution (math.)", "direction"}, 20), "square; direction");
    // A later sense too long whole keeps its first clause; one already said
    // (without its aside) is not said again.
    EXPECT_EQ(join_senses({"flower; blossom", "to spend (money, time); to expend"}, 40),
              "flower; blossom; to spend (money, time)");
    EXPECT_EQ(join_senses({"(pronoun) this; these", "this; the; here"}, 34), "(pronoun) this; these; the; here");
    // A sense that fits only cut at a ',' or between words yields to one that fits.
    EXPECT_EQ(join_senses({"a semantically light, transitive verb that forms compounds", "to hit; to strike"}, 20),
              "to hit; to strike");
}

TEST(Meaning, ReferencesAndMarkedSensesAreCleanedNotDropped) {
    struct Case { const char* name; const char* raw; CleanSense::Kind kind; const char* text; };
    const Case cases[] = {
        {"classifier aside", "mountain; hill (CL:座[zuo4])", CleanSense::kPlain, "mountain; hill"},
        {"abbreviation aside", "senior high school (abbr. for 高級中學|高级中学[gao1 ji2 zhong1 xue2])",
         CleanSense::kPlain, "senior high school"},
        {"aside keeps what it says before the reference",
         "(prefix indicating ordinal number, as in 第六[di4 liu4] \"sixth\")", CleanSense::kPlain,
         "(prefix indicating ordinal number)"},
        {"a name's Chinese is taken out", "capital of Liaoning Province 遼寧省|辽宁省[Liao2 ning2 Sheng3]",
         CleanSense::kPlain, "capital of Liaoning Province"},
        {"a reference the sentence needs drops the part", "plain; equivalent to 就[jiu4]: then",
         CleanSense::kPlain, "plain"},
        {"tone marks become letters", "Shǎnxī province", CleanSense::kPlain, "Shanxi province"},
        {"literary is marked", "(literary) surplus; spare", CleanSense::kMarked, "(literary) surplus; spare"},
        {"a marker at the end", "grain; harvest (old)", CleanSense::kMarked, "grain; harvest (old)"},
        {"'two' is no Taiwan marker", "(joining two nouns) and", CleanSense::kPlain, "(joining two nouns) and"},
        {"onomatopoeia is marked", "(onom.) dong", CleanSense::kMarked, "(onom.) dong"},
        {"surname", "surname Zhang", CleanSense::kNone, ""},
        {"pronunciation note only", "also pr. [di4] or [di5] in poetry and songs", CleanSense::kNone, ""},
        {"used in names", "used in names", CleanSense::kNone, ""},
        {"pronunciation notes anywhere", "second; next (Taiwan pr. [ya3]); sub- (ancient pr. [xx1])",
         CleanSense::kPlain, "second; next; sub-"},
        {"a colloquial pronunciation in the text", "to fall colloquial pr. [lao4] in compounds",
         CleanSense::kPlain, "to fall in compounds"},
        {"an example goes", "noun suffix, as in 椅子[yi3 zi5] \"chair\"", CleanSense::kPlain, "noun suffix"},
        {"an antonym", "masculine; opposite: 陰|阴[yin1]", CleanSense::kPlain, "masculine"},
        {"an abbreviation for a place is a meaning", "abbr. for China", CleanSense::kPlain, "abbr. for China"},
        {"an abbreviation keeps its English name", "abbr. for Soviet Union 蘇維埃|苏维埃[Su1 wei2 ai1] or 蘇聯|苏联[Su1 lian2]",
         CleanSense::kPlain, "abbr. for Soviet Union"},
    };
    for (const Case& c : cases) {
        CleanSense got = clean_sense(c.raw);
        EXPECT_EQ(got.kind, c.kind) << c.name;
        EXPECT_EQ(got.text, c.text) << c.name;
    }
    CleanSense see = clean_sense("see 大夫[dai4 fu5]");
    EXPECT_EQ(see.kind, CleanSense::kReference);
    EXPECT_EQ(see.ref.simplified, "大夫");
    EXPECT_EQ(see.ref.pinyin, "dai4 fu5");
    CleanSense used = clean_sense("used in 便宜[pian2 yi5]");
    EXPECT_EQ(used.kind, CleanSense::kReference);
    EXPECT_TRUE(used.in_word);
    CleanSense variant = clean_sense("variant of 長|长[chang2]");
    EXPECT_EQ(variant.ref.traditional, "長");
    EXPECT_EQ(variant.ref.simplified, "长");
}

TEST(Strokes, LeanIsStraightenedByNameOnly) {
    // Points in the 1024 box, y up: a 竖 leaning 20 degrees reads '4' from its
    // geometry; 45 degrees off stays '4' even when named 竖.
    const Median lean20 = {{500, 900}, {500 + 109, 600}};
    const Median lean45 = {{500, 900}, {800, 600}};
    const Median rising25 = {{100, 500}, {900, 500 + 373}};
    const Median steep_rise = {{300, 200}, {400, 700}};   // a 提 going up at 79 degrees
    struct Case { const char* name; Median m; const char* stroke_name; char want; };
    const Case cases[] = {
        {"竖 leaning 20 deg", lean20, "竖", '2'},   {"unnamed lean keeps geometry", lean20, "", '4'},
        {"竖 45 deg off", lean45, "竖", '4'},       {"横 rising 25 deg", rising25, "横", '1'},
        {"提 is always rightward", steep_rise, "提", '1'}, {"steep rise unnamed", steep_rise, "", '5'},
    };
    for (const Case& c : cases) {
        std::vector<std::string> names;
        if (*c.stroke_name) names.push_back(c.stroke_name);
        EXPECT_EQ(stroke_sequence({c.m}, names), std::string(1, c.want)) << c.name;
    }
    // Names of another count than the strokes are not trusted.
    EXPECT_EQ(stroke_sequence({lean20}, {"竖", "横"}), "4");
}

TEST(Records, FixtureCharactersFollowTheRules) {
    const Built& b = fixture_build();
    ASSERT_EQ(b.src.hanzi.size(), 6u);

    // zhōng and zhòng differ only in tone: a record each, with its own meaning.
    const std::vector<const BuiltRecord*> zhong = records_of("中");
    ASSERT_EQ(zhong.size(), 2u);
    EXPECT_STREQ(zhong[1]->rec.char_pinyin, "zhong");
    EXPECT_STREQ(zhong[1]->rec.char_tone, "4");
    EXPECT_STREQ(zhong[1]->rec.char_means, "to hit (a target)");
    const CharacterRecord& z = zhong[0]->rec;
    EXPECT_STREQ(z.char_strokes, "2412");
    EXPECT_EQ(z.total_strokes, 4);
    EXPECT_EQ(z.rad_num, 2);
    EXPECT_STREQ(z.char_pinyin, "zhong");
    EXPECT_STREQ(z.char_tone, "1");
    EXPECT_EQ(z.gbcode[0], 0xD6);
    EXPECT_EQ(z.gbcode[1], 0xD0);

    // kMandarin knows only zhǎng; the 2013 standard adds cháng, and the
    // words read cháng (长国) are used more than those read zhǎng (长大),
    // though kHanyuPinlu's counts put zhǎng first.
    const std::vector<const BuiltRecord*> chang = records_of("长");
    ASSERT_EQ(chang.size(), 2u);
    EXPECT_STREQ(chang[0]->rec.char_pinyin, "chang");
    EXPECT_STREQ(chang[0]->rec.char_tone, "2");
    EXPECT_EQ(std::string(chang[0]->rec.char_means).rfind("long; length", 0), 0u) << chang[0]->rec.char_means;
    EXPECT_STREQ(chang[1]->rec.char_pinyin, "zhang");
    EXPECT_STREQ(chang[1]->rec.char_tone, "3");
    EXPECT_EQ(std::string(chang[1]->rec.char_means).rfind("chief; head", 0), 0u) << chang[1]->rec.char_means;
    EXPECT_EQ(chang[0]->rec.rad_num, 168);   // 168'.0: the number before the apostrophe

    // The entry of the common form leads (大 before the rare 夶 listed first);
    // dài's "see 大夫" gives the word's meaning and names it.
    const std::vector<const BuiltRecord*> da = records_of("大");
    ASSERT_EQ(da.size(), 2u);
    EXPECT_EQ(std::string(da[0]->rec.char_means).rfind("big; large; great", 0), 0u) << da[0]->rec.char_means;
    EXPECT_STREQ(da[1]->rec.char_means, "doctor (in daifu)");
    // rén's neutral "ren" is counted by kHanyuPinlu but not in the standard.
    EXPECT_EQ(records_of("人").size(), 1u);

    const std::vector<const BuiltRecord*> lv = records_of("绿");
    ASSERT_EQ(lv.size(), 2u);
    EXPECT_STREQ(lv[0]->rec.char_pinyin, "l\x81");
    EXPECT_STREQ(lv[0]->rec.char_tone, "4");
    EXPECT_STREQ(lv[0]->rec.char_means, "green");   // not 緑's "variant of 人": 绿 has its own
    // lù's entry is only "used in names": a common character's reading gets
    // its record from its commonest word.
    EXPECT_STREQ(lv[1]->rec.char_pinyin, "lu");
    EXPECT_STREQ(lv[1]->rec.char_means, "greenwood (in lulin)");

    // Jun Da's order: 人 7, 中 14, 大 17, 国 20, 长 109, 绿 1088.
    std::string order;
    for (const BuiltRecord& r : b.records)
        if (order.empty() || utf8_decode(order).back() != r.cp) order += utf8_encode(r.cp);
    EXPECT_EQ(order, "人中大国长绿");

    for (const BuiltRecord& r : b.records) {
        const CharacterRecord& c = r.rec;
        EXPECT_EQ(int(std::strlen(c.char_strokes)), c.total_strokes) << utf8_encode(r.cp);
        EXPECT_LE(std::strlen(c.char_means), 34u);
        EXPECT_EQ(c.combo1, 0);
        const char* fields[] = {c.char_pinyin, c.char_means, c.char_tone, c.char_strokes};
        const size_t widths[] = {9, 35, 5, 35};
        for (int f = 0; f < 4; ++f)
            for (size_t k = std::strlen(fields[f]); k < widths[f]; ++k)
                EXPECT_EQ(fields[f][k], 0) << utf8_encode(r.cp) << " field " << f;
    }
}

TEST(Combos, LinesGoToTheReadingTheWordUses) {
    const Built& b = fixture_build();
    const std::vector<ComboRecord>& lines = b.combos;
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0].indexer, -1);
    EXPECT_EQ(lines[0].combotext[39], 0);

    auto owned_by = [&](RecordOffset owner) {
        std::vector<std::string> out;
        for (size_t i = 1; i < lines.size(); ++i)
            if (lines[i].indexer == owner) out.push_back(line_text(lines[i]));
        return out;
    };
    const std::vector<const BuiltRecord*> chang = records_of("长");
    EXPECT_EQ(owned_by(offset_of(chang[1])), std::vector<std::string>{padded(gb_of("长大") + " zhang3da4 to grow up")});
    // The vulgar 大长 is left out.
    EXPECT_EQ(owned_by(offset_of(chang[0])), std::vector<std::string>{padded(gb_of("长国") + " chang2guo2 long country")});

    EXPECT_EQ(owned_by(offset_of(records_of("中")[0])),
              std::vector<std::string>{padded(gb_of("中国") + " zhong1guo2 China")});
    // 大's words, most frequent first; 人大's two entries ("Ren2 da4" the
    // university, "ren2 da4" the congress) make one line that leads with the
    // common word; the word without a frequency comes last.
    std::vector<std::string> da = owned_by(offset_of(records_of("大")[0]));
    ASSERT_EQ(da.size(), 4u);
    EXPECT_EQ(da[0].substr(0, 4), gb_of("长大"));
    EXPECT_EQ(da[1].substr(0, 4), gb_of("大人"));
    EXPECT_EQ(da[2], padded(gb_of("人大") + " ren2da4 people's congress"));
    EXPECT_EQ(da[3].substr(0, 6), gb_of("大人大"));
    // "see 中國|中国" gives 中国's gloss.
    std::vector<std::string> guo = owned_by(offset_of(records_of("国")[0]));
    EXPECT_NE(std::find(guo.begin(), guo.end(), padded(gb_of("人国") + " ren2guo2 China")), guo.end());
    // Left out: the variant of a vulgar word, and a word whose pinyin does not fit.
    for (size_t i = 1; i < lines.size(); ++i) {
        EXPECT_NE(line_text(lines[i]).substr(0, 6), gb_of("大大长")) << i;
        EXPECT_NE(line_text(lines[i]).substr(0, 24), gb_of("中中中中中中中中中中中中")) << i;
    }
    // A word that uses a character twice has one line for it.
    std::vector<std::string> ren = owned_by(offset_of(records_of("人")[0]));
    EXPECT_EQ(std::count_if(ren.begin(), ren.end(), [&](const std::string& s) { return s.substr(0, 6) == gb_of("大人大"); }), 1);
}

TEST(Combos, LineLayoutKeepsCodesWholeAndPinyinInSyllables) {
    uint8_t out[40];
    // 19 codes end at column 38: no room for pinyin, so the word does not fit;
    // the codes stay whole, byte 38 a blank, 39 the 0.
    std::string gb19;
    for (int i = 0; i < 19; ++i) gb19 += gb_of("中");
    EXPECT_FALSE(combo_text(gb19, {"zhong1"}, {"gloss"}, out));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 38), gb19);
    EXPECT_EQ(out[38], ' ');
    EXPECT_EQ(out[39], 0);

    // Pinyin that does not fit whole, or a gloss of which no whole word fits:
    // the word does not fit. A word without any gloss does.
    std::string gb12;
    for (int i = 0; i < 12; ++i) gb12 += gb_of("大");
    EXPECT_FALSE(combo_text(gb12, std::vector<std::string>(12, "da4"), {"big"}, out));
    EXPECT_FALSE(combo_text(gb_of("大大大大大"), std::vector<std::string>(5, "da4"), {"extraordinarily"}, out));
    EXPECT_TRUE(combo_text(gb_of("大大大大大"), std::vector<std::string>(5, "da4"), {}, out));

    // The last columns: a reading that ends at column 39 fits only without a
    // gloss; one that ends at column 37 leaves column 39 for a gloss of one
    // letter. 中国国国国国: 12 bytes of codes, a blank, 26 letters of reading.
    const std::string gb6 = gb_of("中国国国国国");
    const std::vector<std::string> py26 = {"zhong1", "guo2", "guo2", "guo2", "guo2", "guo2"};
    const std::vector<std::string> py24 = {"zhong1", "guo2", "guo2", "guo2", "guo", "guo"};
    struct Case { const char* name; std::vector<std::string> syllables, senses; bool fits; std::string line; };
    const Case last_columns[] = {
        {"reading to column 39, no gloss", py26, {}, true, gb6 + " zhong1guo2guo2guo2guo2guo2"},
        {"reading to column 39, no column for the gloss", py26, {"I"}, false, ""},
        {"reading to column 37, gloss in column 39", py24, {"I"}, true, gb6 + " zhong1guo2guo2guo2guoguo I"},
        {"reading to column 37, a longer gloss", py24, {"it"}, false, ""},
    };
    for (const Case& c : last_columns) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(combo_text(gb6, c.syllables, c.senses, out), c.fits);
        if (c.fits) {
            EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 39), c.line);
        }
        EXPECT_EQ(out[39], 0);
    }

    EXPECT_TRUE(combo_text(gb_of("中国"), {"zhong1", "guo2"}, {"China; the People's Republic of China (PRC)"}, out));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 39),
              padded(gb_of("中国") + " zhong1guo2 China"));
}

TEST(Sources, SimplifiedRadicalFormsAreKeptApartFromTheKangxiOnes) {
    Sources src;
    parse_cjk_radicals("# 149 and its simplified form\n149; 2F94; 8A00\n149'; 2EC8; 8BA0\n", src);
    EXPECT_EQ(src.radicals, (std::map<int, char32_t>{{149, 0x8A00}}));
    EXPECT_EQ(src.simplified_radicals, (std::map<int, char32_t>{{149, 0x8BA0}}));

    // Only the radical of the first kRSUnicode value counts.
    struct Case { const char* value; int radical; bool simplified; };
    const Case cases[] = {
        {"149'.2", 149, true}, {"149.7", 149, false}, {"30.5 149'.2", 30, false}, {"168'.0 168.1", 168, true},
    };
    for (const Case& c : cases) {
        Sources s;
        parse_unihan(std::string("U+8BA1\tkRSUnicode\t") + c.value + "\n", s);
        EXPECT_EQ(s.hanzi[0x8BA1].radical, c.radical) << c.value;
        EXPECT_EQ(s.hanzi[0x8BA1].simplified_radical, c.simplified) << c.value;
    }
}

TEST(Sources, MissingFilesAreReportedNotFatal) {
    Sources src;
    std::string err;
    EXPECT_FALSE(load_sources({kFixture + "/no-such-dir", kFixture + "/npm", ""}, src, err));
    EXPECT_NE(err.find("no-such-dir"), std::string::npos) << err;
    EXPECT_TRUE(parse_medians("{\"strokes\":[]}").empty());
    std::vector<Median> m = parse_medians("{\"medians\":[[[1,2],[3,-4]],[[5,6]]]}");
    ASSERT_EQ(m.size(), 2u);
    EXPECT_EQ(m[0][1], std::make_pair(3.0, -4.0));
}

namespace {

// A build of the fixture with a folder of reviewed lead senses.
struct LeadBuild {
    Sources src;
    BuildReport report;
    std::vector<BuiltRecord> records;
};
LeadBuild lead_build(const char* dir) {
    LeadBuild b;
    std::string err;
    EXPECT_TRUE(load_sources({kFixture + "/unihan", kFixture + "/npm", kFixture + "/" + dir}, b.src, err)) << err;
    b.records = build_records(b.src, fixture_medians, nullptr, b.report);
    return b;
}

}  // namespace

TEST(LeadSenses, EverySenseMustComeFromOneCedictGloss) {
    const std::vector<std::string> guan = {"mountain pass", "to close; to shut; to turn off",
                                           "to confine; to lock (sb) up"};
    struct Case { const char* means; bool found; const char* bad; };
    const Case cases[] = {
        {"to close; to shut; to turn off; pass", true, ""},
        {"To Close the Pass", false, "To Close the Pass"},   // words of two glosses in one sense
        {"to close; to open", false, "to open"},             // an invented sense
        {"to lock up; at; (-ing)", true, ""},                // small words alone ask nothing
        {"pas", false, "pas"},                               // whole words, not prefixes
    };
    for (const Case& c : cases) {
        std::string bad;
        EXPECT_EQ(lead_senses_found(c.means, guan, &bad), c.found) << c.means;
        if (!c.found) {
            EXPECT_EQ(bad, c.bad) << c.means;
        }
    }
}

TEST(LeadSenses, ReviewedLinesComeBeforeTheRules) {
    LeadBuild b = lead_build("lead-senses");
    EXPECT_TRUE(b.report.errors.empty()) << b.report.errors[0];
    std::vector<const BuiltRecord*> zhong, chang;
    for (const BuiltRecord& r : b.records) {
        if (r.cp == U'中') zhong.push_back(&r);
        if (r.cp == U'长') chang.push_back(&r);
    }
    ASSERT_EQ(zhong.size(), 2u);
    EXPECT_STREQ(zhong[1]->rec.char_means, "to win (a prize); to hit a target");
    EXPECT_STREQ(zhong[0]->rec.char_means, records_of("中")[0]->rec.char_means);   // no line: the rules
    // The words put cháng first; the reviewed lines put zhǎng first.
    ASSERT_EQ(chang.size(), 2u);
    EXPECT_STREQ(chang[0]->rec.char_pinyin, "zhang");
    EXPECT_STREQ(chang[0]->rec.char_means, "chief; head; to grow");
    EXPECT_STREQ(chang[1]->rec.char_pinyin, "chang");
    EXPECT_STREQ(chang[1]->rec.char_means, "long; length; forte");
    EXPECT_EQ(b.report.reviewed_chars, 2);
    EXPECT_EQ(b.report.reviewed_records, 3);
    EXPECT_EQ(b.report.reviewed_changed, 3);
    EXPECT_EQ(b.report.readings_reordered, 1);
}

TEST(LeadSenses, LinesThatDriftFailTheBuild) {
    LeadBuild b = lead_build("lead-bad");
    const char* const expected[] = {
        "10-bad.txt:3: 大 da4: \"to invent\" is in none",     // a sense CC-CEDICT does not give
        "10-bad.txt:4: 长 chang2: \"long forte\" is in none", // words of two glosses
        "10-bad.txt:5: 国 guo3: not a reading of the dictionary",
        "10-bad.txt:7: 国 guo2: a second line",
        "10-bad.txt:8: reading not lower-case",
        "10-bad.txt:9: not CHAR<TAB>READING<TAB>MEANING",
    };
    std::string all;
    for (const std::string& e : b.report.errors) all += e + "\n";
    for (const char* e : expected) EXPECT_NE(all.find(e), std::string::npos) << e << "\nin:\n" << all;
    EXPECT_EQ(b.report.errors.size(), std::size(expected)) << all;
}

namespace {

// A one-character CC-CEDICT entry added to made-up sources.
void add_entry(Sources& src, const char* ch, const char* reading, std::vector<std::string> senses) {
    CedictEntry e{ch, ch, {reading}, std::move(senses), false};
    src.cedict_single[utf8_decode(ch)[0]].push_back(src.cedict.size());
    src.cedict_words[ch].push_back(src.cedict.size());
    src.cedict.push_back(e);
}

}  // namespace

TEST(Meaning, NoMainReadingIsLeftBlank) {
    // Made-up sources: each character has no entry and no definition of the
    // reading it gets, only one of the stand-ins.
    Sources src;
    add_entry(src, "骱", "xie4", {"joint of bones"});                     // an entry of another reading
    src.traditional_form[U'锍'] = U'鋶';
    src.definitions[U'鋶'] = "matte, a crude mixture of sulfides";   // the traditional form's definition
    add_entry(src, "哌", "pai4", {"used in transliteration"});
    CedictEntry word{"哌啶", "哌啶", {"pai4", "ding4"}, {"piperidine (chemistry) (loanword)"}, false};
    src.cedict.push_back(word);
    src.reading_use[U'哌']["pai4"] = {5, src.cedict.size() - 1, 5};   // its commonest word
    struct Case { const char* ch; const char* reading; const char* want; };
    const Case cases[] = {
        {"骱", "jie4", "joint of bones"},
        {"锍", "liu3", "matte, a crude mixture of sulfides"},
        {"哌", "pai4", "piperidine (in paiding)"},
    };
    for (const Case& c : cases) {
        Hanzi h;
        h.cp = utf8_decode(c.ch)[0];
        EXPECT_EQ(reading_meaning(h, {pinyin_from_number(c.reading)}, 0, src), c.want) << c.ch;
    }
}

TEST(Meaning, ASurnameLeadsALineOfNamesOrOldSensesOnly) {
    Sources src;
    add_entry(src, "沈", "Shen3", {"surname Shen"});
    add_entry(src, "沈", "shen3", {"(literary) juice"});
    add_entry(src, "潘", "Pan1", {"surname Pan", "Pan (Greek god)"});
    add_entry(src, "李", "Li3", {"surname Li"});
    add_entry(src, "李", "li3", {"plum"});
    struct Case { const char* ch; const char* reading; const char* want; };
    const Case cases[] = {
        {"沈", "shen3", "surname Shen; (literary) juice"},   // only a literary sense of its own
        {"潘", "pan1", "surname Pan; Pan (Greek god)"},      // only a name's sense
        {"李", "li3", "plum"},                               // a plain sense of its own leads
    };
    for (const Case& c : cases) {
        Hanzi h;
        h.cp = utf8_decode(c.ch)[0];
        EXPECT_EQ(reading_meaning(h, {pinyin_from_number(c.reading)}, 0, src), c.want) << c.ch;
    }
}
