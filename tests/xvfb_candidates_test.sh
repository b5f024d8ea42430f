#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Drawing in the real window under Xvfb, in the wrong order: the three
# strokes of 口 dragged bottom first, then the left side, then the top with
# the right side; 口 stands among the candidate cells left of the pad before
# anything is pressed, and a click on it opens its entry. In the edit menu
# the pad shows no candidates.
#   xvfb_candidates_test.sh BUILD_DIR SOURCE_DIR
set -uo pipefail
build=$(cd "${1:?build dir}" && pwd)
source=$(cd "${2:?source dir}" && pwd)
. "$source/tests/lib/xvfb.sh"

xvfb_bundled xvfb-candidates python3
[ -f "$work/dict/tarnelo3.shp" ] || xvfb_fail "the bundled dictionary has no tarnelo3.shp"

# drag_path X1 Y1 X2 Y2 ...: one left-button drag through the corners given,
# four motions between each two.
drag_path() {
    local args=() p i
    local -a xy=("$@")
    read -r -a p <<<"$(xvfb_xy "${xy[0]}" "${xy[1]}")"
    args+=(mousemove --window "$wid" "${p[0]}" "${p[1]}" mousedown 1)
    for ((k = 2; k < ${#xy[@]}; k += 2)); do
        for ((i = 1; i <= 4; i++)); do
            read -r -a p <<<"$(xvfb_xy $(( xy[k - 2] + (xy[k] - xy[k - 2]) * i / 4 )) \
                                     $(( xy[k - 1] + (xy[k + 1] - xy[k - 1]) * i / 4 )))"
            args+=(mousemove --window "$wid" "${p[0]}" "${p[1]}")
        done
    done
    args+=(mouseup 1)
    xdotool "${args[@]}"
}
draw_kou_out_of_order() {
    drag_path 430 220 550 220          # 一, the bottom
    drag_path 430 100 430 220          # 丨, the left side
    drag_path 430 100 550 100 550 220  # 𠃍, the top and the right side
}

# kou_cell SHOT: the candidate cell (0-19) that shows 口 exactly as the 24-dot
# font has it, on standard output; fails when none does.
kou_cell() {
    python3 - "$work/dict/tarnelo.f24" "$work/$1.rgb" <<'PY'
import sys
font, shot = sys.argv[1:3]
raw = open(shot, "rb").read()
glyph = open(font, "rb").read()[((0xBF - 0xB0) * 94 + (0xDA - 0xA1)) * 72 + 0xEDF0:][:72]
px = lambda x, y: raw[(y * 640 + x) * 3:(y * 640 + x) * 3 + 3]
for i in range(20):
    x0, y0 = 8 + 32 * (i % 10), 32 + 32 * (i // 10)
    if all(px(x0 + c, y0 + r) == (b"\0\0\0" if glyph[3 * r + c // 8] >> (7 - c % 8) & 1 else b"\xff\xff\xff")
           for r in range(24) for c in range(24)):
        print(i)
        sys.exit(0)
sys.exit(1)
PY
}
caption() { xvfb_region_has "$1" 8 16 300 16 '#FFFF55'; }
kou_among() { caption "$1" && kou_cell "$1" >/dev/null; }

xvfb_start 800x600
xvfb_launch "$work/dict" "$build/tarnelo"
xvfb_find_window tarnelo
xvfb_expect_colour title 300 350 '#555555'
xvfb_click 300 300                   # the lookup menu
xvfb_expect_colour menu 10 390 '#AAAAAA'
xvfb_click 200 8                     # Drawing
xvfb_expect_colour pad 470 170 '#AAAAAA'
draw_kou_out_of_order
xvfb_wait candidates "口 among the candidates" kou_among
xvfb_keep candidates
cell=$(kou_cell candidates)
xvfb_click $(( 8 + 32 * (cell % 10) + 12 )) $(( 32 + 32 * (cell / 10) + 12 ))
entry_of_kou() { xvfb_region_has "$1" 16 408 24 24 '#000000' && [ "$(xvfb_pixel "$1" 470 170)" = '#AAAAAA' ]; }
xvfb_wait kou_entry "the entry of 口 below the pad" entry_of_kou
xvfb_keep kou_entry

# The edit menu for 口, strOkes: the pad again, and no candidates.
xvfb_key alt+e
xvfb_wait edit_menu "the edit menu" xvfb_region_has 24 0 32 16 '#FF5555'
xvfb_key alt+o
xvfb_expect_colour edit_pad 470 170 '#AAAAAA'
draw_kou_out_of_order
# The third class under the pad: the last stroke's release was handled.
third_class() { xvfb_region_has "$1" 400 336 8 16 '#FF5555'; }
xvfb_wait edit_drawn "the third stroke's class" third_class
xvfb_keep edit_drawn
! caption edit_drawn || xvfb_fail "candidates shown in the edit menu"
xvfb_key Escape Escape Escape
xvfb_wait_end "ESC up to the end"
echo "PASS: 口 drawn out of order is among the candidates, its click opens the entry; none in the edit menu"
