// The character records and the compound-word lines.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>

#include "lookup/strokes.h"
#include "tools/dictbuild.h"
#include "tools/utf8.h"

namespace {

const size_t kMeansWidth = 34;
const size_t kLineColumns = 39;
const size_t kLinesPerOwner = 50;
const double kLeanLimit = 30.0;   // degrees a 横 or 竖 may lean and still count as straight

std::string ascii_only(const std::string& s) {
    std::string out;
    for (char c : s)
        if (uint8_t(c) < 0x80) out += c;
    return out;
}

}  // namespace

// hanzi-writer's box has y pointing up; the classifier wants screen
// orientation, so dy is negated.
std::string stroke_sequence(const std::vector<Median>& medians, const std::vector<std::string>& names) {
    std::string out;
    bool named = names.size() == medians.size();
    for (size_t i = 0; i < medians.size(); ++i) {
        const Median& m = medians[i];
        if (m.empty()) {
            out += '5';
            continue;
        }
        double dx = m.back().first - m.front().first;
        double dy = -(m.back().second - m.front().second);
        char cls = classify_stroke(float(dx), float(dy));
        if (named) {
            const double deg = 180.0 / M_PI;
            const std::string& n = names[i];
            if (n == "竖" && dy > 0 && std::atan2(std::fabs(dx), dy) * deg <= kLeanLimit) cls = '2';
            if (n == "横" && dx > 0 && std::atan2(std::fabs(dy), dx) * deg <= kLeanLimit) cls = '1';
            if (n == "提") cls = '1';
        }
        out += cls;
    }
    return out;
}

namespace {

// The Jun Da readings of a character, by letters, most frequent first.
std::vector<std::string> junda_letters(char32_t cp, const Sources& src) {
    std::vector<std::string> out;
    auto it = src.junda_pinyin.find(cp);
    if (it == src.junda_pinyin.end()) return out;
    for (const std::string& s : it->second) {
        std::string l = pinyin_from_number(s).letters;
        if (!l.empty() && std::find(out.begin(), out.end(), l) == out.end()) out.push_back(l);
    }
    return out;
}

// The one-character CC-CEDICT entries of cp read with these letters, the ones
// with the same tone first, proper nouns (capitalised pinyin) last.
std::vector<const CedictEntry*> entries_for(char32_t cp, const Pinyin& r, const Sources& src) {
    std::vector<const CedictEntry*> out;
    auto it = src.cedict_single.find(cp);
    if (it == src.cedict_single.end()) return out;
    for (size_t idx : it->second) {
        const CedictEntry& e = src.cedict[idx];
        if (e.syllables.size() == 1 && pinyin_from_number(e.syllables[0]).letters == r.letters)
            out.push_back(&e);
    }
    auto rank = [&](const CedictEntry* e) {
        bool capital = !e->syllables[0].empty() && std::isupper(uint8_t(e->syllables[0][0]));
        bool other_tone = pinyin_from_number(e->syllables[0]).tone != r.tone;
        return int(capital) * 2 + int(other_tone);
    };
    std::stable_sort(out.begin(), out.end(),
                     [&](const CedictEntry* a, const CedictEntry* b) { return rank(a) < rank(b); });
    return out;
}

bool has_meaning(char32_t cp, const Pinyin& r, const Sources& src) {
    for (const CedictEntry* e : entries_for(cp, r, src))
        if (!usable_senses(e->senses).empty()) return true;
    return false;
}

}  // namespace

std::vector<Pinyin> common_readings(const Hanzi& h, const Sources& src) {
    std::vector<Pinyin> cands;
    auto add = [&](const std::string& marked) {
        Pinyin p = pinyin_from_marks(marked);
        if (p.letters.empty()) return;
        for (const Pinyin& c : cands)
            if (c.letters == p.letters) return;
        cands.push_back(p);
    };
    for (const std::string& m : h.mandarin) add(m);
    for (const std::string& x : h.xhc) add(x);
    std::vector<std::string> jd = junda_letters(h.cp, src);
    std::vector<Pinyin> keep;
    for (size_t i = 0; i < cands.size(); ++i)
        if (i == 0 || std::find(jd.begin(), jd.end(), cands[i].letters) != jd.end() ||
            has_meaning(h.cp, cands[i], src))
            keep.push_back(cands[i]);
    // kMandarin's reading, Unihan's most common one, leads; the others follow
    // in Jun Da's order, then those it does not list.
    auto pos = [&](const Pinyin& p) {
        auto it = std::find(jd.begin(), jd.end(), p.letters);
        return it == jd.end() ? jd.size() : size_t(it - jd.begin());
    };
    if (keep.size() > 2)
        std::stable_sort(keep.begin() + 1, keep.end(),
                         [&](const Pinyin& a, const Pinyin& b) { return pos(a) < pos(b); });
    return keep;
}

