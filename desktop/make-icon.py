#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-2.0-or-later
"""Draws the desktop icon from the program's own title glyphs.

    make-icon.py FONT24 OUT_DIR

Reads the four title characters 汉英字典 from the 24-dot font file (72 bytes per
glyph, rows A1-A9 first, then rows B0 onward at 0xEDF0) and writes
tarnelo-64.png and tarnelo-128.png: the characters black on white squares, two
by two, on the dark grey of the title screen. The 128-pixel icon is the 64-pixel
one doubled, so the bitmap glyphs stay sharp. Standard library only.
"""
import struct
import sys
import zlib

TITLE = [(0xBA, 0xBA), (0xD3, 0xA2), (0xD7, 0xD6), (0xB5, 0xE4)]  # 汉 英 字 典
DARK_GREY = (0x55, 0x55, 0x55)
WHITE = (0xFF, 0xFF, 0xFF)
BLACK = (0x00, 0x00, 0x00)
YELLOW = (0xFF, 0xFF, 0x55)


def glyph_offset(b1, b2):
    if b1 < 0xB0:
        return ((b1 - 0xA1) * 94 + (b2 - 0xA1)) * 72
    return ((b1 - 0xB0) * 94 + (b2 - 0xA1)) * 72 + 0xEDF0


def read_glyph(font, code):
    off = glyph_offset(*code)
    bits = font[off:off + 72]
    if len(bits) != 72:
        sys.exit("make-icon: the font file holds no glyph for %02x%02x" % code)
    return [[(bits[3 * r + c // 8] >> (7 - c % 8)) & 1 for c in range(24)] for r in range(24)]


def draw_icon(font):
    size = 64
    img = [[DARK_GREY] * size for _ in range(size)]
    # A one-pixel yellow frame, as the title's text box is written in yellow.
    for i in range(size):
        img[0][i] = img[size - 1][i] = img[i][0] = img[i][size - 1] = YELLOW
    # Tiles of 26 pixels (glyph and a white border of 1), 2 apart, margin 5.
    for n, code in enumerate(TITLE):
        glyph = read_glyph(font, code)
        top = 5 + 28 * (n // 2)
        left = 5 + 28 * (n % 2)
        for y in range(26):
            for x in range(26):
                ink = 0 < y < 25 and 0 < x < 25 and glyph[y - 1][x - 1]
                img[top + y][left + x] = BLACK if ink else WHITE
    return img


def doubled(img):
    out = []
    for row in img:
        wide = [p for p in row for _ in range(2)]
        out.append(wide)
        out.append(list(wide))
    return out


def write_png(path, img):
    height, width = len(img), len(img[0])
    raw = b"".join(b"\x00" + bytes(c for p in row for c in p) for row in img)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: make-icon.py FONT24 OUT_DIR")
    with open(sys.argv[1], "rb") as f:
        font = f.read()
    icon = draw_icon(font)
    write_png(sys.argv[2] + "/tarnelo-64.png", icon)
    write_png(sys.argv[2] + "/tarnelo-128.png", doubled(icon))


if __name__ == "__main__":
    main()
