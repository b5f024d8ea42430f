// SPDX-License-Identifier: GPL-2.0-or-later
#include "ui/linereader.h"

#include <cstdlib>
#include <cstring>

#include "ui/glyphs.h"
#include "ui/keys.h"
#include "ui/mouse.h"
#include "ui/platform.h"
#include "ui/screen.h"
#include "ui/zones.h"

uint8_t entered_gbcode[3];

namespace {


char pinyin_text[10];  // the text read_pinyin returns; the caller copies it
char english_text[21]; // the text read_english returns

bool is_digit(unsigned char c) { return c >= '0' && c <= '9'; }
bool is_hex_letter(unsigned char c) { return c >= 'a' && c <= 'f'; }

void fold_to_lower(char* s) {
    for (; *s; ++s)
        if (*s >= 'A' && *s <= 'Z') *s = char(*s - 'A' + 'a');
}

// Moves the text position back over the n characters just entered, without
// erasing them: the next entry overwrites them.
void back_over(int n) {
    int row, col;
    get_text_position(&row, &col);
    col -= n;
    text_position(row, col < 1 ? 1 : col);
}

// One pad key: a 24-dot glyph at (x, y) whose zone, covering every cell the
// glyph touches, carries the code of the character the key types.
void draw_pad_key(uint16_t glyph, int x, int y, ZoneId id) {
    const uint8_t code[3] = {uint8_t(glyph >> 8), uint8_t(glyph & 0xFF), 0};
    draw_glyph24(code, y, x);
    zone_fill(int16_t(x / 8 + 1), int16_t(y / 16 + 1), int16_t((x + 24) / 8 + 1),
              int16_t((y + 24) / 16 + 1), id);
}

int hex_value(unsigned char c) { return is_digit(c) ? c - '0' : c - 'a' + 10; }

}  // namespace

void read_line(char* buffer, int maximum) {
    // A key pushed back before the call (the field editor's opening key)
    // survives the flush and is the first key read.
    flush_keys();
    text_cursor(true);
    int count = 0;
    for (;;) {
        // Clicks on pad keys and other dynamic cells arrive as keys; clicks on
        // the menu bar and fixed buttons (1-19) are dropped. A click on the
        // background needs nothing here: the pointer handler pushed Enter.
        wait_for_key_or_click([](ZoneId zone) {
            if (zone >= ZONE_FIRST_DYNAMIC) unread_key(zone);
        });
        int ch = read_key();
        if (ch == KEY_ENTER) {
            buffer[count] = 0;
            text_cursor(false);
            return;
        }
        if (ch == 0) {  // an extended key (Alt shortcuts, arrows): refused
            read_key();
            beep();
            continue;
        }
        if (ctrl_letter_byte(ch)) {
            beep();
            continue;
        }
        if (ch == '<') ch = KEY_BACKSPACE;
        if (ch == KEY_BACKSPACE) {
            if (count > 0) {
                int row, col;
                get_text_position(&row, &col);
                text_position(row, col - 1);
                out_char(' ');
                text_position(row, col - 1);
                --count;
            }
            continue;
        }
        if (count >= maximum) {
            beep();
            continue;
        }
        buffer[count++] = char(ch);
        out_char(ch);
    }
}

int16_t read_radical_number() {
    char text[5];
    for (;;) {
        read_line(text, 4);
        int n = int(std::strlen(text));
        bool valid = true;
        int value = 0;
        for (int i = 0; i < n; ++i) {
            if (!is_digit(static_cast<unsigned char>(text[i]))) valid = false;
            else value = value * 10 + (text[i] - '0');
        }
        if (valid && value < 215) return int16_t(value);
        beep();
        back_over(n);
    }
}

namespace {

// Reads the field until every character of it passes valid (an empty field
// passes); the text is folded to lower case first when fold is set. A refused
// text beeps, is blanked (one more cell than was typed, for the cursor) and
// is read again from the field's start.
template <class Valid>
void read_checked(char* text, int maximum, bool fold, Valid valid) {
    int start_row, start_col;
    get_text_position(&start_row, &start_col);
    for (;;) {
        read_line(text, maximum);
        if (fold) fold_to_lower(text);
        int n = int(std::strlen(text));
        bool ok = true;
        for (int i = 0; i < n; ++i) ok = ok && valid(static_cast<unsigned char>(text[i]));
        if (ok) break;
        beep();
        text_position(start_row, start_col);
        for (int i = 0; i <= n; ++i) out_char(' ');
        text_position(start_row, start_col);
    }
    text_cursor(false);
}

}  // namespace

