// SPDX-License-Identifier: GPL-2.0-or-later
// Time of each lookup route from the entered key to the grid drawn (headless),
// on the bundled dictionary and on a generated one of 1,000,000 records, side
// by side with a bare floor: one read of the whole index, then the compare of
// every entry in memory (for the stroke-order route, one read of the index
// and of the database). The route's time includes drawing its grid.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

#include "app/startup.h"
#include "tests/support/session.h"
#include "data/fileio.h"
#include "data/records.h"
#include "data/streams.h"
#include "lookup/search.h"
#include "lookup/strokes.h"
#include "tlredex/redex.h"
#include "ui/headless.h"
#include "ui/platform.h"
#include "ui/screen.h"
#include "ui/zones.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

double median_ms(int runs, const std::function<void()>& f) {
    std::vector<double> t;
    for (int i = 0; i < runs; ++i) {
        auto a = Clock::now();
        try {
            f();
        } catch (const ScriptDone&) {
        }
        t.push_back(std::chrono::duration<double, std::milli>(Clock::now() - a).count());
    }
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
}

template <class T>
void put(FILE* f, const T& v) { std::fwrite(&v, sizeof v, 1, f); }


const char* const kSyllables[] = {"a", "ba", "bei", "chang", "da", "er", "fang", "ge", "hao",
                                  "ji", "kou", "li", "ma", "n\x81", "ren", "shi", "tian",
                                  "wang", "xin", "yi", "zhong", "zhang", "zi"};

// n records with strokes 1-30 and stroke sequences to match, radicals 1-214, a few hundred pinyin keys and
// the 6768 GB 2312 hanzi codes repeated; a 214-radical chart; empty fonts
// (glyphs then draw as empty cells); no compound words.
void generate(int n) {
    FILE* db = std::fopen("tarnelo3.dat", "wb");
    uint32_t seed = 12345;
    auto next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 8) & 0xFFFF; };
    for (int i = 0; i < n; ++i) {
        CharacterRecord r{};
        r.rad_num = int16_t(1 + next() % 214);
        r.total_strokes = int16_t(1 + next() % 30);
        std::snprintf(r.char_pinyin, sizeof r.char_pinyin, "%s%c",
                      kSyllables[next() % (sizeof kSyllables / sizeof *kSyllables)], char('a' + next() % 20));
        std::snprintf(r.char_means, sizeof r.char_means, "generated %d", i);
        std::snprintf(r.char_tone, sizeof r.char_tone, "%d", 1 + i % 4);
        // A sequence of as many classes as strokes, in about the shares the
        // bundled dictionary has them (right, down, down-left, down-right, other).
        for (int k = 0; k < r.total_strokes; ++k) {
            const unsigned p = next() % 100;
            r.char_strokes[k] = p < 30 ? '1' : p < 49 ? '2' : p < 67 ? '3' : '4';
        }
        int code = i % (72 * 94);
        r.gbcode[0] = uint8_t(0xB0 + code / 94);
        r.gbcode[1] = uint8_t(0xA1 + code % 94);
        put(db, r);
    }
    std::fclose(db);
    FILE* chart = std::fopen("tarnelo3.rad", "wb");
    for (int k = 1; k <= 214; ++k) {
        RadicalChartEntry e{};
        std::memset(e.chart_bitmap, 0x81, sizeof e.chart_bitmap);
        e.chart_radical = int16_t(k);
        put(chart, e);
    }
    std::fclose(chart);
    for (const char* name : {"tarnelo.f24", "tarnelo.f16", "tlcombos.dat", "tlcombos.dex"})
        std::fclose(std::fopen(name, "wb"));
    tlredex_run();
}

// A fresh program at the lookup menu on the files of the current directory.
void open_program() {
    new_session();
    init_display();
    open_data_files();
    clear_work();
    draw_lookup_menu();
}

// The bare floor of an index scan: one read of the whole index, then a
// compare of every entry in memory.
double floor_ms(FILE* index, size_t entry_size) {
    std::vector<char> all(size_t(std::max(0L, tl_length(index))));
    return median_ms(9, [&] {
        tl_seek(index, 0);
        const size_t got = tl_read(all.data(), all.size(), index);
        volatile long n = 0;
        for (size_t at = 0; at + entry_size <= got; at += entry_size) n = n + (all[at] == 8);
    });
}

