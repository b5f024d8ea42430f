// STUB: to be replaced by the real implementation.
#include "ui/textentry.h"
uint8_t entered_gbcode[3];
void read_line(char* b, int) { b[0] = 0; }
int16_t read_radical_number() { return 0; }
const char* read_pinyin(int) { return ""; }
int16_t ask_stroke_count() { return 0; }
const uint8_t* read_gbcode() { entered_gbcode[0] = 0; return entered_gbcode; }
void draw_letter_pad() {}
void draw_digit_pad() {}
void textentry_reset() {}