const char* read_pinyin(int maximum) {
    if (maximum < 1) maximum = 1;
    if (maximum > 9) maximum = 9;
    read_checked(pinyin_text, maximum, true,
                 [](unsigned char c) { return (c >= 'a' && c <= 'z') || c == KEY_U_UMLAUT; });
    return pinyin_text;
}

const char* read_english() {
    read_checked(english_text, int(sizeof english_text) - 1, false, [](unsigned char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == ' ' || c == '-' || c == '\'';
    });
    return english_text;
}

int16_t ask_stroke_count() {
    draw_digit_pad();
    open_message_window();
    out_text("Enter the total number of character strokes or <Enter> to cancel: ");
    text_position(1, 67);
    char text[4];
    read_line(text, 3);
    return int16_t(std::atoi(text));
}

const uint8_t* read_gbcode() {
    if (menu_level == 1) {
        clear_upper_work();
        draw_digit_pad();
        draw_letter_pad();
        open_message_window();
        out_text("Enter the GuoBiao code or <Enter> to cancel: ");
        text_position(1, 46);
    }
    entered_gbcode[0] = entered_gbcode[1] = entered_gbcode[2] = 0;
    char text[6];
    int n;
    for (;;) {
        text[0] = 0;
        read_line(text, 5);
        fold_to_lower(text);
        n = int(std::strlen(text));
        if (n == 0 || std::strcmp(text, "0000") == 0) return entered_gbcode;
        bool valid = true;
        for (int i = 0; i < n; ++i) {
            unsigned char c = static_cast<unsigned char>(text[i]);
            if (!is_digit(c) && !is_hex_letter(c)) valid = false;
        }
        // The first and third characters name a byte above 0x9F: letters only.
        if (!is_hex_letter(static_cast<unsigned char>(text[0])) || n < 3 ||
            !is_hex_letter(static_cast<unsigned char>(text[2])))
            valid = false;
        if (valid) break;
        beep();
        back_over(n);
    }
    int digit[4] = {0, 0, 0, 0};
    for (int i = 0; i < 4 && i < n; ++i) digit[i] = hex_value(static_cast<unsigned char>(text[i]));
    entered_gbcode[0] = uint8_t(digit[0] * 16 + digit[1]);
    entered_gbcode[1] = uint8_t(digit[2] * 16 + digit[3]);
    entered_gbcode[2] = 0;
    return entered_gbcode;
}

void draw_letter_pad() {
    list_context = '#';
    mouse_hide();
    // a-z as full-width letters, then u-umlaut, whose key types 0x81; a new
    // row starts every 19 keys.
    for (int k = 0; k < 27; ++k) {
        int x = 15 + 32 * (k % 19), y = 64 + 32 * (k / 19);
        if (k < 26) draw_pad_key(uint16_t(0xA3E1 + k), x, y, ZoneId('a' + k));
        else draw_pad_key(0xA5FE, x, y, KEY_U_UMLAUT);
    }
    mouse_show();
}

void draw_digit_pad() {
    list_context = '#';
    mouse_hide();
    // 0-9 as full-width digits, then '<', which the line editor takes as backspace.
    for (int k = 0; k < 11; ++k) {
        int x = 143 + 32 * k, y = 32;
        if (k < 10) draw_pad_key(uint16_t(0xA3B0 + k), x, y, ZoneId('0' + k));
        else draw_pad_key(0xA3BC, x, y, ZoneId('<'));
    }
    mouse_show();
}

void linereader_reset() {
    std::memset(entered_gbcode, 0, sizeof entered_gbcode);
    std::memset(pinyin_text, 0, sizeof pinyin_text);
    std::memset(english_text, 0, sizeof english_text);
}
