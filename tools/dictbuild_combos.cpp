// SPDX-License-Identifier: GPL-2.0-or-later
// The compound-word lines of tlcombos.dat.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <set>

#include "tools/dictbuild.h"
#include "tools/utf8.h"

namespace {

const size_t kLineColumns = 39;
// A name this frequent (Leiden count; about the top 1.5% of words: 中国, 上海,
// 北京) ranks with the common words; rarer names (county names and the like)
// come after them.
const long kCommonName = 1000;

}  // namespace

bool combo_text(const std::string& gb, const std::vector<std::string>& syllables,
                const std::vector<std::string>& senses, uint8_t out[40]) {
    std::memset(out, ' ', kLineColumns);
    out[kLineColumns] = 0;
    size_t pos = std::min(gb.size() & ~size_t(1), size_t(38));
    std::memcpy(out, gb.data(), pos);
    if (pos < gb.size()) return false;
    std::string py;
    for (const std::string& s : syllables) py += s;
    if (py.empty()) return true;
    // The reading whole or not at all: a clipped syllable reads as another word.
    if (pos + 1 + py.size() > kLineColumns) return false;
    std::memcpy(out + pos + 1, py.data(), py.size());
    pos += 1 + py.size();
    if (senses.empty()) return true;
    std::string gloss = pos + 2 <= kLineColumns ? join_senses(senses, kLineColumns - pos - 1) : "";
    if (gloss.empty()) return false;   // a word whose gloss does not fit is left out
    std::memcpy(out + pos + 1, gloss.data(), gloss.size());
    return true;
}

