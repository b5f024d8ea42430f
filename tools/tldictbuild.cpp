// SPDX-License-Identifier: GPL-2.0-or-later
// tldictbuild: writes tarnelo3.dat, tarnelo3.shp, tarnelo3.rad, tarnelo.f24,
// tarnelo.f16 and tlcombos.dat from the open data sources (run by `make dict`), and
// stroke-review.txt, the characters whose stroke names and medians disagree.
//
//   tldictbuild --unihan DIR --npm DIR [--lead DIR] --font24 FILE --font16 FILE --out DIR
//
// --lead names the folder of reviewed lead senses (*.txt); a line that does
// not hold up against CC-CEDICT stops the build before anything is written.
// Each file is written under a temporary name and renamed into place, so a
// failed run leaves the previous files whole. Exit status 0 on success.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <tuple>
#include <string>

#include "lookup/scan/find.h"
#include "tools/dictbuild.h"
#include "tools/utf8.h"

namespace {

// The callback that build_records receives together with the ctx pointer; ctx must point to a
// std::string holding the npm folder, since the cast is unchecked. A file that cannot be read
// gives an empty list, not an error, so a character without medians does not stop the build here.
std::vector<Median> medians_from_npm(char32_t cp, void* ctx) {
    const std::string& npm = *static_cast<const std::string*>(ctx);
    std::string text;
    if (!read_source(npm + "/hanzi-writer-data/" + utf8_encode(cp) + ".json", text)) return {};
    return parse_medians(text);
}

// Writes the data to a dot-named file in the same folder and renames it over the old one. The
// temporary file must stay in that folder: a rename works only within one file system, and there
// it swaps the whole file at once.
bool write_whole(const std::string& dir, const char* name, const void* data, size_t size) {
    std::string path = dir + "/" + name, tmp = dir + "/." + name + ".tmp";
    FILE* f = std::fopen(tmp.c_str(), "wb");
    // A failed open short-circuits, so fwrite never sees a null stream. Zero bytes count as
    // success, because fwrite then returns 0, which equals size.
    bool ok = f && std::fwrite(data, 1, size, f) == size;
    // Buffered bytes may reach the disk only at the close, so a full disk can show up first here;
    // the rename has to wait for this result.
    if (f && std::fclose(f) != 0) ok = false;
    if (ok && std::rename(tmp.c_str(), path.c_str()) != 0) ok = false;
    if (!ok) {
        // The message comes before the remove, which could overwrite errno.
        std::perror(path.c_str());
        std::remove(tmp.c_str());
    }
    return ok;
}

// What the new records change for a learner against the files they replace:
// meanings that differ, readings added or gone, characters whose first
// reading moved. Records are matched by GB code, pinyin and tone.
std::string changes_from(const std::string& old_path, const std::vector<CharacterRecord>& now) {
    std::string text;
    // A size that is not a whole number of records means another layout, which the memcpy below
    // would misread. An empty file passes, and every new record then counts as added.
    if (!read_source(old_path, text) || text.size() % sizeof(CharacterRecord) != 0)
        return "against the previous tarnelo3.dat: none to compare";
    std::vector<CharacterRecord> before(text.size() / sizeof(CharacterRecord));
    std::memcpy(before.data(), text.data(), text.size());
    using Key = std::tuple<int, std::string, char>;
    auto key = [](const CharacterRecord& r) {
        // The two GB bytes become one number, B0 A1 giving 0xB0A1. strnlen bounds the read, as a
        // pinyin that fills its field need not end in a zero byte.
        return Key{(r.gbcode[0] << 8) | r.gbcode[1], std::string(r.char_pinyin, strnlen(r.char_pinyin, 9)), r.char_tone[0]};
    };
    std::map<Key, std::string> means;
    std::map<int, Key> first;
    for (const CharacterRecord& r : before) {
        means[key(r)] = std::string(r.char_means, strnlen(r.char_means, 35));
        // emplace keeps the entry already there, so the first record of a character in file order
        // stays its first reading; the assignment to means above keeps the last of equal keys
        // instead.
        first.emplace(std::get<0>(key(r)), key(r));
    }
    int changed = 0, added = 0, reordered = 0;
    std::set<int> seen;
    for (const CharacterRecord& r : now) {
        auto it = means.find(key(r));
        if (it == means.end()) ++added;
        else if (it->second != std::string(r.char_means, strnlen(r.char_means, 35))) ++changed;
        int gb = std::get<0>(key(r));
        // The insert succeeds only at a character's first new record, the one to compare. The
        // count check leaves out characters the old file lacks, and keeps first[gb] from inserting
        // an empty key.
        if (seen.insert(gb).second && first.count(gb) && first[gb] != key(r)) ++reordered;
    }
    // Records now minus added are those matched, and the old ones beyond them are gone: with 100
    // before, 103 now and 5 added, 98 matched and 2 are gone. This relies on keys being unique
    // within each file.
    const long gone = long(before.size()) - long(now.size()) + added;
    char line[200];
    std::snprintf(line, sizeof line,
                  "against the previous tarnelo3.dat: meanings changed %d, readings added %d, gone %ld, "
                  "characters whose first reading moved %d",
                  changed, added, gone, reordered);
    return line;
}

// Where a learner's everyday English word finds its character: the rank of
// the expected character among tlfind --english's results (0: not found).
std::string english_ranks(std::vector<CharacterRecord>& db) {
    static const char* const kWords[][2] = {
        {"close", "关"}, {"do", "做"},    {"water", "水"}, {"fire", "火"},  {"mountain", "山"}, {"eat", "吃"},
        {"drink", "喝"}, {"go", "去"},    {"come", "来"},  {"look", "看"},  {"big", "大"},      {"small", "小"},
        {"person", "人"}, {"good", "好"}, {"say", "说"},   {"buy", "买"},   {"sell", "卖"},     {"open", "开"},
        {"write", "写"}, {"read", "读"},  {"sleep", "睡"}, {"walk", "走"},  {"run", "跑"},      {"sit", "坐"},
        {"stand", "站"}, {"love", "爱"},  {"want", "要"},  {"give", "给"},  {"hand", "手"},     {"mouth", "口"},
        {"heart", "心"}, {"moon", "月"},  {"tree", "树"},  {"book", "书"},  {"car", "车"},      {"horse", "马"},
        {"dog", "狗"},   {"fish", "鱼"},  {"rain", "雨"},  {"cold", "冷"},
    };
    // The stream reads the vector's own memory, so scan_english searches these records without a
    // file on disk. The vector must not be resized until the fclose.
    FILE* f = fmemopen(db.data(), db.size() * sizeof(CharacterRecord), "rb");
    if (!f) return "English ranks: not measured";
    std::string out;
    int first = 0, top5 = 0, n = 0;
    for (const auto& w : kWords) {
        std::vector<RecordOffset> found;
        scan_english(f, w[0], found);
        uint8_t gb[2] = {0, 0};
        unicode_to_gb(utf8_decode(w[1])[0], gb);
        int rank = 0, cell = 0;
        std::set<int> seen;   // one place a character, as a grid shows it
        for (RecordOffset at : found) {
            // The offset counts bytes from the start of the database, which has no header, so
            // dividing by the record size gives the index.
            const CharacterRecord& r = db[size_t(at) / sizeof(CharacterRecord)];
            // Further readings of a character already seen take no place: for results 大, 大, 小 the
            // rank of 小 is 2, not 3.
            if (!seen.insert((r.gbcode[0] << 8) | r.gbcode[1]).second) continue;
            ++cell;
            if (r.gbcode[0] == gb[0] && r.gbcode[1] == gb[1]) {
                rank = cell;
                break;
            }
        }
        ++n;
        if (rank == 1) ++first;
        // The lower bound keeps out rank 0, a word whose character was not found.
        if (rank >= 1 && rank <= 5) ++top5;
        out += std::string(" ") + w[0] + ":" + w[1] + ":" + std::to_string(rank);
    }
    std::fclose(f);
    char head[120];
    std::snprintf(head, sizeof head, "English ranks of %d everyday words (word:character:rank, 0 not found): first %d, "
                  "in the first five %d;", n, first, top5);
    return head + out;
}

}  // namespace

