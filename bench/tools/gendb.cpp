// SPDX-License-Identifier: GPL-2.0-or-later
// Writes a synthetic dictionary for the rebuild benchmark into the current
// directory: tarnelo3.dat with N records and tlcombos.dat with M lines.
//   gendb N M
// The content is pseudo-random but plausible (radicals 1-214, 1-8 letter
// pinyin, stroke sequences matching their counts, GB codes in range), so the
// rebuilder does the same work as on a real dictionary.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "data/records.h"

namespace {
uint64_t state = 0x9E3779B97F4A7C15ull;

uint32_t next() {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return uint32_t(state >> 16);
}

CharacterRecord make_character() {
    CharacterRecord r{};
    r.rad_num = int16_t(1 + next() % 214);
    int strokes = 1 + int(next() % 30);
    r.total_strokes = int16_t(strokes);
    int letters = 1 + int(next() % 8);
    for (int i = 0; i < letters; ++i) r.char_pinyin[i] = char('a' + next() % 26);
    std::snprintf(r.char_means, sizeof r.char_means, "meaning %u", next() % 100000);
    std::snprintf(r.char_tone, sizeof r.char_tone, "%u", 1 + next() % 4);
    for (int i = 0; i < strokes; ++i) r.char_strokes[i] = char('1' + next() % 5);
    r.gbcode[0] = uint8_t(0xB0 + next() % 0x48);
    r.gbcode[1] = uint8_t(0xA1 + next() % 0x5E);
    return r;
}
}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: gendb RECORDS LINES\n");
        return 2;
    }
    long n = std::atol(argv[1]), m = std::atol(argv[2]);
    FILE* db = std::fopen("tarnelo3.dat", "wb");
    FILE* co = std::fopen("tlcombos.dat", "wb");
    if (!db || !co) {
        std::perror("gendb");
        return 1;
    }
    for (long i = 0; i < n; ++i) {
        CharacterRecord r = make_character();
        std::fwrite(&r, sizeof r, 1, db);
    }
    for (long j = 0; j < m; ++j) {
        ComboRecord c{};
        c.indexer = int32_t(next() % uint32_t(n > 0 ? n : 1)) * int32_t(sizeof(CharacterRecord));
        std::memset(c.combotext, ' ', 39);
        std::snprintf(reinterpret_cast<char*>(c.combotext), 39, "\xD6\xD0\xB9\xFA word %ld", j);
        c.combotext[std::strlen(reinterpret_cast<char*>(c.combotext))] = ' ';
        c.combotext[39] = 0;
        std::fwrite(&c, sizeof c, 1, co);
    }
    bool ok = std::fclose(db) == 0;
    ok = std::fclose(co) == 0 && ok;
    return ok ? 0 : 1;
}
