// SPDX-License-Identifier: GPL-2.0-or-later
// The line editor every typed input goes through, the four fields built on it
// and the two on-screen key pads whose keys type by click.
#pragma once
#include <cstdint>

extern uint8_t entered_gbcode[3];  // filled and returned by read_gbcode

void read_line(char* buffer, int maximum);  // buffer holds maximum + 1 bytes
int16_t read_radical_number();              // 0-214, 0 for an empty entry
// Lower case, 0x81 = u-umlaut; at most maximum letters (the editor passes 8,
// which is what char_pinyin holds). The caller copies the text.
const char* read_pinyin(int maximum = 9);
// An English word or phrase: up to 20 letters, blanks, hyphens, apostrophes.
const char* read_english();
int16_t ask_stroke_count();                 // digit pad, prompt, 0 cancels
const uint8_t* read_gbcode();               // entered_gbcode; empty for "" or "0000"
void draw_letter_pad();
void draw_digit_pad();

void linereader_reset();
