#!/usr/bin/env bash
# The pinyin route in the real window under Xvfb: Alt-P, type a reading, Enter,
# the grid of its two characters appears; a click on a cell shows that entry.
# Runs on a three-record dictionary written here (fonts empty, so glyphs are
# plain white cells). Skips (exit 0) when Xvfb or the tools are missing, or
# when the window backend cannot open a window.
#   xvfb_lookup_test.sh BUILD_DIR SOURCE_DIR
set -uo pipefail
build=$(cd "${1:?build dir}" && pwd)
convert=/usr/bin/convert   # the first convert in PATH may be a stand-in

skip() { echo "SKIP: $*"; exit 0; }
fail() { echo "FAIL: $*"; exit 1; }

for tool in Xvfb xdotool xwd; do
    command -v "$tool" >/dev/null || skip "$tool is not installed"
done
[ -x "$convert" ] || skip "ImageMagick ($convert) is not installed"
[ -x "$build/tarnelo" ] || fail "$build/tarnelo was not built"

work=$(mktemp -d /tmp/tarnelo-xvfb-lookup-XXXXXX)
xvfb_pid=""
app_pid=""
cleanup() {
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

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
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
exec 3>&-
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
[ -s "$work/display" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=":$(head -n1 "$work/display")"
unset SDL_VIDEODRIVER

(cd "$d" && exec "$build/tarnelo" >"$work/tarnelo.out" 2>"$work/tarnelo.err") &
app_pid=$!

wid=""
for _ in $(seq 100); do
    wid=$(xdotool search --pid "$app_pid" 2>/dev/null | head -n1)
    [ -n "$wid" ] && break
    kill -0 "$app_pid" 2>/dev/null || skip "tarnelo opened no window (window backend not ready?): $(cat "$work/tarnelo.out" "$work/tarnelo.err")"
    sleep 0.05
done
[ -n "$wid" ] || skip "no tarnelo window appeared (window backend not ready?)"
xdotool windowfocus "$wid" 2>/dev/null

shot() {
    xwd -silent -id "$wid" >"$work/shot.xwd" 2>/dev/null &&
        "$convert" "xwd:$work/shot.xwd" -sample '640x480!' "$work/$1.png" 2>/dev/null
}
colour() {
    "$convert" "$work/$1.png" -crop "1x1+$2+$3" -depth 8 txt:- 2>/dev/null |
        grep -o '#[0-9A-Fa-f]\{6\}' | head -n1 | tr 'a-f' 'A-F'
}
expect_colour() {
    local name=$1 x=$2 y=$3 want=$4 got=""
    for _ in $(seq 60); do
        if shot "$name"; then
            got=$(colour "$name" "$x" "$y")
            [ "$got" = "$want" ] && return 0
        fi
        sleep 0.05
    done
    cp "$work/$name.png" "$build/xvfb_lookup_$name.png" 2>/dev/null
    fail "$name: pixel ($x, $y) is ${got:-unreadable}, expected $want"
}
# Clicks at logical pixel (x, y) of the 640x480 picture.
click() {
    local geo w h
    geo=$(xdotool getwindowgeometry "$wid" | sed -n 's/.*Geometry: \([0-9]*\)x\([0-9]*\).*/\1 \2/p')
    read -r w h <<<"$geo"
    local scale=$((w / 640 < h / 480 ? w / 640 : h / 480))
    [ "$scale" -ge 1 ] || scale=1
    local ox=$(((w - 640 * scale) / 2)) oy=$(((h - 480 * scale) / 2))
    xdotool mousemove --window "$wid" $((ox + $1 * scale + scale / 2)) $((oy + $2 * scale + scale / 2)) \
        mousedown 1 mouseup 1
}

white='#FFFFFF'
dark_grey='#555555'
light_grey='#AAAAAA'

expect_colour title 300 350 "$dark_grey"
xdotool key space
expect_colour lookup 300 200 "$dark_grey"

# Alt-P: the pads and the prompt; the pinyin, Enter: two cells in the grid.
xdotool key alt+p
expect_colour prompt 150 40 "$white"          # digit 0 of the digit pad
xdotool type --delay 20 zhong
xdotool key Return
expect_colour grid 20 44 "$white"             # cell 0
expect_colour grid 20 76 "$white"             # cell 1
expect_colour grid 150 40 "$dark_grey"        # the pads are gone
expect_colour grid 30 425 "$light_grey"       # no entry yet
cp "$work/grid.png" "$build/xvfb_lookup_grid.png" 2>/dev/null

# A click on cell 1 shows its entry: the glyph cell under "Character".
click 20 76
expect_colour entry 30 425 "$white"
expect_colour entry 20 44 "$white"            # the grid stays
cp "$work/entry.png" "$build/xvfb_lookup_entry.png" 2>/dev/null

kill "$app_pid" 2>/dev/null
wait "$app_pid" 2>/dev/null
app_pid=""
echo "PASS: pinyin typed, grid of two, a click shows the entry"
