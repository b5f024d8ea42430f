// SPDX-License-Identifier: GPL-2.0-or-later
// The readings of a character and the meaning of each reading.
#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

#include "tools/dictbuild.h"
#include "tools/utf8.h"

namespace {

const size_t kMeansWidth = 34;

bool same_reading(const Pinyin& a, const Pinyin& b) { return a.letters == b.letters && a.tone == b.tone; }

// Whether the syllables of e read as pinyin ("pian2 yi5", any case).
bool reads_as(const CedictEntry& e, const std::string& pinyin) {
    std::string a, b;
    for (const std::string& s : e.syllables) a += s;
    for (char c : pinyin)
        if (c != ' ') b += c;
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(uint8_t(a[i])) != std::tolower(uint8_t(b[i]))) return false;
    return true;
}

std::string lower_ascii(std::string s) {
    for (char& c : s) c = char(std::tolower(uint8_t(c)));
    return s;
}

// The reading Unihan's definition is of: kMandarin's first, else the first.
size_t main_reading(const Hanzi& h, const std::vector<Pinyin>& readings) {
    for (size_t k = 0; k < readings.size() && !h.mandarin.empty(); ++k)
        if (same_reading(readings[k], pinyin_from_marks(h.mandarin[0]))) return k;
    return 0;
}

void add_unique(std::vector<std::string>& to, const std::string& s) {
    if (!s.empty() && std::find(to.begin(), to.end(), s) == to.end()) to.push_back(s);
}

void collect(const CedictEntry& e, const Sources& src, int depth, EntrySenses& out);

// The entries a reference names: its written form with its reading, or any
// reading when it gives none.
std::vector<const CedictEntry*> referred(const CedictReference& ref, const CedictEntry& from, const Sources& src) {
    std::vector<const CedictEntry*> out;
    for (const std::string& form : {ref.simplified, ref.traditional}) {
        auto it = src.cedict_words.find(form);
        if (it == src.cedict_words.end()) continue;
        for (size_t idx : it->second) {
            const CedictEntry* e = &src.cedict[idx];
            if (e == &from || std::find(out.begin(), out.end(), e) != out.end()) continue;
            if (ref.pinyin.empty() || reads_as(*e, ref.pinyin)) out.push_back(e);
        }
        if (!out.empty()) break;
    }
    // Common words before names.
    std::stable_sort(out.begin(), out.end(),
                     [](const CedictEntry* a, const CedictEntry* b) { return !is_name(*a) && is_name(*b); });
    return out;
}

// The letters of a reference's reading, for "(in pianyi)".
std::string reference_letters(const CedictReference& ref) {
    std::string out;
    for (char c : ref.pinyin) {
        if (std::isalpha(uint8_t(c))) out += char(std::tolower(uint8_t(c)));
    }
    return out;
}

// A word's first clause and which word it is: "cheap (in pianyi)"; empty
// when the word has no sense or not even one word of it fits.
std::string word_sense(const EntrySenses& word, const std::string& letters) {
    const std::vector<std::string>& from = word.plain.empty() ? word.marked : word.plain;
    if (from.empty() || letters.empty() || letters.size() + 7 > kMeansWidth) return "";
    std::string head = cut_text(from[0].substr(0, from[0].find(';')), kMeansWidth - 6 - letters.size());
    return head.empty() ? "" : head + " (in " + letters + ")";
}

void collect(const CedictEntry& e, const Sources& src, int depth, EntrySenses& out) {
    if (e.vulgar) out.vulgar = true;
    for (const std::string& raw : e.senses) {
        CleanSense c = clean_sense(raw);
        if (depth == 0 && (c.kind == CleanSense::kPlain || c.kind == CleanSense::kMarked)) out.own = true;
        if (depth == 0 && c.kind == CleanSense::kReference && lower_ascii(raw).find("variant of ") != std::string::npos)
            out.variant = true;
        if (c.kind == CleanSense::kPlain) add_unique(out.plain, c.text);
        if (c.kind == CleanSense::kMarked) add_unique(out.marked, c.text);
        if (c.kind != CleanSense::kReference || depth >= 2) continue;
        // A character's "see 大夫[dai4 fu5]" is about the longer word.
        bool in_word = c.in_word || utf8_decode(c.ref.simplified).size() > utf8_decode(e.simplified).size();
        for (const CedictEntry* target : referred(c.ref, e, src)) {
            EntrySenses t;
            collect(*target, src, depth + 1, t);
            if (t.vulgar) out.vulgar = true;
            if (!in_word) {
                for (const std::string& s : t.plain) add_unique(out.plain, s);
                for (const std::string& s : t.marked) add_unique(out.marked, s);
            } else {
                // "used in 便宜[pian2 yi5]": the word's first clause, and which word.
                std::string head = word_sense(t, reference_letters(c.ref));
                if (head.empty()) continue;
                add_unique(out.plain, head);
            }
            break;   // one entry of the referred word is enough
        }
    }
}

