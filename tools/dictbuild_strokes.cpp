// SPDX-License-Identifier: GPL-2.0-or-later
// Stroke classes of a character from its stroke names (cnchar-order) and its
// centre lines (hanzi-writer-data medians), and the review of the characters
// where the two disagree.
//
// A learner can only find a character by drawing if the class of a stroke can
// be told from the kind of stroke, so every kind gets one class wherever it
// stands (kRules). The medians check the names: a stroke whose centre line runs
// outside the directions its name allows means the sources disagree there.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "lookup/scan/classify.h"
#include "tools/dictbuild.h"
#include "tools/utf8.h"

namespace {

// The point of a median its direction is taken to.
enum class Reach {
    End,      // the end point
    Lowest,   // the lowest point: a hook that turns back up does not count
};

// The class of one kind of stroke. A median of this name runs from its start
// towards its Reach point in a direction between from and to (both excluded):
// degrees counter-clockwise from rightward on the screen, the range wrapping
// past 360. cls 'x': '3' when the stroke ends left of its start, else '4'.
struct StrokeRule {
    const char* name;
    char cls;
    Reach reach;
    int from, to;
};

// Counts are strokes of that name over the 6763 GB 2312 hanzi whose names and
// medians have the same count; "end" is the class of the start-to-end line,
// "lowest" that of start to the lowest point.
const StrokeRule kRules[] = {
    {"横", '1', Reach::End, 315, 45},        // end '1' 19920 of 19966
    {"竖", '2', Reach::End, 225, 315},       // end '2' 8578, '4' 3926: the brush leans right, a median of 3.7 deg
    {"撇", '3', Reach::End, 170, 300},       // end '3' 11021, '2' 426 (steep), '5' 7 (flat, as in 委 垂 笑)
    {"点", '4', Reach::End, 255, 5},         // end '4' 8833 of 8843
    {"捺", '4', Reach::End, 290, 15},        // end '4' 1996, '1' 133 (the flat one of 辶 之)
    {"提", '1', Reach::End, 340, 90},        // end '1' 1461, '5' 422 (the steep one of 冫 氵, 60-80 deg)
    {"横折", '4', Reach::End, 260, 360},     // end '4' 4556 of 4628
    {"横折钩", '4', Reach::Lowest, 250, 360},  // lowest '4' 1459 of 1624; end 4/2/3 1057/469/87
    {"竖钩", '2', Reach::Lowest, 225, 315},  // lowest '2' 1095 of 1100; end 2/3 456/642 by the hook's length
    {"撇折", '4', Reach::End, 250, 350},     // end '4' 509, '2' 414 (纟); lowest 3/2 693/200
    {"竖弯钩", '4', Reach::Lowest, 270, 345},  // lowest '4' 708 of 708
    {"竖提", '4', Reach::End, 250, 355},     // end '4' 638 of 648
    {"竖弯", '4', Reach::End, 270, 360},     // end '4' 527 of 538; lowest 2/4 279/255
    {"斜钩|卧钩", '4', Reach::Lowest, 270, 350},  // lowest '4' 324 of 324; end 4/1 209/115 (心)
    {"竖折折钩", '4', Reach::Lowest, 250, 340},   // lowest '4' 232 of 267; end 4/2 145/114
    {"撇点", '4', Reach::End, 260, 320},     // end '4' 226, '2' 37
    {"横折折折钩|横撇弯钩", '4', Reach::Lowest, 230, 330},  // lowest '4' 190 of 192; end 2/4 107/83 (阝)
    {"横斜钩", '4', Reach::Lowest, 280, 350},  // lowest '4' 172 of 172
    {"横折折撇", '4', Reach::End, 250, 315},   // end '4' 136, '2' 33
    {"横折提", '4', Reach::End, 300, 355},   // end '4' 155 of 155
    {"弯钩", '2', Reach::End, 240, 290},     // end '2' 142 of 144; lowest 4/2 92/52
    {"横折折|横折弯", '4', Reach::End, 250, 350},  // end '4' 45 of 46
    {"竖折撇|竖折折", '2', Reach::End, 250, 310},  // end '2' 6 of 8
    {"横折折折", '4', Reach::End, 270, 320},   // end '4' 1 of 1
    {"点2", '3', Reach::End, 200, 330},      // end 3/2/4 577/331/103: the steep dot of 宀 冖 忄 心 火
    // 横钩 (宀 冖 欠) and 横撇 (又 子 夕) share a letter, and their ends spread
    // over '1' 426, '4' 693, '2' 250, '3' 523 with no gap: '3' when the stroke
    // ends left of its start, else '4' (729 and 1163), which keeps each
    // component one way (宀's 横钩 ends 3-11 deg below level).
    {"横撇|横钩", 'x', Reach::End, 190, 10},
};

const StrokeRule* rule_of(const std::string& name) {
    for (const StrokeRule& r : kRules)
        if (name == r.name) return &r;
    return nullptr;
}

// Medians are in hanzi-writer's 1024 box with y up; the screen has y down.
double direction(const Median& m, Reach reach) {
    size_t to = m.size() - 1;
    if (reach == Reach::Lowest) {
        size_t low = 0;
        for (size_t i = 1; i < m.size(); ++i)
            if (m[i].second < m[low].second) low = i;
        if (low != 0) to = low;
    }
    double deg = std::atan2(m[to].second - m[0].second, m[to].first - m[0].first) * 180.0 / M_PI;
    return deg < 0 ? deg + 360.0 : deg;
}

// The class the stroke pad gives the start-to-end line.
char geometry_class(const Median& m) {
    if (m.empty()) return '5';
    return classify_stroke(float(m.back().first - m.front().first), float(-(m.back().second - m.front().second)));
}

// Both bounds are outside, so a 竖 exactly 45 deg off does not fit; the margin
// keeps rounding in atan2 from deciding that.
bool fits(const StrokeRule* r, const Median& m) {
    if (!r || m.size() < 2) return false;
    const double d = direction(m, r->reach), margin = 1e-9;
    const bool above = d > r->from + margin, below = d < r->to - margin;
    return r->from < r->to ? above && below : above || below;
}

char rule_class(const StrokeRule& r, const Median* m) {
    if (r.cls != 'x') return r.cls;
    return m && m->size() >= 2 && m->back().first < m->front().first ? '3' : '4';
}

// named[i]: the index of the name that median i carries.
int misfits(const std::vector<const StrokeRule*>& rules, const std::vector<Median>& medians,
            const std::vector<size_t>& named) {
    int n = 0;
    for (size_t i = 0; i < medians.size(); ++i) n += !fits(rules[named[i]], medians[i]);
    return n;
}

// The two sources sometimes order a few strokes differently (盖: 横 横 竖 横 by
// name, 横 横 横 竖 by the medians). Moves one name at a time by one or two
// places, at most twice, while that lowers the misfits, the shortest move
// first; true when every median then fits its name. Longer or more moves
// fit a wrong stroke into a wide window as often as they find an order.
const int kMaxMoves = 2, kMaxShift = 2;
struct Move { size_t from, to; };
bool match_order(const std::vector<const StrokeRule*>& rules, const std::vector<Median>& medians,
                 std::vector<size_t>& named, std::vector<Move>& moves) {
    int best = misfits(rules, medians, named);
    for (int move = 0; move < kMaxMoves && best > 0; ++move) {
        std::vector<size_t> pick;
        Move picked{0, 0};
        for (size_t shift = 1; shift <= size_t(kMaxShift); ++shift)
            for (size_t from = 0; from < named.size(); ++from)
                for (size_t to : {from - shift, from + shift}) {
                    if (to >= named.size()) continue;   // also catches from < shift
                    std::vector<size_t> trial = named;
                    trial.erase(trial.begin() + long(from));
                    trial.insert(trial.begin() + long(to), named[from]);
                    int n = misfits(rules, medians, trial);
                    if (n < best) {
                        best = n;
                        pick = trial;
                        picked = {from, to};
                    }
                }
        if (pick.empty()) break;
        moves.push_back({named[picked.from], picked.to});
        named = pick;
    }
    return best == 0;
}

// cnchar-order has no entry for the radical forms that GB 2312 also encodes
// as characters; these are the names it gives their strokes inside other
// characters (冫 in 冰, 氵 in 江, 艹 in 草, 忄 in 怕, 灬 in 热, 辶 in 边 ...).
struct RadicalForm {
    char32_t cp;
    std::vector<std::string> names;
};
const RadicalForm kRadicalForms[] = {
    {U'丨', {"竖"}}, {U'丿', {"撇"}}, {U'丶', {"点"}}, {U'亠', {"点", "横"}},
    {U'冖', {"点2", "横撇|横钩"}}, {U'冫', {"点", "提"}}, {U'刂', {"竖", "竖钩"}},
    {U'匚', {"横", "竖弯"}}, {U'卩', {"横折钩", "竖"}}, {U'夂', {"撇", "横撇|横钩", "捺"}},
    {U'宀', {"点", "点2", "横撇|横钩"}}, {U'屮', {"竖弯", "竖", "竖"}}, {U'廴', {"横折折撇", "捺"}},
    {U'彐', {"横折", "横", "横"}}, {U'彡', {"撇", "撇", "撇"}}, {U'彳', {"撇", "撇", "竖"}},
    {U'忄', {"点2", "点", "竖"}}, {U'扌', {"横", "竖钩", "提"}}, {U'氵', {"点", "点", "提"}},
    {U'灬', {"点2", "点", "点", "点"}}, {U'犭', {"撇", "弯钩", "撇"}},
    {U'疒', {"点", "横", "撇", "点", "提"}}, {U'礻', {"点", "横撇|横钩", "竖", "点"}},
    {U'纟', {"撇折", "撇折", "提"}}, {U'艹', {"横", "竖", "竖"}},
    {U'衤', {"点", "横撇|横钩", "竖", "撇", "点"}}, {U'讠', {"点", "横折提"}},
    {U'辶', {"点", "横折折撇", "捺"}}, {U'阝', {"横折折折钩|横撇弯钩", "竖"}},
    {U'饣', {"撇", "横撇|横钩", "竖提"}}, {U'丬', {"点", "提", "竖"}},
};

std::string stroke_label(size_t i, const std::string& name) {
    return std::to_string(i + 1) + " " + (name.empty() ? "?" : name);
}

}  // namespace

