// SPDX-License-Identifier: GPL-2.0-or-later
// The character records, in frequency order.
#include <algorithm>
#include <cstring>
#include <set>

#include "tools/dictbuild.h"
#include "tools/utf8.h"

namespace {
// Turns the loaded sources into the finished list of character records, one for each reading a
// character keeps, and tallies in the report what was adjusted on the way. The characters are
// sorted first; each then gets its stroke classes and stroke total, and separately its readings.
// The two results meet in the innermost record loop, where the readings of one character share
// strokes, shape and GB code. The lead senses are checked last, over the whole list. Readings are
// matched on letters and tone together, so hao3 and hao4 differ.
bool same_pinyin(const Pinyin& a, const Pinyin& b) { return a.letters == b.letters && a.tone == b.tone; }
}  // namespace

// The counters in report are added to, not reset; only records is assigned. The sort works on
// pointers into src.hanzi, so that map must not change during the call.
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
                // An unknown letter still adds an empty name, so the names stay aligned one to one
                // with the strokes.
                auto nm = src.stroke_letter_names.find(std::string(1, letter));
                names.push_back(nm == src.stroke_letter_names.end() ? "" : nm->second);
            }
        if (names.empty()) names = radical_form_names(h->cp);
        std::vector<Median> medians = medians_of ? medians_of(h->cp, ctx) : std::vector<Median>{};
        std::string seq;
        int total = h->strokes;
        if (!medians.empty()) {
            if (!names.empty() && names.size() != medians.size()) ++report.names_mismatch;
            std::string why;
            seq = stroke_sequence(medians, names, &why);
            // A reason is also given when there are no names at all, so such characters reach the
            // review list too.
            if (!why.empty()) {
                report.stroke_review.push_back(stroke_review_line(*h, names, medians, seq, why));
            }
            if (int(seq.size()) != total) {
                // The medians are the order a user draws, so they set the total.
                ++report.strokes_fixed;
                report.notes.push_back(utf8_encode(h->cp) + ": kTotalStrokes " + std::to_string(total) +
                                       ", " + std::to_string(seq.size()) + " medians; total set to the medians");
                total = int(seq.size());
            }
        } else if (!names.empty()) {
            // No geometry: the classes of the names alone.
            ++report.strokes_from_names;
            seq = stroke_sequence({}, names);
            total = int(seq.size());
        }
        // Only the classes are cut, not total: 36 strokes store 34 classes and a total of 36. The
        // later copy into char_strokes takes seq.size() bytes, so this is its only bound.
        if (seq.size() > 34) {
            report.notes.push_back(utf8_encode(h->cp) + ": more than 34 strokes; found by count only");
            seq.resize(34);
        }
        const std::vector<Pinyin> candidates = reading_candidates(*h, src);
        std::vector<Reading> readings = common_readings(*h, candidates, src);
        report.readings_dropped += int(candidates.size() - readings.size());
        bool reviewed = false;
        for (const Reading& r : readings) {
            if (!r.reviewed) continue;
            reviewed = true;
            ++report.reviewed_records;
            if (r.changed) ++report.reviewed_changed;
        }
        if (reviewed) ++report.reviewed_chars;
        // The first reading the rules would give, against the one the reviewed lines give.
        for (const Pinyin& c : candidates) {
            auto kept = std::find_if(readings.begin(), readings.end(),
                                     [&](const Reading& r) { return same_pinyin(r.pinyin, c); });
            if (kept == readings.end()) continue;
            if (kept != readings.begin()) ++report.readings_reordered;
            break;
        }
        // Without this blank reading the record loop would not run and the character would be
        // missing from the output.
        if (readings.empty()) readings.push_back(Reading{});
        ++report.readings_per_char[int(readings.size())];
        if (readings.size() > 1) {
            ++report.polyphonic_chars;
            report.polyphonic_records += int(readings.size());
        }
        for (size_t i = 0; i < readings.size(); ++i) {
            BuiltRecord b;
            b.cp = h->cp;
            b.letters = readings[i].pinyin.letters;
            b.shape = shape_entry_from_medians(medians);
            CharacterRecord& r = b.rec;
            r.rad_num = int16_t(h->radical);
            r.total_strokes = int16_t(total);
            // record_pinyin swaps v for a single byte, so the limit of 8 bytes still counts
            // letters. b.letters above keeps the v.
            std::string py = record_pinyin(readings[i].pinyin.letters).substr(0, 8);
            std::memcpy(r.char_pinyin, py.data(), py.size());
            const std::string& means = readings[i].means;
            if (means.empty()) ++report.means_blank;
            if (readings[i].shortened) ++report.means_shortened;
            std::memcpy(r.char_means, means.data(), std::min(means.size(), size_t(34)));
            r.char_tone[0] = readings[i].pinyin.tone;
            std::memcpy(r.char_strokes, seq.data(), seq.size());
            r.gbcode[0] = h->gb[0];
            r.gbcode[1] = h->gb[1];
            out.push_back(b);
        }
    }
    report.records = int(out.size());
    // Errors found here do not stop the build: they are appended to the report and the records are
    // returned regardless.
    std::vector<std::string> errors = check_lead_senses(src, out);
    report.errors.insert(report.errors.end(), errors.begin(), errors.end());
    return out;
}
