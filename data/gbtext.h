// SPDX-License-Identifier: GPL-2.0-or-later
// GB 2312 and UTF-8: the dictionary stores characters as GB 2312 codes, the
// desktop (clipboard, terminal) speaks UTF-8.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// A byte a GB 2312 code is made of. In a compound-word line such a byte
// starts a two-byte character; the bytes below 0xA1 (the console code page's
// letters u-umlaut 0x81, e-acute 0x82 among them) and 0xFF are one console
// character each.
constexpr bool gb_byte(uint8_t b) { return b >= 0xA1 && b <= 0xFE; }

// One GB 2312 character (two bytes 0xA1-0xFE) as UTF-8; "" when it names none.
std::string gb_to_utf8(uint8_t b1, uint8_t b2);
// The GB 2312 code of the first character of the UTF-8 text that has one
// (other characters are passed over); false when none does.
bool first_gb_character(const char* utf8, uint8_t code[2]);
// The GB 2312 code of text when it is exactly one character of GB 2312.
bool utf8_to_gb(const std::string& text, uint8_t code[2]);
