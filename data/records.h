// SPDX-License-Identifier: GPL-2.0-or-later
// On-disk record types of the dictionary files. Every file is a plain array of
// fixed-size records with no header; record k starts at k * sizeof(record).
// Integers are little-endian two's complement. The structs are packed and read
// and written whole, which is exact on the little-endian machines we build for.
#pragma once
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

static_assert(std::endian::native == std::endian::little,
              "records are read and written as raw little-endian bytes");

// Byte offset of a CharacterRecord in tarnelo3.dat; the identity of a character.
using RecordOffset = int32_t;

#pragma pack(push, 1)

// tarnelo3.dat, 96 bytes.
//   offset size field
//     0     2   rad_num        radical 1-214, 0 = none
//     2     2   total_strokes
//     4     9   char_pinyin    NUL-terminated, lower case, 0x81 = u-umlaut
//    13    35   char_means     NUL-terminated English meaning
//    48     5   char_tone      NUL-terminated free text
//    53    35   char_strokes   NUL-terminated classes '1'-'5'
//    88     3   gbcode         GB 2312: two bytes 0xA1-0xFE, a NUL; first byte 0 = no code
//    91     1   (filler)
//    92     4   combo1         kept as read
struct CharacterRecord {
    int16_t rad_num;
    int16_t total_strokes;
    char char_pinyin[9];
    char char_means[35];
    char char_tone[5];
    char char_strokes[35];
    uint8_t gbcode[3];
    uint8_t filler;
    int32_t combo1;
};
static_assert(sizeof(CharacterRecord) == 96);
static_assert(offsetof(CharacterRecord, total_strokes) == 2);
static_assert(offsetof(CharacterRecord, char_pinyin) == 4);
static_assert(offsetof(CharacterRecord, char_means) == 13);
static_assert(offsetof(CharacterRecord, char_tone) == 48);
static_assert(offsetof(CharacterRecord, char_strokes) == 53);
static_assert(offsetof(CharacterRecord, gbcode) == 88);
static_assert(offsetof(CharacterRecord, combo1) == 92);

// tlsc.idx, 6 bytes: 0 total_strokes, 2 coffset.
struct StrokeIndexEntry {
    int16_t total_strokes;
    int32_t coffset;
};
static_assert(sizeof(StrokeIndexEntry) == 6);
static_assert(offsetof(StrokeIndexEntry, coffset) == 2);

// tlrad.idx, 6 bytes: 0 radical, 2 coffset.
struct RadicalIndexEntry {
    int16_t radical;
    int32_t coffset;
};
static_assert(sizeof(RadicalIndexEntry) == 6);
static_assert(offsetof(RadicalIndexEntry, coffset) == 2);

// tlpy.idx, 14 bytes: 0 pinyin (9), 9 filler, 10 coffset.
struct PinyinIndexEntry {
    char pinyin[9];
    uint8_t filler;
    int32_t coffset;
};
static_assert(sizeof(PinyinIndexEntry) == 14);
static_assert(offsetof(PinyinIndexEntry, coffset) == 10);

// tlgb.idx, 8 bytes: 0 gbcode (3), 3 filler, 4 coffset.
struct GbIndexEntry {
    uint8_t gbcode[3];
    uint8_t filler;
    int32_t coffset;
};
static_assert(sizeof(GbIndexEntry) == 8);
static_assert(offsetof(GbIndexEntry, coffset) == 4);

// tarnelo3.rad, 76 bytes, one per radical in chart order.
//   0 chart_bitmap   24 rows of 3 bytes, MSB leftmost, set bit = ink
//  72 chart_reserved never read or written
//  74 chart_radical  radical number
struct RadicalChartEntry {
    uint8_t chart_bitmap[72];
    int16_t chart_reserved;
    int16_t chart_radical;
};
static_assert(sizeof(RadicalChartEntry) == 76);
static_assert(offsetof(RadicalChartEntry, chart_radical) == 74);

// tlcombos.dat, 44 bytes: 0 indexer (owner's RecordOffset), 4 combotext.
// combotext bytes 0-38 are the 39 display columns (blank-filled, a byte
// 0xA1-0xFE starts a two-byte GB code), byte 39 is 0.
struct ComboRecord {
    int32_t indexer;
    uint8_t combotext[40];
};
static_assert(sizeof(ComboRecord) == 44);
static_assert(offsetof(ComboRecord, combotext) == 4);

// tlcombos.dex, 8 bytes: 0 combodexoffset (byte offset in tlcombos.dat), 4 coffset.
struct ComboIndexEntry {
    int32_t combodexoffset;
    int32_t coffset;
};
static_assert(sizeof(ComboIndexEntry) == 8);
static_assert(offsetof(ComboIndexEntry, coffset) == 4);

#pragma pack(pop)

// A NUL-terminated key of n bytes as an index holds it: the bytes up to the
// NUL, the rest zero (a key that fills all n bytes has no NUL). Branch-free:
// keys end at unpredictable places, and a mispredicted branch per record
// costs more than the whole copy.
inline void copy_index_key(void* to, const void* from, size_t n) {
    const auto* src = static_cast<const uint8_t*>(from);
    auto* dst = static_cast<uint8_t*>(to);
    uint8_t keep = 0xFF;  // becomes 0 at the NUL and stays 0
    for (size_t i = 0; i < n; ++i) {
        keep &= uint8_t(-uint8_t(src[i] != 0));
        dst[i] = src[i] & keep;
    }
}

// The four index entries of record r at offset at, written in place (the
// rebuild builds them in its block slots): what tlredex writes, what a save
// rewrites and what the start-up's check expects are one rule.
inline void make_index_entries(const CharacterRecord& r, RecordOffset at, StrokeIndexEntry& sc,
                               RadicalIndexEntry& rad, PinyinIndexEntry& py, GbIndexEntry& gb) {
    sc.total_strokes = r.total_strokes;
    sc.coffset = at;
    rad.radical = r.rad_num;
    rad.coffset = at;
    copy_index_key(py.pinyin, r.char_pinyin, sizeof py.pinyin);
    py.filler = 0;
    py.coffset = at;
    copy_index_key(gb.gbcode, r.gbcode, sizeof gb.gbcode);
    gb.filler = 0;
    gb.coffset = at;
}

// The first line of a tlcombos.dat made anew, as in the shipped one: a word
// at offset 0 would read as an empty slot in the lists, so the file starts
// with a line that belongs to no record (indexer -1). Its index entry is
// {0, -1}, like every line's.
inline ComboRecord combos_header_line() {
    static const char kText[] = "Compound words from CC-CEDICT";
    ComboRecord h;
    h.indexer = -1;
    std::memset(h.combotext, ' ', sizeof h.combotext - 1);
    std::memcpy(h.combotext, kText, sizeof kText - 1);
    h.combotext[sizeof h.combotext - 1] = 0;
    return h;
}

// A data-file offset (RecordOffset, combodexoffset) is an int32: a record
// that starts past INT32_MAX has none, and a file holding one cannot be
// indexed. How many records of record_size bytes start at or below it.
inline int64_t records_within_offset_limit(size_t record_size) {
    return int64_t(INT32_MAX) / int64_t(record_size) + 1;
}

// Record number of an offset (offset / 96 in 32-bit arithmetic).
inline int32_t record_number(RecordOffset off) { return off / int32_t(sizeof(CharacterRecord)); }
