#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-2.0-or-later
"""Converts an 8x16 PSF1 console font of 256 glyphs into ui/font8x16.inc:
256 glyphs x 16 bytes, one byte a pixel row, bit 7 leftmost.

    python3 tools/psf2cpp.py /usr/share/consolefonts/default8x16.psf.gz > ui/font8x16.inc
"""
import gzip
import sys

path = sys.argv[1]
data = gzip.open(path).read() if path.endswith(".gz") else open(path, "rb").read()
if data[0:2] != b"\x36\x04":
    sys.exit("not a PSF1 font")
mode, height = data[2], data[3]
if height != 16:
    sys.exit("glyphs are %d rows high, not 16" % height)
glyphs = data[4:4 + 256 * 16]
if len(glyphs) != 256 * 16:
    sys.exit("fewer than 256 glyphs")
print("// The 8x16 console font in CP437 order: 256 glyphs of 16 bytes, bit 7 leftmost.")
print("// Converted by tools/psf2cpp.py from default8x16.psf.gz of Debian's console-data")
print("// package, distributed under the GNU General Public License version 2 (see ui/FONT-NOTICE).")
for g in range(256):
    row = glyphs[g * 16:(g + 1) * 16]
    print("    " + ", ".join("0x%02x" % b for b in row) + ",  // %d" % g)