int main(int argc, char** argv) {
    SourcePaths paths;
    FontPaths fonts;
    std::string out;
    // Options are read in pairs, so a last option without its value is not looked at here; the
    // argc test below catches it. A repeated option takes its last value.
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string opt = argv[i];
        if (opt == "--unihan") paths.unihan_dir = argv[i + 1];
        else if (opt == "--npm") paths.npm_dir = argv[i + 1];
        else if (opt == "--lead") paths.lead_dir = argv[i + 1];
        else if (opt == "--font24") fonts.font24 = argv[i + 1];
        else if (opt == "--font16") fonts.font16 = argv[i + 1];
        else if (opt == "--out") out = argv[i + 1];
        else {
            std::fprintf(stderr, "tldictbuild: unknown option %s\n", argv[i]);
            return 2;
        }
    }
    // The program name plus whole pairs makes argc odd, 11 for the five required options. lead_dir
    // is not tested because it may be left out.
    if (argc % 2 == 0 || paths.unihan_dir.empty() || paths.npm_dir.empty() || fonts.font24.empty() ||
        fonts.font16.empty() || out.empty()) {
        std::fprintf(stderr, "usage: tldictbuild --unihan DIR --npm DIR [--lead DIR] --font24 FILE --font16 FILE --out DIR\n");
        return 2;
    }

    Sources src;
    std::string err;
    if (!load_sources(paths, src, err)) {
        std::fprintf(stderr, "tldictbuild: %s\n", err.c_str());
        return 1;
    }
    BuildReport report;
    // The address of npm_dir comes back as ctx in medians_from_npm, so its type must match the
    // cast there.
    std::vector<BuiltRecord> records = build_records(src, medians_from_npm, &paths.npm_dir, report);
    // build_records reports its failures through the report; all of them are printed before the
    // build stops, so one run shows every line to correct.
    if (!report.errors.empty()) {
        for (const std::string& e : report.errors) std::fprintf(stderr, "tldictbuild: %s\n", e.c_str());
        return 1;
    }
    std::vector<ComboRecord> combos = build_combos(src, records, report);
    std::vector<uint8_t> f24, f16;
    std::vector<RadicalChartEntry> chart;
    if (!build_fonts(fonts, src, f24, f16, chart, report, err)) {
        std::fprintf(stderr, "tldictbuild: %s\n", err.c_str());
        return 1;
    }

    std::vector<CharacterRecord> db;
    for (const BuiltRecord& b : records) db.push_back(b.rec);
    // Has to run before tarnelo3.dat is written below, or the new records would be compared with
    // themselves.
    const std::string changes = changes_from(out + "/tarnelo3.dat", db);
    // Room for the header comes first and is filled by the memcpy below; the shapes are then
    // appended behind it.
    std::vector<uint8_t> shapes(sizeof(ShapeFileHeader));
    ShapeFileHeader header{};
    std::memcpy(header.magic, kShapeMagic, sizeof header.magic);
    header.records = uint32_t(records.size());
    std::memcpy(shapes.data(), &header, sizeof header);
    // Same order as the loop that filled db, so shape n belongs to record n of tarnelo3.dat;
    // sorting or filtering one without the other would break the pairing.
    for (const BuiltRecord& b : records) {
        const auto* p = reinterpret_cast<const uint8_t*>(&b.shape);
        shapes.insert(shapes.end(), p, p + sizeof b.shape);
    }
    // The && chain stops at the first failed write, and write_whole has then already printed the
    // reason.
    bool ok = write_whole(out, "tarnelo3.dat", db.data(), db.size() * sizeof(CharacterRecord)) &&
              write_whole(out, "tarnelo3.shp", shapes.data(), shapes.size()) &&
              write_whole(out, "tarnelo3.rad", chart.data(), chart.size() * sizeof(RadicalChartEntry)) &&
              write_whole(out, "tarnelo.f24", f24.data(), f24.size()) &&
              write_whole(out, "tarnelo.f16", f16.data(), f16.size()) &&
              write_whole(out, "tlcombos.dat", combos.data(), combos.size() * sizeof(ComboRecord));
    const std::string review = stroke_review_text(report);
    ok = ok && write_whole(out, "stroke-review.txt", review.data(), review.size());
    if (!ok) return 1;

    // The quality report: what a learner would notice in the data.
    auto histogram = [](const std::map<int, int>& h) {
        std::string out;
        // Two ints of up to 11 characters, the space, the colon and the final zero need 25 bytes
        // at most.
        char item[32];
        // The map runs in ascending key order, so {1: 3000, 2: 50} gives " 1:3000 2:50". The
        // leading space is why the formats below put %s straight after a word or bracket.
        for (auto [k, n] : h) {
            std::snprintf(item, sizeof item, " %d:%d", k, n);
            out += item;
        }
        return out;
    };
    std::printf("characters %zu, records %d (%d characters with %d records for several readings)\n",
                src.hanzi.size(), report.records, report.polyphonic_chars, report.polyphonic_records);
    std::printf("readings per character (readings:characters)%s; standard readings left out "
                "(no meaning of their own) %d\n",
                histogram(report.readings_per_char).c_str(), report.readings_dropped);
    std::printf("meanings blank %d, shortened to fit %d\n", report.means_blank, report.means_shortened);
    std::printf("reviewed lead senses: characters %d, records %d, meanings changed by them %d; "
                "first readings changed by them %d\n",
                report.reviewed_chars, report.reviewed_records, report.reviewed_changed, report.readings_reordered);
    std::printf("stroke totals set from medians %d, sequences from names alone %d, "
                "stroke names not matching the medians %d; stroke-name/centre-line "
                "disagreements %zu (listed in stroke-review.txt)\n",
                report.strokes_fixed, report.strokes_from_names, report.names_mismatch,
                report.stroke_review.size());
    // The percentage leaves the header line out of the total: 25 of 101 lines without a gloss give
    // 25.0%. std::max keeps the divisor at 1 or more when there is only a header.
    std::printf("compound words %d, lines %d (header included), without a gloss %d (%.1f%%), "
                "gloss shortened %d, left out (did not fit whole) %d, vulgar left out %d\n",
                report.words, report.lines, report.lines_without_gloss,
                100.0 * report.lines_without_gloss / std::max(report.lines - 1, 1), report.glosses_shortened,
                report.lines_left_out, report.vulgar_words);
    std::printf("records without lines %d, with the full %zu lines %d; lines per record (lines:records)%s\n",
                report.owners_without_lines, kLinesPerOwner, report.owners_full,
                histogram(report.lines_per_owner).c_str());
    std::printf("radical chart records %d\n", report.chart_records);
    std::printf("%s\n", changes.c_str());
    // Measured after the files are in place and only printed: a poor rank does not change the exit
    // status.
    std::printf("%s\n", english_ranks(db).c_str());
    for (const std::string& n : report.notes) std::printf("  %s\n", n.c_str());
    return 0;
}