// The one-character entries of cp with this reading and their senses, ranked:
// common before names, then the traditional form written in most words first
// (當 "to be; to act as" before 噹 "(onom.) dong", 後 "back" before 后
// "empress", 隻 before 秖), then the entry with most usable senses. Only when
// no entry has the reading's tone and no other reading of the character has
// these letters, the letters alone match.
using RankedEntry = std::pair<const CedictEntry*, EntrySenses>;
std::vector<RankedEntry> entries_for(char32_t cp, const std::vector<Pinyin>& readings, size_t i,
                                     const Sources& src) {
    std::vector<const CedictEntry*> exact, letters;
    std::vector<RankedEntry> out;
    auto it = src.cedict_single.find(cp);
    if (it == src.cedict_single.end()) return out;
    const Pinyin& r = readings[i];
    for (size_t idx : it->second) {
        const CedictEntry& e = src.cedict[idx];
        if (e.syllables.size() != 1) continue;
        Pinyin p = pinyin_from_number(e.syllables[0]);
        if (p.letters != r.letters) continue;
        (p.tone == r.tone ? exact : letters).push_back(&e);
    }
    bool shared = false;
    for (size_t k = 0; k < readings.size(); ++k)
        if (k != i && readings[k].letters == r.letters) shared = true;
    std::vector<std::pair<std::array<long, 3>, size_t>> rank;
    for (const CedictEntry* e : !exact.empty() || shared ? exact : letters) {
        EntrySenses s = entry_senses(*e, src);
        int parts = 0;
        for (const std::string& p : s.plain) parts += 1 + int(std::count(p.begin(), p.end(), ';'));
        std::u32string trad = utf8_decode(e->traditional);
        auto use = trad.size() == 1 ? src.traditional_use.find(trad[0]) : src.traditional_use.end();
        rank.push_back({{is_name(*e), use == src.traditional_use.end() ? 0 : -use->second, -parts}, out.size()});
        out.emplace_back(e, std::move(s));
    }
    std::stable_sort(rank.begin(), rank.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<RankedEntry> ranked;
    for (const auto& k : rank) ranked.push_back(std::move(out[k.second]));
    return ranked;
}

}  // namespace

EntrySenses entry_senses(const CedictEntry& e, const Sources& src) {
    EntrySenses out;
    collect(e, src, 0, out);
    return out;
}

std::vector<Pinyin> reading_candidates(const Hanzi& h, const Sources& src) {
    std::vector<Pinyin> out;
    auto add = [&](const std::string& marked) {
        Pinyin p = pinyin_from_marks(marked);
        if (p.letters.empty()) return;
        for (const Pinyin& c : out)
            if (same_reading(c, p)) return;
        out.push_back(p);
    };
    if (!h.tghz.empty()) {
        for (const std::string& m : h.tghz) add(m);
    } else if (!h.pinlu.empty()) {
        for (const auto& [m, n] : h.pinlu) add(m);
    } else {
        for (const std::string& m : h.mandarin) add(m);
    }
    auto count = [&](const Pinyin& p) {
        long n = 0;
        for (const auto& [m, c] : h.pinlu)
            if (same_reading(pinyin_from_marks(m), p)) n = c;
        return n;
    };
    // The character written alone is counted for its commonest spoken reading.
    const Pinyin* spoken = nullptr;
    for (const Pinyin& p : out)
        if (!spoken || count(p) > count(*spoken)) spoken = &p;
    const Pinyin alone = spoken ? *spoken : Pinyin{};
    auto single = src.word_freq.find(utf8_encode(h.cp));
    const long alone_freq = single == src.word_freq.end() ? 0 : single->second;
    auto use = [&](const Pinyin& p) {
        long n = same_reading(p, alone) ? alone_freq : 0;
        auto c = src.reading_use.find(h.cp);
        if (c == src.reading_use.end()) return n;
        auto r = c->second.find(p.letters + p.tone);
        return r == c->second.end() ? n : n + r->second.freq;
    };
    auto mandarin = [&](const Pinyin& p) { return !h.mandarin.empty() && same_reading(pinyin_from_marks(h.mandarin[0]), p); };
    std::stable_sort(out.begin(), out.end(), [&](const Pinyin& a, const Pinyin& b) {
        long ua = use(a), ub = use(b);
        if (ua != ub) return ua > ub;
        long ca = count(a), cb = count(b);
        if (ca != cb) return ca > cb;
        return mandarin(a) && !mandarin(b);
    });
    // A neutral suffix reading the standard leaves out but speech counts and
    // the dictionary defines (子 zi5, "noun suffix").
    auto entries = src.cedict_single.find(h.cp);
    for (const auto& [m, c] : h.pinlu) {
        Pinyin p = pinyin_from_marks(m);
        if (p.tone != '5' || entries == src.cedict_single.end()) continue;
        bool defined = std::any_of(entries->second.begin(), entries->second.end(), [&](size_t idx) {
            const CedictEntry& e = src.cedict[idx];
            return !is_name(e) && e.syllables.size() == 1 && same_reading(pinyin_from_number(e.syllables[0]), p);
        });
        if (defined && std::none_of(out.begin(), out.end(), [&](const Pinyin& o) { return same_reading(o, p); }))
            out.push_back(p);
    }
    return out;
}

