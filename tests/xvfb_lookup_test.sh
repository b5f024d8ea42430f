#!/usr/bin/env bash
# The pinyin route in the real window under Xvfb: Alt-P, type a reading, Enter,
# the grid of its two characters appears; a click on a cell shows that entry.
# Runs on a three-record dictionary written here (fonts empty, so glyphs are
# plain white cells). Skips (exit 0) when Xvfb or the tools are missing.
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
: >"$d/tarnelo.f24"; : >"$d/tarnelo.f16"; : >"$d/tlcombos.dat"; : >"$d/tlcombos.dex"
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
xvfb_expect_colour grid 20 44 "$white"             # cell 0
xvfb_expect_colour grid 20 76 "$white"             # cell 1
xvfb_expect_colour grid 150 40 "$dark_grey"        # the pads are gone
xvfb_expect_colour grid 30 425 "$light_grey"       # no entry yet
xvfb_keep grid

# A click on cell 1 shows its entry: the glyph cell under "Character".
xvfb_click 20 76
xvfb_expect_colour entry 30 425 "$white"
xvfb_expect_colour entry 20 44 "$white"            # the grid stays
xvfb_keep entry

kill "$app_pid" 2>/dev/null
wait "$app_pid" 2>/dev/null
app_pid=""
echo "PASS: pinyin typed, grid of two, a click shows the entry"
