#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The pinyin route in the real window under Xvfb: Alt-P, type a reading, Enter,
# the grid of its two characters appears; a click on a cell shows that entry.
# Runs on a three-record dictionary written here whose 24-dot font gives each
# character a glyph of its own, so the screenshots tell which character a
# cell or the entry view shows. Skips (exit 77) when Xvfb or the tools are
# missing.
#   xvfb_lookup_test.sh BUILD_DIR SOURCE_DIR
set -uo pipefail
build=$(cd "${1:?build dir}" && pwd)
source=$(cd "${2:?source dir}" && pwd)
. "$source/tests/lib/xvfb.sh"
fail() { xvfb_fail "$@"; }

xvfb_need_tools
[ -x "$build/tarnelo" ] || fail "$build/tarnelo was not built"
xvfb_workdir xvfb-lookup
xvfb_shots_dir="$build/screens"

# ---- The dictionary: little-endian fields, text padded with NULs ------------
le16() { printf "\\x$(printf %02x $(($1 & 255)))\\x$(printf %02x $((($1 >> 8) & 255)))"; }
le32() { le16 $(($1 & 65535)); le16 $((($1 >> 16) & 65535)); }
text() { printf '%s' "$1"; head -c $(($2 - ${#1})) /dev/zero; }
byte() { printf "\\x$1"; }
# record RAD STROKES PINYIN MEANS TONE SEQUENCE B1 B2
record() {
    le16 "$1"; le16 "$2"; text "$3" 9; text "$4" 35; text "$5" 5; text "$6" 35
    byte "$7"; byte "$8"; byte 00; byte 00; le32 0
}
d="$work/dict"
mkdir -p "$d"
{
    record 2 4 zhong "middle; center" 1 2412 d6 d0
    record 30 3 kou mouth 3 241 bf da
    record 115 9 zhong "to plant" 4 312342512 d6 d6
} >"$d/tarnelo3.dat"
# The indexes in database order: entry k describes record k at offset 96k.
: >"$d/tlsc.idx"; : >"$d/tlrad.idx"; : >"$d/tlpy.idx"; : >"$d/tlgb.idx"
k=0
for r in "4 2 zhong d6 d0" "3 30 kou bf da" "9 115 zhong d6 d6"; do
    set -- $r
    { le16 "$1"; le32 $((k * 96)); } >>"$d/tlsc.idx"
    { le16 "$2"; le32 $((k * 96)); } >>"$d/tlrad.idx"
    { text "$3" 10; le32 $((k * 96)); } >>"$d/tlpy.idx"
    { byte "$4"; byte "$5"; byte 00; byte 00; le32 $((k * 96)); } >>"$d/tlgb.idx"
    k=$((k + 1))
done
for n in $(seq 214); do head -c 74 /dev/zero; le16 "$n"; done >"$d/tarnelo3.rad"
: >"$d/tarnelo.f16"; : >"$d/tlcombos.dat"; : >"$d/tlcombos.dex"

# ---- The 24-dot font: a glyph for each of the three codes ------------------
# Glyph rows are 3 bytes, most significant bit leftmost, set bit = ink: a frame
# of ink with the code's second byte in binary across its middle rows, so the
# three glyphs differ. Every other glyph of the file is blank.
glyph_rows() {   # glyph_rows B2: the 24 rows of the glyph, as hex, one a line
    local r
    for r in $(seq 0 23); do
        if [ "$r" -eq 0 ] || [ "$r" -eq 23 ]; then echo ffffff
        elif [ "$r" -ge 6 ] && [ "$r" -le 17 ]; then echo "80${1}01"
        else echo 800001
        fi
    done
}
f24_offset() { echo $(( ((0x$1 - 0xB0) * 94 + 0x$2 - 0xA1) * 72 + 0xEDF0 )); }
head -c $(( $(f24_offset d6 d6) + 72 )) /dev/zero >"$d/tarnelo.f24"
for code in "d6 d0" "bf da" "d6 d6"; do
    set -- $code
    glyph_rows "$2" | while read -r row; do printf "\\x${row:0:2}\\x${row:2:2}\\x${row:4:2}"; done |
        dd of="$d/tarnelo.f24" bs=1 seek="$(f24_offset "$1" "$2")" conv=notrunc 2>/dev/null
done

# The glyph of code B1 B2 as the screen shows it, 24x24 raw RGB in
# $work/glyph-B1B2.rgb: ink black, the rest of the cell white.
for code in "d6 d0" "d6 d6"; do
    set -- $code
    glyph_rows "$2" | while read -r row; do
        bits=$(( 0x$row ))
        for c in $(seq 23 -1 0); do
            if (( bits >> c & 1 )); then printf '\x00\x00\x00'; else printf '\xff\xff\xff'; fi
        done
    done >"$work/glyph-$1$2.rgb"
done

# shows_glyph NAME X Y CODE: the 24x24 area at (X, Y) of screenshot NAME is
# exactly the glyph of CODE (d6d0 or d6d6).
shows_glyph() {
    xvfb_last_seen="the glyph at ($2, $3) is not that of $4"
    "$XVFB_CONVERT" -size 640x480 -depth 8 "rgb:$work/$1.rgb" -crop "24x24+$2+$3" +repage \
        -depth 8 "rgb:$work/crop.rgb" 2>/dev/null &&
        cmp -s "$work/crop.rgb" "$work/glyph-$4.rgb"
}
# expect_glyph NAME X Y CODE WHAT: waits until it is so.
expect_glyph() { xvfb_wait "$1" "$5" shows_glyph "$2" "$3" "$4"; }
[ "$(stat -c %s "$d/tarnelo3.dat")" -eq 288 ] || fail "fixture record size is wrong"

# ---- The window ----------------------------------------------------------
xvfb_start 800x600
xvfb_launch "$d" "$build/tarnelo"
xvfb_find_window tarnelo

white='#FFFFFF'
dark_grey='#555555'
light_grey='#AAAAAA'

xvfb_expect_colour title 300 350 "$dark_grey"
xvfb_key space
xvfb_expect_colour lookup 300 200 "$dark_grey"

# Alt-P: the pads and the prompt; the pinyin, Enter: two cells in the grid.
xvfb_key alt+p
xvfb_expect_colour prompt 150 40 "$white"          # digit 0 of the digit pad
xvfb_type zhong
xvfb_key Return
# The results in index order: cell 0 (8, 32) is 中 (record 0), cell 1 below
# it is 种 (record 2).
expect_glyph grid 8 32 d6d0 "中 in cell 0"
expect_glyph grid 8 64 d6d6 "种 in cell 1"
xvfb_expect_colour grid 150 40 "$dark_grey"        # the pads are gone
xvfb_expect_colour grid 30 425 "$light_grey"       # no entry yet
xvfb_keep grid

# A click on cell 1 shows its entry: 种's glyph under "Character"; then a
# click on cell 0 shows 中's.
xvfb_click 20 76
expect_glyph entry 16 408 d6d6 "种's entry after a click on cell 1"
shows_glyph entry 8 32 d6d0 || xvfb_fail "the grid did not stay"
xvfb_keep entry
xvfb_click 20 44
expect_glyph entry0 16 408 d6d0 "中's entry after a click on cell 0"
xvfb_keep entry0

kill "$app_pid" 2>/dev/null
wait "$app_pid" 2>/dev/null
app_pid=""
echo "PASS: pinyin typed, grid of two, a click on each cell shows its own entry"
