// Time of each lookup route from the entered key to the grid drawn (headless),
// on the bundled dictionary and on a generated one of 1,000,000 records, side
// by side with the floor: a bare sequential read of the same index file with
// the same stream calls (seek to 0, one entry a read until a short read).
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

// n records with strokes 1-30, radicals 1-214, a few hundred pinyin keys and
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
        std::snprintf(r.char_strokes, sizeof r.char_strokes, "%s", "12345");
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
    headless_reset();
    platform_reset();
    reset_program_state();
    init_display();
    open_data_files();
    clear_work();
    draw_lookup_menu();
}

double floor_ms(FILE* index, size_t entry_size) {
    return median_ms(9, [&] {
        char entry[16];
        tl_seek(index, 0);
        volatile long n = 0;
        while (tl_read(entry, entry_size, index) == entry_size) n = n + 1;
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
    const int runs = records > 100000 ? 5 : 51;

    double t = median_ms(runs, [] { search_stroke_count(8); });
    report("stroke count 8", t, floor_ms(xscidxptr, sizeof(StrokeIndexEntry)), results.count, results_matched);

    t = median_ms(runs, [] {
        current_zone = ZoneId(ZONE_PANEL + 29);  // chart record 29
        search_radical();
    });
    report("radical (chart record 29)", t, floor_ms(xradidxptr, sizeof(RadicalIndexEntry)), results.count,
           results_matched);

    t = median_ms(runs, [&] {
        script_text(pinyin);
        script_key('\r');
        search_pinyin();
    });
    std::string route = std::string("pinyin ") + pinyin + " (prompt and pads included)";
    report(route.c_str(), t, floor_ms(xpyidxptr, sizeof(PinyinIndexEntry)),
           results.count, results_matched);

    const uint8_t code[3] = {0xD6, 0xD0, 0};
    t = median_ms(runs, [&] { search_gbcode(code); });
    report("GB code d6d0", t, floor_ms(xgbidxptr, sizeof(GbIndexEntry)), results.count, results_matched);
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
