// SPDX-License-Identifier: GPL-2.0-or-later
#include "lookup/scan/find.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "data/fileio.h"
#include "data/streams.h"
#include "lookup/scan/stroke_weights.h"

namespace {

constexpr long kBlock = 32768;

// The entries of a block for an index of `records` entries: no more than it
// holds, so a small dictionary asks for little memory.
size_t block_size(long records) { return size_t(std::clamp(records, 0L, kBlock)); }

// The entries of an index from the first, a block at a time, at most
// `records` of them: each block goes to each(entries, count) until a read
// delivers less than a whole block, whose whole entries are the last. The
// block is the scan's own (scans may run at once); its one allocation costs
// next to nothing beside the reads.
// False when a read failed: a short read that is not the end of the file.
template <class Entry, class Each>
bool each_block(FILE* index, long records, Each each) {
    const std::unique_ptr<Entry[]> block(new Entry[block_size(records)]);
    long n = 0;
    while (n < records) {
        const size_t want = size_t(std::min(kBlock, records - n));
        const size_t got = tl_read(block.get(), want * sizeof(Entry), index) / sizeof(Entry);
        each(block.get(), got);
        n += long(got);
        if (got < want) return index == nullptr || std::feof(index);
    }
    return true;
}

template <class Entry, class Each>
bool each_entry(FILE* index, long records, Each each) {
    return each_block<Entry>(index, records, [&](const Entry* entries, size_t count) {
        for (size_t i = 0; i < count; ++i) each(entries[i]);
    });
}

// match(entry) is 0 or 1 and should be computed without a branch: every
// entry's offset is written to the hits and kept by adding its match, so the
// compare takes no branch, which a share of matches between a few and a few
// tens of percent would mispredict again and again.
template <class Entry, class Match>
ScanEnd scan(FILE* index, long records, std::vector<RecordOffset>& out, Match match) {
    if (!tl_seek(index, 0)) return SCAN_FAILED;
    const std::unique_ptr<RecordOffset[]> hits(new RecordOffset[block_size(records)]);
    const bool whole = each_block<Entry>(index, records, [&](const Entry* entries, size_t count) {
        size_t kept = 0;
        for (size_t i = 0; i < count; ++i) {
            hits[kept] = entries[i].coffset;  // a copy: the entry is packed
            kept += match(entries[i]);
        }
        out.insert(out.end(), hits.get(), hits.get() + kept);
    });
    return whole ? SCAN_COMPLETE : SCAN_FAILED;
}

uint64_t load8(const void* p) {
    uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

uint32_t load4(const void* p) {
    uint32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

int cls(char c) { return c >= '1' && c <= '5' ? c - '1' : 4; }

// The cost of drawing `drawn` for `stored` when every stroke of the shorter is
// paired in order with one of the longer, which has exactly one stroke left
// over: a stored stroke not drawn, or a drawn stroke the record lacks. The
// pairing that costs least is taken.
int with_one_skipped(const char* longer, size_t n, const char* shorter, bool drawn_is_longer,
                     const StrokeCosts& costs) {
    auto paired = [&](size_t in_longer, size_t in_shorter) {
        const int l = cls(longer[in_longer]), s = cls(shorter[in_shorter]);
        return drawn_is_longer ? costs.substitution[s][l] : costs.substitution[l][s];
    };
    // after[i]: cost of pairing longer[i+1..] with shorter[i..].
    int after[36] = {};
    for (size_t i = n - 1; i-- > 0;) after[i] = after[i + 1] + paired(i + 1, i);
    int best = -1, before = 0;  // before: cost of pairing longer[..i) with shorter[..i)
    for (size_t i = 0; i < n; ++i) {
        const int total = before + after[i];
        if (best < 0 || total < best) best = total;
        if (i + 1 < n) before += paired(i, i);
    }
    return best + (drawn_is_longer ? costs.extra : costs.missing);
}

}  // namespace

void pinyin_key(const char* typed, char key[10]) {
    size_t n = 0;
    for (; typed[n] && n < 9; ++n) {
        unsigned char c = static_cast<unsigned char>(typed[n]);
        if (c >= 'A' && c <= 'Z') c = uint8_t(c - 'A' + 'a');
        if (c == 'v') c = 0x81;
        key[n] = char(c);
    }
    key[n] = 0;
}

ScanEnd scan_radical(FILE* index, long records, int16_t radical, std::vector<RecordOffset>& out) {
    return scan<RadicalIndexEntry>(index, records, out,
                                   [&](const RadicalIndexEntry& e) { return size_t(e.radical == radical); });
}

ScanEnd scan_pinyin(FILE* index, long records, const char* key, std::vector<RecordOffset>& out) {
    // The stored pinyin is a NUL-terminated string in 9 bytes; a field with no
    // NUL counts as all nine. The key and its NUL are compared, at most nine
    // bytes: the first eight as one word under a mask, the ninth on its own.
    const size_t compared = std::min<size_t>(std::strlen(key) + 1, sizeof(PinyinIndexEntry::pinyin));
    char word[8] = {}, mask[8] = {};
    for (size_t i = 0; i < compared && i < 8; ++i) {
        word[i] = key[i];
        mask[i] = char(0xFF);
    }
    const uint64_t key8 = load8(word), mask8 = load8(mask);
    const bool ninth = compared == 9;
    const char key9 = ninth ? key[8] : 0;
    return scan<PinyinIndexEntry>(index, records, out, [&](const PinyinIndexEntry& e) {
        return size_t(((load8(e.pinyin) ^ key8) & mask8) == 0) & size_t(!ninth | (e.pinyin[8] == key9));
    });
}

ScanEnd scan_stroke_count(FILE* index, long records, int16_t count, std::vector<RecordOffset>& out) {
    return scan<StrokeIndexEntry>(index, records, out,
                                  [&](const StrokeIndexEntry& e) { return size_t(e.total_strokes == count); });
}

ScanEnd scan_gbcode(FILE* index, long records, const uint8_t* code, std::vector<RecordOffset>& out) {
    // Two GB codes compared as NUL-terminated strings, never beyond their
    // three bytes: the key's bytes up to its NUL (or all three) under a mask.
    uint8_t key[3] = {code[0], 0, 0};
    if (key[0] != 0) key[1] = code[1];
    const int compared = key[0] == 0 ? 1 : key[1] == 0 ? 2 : 3;
    // The code and its filler byte are loaded as one word; the mask never
    // covers the filler.
    uint8_t word[4] = {key[0], key[1], key[2], 0}, mask[4] = {};
    for (int i = 0; i < compared; ++i) mask[i] = 0xFF;
    const uint32_t key4 = load4(word), mask4 = load4(mask);
    return scan<GbIndexEntry>(index, records, out,
                              [&](const GbIndexEntry& e) { return size_t(((load4(&e) ^ key4) & mask4) == 0); });
}

ScanEnd scan_stroke_order(FILE* index, long records, FILE* database, const char* sequence,
                          std::vector<RecordOffset>& out, SeekFailed on_seek_failed) {
    char drawn[35] = {};
    std::strncpy(drawn, sequence, sizeof drawn - 1);
    const int16_t count = int16_t(std::strlen(drawn));
    bool failed = false;
    auto fail = [&](bool of_index) {
        failed = true;
        if (on_seek_failed) on_seek_failed(of_index);
    };
    if (!tl_seek(index, 0)) fail(true);
    if (count == 0) return failed ? SCAN_FAILED : SCAN_COMPLETE;
    // The database's length once; each candidate is then one positioned read.
    const int64_t length = std::max<int64_t>(0, tl_size(database));
    const bool whole = each_entry<StrokeIndexEntry>(index, records, [&](const StrokeIndexEntry& e) {
        if (e.total_strokes != count) return;
        const RecordOffset at = e.coffset;
        // An offset from a damaged index names no record, and a short read no
        // whole one: neither is ever a match.
        CharacterRecord record;
        const RecordRead got = read_record(database, at, record, length);
        if (got == RECORD_SEEK_FAILED) fail(false);
        if (got != RECORD_READ) return;
        // Bounded: a damaged record may lack its NUL; drawn never does, so
        // 35 bytes always decide.
        if (std::strncmp(record.char_strokes, drawn, sizeof drawn) == 0) out.push_back(at);
    });
    if (!whole) fail(true);
    return failed ? SCAN_FAILED : SCAN_COMPLETE;
}

namespace {

bool letter(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
char lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

// Reads the database from its start, a block of records at a time (a block
// of its own, as each_block's).
template <class Each>
bool each_record(FILE* database, Each each) {
    if (!tl_seek(database, 0)) return false;
    constexpr size_t kRecords = 512, kBytes = kRecords * sizeof(CharacterRecord);
    const std::unique_ptr<CharacterRecord[]> block(new CharacterRecord[kRecords]);
    RecordOffset offset = 0;
    for (;;) {
        const size_t got = tl_read(block.get(), kBytes, database);
        const size_t records = got / sizeof(CharacterRecord);
        for (size_t i = 0; i < records; ++i, offset += RecordOffset(sizeof(CharacterRecord))) each(offset, block[i]);
        if (got < kBytes) break;
    }
    return database == nullptr || std::feof(database);
}

}  // namespace

int english_match(const char* meaning, size_t size, const char* word) {
    const size_t m = strnlen(meaning, size), w = std::strlen(word);
    if (w == 0 || w > m) return -1;
    int best = -1;
    for (size_t at = 0; at + w <= m; ++at) {
        if (at > 0 && letter(static_cast<unsigned char>(meaning[at - 1]))) continue;
        if (at + w < m && letter(static_cast<unsigned char>(meaning[at + w]))) continue;
        size_t i = 0;
        while (i < w && lower(meaning[at + i]) == lower(word[i])) ++i;
        if (i < w) continue;
        // A sense of its own: nothing but blanks between it and the ';' (or
        // the ends) on either side.
        size_t b = at, e = at + w;
        while (b > 0 && meaning[b - 1] == ' ') --b;
        while (e < m && meaning[e] == ' ') ++e;
        if ((b == 0 || meaning[b - 1] == ';') && (e == m || meaning[e] == ';')) return 0;
        // "to close", "a pass", "the sun": a sense that is the word with its
        // particle is the word too.
        if (e == m || meaning[e] == ';') {
            size_t s0 = b;
            while (s0 > 0 && meaning[s0 - 1] != ';') --s0;
            while (s0 < b && meaning[s0] == ' ') ++s0;
            std::string lead(meaning + s0, b - s0);
            for (char& c : lead) c = lower(c);
            if (lead == "to" || lead == "a" || lead == "an" || lead == "the") return 0;
        }
        const int where = at == 0 ? 1 : 2;
        if (best < 0 || where < best) best = where;
    }
    return best;
}

bool radical_name(const char* meaning, size_t size) {
    const size_t m = strnlen(meaning, size);
    std::string low(meaning, m);
    for (char& c : low) c = lower(c);
    return low.rfind("kangxi radical", 0) == 0 || low.find("radical number") != std::string::npos ||
           low.find("radical in chinese characters") != std::string::npos;
}

bool scan_english(FILE* database, const char* word, std::vector<RecordOffset>& out) {
    std::vector<RecordOffset> tiers[4];
    const bool whole = each_record(database, [&](RecordOffset offset, const CharacterRecord& r) {
        const int where = english_match(r.char_means, sizeof r.char_means, word);
        if (where >= 0) tiers[radical_name(r.char_means, sizeof r.char_means) ? 3 : where].push_back(offset);
    });
    for (const auto& tier : tiers) out.insert(out.end(), tier.begin(), tier.end());
    return whole;
}

long database_records(FILE* database) {
    return long(std::max<int64_t>(0, tl_size(database)) / int64_t(sizeof(CharacterRecord)));
}

int stroke_distance(const char* drawn, const char* stored, size_t stored_size, const StrokeCosts& costs) {
    const size_t d = strnlen(drawn, 35), s = strnlen(stored, std::min<size_t>(stored_size, 35));
    if (d == 0 || s == 0 || d > s + 1 || s > d + 1) return -1;
    if (d == s) {
        int cost = 0;
        for (size_t i = 0; i < d; ++i) cost += costs.substitution[cls(stored[i])][cls(drawn[i])];
        return cost;
    }
    return d > s ? with_one_skipped(drawn, d, stored, true, costs) : with_one_skipped(stored, s, drawn, false, costs);
}

int stroke_distance(const char* drawn, const char* stored, size_t stored_size) {
    return stroke_distance(drawn, stored, stored_size, kStrokeCosts);
}

bool nearest_stroke_orders(FILE* database, const char* drawn, std::vector<NearMatch>& out) {
    out.clear();
    const bool whole = each_record(database, [&](RecordOffset offset, const CharacterRecord& r) {
        const int cost = stroke_distance(drawn, r.char_strokes, sizeof r.char_strokes);
        if (cost >= 0) out.push_back(NearMatch{offset, cost});
    });
    std::stable_sort(out.begin(), out.end(),
                     [](const NearMatch& a, const NearMatch& b) { return a.distance < b.distance; });
    return whole;
}
