// SPDX-License-Identifier: GPL-2.0-or-later
// Writes the committed seed corpus of the fuzz targets (fuzz/corpus/<target>/)
// from the standard test fixture, so the seeds always match the fixture the
// targets fill the other files from. Run: fuzz_make_seeds <fuzz/corpus>.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "tests/support/fixture.h"

namespace fs = std::filesystem;

namespace {

fs::path out;

void seed(const char* target, const char* name, const std::string& bytes) {
    fs::create_directories(out / target);
    std::FILE* f = std::fopen((out / target / name).c_str(), "wb");
    if (!f) return;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

std::string split(const std::string& a, const std::string& b) {
    std::string s;
    s += char(a.size() & 0xFF);
    s += char(a.size() >> 8 & 0xFF);
    return s + a + b;
}

// A session patch: file, 24-bit offset, length, bytes (see fuzz_session.cpp).
std::string patch(int file, uint32_t at, int n, const std::string& bytes = "") {
    std::string s;
    s += char(file);
    s += char(at & 0xFF);
    s += char(at >> 8 & 0xFF);
    s += char(at >> 16 & 0xFF);
    s += char(n);
    return s + bytes;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_make_seeds <corpus directory>\n");
        return 2;
    }
    out = fs::absolute(argv[1]);
    FixtureDir dir;
    write_standard_fixture();
    const std::string db = read_file("tarnelo3.dat"), chart = read_file("tarnelo3.rad");
    const std::string dat = read_file("tlcombos.dat"), dex = read_file("tlcombos.dex");

    seed("fuzz_database", "standard", db);
    seed("fuzz_database", "three-records-and-a-piece", db.substr(0, 3 * 96 + 40));
    seed("fuzz_stroke_index", "standard", read_file("tlsc.idx"));
    seed("fuzz_radical_index", "standard", read_file("tlrad.idx"));
    seed("fuzz_pinyin_index", "standard", read_file("tlpy.idx"));
    seed("fuzz_gb_index", "standard", read_file("tlgb.idx"));
    seed("fuzz_chart", "standard", chart);
    seed("fuzz_chart", "eleven", chart.substr(0, 11 * 76));
    seed("fuzz_chart", "one-and-a-piece", chart.substr(0, 76 + 30));
    // The fonts up to the end of row B0, where the fixture's codes start.
    seed("fuzz_fonts", "f24", std::string(1, '\0') + read_file("tarnelo.f24").substr(0, 0xEDF0 + 94 * 72));
    seed("fuzz_fonts", "f16", std::string(1, '\1') + read_file("tarnelo.f16").substr(0, 0x5240 + 94 * 32));
    seed("fuzz_fonts", "f24-row-a1", std::string(1, '\0') + read_file("tarnelo.f24").substr(0, 94 * 72));
    seed("fuzz_combos", "standard", split(dat, dex));
    seed("fuzz_combos", "empty-index", split(dat, ""));
    seed("fuzz_redex", "standard", split(db, dat));
    seed("fuzz_redex", "pieces", split(db.substr(0, 2 * 96 + 5), dat.substr(0, 44 + 43)));
    seed("fuzz_session", "unchanged", "");
    seed("fuzz_session", "database-cut", patch(0, 5 * 96 + 17, 0));
    seed("fuzz_session", "index-offset-far", patch(3, 14 * 2 + 10, 4, "\xFF\xFF\xFF\x7F"));
    seed("fuzz_session", "combo-offset-odd", patch(7, 8, 4, "\x05\x00\x00\x00"));
    seed("fuzz_session", "no-pinyin-index", patch(3, 0, 255));
    seed("fuzz_session", "chart-of-eleven", patch(5, 11 * 76, 0));
    return 0;
}
