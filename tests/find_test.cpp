// SPDX-License-Identifier: GPL-2.0-or-later
// The index scans compare without branching, a word under a mask: which
// stored keys each typed key matches, at the edges of the fields, and that
// every match of a long index is kept in order across its blocks, and that
// scans running at once (on two threads, or one from inside another) keep
// to their own entries.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

#include "data/fileio.h"
#include "lookup/scan/find.h"

namespace {

// An index file holding entries, rewound.
template <class Entry>
FILE* index_of(const std::vector<Entry>& entries) {
    FILE* f = std::tmpfile();
    if (!entries.empty()) std::fwrite(entries.data(), sizeof(Entry), entries.size(), f);
    std::rewind(f);
    return f;
}

PinyinIndexEntry pinyin_entry(const char* stored, size_t bytes, int32_t offset) {
    PinyinIndexEntry e;
    std::memset(&e, 'x', sizeof e);  // filler and bytes past the NUL are never compared
    std::memcpy(e.pinyin, stored, bytes);
    e.coffset = offset;
    return e;
}

TEST(Find, PinyinComparesTheKeyAndItsNulOnly) {
    // Stored: "zhong" with its NUL, "zhongb", the nine letters "abcdefghi"
    // with no NUL, "abcdefgh" with its NUL in the ninth byte, and "a".
    const std::vector<PinyinIndexEntry> entries = {
        pinyin_entry("zhong", 6, 0),     pinyin_entry("zhongb", 7, 96),  pinyin_entry("abcdefghi", 9, 192),
        pinyin_entry("abcdefgh", 9, 288), pinyin_entry("a", 2, 384),
    };
    struct Case {
        const char *name, *key;
        std::vector<RecordOffset> expected;
    };
    const Case cases[] = {
        {"a whole reading", "zhong", {0}},
        {"a prefix is no match", "zhon", {}},
        {"a longer reading", "zhongb", {96}},
        {"one letter", "a", {384}},
        {"nine letters match a field with no NUL", "abcdefghi", {192}},
        {"eight letters match their NUL in the ninth byte", "abcdefgh", {288}},
        {"the ninth byte decides", "abcdefghj", {}},
        {"nothing stored starts so", "b", {}},
    };
    FILE* f = index_of(entries);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<RecordOffset> out;
        EXPECT_EQ(scan_pinyin(f, long(entries.size()), c.key, out), SCAN_COMPLETE);
        EXPECT_EQ(out, c.expected);
    }
    std::fclose(f);
}

TEST(Find, GbCodeComparesUpToTheKeysNul) {
    auto entry = [](uint8_t a, uint8_t b, uint8_t c, int32_t offset) {
        GbIndexEntry e;
        e.gbcode[0] = a, e.gbcode[1] = b, e.gbcode[2] = c;
        e.filler = 0xEE;  // never compared
        e.coffset = offset;
        return e;
    };
    const std::vector<GbIndexEntry> entries = {
        entry(0xD6, 0xD0, 0, 0), entry(0xD6, 0xD0, 0x41, 96), entry(0xD6, 0, 0x41, 192),
        entry(0, 0x41, 0x41, 288), entry(0xD6, 0xD1, 0, 384),
    };
    struct Case {
        const char* name;
        uint8_t code[2];
        std::vector<RecordOffset> expected;
    };
    const Case cases[] = {
        {"a whole code; a third byte is no match", {0xD6, 0xD0}, {0}},
        {"a first byte alone matches a code ending there", {0xD6, 0}, {192}},
        {"a first byte 0 matches the records without a code", {0, 0xD0}, {288}},
        {"the second byte decides", {0xD6, 0xD1}, {384}},
        {"no such code", {0xB0, 0xA1}, {}},
    };
    FILE* f = index_of(entries);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<RecordOffset> out;
        EXPECT_EQ(scan_gbcode(f, long(entries.size()), c.code, out), SCAN_COMPLETE);
        EXPECT_EQ(out, c.expected);
    }
    std::fclose(f);
}

TEST(Find, EveryMatchOfALongIndexInOrder) {
    // 100,003 entries, more than three blocks with a short last one; every
    // third has 8 strokes, and the last entry matches too.
    std::vector<StrokeIndexEntry> entries(100003);
    std::vector<RecordOffset> expected;
    for (size_t i = 0; i < entries.size(); ++i) {
        const bool match = i % 3 == 0 || i + 1 == entries.size();
        entries[i] = StrokeIndexEntry{int16_t(match ? 8 : 1 + i % 7), int32_t(i * 96)};
        if (match) expected.push_back(RecordOffset(i * 96));
    }
    FILE* f = index_of(entries);
    std::vector<RecordOffset> out;
    EXPECT_EQ(scan_stroke_count(f, long(entries.size()), 8, out), SCAN_COMPLETE);
    EXPECT_EQ(out, expected);
    // At most `records` entries are read.
    out.clear();
    scan_stroke_count(f, 4, 8, out);
    EXPECT_EQ(out, (std::vector<RecordOffset>{0, 3 * 96}));
    std::fclose(f);
}

