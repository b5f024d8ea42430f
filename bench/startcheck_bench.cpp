// SPDX-License-Identifier: GPL-2.0-or-later
// The start-up's index check on generated dictionaries of 1M and 4M records
// (and half as many compound-word lines), the files in the page cache: with
// the stamp tlredex writes, without it (the lengths alone at these sizes),
// and the full comparison of tlredex --check beside them. Medians of nine.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "data/indexcheck.h"
#include "data/records.h"
#include "tlredex/redex.h"

namespace {

double median_us(void (*run)()) {
    std::vector<double> t;
    for (int i = 0; i < 9; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        run();
        t.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
    }
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
}

// tarnelo3.dat of n records and tlcombos.dat of n / 2 lines, then tlredex.
void make_dictionary(long n) {
    FILE* db = std::fopen("tarnelo3.dat", "wb");
    FILE* co = std::fopen("tlcombos.dat", "wb");
    std::vector<CharacterRecord> block(4096);
    for (long done = 0; done < n;) {
        const long k = std::min<long>(long(block.size()), n - done);
        for (long i = 0; i < k; ++i) {
            CharacterRecord& r = block[size_t(i)];
            r = {};
            r.rad_num = int16_t(1 + (done + i) % 214);
            r.total_strokes = int16_t(1 + (done + i) % 30);
            std::snprintf(r.char_pinyin, sizeof r.char_pinyin, "py%ld", (done + i) % 100000);
            r.gbcode[0] = uint8_t(0xB0 + (done + i) % 0x48);
            r.gbcode[1] = uint8_t(0xA1 + (done + i) % 0x5E);
        }
        std::fwrite(block.data(), sizeof block[0], size_t(k), db);
        done += k;
    }
    for (long j = 0; j < n / 2; ++j) {
        ComboRecord c{};
        c.indexer = int32_t(j % n) * int32_t(sizeof(CharacterRecord));
        std::fwrite(&c, sizeof c, 1, co);
    }
    std::fclose(db);
    std::fclose(co);
    if (!std::freopen("/dev/null", "w", stdout)) std::abort();
    tlredex_run();
}

void check() {
    if (!stale_indexes().empty()) std::abort();
}
void full_check() {
    if (tlredex_check() != 0) std::abort();
}

}  // namespace

int main() {
    char dir[] = "/tmp/startcheck-bench-XXXXXX";
    if (!mkdtemp(dir) || chdir(dir) != 0) return 1;
    const int out = dup(STDOUT_FILENO);
    FILE* report = fdopen(out, "w");
    for (long n : {1000000L, 4000000L}) {
        make_dictionary(n);
        const double stamped = median_us(check);
        unlink("tlindex.stm");
        const double unstamped = median_us(check);
        const double full = median_us(full_check);
        std::fprintf(report,
                     "%ld records: start-up check %.0f us with the stamp, %.0f us without (lengths); "
                     "tlredex --check %.0f ms\n",
                     n, stamped, unstamped, full / 1000);
        std::fflush(report);
    }
    for (const char* f : {"tarnelo3.dat", "tlcombos.dat", "tlsc.idx", "tlrad.idx", "tlpy.idx", "tlgb.idx",
                          "tlcombos.dex", "tlindex.stm"})
        unlink(f);
    if (chdir("/") != 0) return 1;
    rmdir(dir);
    return 0;
}