std::vector<ComboRecord> build_combos(const Sources& src, const std::vector<BuiltRecord>& records,
                                      BuildReport& report) {
    std::map<char32_t, std::vector<size_t>> records_of;   // by character, in record order
    for (size_t i = 0; i < records.size(); ++i) records_of[records[i].cp].push_back(i);

    // One word per written form and reading: entries that differ only in the
    // case of their pinyin (大学 "da4 xue2" university, "Da4 xue2" the classic)
    // are merged, the common one's senses first.
    struct Word {
        std::string simplified, gb;
        std::vector<std::string> syllables;              // lower case, tone numbers
        std::vector<const CedictEntry*> entries;
        long freq = 0;
        bool proper = true;                              // every entry is a name
        std::vector<std::string> senses;
    };
    std::vector<Word> words;
    std::map<std::string, size_t> word_of;
    for (const CedictEntry& e : src.cedict) {
        std::u32string cps = utf8_decode(e.simplified);
        if (cps.size() < 2 || cps.size() > 19) continue;
        std::string gb;
        bool all_gb = true;
        for (char32_t c : cps) {
            auto it = src.hanzi.find(c);
            if (it == src.hanzi.end() || !records_of.count(c)) {
                all_gb = false;
                break;
            }
            gb += char(it->second.gb[0]);
            gb += char(it->second.gb[1]);
        }
        if (!all_gb) continue;
        std::vector<std::string> syllables;
        std::string key = e.simplified + " ";
        for (const std::string& s : e.syllables) {
            Pinyin p = pinyin_from_number(s);
            syllables.push_back(p.letters + p.tone);
            key += syllables.back();
        }
        auto [it, fresh] = word_of.emplace(key, words.size());
        if (fresh) {
            Word w;
            w.simplified = e.simplified;
            w.gb = gb;
            w.syllables = syllables;
            auto f = src.word_freq.find(e.simplified);
            w.freq = f == src.word_freq.end() ? 0 : f->second;
            words.push_back(std::move(w));
        }
        Word& w = words[it->second];
        if (!is_name(e)) w.proper = false;
        // The common entry leads.
        auto at = is_name(e) ? w.entries.end()
                             : std::find_if(w.entries.begin(), w.entries.end(),
                                            [](const CedictEntry* x) { return is_name(*x); });
        w.entries.insert(at, &e);
    }

    std::vector<std::vector<size_t>> owned(records.size());
    for (size_t id = 0; id < words.size(); ++id) {
        Word& w = words[id];
        std::vector<std::string> plain, marked;
        bool vulgar = false;
        for (const CedictEntry* e : w.entries) {
            EntrySenses s = entry_senses(*e, src);
            vulgar = vulgar || s.vulgar;
            // A name's senses only when the common word has none.
            if (!plain.empty() && !w.proper && is_name(*e)) continue;
            for (const std::string& p : s.plain)
                if (std::find(plain.begin(), plain.end(), p) == plain.end()) plain.push_back(p);
            for (const std::string& m : s.marked)
                if (std::find(marked.begin(), marked.end(), m) == marked.end()) marked.push_back(m);
        }
        // Vulgar words stay out, and so do the variants that point to one.
        if (vulgar) {
            ++report.vulgar_words;
            continue;
        }
        plain.insert(plain.end(), marked.begin(), marked.end());
        w.senses = std::move(plain);
        std::u32string cps = utf8_decode(w.simplified);
        std::set<size_t> owners;
        for (size_t k = 0; k < cps.size(); ++k) {
            // The record of the reading the word uses: letters and tone, else letters.
            const std::vector<size_t>& cands = records_of[cps[k]];
            size_t owner = cands[0];
            if (cands.size() > 1 && w.syllables.size() == cps.size()) {
                Pinyin p = pinyin_from_number(w.syllables[k]);
                bool exact = false;
                for (size_t r : cands)
                    if (records[r].letters == p.letters && records[r].rec.char_tone[0] == p.tone) {
                        owner = r;
                        exact = true;
                        break;
                    }
                for (size_t r : cands)
                    if (!exact && records[r].letters == p.letters) {
                        owner = r;
                        break;
                    }
            }
            if (owners.insert(owner).second) owned[owner].push_back(id);
        }
    }

    std::vector<ComboRecord> out;
    ComboRecord header{};
    header.indexer = -1;
    combo_text("", {}, {}, header.combotext);
    const char* title = "Compound words from CC-CEDICT";
    std::memcpy(header.combotext, title, std::strlen(title));
    out.push_back(header);
    std::set<size_t> words_used;
    for (size_t r = 0; r < records.size(); ++r) {
        std::vector<size_t>& ids = owned[r];
        // Common words (and frequent names) by frequency; then the other names
        // and words without a frequency; words without a gloss last. Ties keep
        // CC-CEDICT's order.
        auto group = [&](size_t id) {
            const Word& w = words[id];
            return w.senses.empty() ? 2 : (w.proper && w.freq < kCommonName) || w.freq == 0 ? 1 : 0;
        };
        std::stable_sort(ids.begin(), ids.end(), [&](size_t a, size_t b) {
            if (group(a) != group(b)) return group(a) < group(b);
            return words[a].freq > words[b].freq;
        });
        size_t shown = 0;
        for (size_t id : ids) {
            if (shown == kLinesPerOwner) break;
            ComboRecord line{};
            line.indexer = RecordOffset(r * sizeof(CharacterRecord));
            if (!combo_text(words[id].gb, words[id].syllables, words[id].senses, line.combotext)) {
                ++report.lines_left_out;
                continue;
            }
            if (words[id].senses.empty()) ++report.lines_without_gloss;
            std::string text(reinterpret_cast<const char*>(line.combotext), kLineColumns);
            if (!words[id].senses.empty() && text.find(words[id].senses[0]) == std::string::npos)
                ++report.glosses_shortened;
            out.push_back(line);
            words_used.insert(id);
            ++shown;
        }
        if (shown == 0) ++report.owners_without_lines;
        if (shown == kLinesPerOwner) ++report.owners_full;
        ++report.lines_per_owner[int(shown)];
    }
    report.words = int(words_used.size());
    report.lines = int(out.size());
    return out;
}