// A read that fails part-way through an index (here its second block) ends
// the scan as failed, with what it had found, never as complete: the window
// and tlfind then say so instead of listing part of the matches as all.
TEST(Find, AReadFailingPartWayIsNoEnd) {
    std::vector<StrokeIndexEntry> entries(100003, StrokeIndexEntry{8, 0});
    FILE* f = index_of(entries);
    std::vector<RecordOffset> out;
    tl_fail_nth(3);  // the seek, the first block, then the second
    EXPECT_EQ(scan_stroke_count(f, long(entries.size()), 8, out), SCAN_FAILED);
    tl_fail_nth(0);
    EXPECT_EQ(out.size(), 32768u) << "the first block's matches stay";
    std::fclose(f);
}

// The files another scan reads from inside a seek report, and what it found.
FILE *inner_index, *inner_database;
std::vector<RecordOffset> inner_found;

void scan_inner_index(bool) { scan_stroke_order(inner_index, 1000, inner_database, "123", inner_found, nullptr); }

TEST(Find, AScanFromInsideAnotherLeavesItsEntriesAlone) {
    // The outer scan: 1000 records of "123", each with its index entry; the
    // seek report of record 0's read runs the same scan of another index,
    // whose entries all name record 0, before the outer scan goes on.
    constexpr int kRecords = 1000;
    FILE* database = std::tmpfile();
    std::vector<StrokeIndexEntry> outer, inner;
    std::vector<RecordOffset> expected;
    for (int i = 0; i < kRecords; ++i) {
        CharacterRecord r{};
        r.total_strokes = 3;
        std::memcpy(r.char_strokes, "123", 4);
        std::fwrite(&r, sizeof r, 1, database);
        outer.push_back(StrokeIndexEntry{3, int32_t(i * 96)});
        inner.push_back(StrokeIndexEntry{3, 0});
        if (i > 0) expected.push_back(RecordOffset(i * 96));
    }
    std::fflush(database);
    FILE* index = index_of(outer);
    inner_index = index_of(inner);
    inner_database = database;
    inner_found.clear();
    std::vector<RecordOffset> out;
    tl_fail_nth(3);  // the index's seek, its read, then record 0's read
    scan_stroke_order(index, kRecords, database, "123", out, scan_inner_index);
    tl_fail_nth(0);
    EXPECT_EQ(inner_found.size(), size_t(kRecords));
    EXPECT_EQ(out, expected);
    std::fclose(inner_index);
    std::fclose(index);
    std::fclose(database);
}

TEST(Find, ScansOnTwoThreadsAtOnce) {
    // Each thread has its own database and stroke index, of several blocks:
    // every record of the first matches "alpha" and 8 strokes, none of the
    // second does. Each thread checks its own results, scan after scan.
    constexpr int kRecords = 100000, kRounds = 20;
    struct Files {
        FILE *database, *index;
        std::vector<RecordOffset> expected;
        int wrong = 0;
    } files[2];
    for (int t = 0; t < 2; ++t) {
        FILE* database = std::tmpfile();
        std::vector<StrokeIndexEntry> entries;
        for (int i = 0; i < kRecords; ++i) {
            CharacterRecord r{};
            std::strcpy(r.char_means, t == 0 ? "alpha" : "beta");
            std::fwrite(&r, sizeof r, 1, database);
            entries.push_back(StrokeIndexEntry{int16_t(t == 0 ? 8 : 1), int32_t(i * 96)});
            if (t == 0) files[t].expected.push_back(RecordOffset(i * 96));
        }
        std::fflush(database);
        files[t].database = database;
        files[t].index = index_of(entries);
    }
    auto run = [&](Files& f) {
        for (int round = 0; round < kRounds; ++round) {
            std::vector<RecordOffset> by_count, by_word;
            scan_stroke_count(f.index, kRecords, 8, by_count);
            scan_english(f.database, "alpha", by_word);
            f.wrong += (by_count != f.expected) + (by_word != f.expected);
        }
    };
    std::thread second(run, std::ref(files[1]));
    run(files[0]);
    second.join();
    for (const Files& f : files) {
        EXPECT_EQ(f.wrong, 0);
        std::fclose(f.index);
        std::fclose(f.database);
    }
}

}  // namespace