std::vector<std::string> radical_form_names(char32_t cp) {
    for (const RadicalForm& f : kRadicalForms)
        if (f.cp == cp) return f.names;
    return {};
}

std::string stroke_sequence(const std::vector<Median>& medians, const std::vector<std::string>& names,
                            std::string* why) {
    std::string out, reason;
    if (medians.empty()) {
        // No geometry: every name its class; a name without a rule is '5'.
        for (const std::string& n : names) {
            const StrokeRule* r = rule_of(n);
            out += r ? rule_class(*r, nullptr) : '5';
        }
    } else if (names.size() != medians.size()) {
        for (const Median& m : medians) out += geometry_class(m);
        reason = names.empty() ? "no stroke names: geometry alone"
                               : "names " + std::to_string(names.size()) + ", medians " +
                                     std::to_string(medians.size()) + ": geometry alone";
    } else {
        std::vector<const StrokeRule*> rules;
        for (const std::string& n : names) rules.push_back(rule_of(n));
        std::vector<size_t> named(names.size());
        for (size_t i = 0; i < named.size(); ++i) named[i] = i;
        std::vector<size_t> moved = named;
        std::vector<Move> moves;
        if (misfits(rules, medians, named) == 0) {
            for (size_t i = 0; i < medians.size(); ++i) out += rule_class(*rules[i], &medians[i]);
        } else if (match_order(rules, medians, moved, moves)) {
            // cnchar's order is the writing order taught: where the two
            // differ, the same component elsewhere agrees with cnchar (再
            // for 冉, 公 for 衮, 丬 for 寝). The classes follow the names,
            // each measured on the median it matched.
            std::vector<const Median*> median_of(names.size());
            for (size_t i = 0; i < medians.size(); ++i) median_of[moved[i]] = &medians[i];
            for (size_t j = 0; j < names.size(); ++j) out += rule_class(*rules[j], median_of[j]);
            reason = "the medians draw";
            for (const Move& mv : moves)
                reason += " stroke " + stroke_label(mv.from, names[mv.from]) + " as " + std::to_string(mv.to + 1) + ",";
            reason += " the names' order kept";
        } else {
            // Not a matter of order: a median that does not fit its name keeps
            // the class of its geometry.
            for (size_t i = 0; i < medians.size(); ++i) {
                if (fits(rules[i], medians[i])) {
                    out += rule_class(*rules[i], &medians[i]);
                    continue;
                }
                out += geometry_class(medians[i]);
                char run[64];
                std::snprintf(run, sizeof run, " runs at %.0f deg,",
                              medians[i].size() < 2 ? 0.0 : direction(medians[i], Reach::End));
                reason += (reason.empty() ? "stroke " : " stroke ") + stroke_label(i, names[i]) +
                          (rules[i] ? std::string(run) : std::string(" has no rule,"));
            }
            reason += " its geometry kept";
        }
    }
    if (why) *why = reason;
    return out;
}

std::string stroke_review_line(const Hanzi& h, const std::vector<std::string>& names,
                               const std::vector<Median>& medians, const std::string& classes,
                               const std::string& why) {
    char gb[8];
    std::snprintf(gb, sizeof gb, "%02X%02X", h.gb[0], h.gb[1]);
    std::string joined;
    for (const std::string& n : names) joined += (joined.empty() ? "" : " ") + (n.empty() ? "?" : n);
    std::string geometry;
    for (const Median& m : medians) geometry += geometry_class(m);
    return std::string(gb) + "\t" + utf8_encode(h.cp) + "\t" + (joined.empty() ? "-" : joined) + "\t" +
           (geometry.empty() ? "-" : geometry) + "\t" + classes + "\t" + why;
}

std::string stroke_review_text(const BuildReport& report) {
    // Each line starts with the GB code in hex, so sorting the lines sorts by code.
    std::vector<std::string> lines = report.stroke_review;
    std::sort(lines.begin(), lines.end());
    std::string out =
        "# Characters whose stroke names (cnchar-order) and medians (hanzi-writer-data) disagree.\n"
        "# GB code, character, stroke names, start-to-end class of each median, classes stored, why.\n";
    for (const std::string& l : lines) out += l + "\n";
    return out;
}