std::string reading_meaning(const Hanzi& h, const Pinyin& reading, bool first, const Sources& src) {
    std::vector<const CedictEntry*> entries = entries_for(h.cp, reading, src);
    std::vector<std::string> senses;
    for (const CedictEntry* e : entries)
        for (const std::string& s : usable_senses(e->senses))
            if (std::find(senses.begin(), senses.end(), s) == senses.end()) senses.push_back(s);
    if (!senses.empty()) return join_senses(senses, kMeansWidth);
    std::string def = ascii_only(h.definition);
    std::vector<std::string> def_parts = usable_senses({def});
    if (!def_parts.empty()) def = def_parts[0];
    if (first && !def.empty()) return cut_text(def, kMeansWidth);
    // A reading known only as a surname or a variant still says so.
    for (const CedictEntry* e : entries)
        for (const std::string& s : e->senses)
            if (!ascii_only(s).empty() && ascii_only(s) == s) return cut_text(s, kMeansWidth);
    if (!def.empty()) return cut_text(def, kMeansWidth);
    // Unihan defines some simplified forms only under their traditional form.
    for (const CedictEntry* e : entries) {
        std::u32string trad = utf8_decode(e->traditional);
        auto it = trad.size() == 1 ? src.definitions.find(trad[0]) : src.definitions.end();
        if (it != src.definitions.end() && !ascii_only(it->second).empty())
            return cut_text(ascii_only(it->second), kMeansWidth);
    }
    // Last: a cross-reference with its characters left out ("used in [hong2 xue2]").
    for (const CedictEntry* e : entries)
        for (const std::string& s : e->senses) {
            std::string bare;
            for (char c : ascii_only(s))
                if (c != '|') bare += c;
            if (bare.find_first_not_of(" []") != std::string::npos) return cut_text(bare, kMeansWidth);
        }
    // The first reading of a character CC-CEDICT reads otherwise: its senses.
    if (first) {
        auto it = src.cedict_single.find(h.cp);
        if (it != src.cedict_single.end())
            for (size_t idx : it->second) {
                std::vector<std::string> any = usable_senses(src.cedict[idx].senses);
                if (!any.empty()) return join_senses(any, kMeansWidth);
            }
    }
    return "";
}

std::vector<BuiltRecord> build_records(const Sources& src, MediansLookup medians_of, void* ctx,
                                       BuildReport& report) {
    // Most frequent first by Jun Da's rank; characters it does not list follow
    // in GB order.
    std::vector<const Hanzi*> order;
    for (const auto& [cp, h] : src.hanzi) order.push_back(&h);
    auto key = [&](const Hanzi* h) {
        auto it = src.junda_rank.find(h->cp);
        int rank = it == src.junda_rank.end() ? 1 << 30 : it->second;
        return std::make_pair(rank, (h->gb[0] << 8) | h->gb[1]);
    };
    std::sort(order.begin(), order.end(), [&](const Hanzi* a, const Hanzi* b) { return key(a) < key(b); });

    std::vector<BuiltRecord> out;
    for (const Hanzi* h : order) {
        std::vector<std::string> names;
        auto sn = src.stroke_names.find(h->cp);
        if (sn != src.stroke_names.end())
            for (char letter : sn->second) {
                auto nm = src.stroke_letter_names.find(std::string(1, letter));
                names.push_back(nm == src.stroke_letter_names.end() ? "" : nm->second);
            }
        std::vector<Median> medians = medians_of ? medians_of(h->cp, ctx) : std::vector<Median>{};
        std::string seq;
        int total = h->strokes;
        if (!medians.empty()) {
            if (!names.empty() && names.size() != medians.size()) ++report.names_mismatch;
            seq = stroke_sequence(medians, names);
            if (int(seq.size()) != total) {
                // The medians are the order a user draws, so they set the total.
                ++report.strokes_fixed;
                report.notes.push_back(utf8_encode(h->cp) + ": kTotalStrokes " + std::to_string(total) +
                                       ", " + std::to_string(seq.size()) + " medians; total set to the medians");
                total = int(seq.size());
            }
        } else if (!names.empty()) {
            // No geometry: the basic stroke names give their class, others '5'.
            ++report.strokes_from_names;
            for (const std::string& n : names)
                seq += n == "横" || n == "提" ? '1' : n == "竖" ? '2' : n == "撇" ? '3' : n == "点" || n == "捺" ? '4' : '5';
            total = int(seq.size());
        }
        if (seq.size() > 34) {
            report.notes.push_back(utf8_encode(h->cp) + ": more than 34 strokes; found by count only");
            seq.resize(34);
        }
        std::vector<Pinyin> readings = common_readings(*h, src);
        if (readings.empty()) readings.push_back(Pinyin{});
        if (readings.size() > 1) {
            ++report.polyphonic_chars;
            report.polyphonic_records += int(readings.size());
        }
        for (size_t i = 0; i < readings.size(); ++i) {
            BuiltRecord b;
            b.cp = h->cp;
            b.letters = readings[i].letters;
            CharacterRecord& r = b.rec;
            r.rad_num = int16_t(h->radical);
            r.total_strokes = int16_t(total);
            std::string py = record_pinyin(readings[i].letters).substr(0, 8);
            std::memcpy(r.char_pinyin, py.data(), py.size());
            std::string means = reading_meaning(*h, readings[i], i == 0, src);
            std::memcpy(r.char_means, means.data(), std::min(means.size(), size_t(34)));
            r.char_tone[0] = readings[i].tone;
            std::memcpy(r.char_strokes, seq.data(), seq.size());
            r.gbcode[0] = h->gb[0];
            r.gbcode[1] = h->gb[1];
            out.push_back(b);
        }
    }
    report.records = int(out.size());
    return out;
}

