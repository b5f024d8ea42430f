#!/usr/bin/env bash
# The window backend under Xvfb at scale 2: the demo draws a known picture;
# clicks at the screen's corners reach the pointer handler as cells (1,1) and
# (30,80); a drag arrives as press, movements with the button held, release;
# typed keys arrive as PC keyboard bytes; a screenshot sampled back to 640x480
# equals the picture the demo composed. Skips (exit 0) only without Xvfb.
#   xvfb_platform_test.sh BUILD_DIR SOURCE_DIR
set -uo pipefail
build=$(cd "${1:?build dir}" && pwd)
convert=/usr/bin/convert   # the first convert in PATH may be a stand-in

skip() { echo "SKIP: $*"; exit 0; }
fail() { echo "FAIL: $*"; [ -e "$work/log" ] && sed 's/^/  log: /' "$work/log"; exit 1; }

command -v Xvfb >/dev/null || skip "Xvfb is not installed"
work=$(mktemp -d /tmp/tarnelo-platform-XXXXXX)
for tool in xdotool xwd; do command -v "$tool" >/dev/null || fail "$tool is not installed"; done
[ -x "$convert" ] || fail "ImageMagick ($convert) is not installed"
demo="$build/tests/platform_demo"
[ -x "$demo" ] || fail "$demo was not built"

xvfb_pid=""
demo_pid=""
cleanup() {
    [ -n "$demo_pid" ] && kill "$demo_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
exec 3>&-
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
[ -s "$work/display" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=":$(head -n1 "$work/display")"
unset SDL_VIDEODRIVER

"$demo" "$work/log" "$work/dump.ppm" 2>"$work/demo.err" &
demo_pid=$!

# Waits until the log has a line matching $1 (an extended regular expression).
wait_log() {
    for _ in $(seq 200); do
        grep -Eq "$1" "$work/log" 2>/dev/null && return 0
        kill -0 "$demo_pid" 2>/dev/null || fail "demo ended: $(cat "$work/demo.err")"
        sleep 0.025
    done
    fail "no log line /$1/"
}
wait_log '^ready$'
wid=$(xdotool search --pid "$demo_pid" 2>/dev/null | head -n1)
[ -n "$wid" ] || fail "no window"
eval "$(xdotool getwindowgeometry --shell "$wid")"
[ "$WIDTH" = 1280 ] && [ "$HEIGHT" = 960 ] || fail "window is ${WIDTH}x${HEIGHT}, want scale 2 on 1600x1200"
xdotool windowfocus --sync "$wid" 2>/dev/null || xdotool windowfocus "$wid"
s=2

# Logical pixel (x, y) in window coordinates: the last screen pixel of the
# 2x2 block, so a mapping that rounds wrongly shows.
wx() { echo $(( $1 * s + s - 1 )); }

xdotool mousemove --window "$wid" 0 0 mousedown 1 mouseup 1
wait_log '^ptr 4 0 0 0 1 1 1$'
grep -q '^ptr 2 1 0 0 1 1 1$' "$work/log" || fail "press at (0,0) is not cell (1,1) zone 1"
xdotool mousemove --window "$wid" "$(wx 639)" "$(wx 479)" mousedown 1 mouseup 1
wait_log '^ptr 4 0 639 479 30 80 2$'
grep -q '^ptr 2 1 639 479 30 80 2$' "$work/log" || fail "press at (639,479) is not cell (30,80) zone 2"

# A drag: every point arrives, in order, with the button held.
: >"$work/drag.want"
xdotool mousemove --window "$wid" "$(wx 100)" "$(wx 200)" mousedown 1
echo "ptr 2 1 100 200" >>"$work/drag.want"
for p in "110 205" "125 215" "140 230" "141 231"; do
    set -- $p
    xdotool mousemove --window "$wid" "$(wx "$1")" "$(wx "$2")"
    echo "ptr 1 1 $1 $2" >>"$work/drag.want"
done
xdotool mouseup 1
echo "ptr 4 0 141 231" >>"$work/drag.want"
wait_log '^ptr 4 0 141 231 '
sed -n '/^ptr 2 1 100 200 /,/^ptr 4 0 141 231 /p' "$work/log" | cut -d' ' -f1-5 >"$work/drag.got"
diff "$work/drag.want" "$work/drag.got" >"$work/drag.diff" || fail "drag: $(cat "$work/drag.diff")"

# Keys: text, Alt+letter (its text dropped), arrows, pages, keypad, u-umlaut, Enter.
xdotool type --delay 30 'aB'
xdotool key --delay 30 alt+x Up Next KP_Prior udiaeresis Tab BackSpace Return
wait_log '^key 13$'
want="97 66 0 45 0 72 0 81 0 73 129 9 8 13"
got=$(grep '^key ' "$work/log" | cut -d' ' -f2 | tr '\n' ' ' | sed 's/ $//')
[ "$got" = "$want" ] || fail "keys: got '$got', want '$want'"

# The screen, pointer hidden: the window's content sampled back to 640x480
# equals the composed picture.
xdotool key d
wait_log '^dumped$'
sleep 0.2
xwd -root -silent >"$work/shot.xwd" || fail "xwd failed"
"$convert" "$work/shot.xwd" -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage -sample 640x480\! \
    -depth 8 "rgb:$work/shot.rgb" || fail "convert of the screenshot failed"
"$convert" "$work/dump.ppm" -depth 8 "rgb:$work/dump.rgb" || fail "convert of the dump failed"
cmp -s "$work/shot.rgb" "$work/dump.rgb" || {
    "$convert" "$work/shot.xwd" -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$build/xvfb_platform_shot.png"
    fail "screenshot differs from the composed picture (see $build/xvfb_platform_shot.png)"
}

xdotool key Escape
for _ in $(seq 100); do kill -0 "$demo_pid" 2>/dev/null || break; sleep 0.05; done
kill -0 "$demo_pid" 2>/dev/null && fail "demo did not end on ESC"
wait "$demo_pid"
status=$?
demo_pid=""
[ "$status" = 0 ] || fail "demo ended with status $status"
echo "PASS"
