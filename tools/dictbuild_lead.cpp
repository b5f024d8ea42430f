// SPDX-License-Identifier: GPL-2.0-or-later
// The reviewed lead senses: reading them and checking them against CC-CEDICT.
#include <algorithm>
#include <cctype>
#include <set>

#include "tools/dictbuild.h"
#include "tools/utf8.h"

namespace {

// The words a sense is checked by; the small ones say nothing of the meaning.
std::vector<std::string> sense_words(const std::string& text) {
    // Words left out of the comparison on both sides, so "to look at" is checked by "look" alone.
    // "cl" and the like are lower case because the text is lowered before the lookup.
    static const std::set<std::string> kIgnored = {"a",  "an", "the", "of", "to", "in",   "on", "at", "for", "and",
                                                   "or", "by", "with", "as", "be", "is", "cl", "ing", "s"};
    std::vector<std::string> out;
    std::string w;
    // Runs one step past the end, where a made-up space flushes the last word. Everything but a
    // letter ends a word, so "well-known (2)" gives "well" and "known".
    for (size_t i = 0; i <= text.size(); ++i) {
        char c = i < text.size() ? char(std::tolower(uint8_t(text[i]))) : ' ';
        if (c >= 'a' && c <= 'z') {
            w += c;
            continue;
        }
        if (!w.empty() && !kIgnored.count(w)) out.push_back(w);
        w.clear();
    }
    return out;
}

bool valid_reading(const std::string& r) {
    // Lower-case letters, u-umlaut as "u:", one tone number at the end.
    if (r.size() < 2 || r.back() < '1' || r.back() > '5') return false;
    for (size_t i = 0; i + 1 < r.size(); ++i) {
        char c = r[i];
        // A colon counts only straight after a u, so "lu:4" passes and "l:u4" fails; the i == 0
        // test keeps r[i - 1] inside the string.
        if (c == ':' ? i == 0 || r[i - 1] != 'u' : c < 'a' || c > 'z') return false;
    }
    return true;
}

}  // namespace

// Appends to src.lead and src.lead_errors. A bad line is recorded and skipped rather than ending
// the read; check_lead_senses hands those errors on.
void parse_lead_senses(const std::string& text, const std::string& name, Sources& src) {
    size_t at = 0;
    // The count rises in the loop header, so blank and comment lines skipped by continue still
    // keep n equal to the line's number in the file.
    for (int n = 1; at < text.size(); ++n) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        at = end + 1;
        // A carriage return left on the line would end up in the meaning and fail its character
        // range.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        const std::string where = name + ":" + std::to_string(n);
        std::vector<std::string> f;
        // Empty fields are kept, so a trailing tab makes a fourth field and the line is refused.
        for (size_t from = 0;;) {
            size_t tab = line.find('\t', from);
            f.push_back(line.substr(from, tab == std::string::npos ? std::string::npos : tab - from));
            if (tab == std::string::npos) break;
            from = tab + 1;
        }
        auto fail = [&](const std::string& why) { src.lead_errors.push_back(where + ": " + why + ": " + line); };
        if (f.size() != 3) {
            fail("not CHAR<TAB>READING<TAB>MEANING");
            continue;
        }
        std::u32string cp = utf8_decode(f[0]);
        uint8_t gb[2];
        // The order matters: cp[0] is read only when there is exactly one character, and gb only
        // after the conversion has filled it. Lead bytes B0-F7 are the hanzi rows, which shuts out
        // punctuation and symbols.
        if (cp.size() != 1 || !unicode_to_gb(cp[0], gb) || gb[0] < 0xB0 || gb[0] > 0xF7) {
            fail("not one GB 2312 hanzi");
            continue;
        }
        if (!valid_reading(f[1])) {
            fail("reading not lower-case pinyin with a tone number");
            continue;
        }
        const std::string& m = f[2];
        // common_readings copies this text into the record uncut, so the limit of 34, the same as
        // kMeansWidth there, has to hold here.
        bool ascii = !m.empty() && m.size() <= 34 && m.front() != ' ' && m.back() != ' ';
        for (char c : m)
            if (uint8_t(c) < 0x20 || uint8_t(c) > 0x7e) ascii = false;
        if (!ascii) {
            fail("meaning not 1 to 34 ASCII characters");
            continue;
        }
        // File order is kept on purpose: common_readings orders reviewed readings by their index
        // in src.lead and takes the first line for a reading.
        src.lead.push_back(LeadSense{where, cp[0], pinyin_from_number(f[1]), f[1], m});
    }
}

// Each part of means between semicolons must have all its checked words in one single gloss, in
// whatever order. With glosses "big", "tall man" and "horse", "big; tall horse" fails, and bad
// becomes "tall horse". Without glosses nothing is found. bad may be null.
bool lead_senses_found(const std::string& means, const std::vector<std::string>& glosses, std::string* bad) {
    std::vector<std::set<std::string>> known;
    for (const std::string& g : glosses) {
        std::vector<std::string> w = sense_words(plain_latin(g));
        known.emplace_back(w.begin(), w.end());
    }
    size_t from = 0;
    for (;;) {
        size_t semi = means.find(';', from);
        const std::string sense = means.substr(from, semi == std::string::npos ? std::string::npos : semi - from);
        const std::vector<std::string> words = sense_words(sense);
        bool found = std::any_of(known.begin(), known.end(), [&](const std::set<std::string>& k) {
            return std::all_of(words.begin(), words.end(), [&](const std::string& w) { return k.count(w) > 0; });
        });
        if (!found) {
            if (bad) {
                size_t a = sense.find_first_not_of(' '), b = sense.find_last_not_of(' ');
                *bad = a == std::string::npos ? "" : sense.substr(a, b - a + 1);
            }
            return false;
        }
        if (semi == std::string::npos) return true;
        from = semi + 1;
    }
}

// An empty result means the lines passed. The three checks on a sense are independent, so one line
// can give several errors.
std::vector<std::string> check_lead_senses(const Sources& src, const std::vector<BuiltRecord>& records) {
    std::vector<std::string> errors = src.lead_errors;
    std::set<std::pair<char32_t, std::string>> seen;
    for (const LeadSense& l : src.lead) {
        const std::string head = l.where + ": " + utf8_encode(l.cp) + " " + l.reading;
        std::vector<std::string> glosses;
        auto single = src.cedict_single.find(l.cp);
        // Glosses come from all one-character entries of cp, whatever their reading.
        if (single != src.cedict_single.end())
            for (size_t idx : single->second)
                for (const std::string& g : src.cedict[idx].senses) glosses.push_back(g);
        std::string bad;
        if (!lead_senses_found(l.means, glosses, &bad))
            errors.push_back(head + ": \"" + bad + "\" is in none of the character's CC-CEDICT senses");
        const std::string key = l.pinyin.letters + l.pinyin.tone;
        if (!seen.insert({l.cp, key}).second) errors.push_back(head + ": a second line for this reading");
        // common_readings passes over a line that matches no candidate reading, so without this
        // check such a line would have no effect and no message.
        bool record = std::any_of(records.begin(), records.end(), [&](const BuiltRecord& r) {
            return r.cp == l.cp && r.letters == l.pinyin.letters && r.rec.char_tone[0] == l.pinyin.tone;
        });
        if (!record) errors.push_back(head + ": not a reading of the dictionary");
    }
    return errors;
}