// ----------------------------------------------------------- compound words

void combo_text(const std::string& gb, const std::vector<std::string>& syllables,
                const std::vector<std::string>& senses, uint8_t out[40]) {
    std::memset(out, ' ', kLineColumns);
    out[kLineColumns] = 0;
    size_t pos = std::min(gb.size() & ~size_t(1), size_t(38));
    std::memcpy(out, gb.data(), pos);
    // Whole syllables only, so what is shown is never a clipped syllable.
    std::string py;
    size_t taken = 0;
    for (const std::string& s : syllables) {
        if (pos + 1 + py.size() + s.size() > kLineColumns) break;
        py += s;
        ++taken;
    }
    if (py.empty()) return;
    std::memcpy(out + pos + 1, py.data(), py.size());
    pos += 1 + py.size();
    if (taken < syllables.size() || pos + 2 > kLineColumns) return;
    std::string gloss = join_senses(senses, kLineColumns - pos - 1);
    std::memcpy(out + pos + 1, gloss.data(), gloss.size());
}

std::vector<ComboRecord> build_combos(const Sources& src, const std::vector<BuiltRecord>& records,
                                      BuildReport& report) {
    std::map<char32_t, std::vector<size_t>> records_of;   // by character, in record order
    for (size_t i = 0; i < records.size(); ++i) records_of[records[i].cp].push_back(i);

    struct Word {
        std::string gb;
        std::vector<std::string> syllables, senses;
        long freq;
    };
    std::vector<Word> words;
    std::vector<std::vector<size_t>> owned(records.size());
    std::set<std::string> seen;
    for (const CedictEntry& e : src.cedict) {
        if (e.vulgar) continue;
        std::u32string cps = utf8_decode(e.simplified);
        if (cps.size() < 2 || cps.size() > 19) continue;
        Word w;
        bool all_gb = true;
        for (char32_t c : cps) {
            auto it = src.hanzi.find(c);
            if (it == src.hanzi.end() || !records_of.count(c)) {
                all_gb = false;
                break;
            }
            w.gb += char(it->second.gb[0]);
            w.gb += char(it->second.gb[1]);
        }
        if (!all_gb) continue;
        std::string key = e.simplified + " ";
        for (const std::string& s : e.syllables) {
            Pinyin p = pinyin_from_number(s);
            w.syllables.push_back(p.letters + (p.tone));
            key += w.syllables.back();
        }
        // One line per written form and reading; a second traditional form adds nothing.
        if (!seen.insert(key).second) continue;
        w.senses = usable_senses(e.senses);
        auto f = src.word_freq.find(e.simplified);
        w.freq = f == src.word_freq.end() ? 0 : f->second;
        size_t id = words.size();
        words.push_back(std::move(w));
        std::set<size_t> owners;
        for (size_t k = 0; k < cps.size(); ++k) {
            const std::vector<size_t>& cands = records_of[cps[k]];
            size_t owner = cands[0];
            if (cands.size() > 1 && e.syllables.size() == cps.size()) {
                std::string letters = pinyin_from_number(e.syllables[k]).letters;
                for (size_t r : cands)
                    if (records[r].letters == letters) {
                        owner = r;
                        break;
                    }
            }
            if (owners.insert(owner).second) owned[owner].push_back(id);
        }
    }
    report.words = int(words.size());

    std::vector<ComboRecord> out;
    ComboRecord header{};
    header.indexer = -1;
    combo_text("", {}, {}, header.combotext);
    const char* title = "Compound words from CC-CEDICT";
    std::memcpy(header.combotext, title, std::strlen(title));
    out.push_back(header);
    for (size_t r = 0; r < records.size(); ++r) {
        std::vector<size_t>& ids = owned[r];
        // Most frequent first; equal frequencies keep CC-CEDICT's order.
        std::stable_sort(ids.begin(), ids.end(), [&](size_t a, size_t b) { return words[a].freq > words[b].freq; });
        if (ids.size() > kLinesPerOwner) ids.resize(kLinesPerOwner);
        if (ids.empty()) ++report.owners_without_lines;
        for (size_t id : ids) {
            ComboRecord line{};
            line.indexer = RecordOffset(r * sizeof(CharacterRecord));
            combo_text(words[id].gb, words[id].syllables, words[id].senses, line.combotext);
            out.push_back(line);
        }
    }
    report.lines = int(out.size());
    return out;
}