// The bare floor of the stroke-order search: one read of the whole stroke
// index and of the whole database, then the compare in memory.
double stroke_order_floor_ms(const char* sequence) {
    std::vector<char> sc(size_t(std::max(0L, tl_length(xscidxptr))));
    std::vector<char> db(size_t(std::max(0L, tl_length(xcharfileptr))));
    const int16_t count = int16_t(std::strlen(sequence));
    return median_ms(5, [&] {
        tl_seek(xscidxptr, 0);
        tl_seek(xcharfileptr, 0);
        const size_t n_sc = tl_read(sc.data(), sc.size(), xscidxptr);
        const size_t n_db = tl_read(db.data(), db.size(), xcharfileptr);
        volatile long found = 0;
        for (size_t at = 0; at + sizeof(StrokeIndexEntry) <= n_sc; at += sizeof(StrokeIndexEntry)) {
            StrokeIndexEntry e;
            std::memcpy(&e, &sc[at], sizeof e);
            if (e.total_strokes != count || e.coffset < 0 || size_t(e.coffset) + 96 > n_db) continue;
            found = found + (std::strncmp(&db[size_t(e.coffset) + 53], sequence, 35) == 0);
        }
    });
}

void report(const char* route, double ms, double floor, int32_t shown, int32_t matched) {
    std::printf("  %-34s %9.2f ms   floor %8.2f ms   ratio %5.2f   (%d shown of %d)\n", route, ms,
                floor, floor > 0 ? ms / floor : 0.0, int(shown), int(matched));
}

// pinyin: a reading the dictionary has, typed at the prompt.
void run_routes(const char* title, const char* pinyin) {
    open_program();
    long records = tl_length(xcharfileptr) / 96;
    std::printf("%s: %ld records\n", title, records);
    const int runs = records > 100000 ? 11 : 51;

    double t = median_ms(runs, [] { search_stroke_count(8); });
    report("stroke count 8", t, floor_ms(xscidxptr, sizeof(StrokeIndexEntry)), results.count, results_matched());

    t = median_ms(runs, [] {
        current_zone = ZoneId(ZONE_PANEL + 29);  // chart record 29
        search_radical();
    });
    report("radical (chart record 29)", t, floor_ms(xradidxptr, sizeof(RadicalIndexEntry)), results.count,
           results_matched());

    t = median_ms(runs, [&] {
        script_text(pinyin);
        script_key('\r');
        search_pinyin();
    });
    std::string route = std::string("pinyin ") + pinyin + " (prompt and pads included)";
    report(route.c_str(), t, floor_ms(xpyidxptr, sizeof(PinyinIndexEntry)),
           results.count, results_matched());

    const uint8_t code[3] = {0xD6, 0xD0, 0};
    t = median_ms(runs, [&] { search_gbcode(code); });
    report("GB code d6d0", t, floor_ms(xgbidxptr, sizeof(GbIndexEntry)), results.count, results_matched());

    // A stroke order the database has: that of its first record of 8 or more
    // strokes whose sequence has as many classes.
    static char sequence[35];
    sequence[0] = 0;
    for (RecordOffset at = 0; sequence[0] == 0 && at < RecordOffset(std::min<long>(records, 100000) * 96); at += 96) {
        CharacterRecord r;
        if (read_character(at, r) == RECORD_READ && r.total_strokes >= 8 &&
            strnlen(r.char_strokes, sizeof r.char_strokes) == size_t(r.total_strokes))
            std::memcpy(sequence, r.char_strokes, sizeof sequence - 1);
    }
    if (sequence[0]) {
        t = median_ms(runs, [] {
            std::memcpy(drawn_strokes, sequence, sizeof drawn_strokes);
            drawn_count = int16_t(std::strlen(sequence));
            strokes_drawn = 1;
            search_stroke_order();
        });
        route = std::string("stroke order ") + sequence;
        report(route.c_str(), t, stroke_order_floor_ms(sequence), results.count, results_matched());
    }
    close_data_files();
}

}  // namespace

int main() {
    const fs::path previous = fs::current_path();
    const fs::path base = fs::temp_directory_path() / ("tarnelo-search-bench-" + std::to_string(::getpid()));

    const fs::path bundled = fs::path(TL_SOURCE_DIR) / "dict";
    if (fs::exists(bundled / "tarnelo3.dat")) {
        fs::create_directories(base / "bundled");
        fs::copy(bundled, base / "bundled", fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        fs::current_path(base / "bundled");
        tlredex_run();
        run_routes("bundled dictionary (goal: well under 16 ms)", "shi");
        fs::current_path(previous);
    } else {
        std::printf("bundled dictionary: %s has no tarnelo3.dat yet, skipped\n", bundled.c_str());
    }

    fs::create_directories(base / "generated");
    fs::current_path(base / "generated");
    generate(1000000);
    run_routes("generated dictionary (goal: within 2x of the floor)", "zhongb");
    fs::current_path(previous);
    std::error_code ec;
    fs::remove_all(base, ec);
    return 0;
}