std::vector<Reading> common_readings(const Hanzi& h, const std::vector<Pinyin>& candidates, const Sources& src) {
    // The reviewed lines of this character, by reading.
    std::vector<const LeadSense*> reviewed(candidates.size(), nullptr);
    std::vector<size_t> line(candidates.size(), src.lead.size());
    for (size_t k = 0; k < src.lead.size(); ++k)
        for (size_t i = 0; i < candidates.size(); ++i)
            if (src.lead[k].cp == h.cp && same_reading(src.lead[k].pinyin, candidates[i]) && !reviewed[i])
                reviewed[i] = &src.lead[k], line[i] = k;
    std::vector<Reading> keep;
    std::vector<size_t> from;
    // The main reading always; another only with a meaning of its own, so no
    // record is an empty copy of the character.
    for (size_t i = 0; i < candidates.size(); ++i) {
        Reading r{candidates[i], "", false};
        r.means = reading_meaning(h, candidates, i, src, &r.shortened);
        if (reviewed[i]) {
            r.changed = r.means != reviewed[i]->means;
            r.means = reviewed[i]->means;
            r.reviewed = true;
            r.shortened = false;
        }
        if (i == main_reading(h, candidates) || !r.means.empty()) keep.push_back(std::move(r)), from.push_back(i);
    }
    // The reviewed readings take the places they hold in the order of their
    // lines, so the files decide between the readings they name; the others
    // keep their places.
    std::vector<size_t> places, lines;
    for (size_t k = 0; k < keep.size(); ++k)
        if (keep[k].reviewed) places.push_back(k), lines.push_back(k);
    std::stable_sort(lines.begin(), lines.end(), [&](size_t a, size_t b) { return line[from[a]] < line[from[b]]; });
    std::vector<Reading> out = keep;
    for (size_t k = 0; k < places.size(); ++k) out[places[k]] = keep[lines[k]];
    return out;
}

