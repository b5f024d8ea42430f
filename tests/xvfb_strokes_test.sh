#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Looks up 木 by drawing in the real window: four strokes dragged with xdotool
# under Xvfb, then eXit/done; the screenshot must show 木's glyph, in its grid
# cell or in the entry view, pixel for pixel as the 24-dot font has it.
# Usage: xvfb_strokes_test.sh BUILD_DIR SOURCE_DIR. Skips (exit 77) when the
# tools or the bundled dictionary are not there.
set -uo pipefail
build=$(cd "$1" && pwd)
source=$(cd "$2" && pwd)
. "$source/tests/lib/xvfb.sh"

xvfb_bundled xvfb-strokes python3
xvfb_start 1600x1200
xvfb_launch "$work/dict" "$build/tarnelo"
xvfb_find_window tarnelo

# Red trace pixels of colour 4 near (x, y) of screenshot $1.
red_near() { xvfb_region_has "$1" $(( $2 - 1 )) $(( $3 - 1 )) 3 3 '#AA0000'; }

xvfb_expect_colour title 300 350 '#555555'
xvfb_click 300 300          # the title screen gives way to the lookup menu
xvfb_expect_colour menu 10 390 '#AAAAAA'
xvfb_click 200 8            # Drawing
xvfb_expect_colour pad 470 170 '#AAAAAA'
xvfb_drag 420 120 520 120   # 一  1
xvfb_drag 470 70 470 270    # 丨  2
xvfb_drag 465 140 395 220   # 丿  3
xvfb_drag 475 140 545 220   # 丶  4
# The last stroke's trace is drawn when its release has been handled.
xvfb_wait strokes_drawn "the fourth stroke's trace" red_near 511 178
xvfb_keep strokes_drawn
xvfb_click 540 328          # eXit/done
xvfb_expect_colour strokes_found 470 170 '#555555'   # the pad is gone

# The traces of the drawn screen; then, polled until the results are drawn,
# 木's glyph on the found screen.
check() {
    python3 - "$work/dict" "$work/strokes_drawn.rgb" "$work/$1.rgb" <<'PY'
import struct, sys
dict_dir, drawn_rgb, found_rgb = sys.argv[1:4]

def pixels(rgb):
    raw = open(rgb, "rb").read()
    assert len(raw) == 640 * 480 * 3, len(raw)
    return lambda x, y: raw[(y * 640 + x) * 3:(y * 640 + x) * 3 + 3]

def red(p): return p[0] > 100 and p[1] < 80 and p[2] < 80

# The traces: each stroke's middle, three pixels above the pointer (drawing
# origin at screen pixel (1, 1)).
px = pixels(drawn_rgb)
for (x, y) in [(470, 120), (470, 200), (430, 180), (510, 180)]:
    hit = any(red(px(x + 1 + dx, y - 2 + dy)) for dx in (-1, 0, 1) for dy in (-1, 0, 1))
    assert hit, f"no red trace near ({x},{y}): {px(x + 1, y - 2)}"

# Which records the drawn sequence finds, in index order, and 木's place.
db = open(f"{dict_dir}/tarnelo3.dat", "rb").read()
sc = open(f"{dict_dir}/tlsc.idx", "rb").read()
found = []
for k in range(len(sc) // 6):
    total, coffset = struct.unpack_from("<hi", sc, k * 6)
    if total != 4 or coffset < 0 or coffset % 96 or coffset + 96 > len(db):
        continue
    rec = db[coffset:coffset + 96]
    if rec[53:88].split(b"\0")[0] == b"1234":
        found.append((coffset, rec[88:90]))
codes = [c for _, c in found]
assert b"\xc4\xbe" in codes, "the dictionary has no 木 with 1234"
i = codes.index(b"\xc4\xbe")

f24 = open(f"{dict_dir}/tarnelo.f24", "rb").read()
off = ((0xC4 - 0xB0) * 94 + (0xBE - 0xA1)) * 72 + 0xEDF0
glyph = f24[off:off + 72]
if len(found) == 1:
    x0, y0 = 16, 408                              # the entry view
else:
    assert i < 180, f"木 is result {i}, beyond the grid"
    x0, y0 = 8 + 32 * (i // 11), 32 + 32 * (i % 11)   # its grid cell
px = pixels(found_rgb)
bad = 0
for r in range(24):
    bits = int.from_bytes(glyph[3 * r:3 * r + 3], "big")
    for c in range(24):
        ink = bits >> (23 - c) & 1
        want = b"\x00\x00\x00" if ink else b"\xff\xff\xff"
        if px(x0 + c, y0 + r) != want:
            bad += 1
assert bad == 0, f"木's glyph at ({x0},{y0}) differs in {bad} pixels ({len(found)} results)"
print(f"OK: 木 found by drawing: result {i + 1} of {len(found)}, glyph at ({x0},{y0})")
PY
}
quiet_check() { check "$1" >/dev/null 2>&1; }
xvfb_wait strokes_found "木's glyph on the screen" quiet_check
xvfb_keep strokes_found
check strokes_found
