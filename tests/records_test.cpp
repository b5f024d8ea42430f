// SPDX-License-Identifier: GPL-2.0-or-later
// The on-disk record layouts: bytes as they lie in the files, written out by
// hand, read into each record type and written back unchanged. Catches a
// field at the wrong offset, a wrong width or signedness, and a missing or
// extra filler byte.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "data/records.h"
#include "tests/support/fixture.h"

namespace {


// A text field of width bytes: the text, then zeros.
std::string text(const char* s, size_t width) {
    std::string out(s);
    // Short text is padded with zeros, so "l\x81" at width 9 gives two bytes and seven zeros. Text
    // longer than width would be cut, and text of exactly width would have no terminator, which
    // EXPECT_STREQ relies on.
    out.resize(width, '\0');
    return out;
}

// T must be trivially copyable, since its bytes are overwritten directly. The size check is an
// EXPECT because a gtest ASSERT can't be used in a function that returns a value.
template <class T>
T load(const std::string& bytes) {
    T v;
    EXPECT_EQ(bytes.size(), sizeof v);
    std::memcpy(&v, bytes.data(), sizeof v);
    return v;
}

// Copies the whole object with an explicit length, so embedded zeros and filler bytes reach the
// comparison too.
template <class T>
std::string store(const T& v) {
    return std::string(reinterpret_cast<const char*>(&v), sizeof v);
}

TEST(Records, LayoutsRoundTripThroughFileBytes) {
    {
        SCOPED_TRACE("CharacterRecord");
        // 96 bytes: 2 + 2 + 9 + 35 + 5 + 35 + 3, one filler, then 4. The filler at offset 91 is
        // EE, not zero, and no field check looks at it; only the round trip at the end covers it.
        const std::string bytes = hex("D600 FFFF") + text("l\x81", 9) + text("green", 35) +
                                  text("4", 5) + text("1234512345", 35) + hex("C2CC00 EE 78563412");
        auto r = load<CharacterRecord>(bytes);
        EXPECT_EQ(int(r.rad_num), 214);
        // FFFF reads as -1 only if the field is a signed 16-bit number; unsigned it would be
        // 65535.
        EXPECT_EQ(int(r.total_strokes), -1);
        EXPECT_STREQ(r.char_pinyin, "l\x81");
        EXPECT_STREQ(r.char_means, "green");
        EXPECT_STREQ(r.char_tone, "4");
        EXPECT_STREQ(r.char_strokes, "1234512345");
        EXPECT_EQ(r.gbcode[0], 0xC2);
        EXPECT_EQ(r.gbcode[1], 0xCC);
        EXPECT_EQ(r.gbcode[2], 0);
        EXPECT_EQ(int(r.combo1), 0x12345678);
        EXPECT_EQ(store(r), bytes);
    }
    {
        SCOPED_TRACE("StrokeIndexEntry");
        // Six bytes, so the 4-byte offset starts at 2 with no alignment padding. Low byte first,
        // A0FFFFFF is 0xFFFFFFA0, or -96 when signed.
        const std::string bytes = hex("0C00 A0FFFFFF");
        auto e = load<StrokeIndexEntry>(bytes);
        EXPECT_EQ(int(e.total_strokes), 12);
        EXPECT_EQ(int(e.coffset), -96);
        EXPECT_EQ(store(e), bytes);
    }
    {
        SCOPED_TRACE("RadicalIndexEntry");
        const std::string bytes = hex("D600 00600000");
        auto e = load<RadicalIndexEntry>(bytes);
        EXPECT_EQ(int(e.radical), 214);
        EXPECT_EQ(int(e.coffset), 0x6000);
        EXPECT_EQ(store(e), bytes);
    }
    {
        SCOPED_TRACE("PinyinIndexEntry");
        // The lone 00 after the nine text bytes is filler, which puts the offset at byte 10.
        const std::string bytes = text("zhuang", 9) + hex("00 C0000000");
        auto e = load<PinyinIndexEntry>(bytes);
        EXPECT_STREQ(e.pinyin, "zhuang");
        EXPECT_EQ(int(e.coffset), 192);
        EXPECT_EQ(store(e), bytes);
    }
    {
        SCOPED_TRACE("GbIndexEntry");
        const std::string bytes = hex("B0A100 00 20030000");
        auto e = load<GbIndexEntry>(bytes);
        EXPECT_EQ(e.gbcode[0], 0xB0);
        EXPECT_EQ(e.gbcode[1], 0xA1);
        EXPECT_EQ(int(e.coffset), 800);
        EXPECT_EQ(store(e), bytes);
    }
    {
        SCOPED_TRACE("RadicalChartEntry");
        std::string bitmap(72, '\0');
        bitmap[0] = char(0x80);   // top row, leftmost pixel
        bitmap[71] = char(0x01);  // bottom row, rightmost pixel
        // Low byte first, 3412 is 0x1234 and 0900 is 9; differing values expose swapped fields.
        const std::string bytes = bitmap + hex("3412 0900");
        auto e = load<RadicalChartEntry>(bytes);
        EXPECT_EQ(e.chart_bitmap[0], 0x80);
        EXPECT_EQ(e.chart_bitmap[71], 0x01);
        EXPECT_EQ(int(e.chart_reserved), 0x1234);
        EXPECT_EQ(int(e.chart_radical), 9);
        EXPECT_EQ(store(e), bytes);
    }
    {
        SCOPED_TRACE("ComboRecord");
        const std::string line = std::string("\xD6\xD0\xB9\xFA zhong1guo2 China") + std::string(18, ' ');
        const std::string bytes = hex("60000000") + line + std::string(1, '\0');
        // 4 + 1 + 10 + 1 + 5 characters and 18 spaces make 39; the added zero fills the 40th byte,
        // giving a 44-byte record.
        ASSERT_EQ(line.size(), 39u);
        auto c = load<ComboRecord>(bytes);
        EXPECT_EQ(int(c.indexer), 96);
        EXPECT_EQ(c.combotext[0], 0xD6);
        EXPECT_EQ(c.combotext[4], ' ');
        EXPECT_EQ(c.combotext[38], ' ');
        EXPECT_EQ(c.combotext[39], 0);
        EXPECT_EQ(store(c), bytes);
    }
    {
        SCOPED_TRACE("ComboIndexEntry");
        const std::string bytes = hex("2C000000 C0000000");
        auto e = load<ComboIndexEntry>(bytes);
        EXPECT_EQ(int(e.combodexoffset), 44);
        EXPECT_EQ(int(e.coffset), 192);
        EXPECT_EQ(store(e), bytes);
    }
}

}  // namespace