std::string reading_meaning(const Hanzi& h, const std::vector<Pinyin>& readings, size_t i, const Sources& src,
                            bool* shortened) {
    std::vector<std::string> plain, marked;
    const std::vector<RankedEntry> entries = entries_for(h.cp, readings, i, src);
    // A character with a meaning of its own never takes a variant's: 视 is
    // "to look at", not 眎's "to show".
    const bool own = std::any_of(entries.begin(), entries.end(),
                                 [](const RankedEntry& e) { return e.second.own && !is_name(*e.first); });
    bool common_plain = false;   // a plain sense that is no name's
    for (const auto& [e, s] : entries) {
        if (own && !s.own && s.variant) continue;
        if (!is_name(*e) && !s.plain.empty()) common_plain = true;
        for (const std::string& p : s.plain) add_unique(plain, p);
        for (const std::string& m : s.marked) add_unique(marked, m);
    }
    // A reading the dictionary gives only as "also pr. [shou2]" of another
    // has that entry's senses.
    const Pinyin& r = readings[i];
    auto single = src.cedict_single.find(h.cp);
    if (plain.empty() && marked.empty() && single != src.cedict_single.end())
        for (size_t idx : single->second) {
            const CedictEntry& e = src.cedict[idx];
            if (is_name(e)) continue;
            bool also = false;
            for (const std::string& raw : e.senses) {
                size_t at = raw.find("also pr. [");
                if (at == std::string::npos) continue;
                size_t end = raw.find(']', at);
                if (end != std::string::npos && raw.find(' ', at + 10) > end &&
                    same_reading(pinyin_from_number(raw.substr(at + 10, end - at - 10)), r))
                    also = true;
            }
            if (!also) continue;
            EntrySenses s = entry_senses(e, src);
            for (const std::string& p : s.plain) add_unique(plain, p);
            for (const std::string& m : s.marked) add_unique(marked, m);
        }
    // A character whose plain senses are all of names (蒋 "Chiang Kai-shek"),
    // or whose own senses are all literary or archaic (沈 "(literary) juice"),
    // says first that it is a surname.
    std::string surname;
    for (const auto& [e, senses] : entries)
        for (const std::string& raw : e->senses) {
            std::string t = plain_latin(raw);
            if (surname.empty() && t.rfind("surname ", 0) == 0 && t.find_first_of("[|;(") == std::string::npos)
                surname = t;
        }
    if (!surname.empty() && surname.size() < kMeansWidth &&
        ((!plain.empty() && !common_plain) || (plain.empty() && !marked.empty())))
        plain.insert(plain.begin(), surname);
    plain.insert(plain.end(), marked.begin(), marked.end());
    std::string out = join_senses(plain, kMeansWidth);
    if (shortened) *shortened = !plain.empty() && out.compare(0, plain[0].size(), plain[0]) != 0;
    if (!out.empty()) return out;
    // Unihan's definition, for the main reading or a character of one reading.
    std::vector<std::string> def = usable_senses({h.definition});
    const bool main = i == main_reading(h, readings) || readings.size() == 1;
    if (main && !def.empty()) out = join_senses(def, kMeansWidth);
    if (!out.empty()) return out;
    // Unihan defines some simplified forms only under their traditional form.
    if (main && single != src.cedict_single.end())
        for (size_t idx : single->second) {
            std::u32string trad = utf8_decode(src.cedict[idx].traditional);
            auto it = trad.size() == 1 ? src.definitions.find(trad[0]) : src.definitions.end();
            if (it == src.definitions.end()) continue;
            std::vector<std::string> t = usable_senses({it->second});
            if (!t.empty()) return join_senses(t, kMeansWidth);
        }
    // A character used only as a surname says so.
    if (main)
        for (const auto& [e, senses] : entries)
            for (const std::string& raw : e->senses) {
                std::string s = plain_latin(raw);
                if (s.rfind("surname ", 0) == 0 && s.find_first_of("[|") == std::string::npos)
                    return cut_text(s, kMeansWidth);
            }
    // The main reading is never blank: the traditional form's definition,
    // then a one-character entry of any reading (骱 jie: xie4's "joint of bones").
    if (main) {
        auto trad = src.traditional_form.find(h.cp);
        auto def_of = trad == src.traditional_form.end() ? src.definitions.end() : src.definitions.find(trad->second);
        if (def_of != src.definitions.end()) {
            std::vector<std::string> t = usable_senses({def_of->second});
            if (!t.empty() && !(out = join_senses(t, kMeansWidth)).empty()) return out;
        }
        if (single != src.cedict_single.end())
            for (size_t idx : single->second) {
                std::vector<std::string> t = usable_senses(src.cedict[idx].senses);
                if (!t.empty() && !(out = join_senses(t, kMeansWidth)).empty()) return out;
            }
    }
    // A common character's reading that only its words use: the commonest
    // of them says what it is (答 da1: "to answer (in daying)"); so does any
    // character's main reading that nothing else defines.
    auto rank = src.junda_rank.find(h.cp);
    auto use = src.reading_use.find(h.cp);
    const bool common = rank != src.junda_rank.end() && rank->second <= 3000;
    if ((main || common) && use != src.reading_use.end()) {
        // The reading's own words; for the main reading, any word.
        const Sources::ReadingUse* best = nullptr;
        auto w = use->second.find(r.letters + r.tone);
        if (w != use->second.end() && w->second.word != size_t(-1)) best = &w->second;
        if (main && !best)
            for (const auto& [reading, u] : use->second)
                if (u.word != size_t(-1) && (!best || u.word_freq > best->word_freq)) best = &u;
        if (best) {
            const CedictEntry& word = src.cedict[best->word];
            std::string letters;
            for (const std::string& syl : word.syllables) letters += pinyin_from_number(syl).letters;
            std::replace(letters.begin(), letters.end(), 'v', 'u');   // as references are named
            return word_sense(entry_senses(word, src), letters);
        }
    }
    return "";
}
