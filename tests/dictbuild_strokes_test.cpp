// SPDX-License-Identifier: GPL-2.0-or-later
// Stroke classes from stroke names and medians: one class per kind of stroke,
// and the review of characters whose two sources disagree.
#include <gtest/gtest.h>

#include "tools/dictbuild.h"
#include "tools/utf8.h"

namespace {

const std::string kMedians = TL_SOURCE_DIR "/tests/fixtures/dictbuild/npm/hanzi-writer-data/";

std::vector<Median> real_medians(const char* ch) {
    std::string text;
    EXPECT_TRUE(read_source(kMedians + ch + ".json", text)) << ch;
    return parse_medians(text);
}

// Points are in hanzi-writer's 1024 box, y up. geometry is what the stroke pad
// gives the start-to-end line, so each case is one the name has to decide.
TEST(StrokeClasses, EachKindOfStrokeHasOneClass) {
    struct Case { const char* what; const char* name; Median m; char geometry, want; };
    const Case cases[] = {
        {"竖 leaning 20 deg", "竖", {{500, 900}, {609, 600}}, '4', '2'},
        {"竖钩 whose hook ends up-left", "竖钩", {{500, 900}, {505, 150}, {360, 220}}, '3', '2'},
        {"narrow 横折钩", "横折钩", {{450, 800}, {560, 800}, {560, 150}, {480, 220}}, '2', '4'},
        {"flat 撇 going left (委)", "撇", {{700, 800}, {300, 790}}, '5', '3'},
        {"steep 撇折 (纟)", "撇折", {{520, 900}, {420, 700}, {530, 690}}, '2', '4'},
        {"steep 提 (冫)", "提", {{300, 200}, {400, 700}}, '5', '1'},
        {"flat 捺 (辶)", "捺", {{200, 300}, {800, 260}}, '1', '4'},
        {"点2 going down-right (火)", "点2", {{300, 700}, {380, 580}}, '4', '3'},
        {"卧钩 ending level (心)", "斜钩|卧钩", {{250, 550}, {500, 400}, {800, 420}, {780, 520}}, '1', '4'},
        {"横钩 ending 5 deg low (宀)", "横撇|横钩", {{200, 700}, {800, 700}, {760, 650}}, '1', '4'},
        {"横撇 ending left of its start (又)", "横撇|横钩", {{300, 800}, {700, 800}, {290, 200}}, '2', '3'},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(stroke_sequence({c.m}, {}), std::string(1, c.geometry)) << c.what;
        std::string why;
        EXPECT_EQ(stroke_sequence({c.m}, {c.name}, &why), std::string(1, c.want)) << c.what;
        EXPECT_EQ(why, "") << c.what;
    }
}

TEST(StrokeClasses, DisagreeingSourcesKeepGeometryOrTheNamesOrder) {
    const Median down = {{500, 900}, {500, 100}}, across = {{100, 500}, {900, 500}};
    const Median off45 = {{500, 900}, {800, 600}}, rising = {{300, 300}, {500, 600}};
    struct Case {
        const char* what;
        std::vector<Median> medians;
        std::vector<std::string> names;
        const char* want;
        const char* why;   // a part of the reason; "" when none is expected
    };
    const Case cases[] = {
        {"names agree", {across, down}, {"横", "竖"}, "12", ""},
        {"竖 45 deg off keeps its geometry", {off45}, {"竖"}, "4", "stroke 1 竖 runs at 315 deg"},
        {"撇 running up-right keeps its geometry", {rising}, {"撇"}, "1", "stroke 1 撇 runs at 56 deg"},
        {"other order: the names' order", {across, down}, {"竖", "横"}, "21", "the medians draw stroke 1 竖 as 2"},
        {"names of another count", {off45}, {"竖", "横"}, "4", "names 2, medians 1: geometry alone"},
        {"no names", {off45}, {}, "4", "no stroke names"},
        {"no medians: names alone", {}, {"竖钩", "撇折", "横撇|横钩"}, "244", ""},
    };
    for (const Case& c : cases) {
        std::string why = "unset";
        EXPECT_EQ(stroke_sequence(c.medians, c.names, &why), c.want) << c.what;
        if (*c.why)
            EXPECT_NE(why.find(c.why), std::string::npos) << c.what << ": " << why;
        else
            EXPECT_EQ(why, "") << c.what;
    }
}

TEST(StrokeClasses, ComponentsReadTheSameInEveryCharacter) {
    // Real medians. 子's 竖钩 ends its hook further left alone than in 好;
    // 冰's 冫 has a 提 steeper than 60 deg; 盖's medians draw 横 横 横 竖 where
    // the names (and the writing order) have 横 横 竖 横.
    const std::string zi = stroke_sequence(real_medians("子"), {"横撇|横钩", "竖钩", "横"});
    const std::string hao =
        stroke_sequence(real_medians("好"), {"撇点", "撇", "横", "横撇|横钩", "竖钩", "横"});
    EXPECT_EQ(zi, "421");
    EXPECT_EQ(hao, "431421");
    EXPECT_EQ(hao.substr(3), zi);
    EXPECT_EQ(stroke_sequence(real_medians("冰"), {"点", "提", "竖钩", "横撇|横钩", "撇", "捺"}), "412334");
    std::string why;
    EXPECT_EQ(stroke_sequence(real_medians("盖"),
                              {"点", "撇", "横", "横", "竖", "横", "竖", "横折", "竖", "竖", "横"}, &why),
              "43112124221");
    EXPECT_NE(why.find("stroke 5 竖 as 6"), std::string::npos) << why;
}

TEST(StrokeReview, OneLinePerCharacterInGbOrder) {
    Hanzi gai, zi;
    gai.cp = U'盖', gai.gb[0] = 0xB8, gai.gb[1] = 0xC7;
    zi.cp = U'子', zi.gb[0] = 0xD7, zi.gb[1] = 0xD3;
    const Median down = {{500, 900}, {500, 100}}, across = {{100, 500}, {900, 500}};
    BuildReport report;
    report.stroke_review.push_back(stroke_review_line(zi, {"竖"}, {across}, "1", "why z"));
    report.stroke_review.push_back(stroke_review_line(gai, {"竖", "横"}, {across, down}, "21", "why g"));
    EXPECT_EQ(report.stroke_review[0], "D7D3\t子\t竖\t1\t1\twhy z");
    const std::string text = stroke_review_text(report);
    const size_t g = text.find("B8C7\t盖\t竖 横\t12\t21\twhy g\n"), z = text.find("D7D3\t");
    ASSERT_NE(g, std::string::npos) << text;
    EXPECT_LT(g, z);
}

}  // namespace
