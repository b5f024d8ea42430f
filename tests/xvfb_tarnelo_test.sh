#!/usr/bin/env bash
# The real window under Xvfb: tarnelo on a copy of the bundled dictionary (with
# indexes made by the built tlredex) shows the title screen, a key brings the
# lookup screen, ESC returns to the title and a second ESC ends the program with
# status 1. Skips (exit 0) when Xvfb or the tools are missing.
#   xvfb_tarnelo_test.sh BUILD_DIR SOURCE_DIR
set -uo pipefail
build=$(cd "${1:?build dir}" && pwd)
source=$(cd "${2:?source dir}" && pwd)
convert=/usr/bin/convert   # the first convert in PATH may be a stand-in

skip() { echo "SKIP: $*"; exit 0; }
fail() { echo "FAIL: $*"; exit 1; }

for tool in Xvfb xdotool xwd; do
    command -v "$tool" >/dev/null || skip "$tool is not installed"
done
[ -x "$convert" ] || skip "ImageMagick ($convert) is not installed"
[ -x "$build/tarnelo" ] || fail "$build/tarnelo was not built"
[ -x "$build/tlredex" ] || fail "$build/tlredex was not built"
[ -e "$source/dict/tarnelo3.dat" ] || skip "no bundled dictionary in $source/dict"

work=$(mktemp -d /tmp/tarnelo-xvfb-XXXXXX)
xvfb_pid=""
app_pid=""
cleanup() {
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

mkdir -p "$work/dict"
for f in tarnelo3.dat tarnelo3.rad tarnelo.f24 tarnelo.f16 tlcombos.dat; do
    [ -e "$source/dict/$f" ] && cp "$source/dict/$f" "$work/dict/$f"
done
(cd "$work/dict" && "$build/tlredex" >"$work/tlredex.log" 2>&1) ||
    fail "tlredex failed: $(cat "$work/tlredex.log")"

# A free display, chosen by Xvfb itself.
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
exec 3>&-
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
[ -s "$work/display" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=":$(head -n1 "$work/display")"
unset SDL_VIDEODRIVER

(cd "$work/dict" && exec "$build/tarnelo" >"$work/tarnelo.out" 2>"$work/tarnelo.err") &
app_pid=$!

wid=""
for _ in $(seq 100); do
    wid=$(xdotool search --pid "$app_pid" 2>/dev/null | head -n1)
    [ -n "$wid" ] && break
    kill -0 "$app_pid" 2>/dev/null || fail "tarnelo ended at start: $(cat "$work/tarnelo.err")"
    sleep 0.05
done
[ -n "$wid" ] || fail "no tarnelo window appeared"
xdotool windowfocus "$wid" 2>/dev/null

# The window's picture scaled back to 640x480 logical pixels.
shot() {
    xwd -silent -id "$wid" >"$work/shot.xwd" 2>/dev/null &&
        "$convert" "xwd:$work/shot.xwd" -sample '640x480!' "$work/$1.png" 2>/dev/null
}
# The colour of logical pixel (x, y) of a screenshot, as #RRGGBB.
colour() {
    "$convert" "$work/$1.png" -crop "1x1+$2+$3" -depth 8 txt:- 2>/dev/null |
        grep -o '#[0-9A-Fa-f]\{6\}' | head -n1 | tr 'a-f' 'A-F'
}
# Waits until pixel (x, y) shows the colour wanted (the program draws at its
# own pace); fails with the last colour seen.
expect_colour() {
    local name=$1 x=$2 y=$3 want=$4 got=""
    for _ in $(seq 60); do
        if shot "$name"; then
            got=$(colour "$name" "$x" "$y")
            [ "$got" = "$want" ] && return 0
        fi
        sleep 0.05
    done
    cp "$work/$name.png" "$build/xvfb_$name.png" 2>/dev/null
    fail "$name: pixel ($x, $y) is ${got:-unreadable}, expected $want"
}

dark_grey='#555555'
light_grey='#AAAAAA'
black='#000000'

# Title: dark grey background; (300, 200) lies in the black text box.
expect_colour title 300 350 "$dark_grey"
expect_colour title 300 200 "$black"
cp "$work/title.png" "$build/xvfb_title.png" 2>/dev/null

xdotool key space
expect_colour lookup 300 200 "$dark_grey"
expect_colour lookup 10 390 "$light_grey"

xdotool key Escape
expect_colour title_again 300 200 "$black"

xdotool key Escape
status=""
for _ in $(seq 100); do
    if ! kill -0 "$app_pid" 2>/dev/null; then
        wait "$app_pid"
        status=$?
        break
    fi
    sleep 0.05
done
app_pid_was=$app_pid
app_pid=""
[ -n "$status" ] || { kill "$app_pid_was" 2>/dev/null; fail "ESC on the title screen did not end tarnelo"; }
[ "$status" -eq 1 ] || fail "tarnelo ended with status $status, expected 1"
echo "PASS: title, lookup screen, back to the title, ended with status 1"
