#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The window backend under Xvfb at scale 2: the demo draws a known picture;
# clicks at the screen's corners reach the pointer handler as cells (1,1) and
# (30,80); a drag arrives as press, movements with the button held, release;
# typed keys arrive as PC keyboard bytes; a click made while a command runs is
# dropped and a key typed then is kept; a screenshot sampled back to 640x480
# equals the picture the demo composed. Skips (exit 77) only without the tools.
#   xvfb_platform_test.sh BUILD_DIR SOURCE_DIR
set -uo pipefail
build=$(cd "${1:?build dir}" && pwd)
source=$(cd "${2:?source dir}" && pwd)
. "$source/tests/lib/xvfb.sh"

xvfb_need_tools
xvfb_workdir platform
xvfb_shots_dir="$build/screens"
demo="$build/tests/platform_demo"
[ -x "$demo" ] || xvfb_fail "$demo was not built"
log="$work/log"
xvfb_logs+=("$log")

xvfb_start 1600x1200
xvfb_launch "$work" "$demo" "$log" "$work/dump.ppm" "$work/during.sh"

# Waits until the demo's log has a line matching $1 (an extended regular expression).
wait_log() {
    local end
    end=$(xvfb_deadline)
    until grep -Eq "$1" "$log" 2>/dev/null; do
        kill -0 "$app_pid" 2>/dev/null || { app_pid=""; xvfb_fail "demo ended"; }
        [ "$(xvfb_now)" -lt "$end" ] || xvfb_fail "no log line /$1/"
        sleep 0.02
    done
}
wait_log '^ready$'
xvfb_find_window "the demo"
[ "$win_w" = 1280 ] && [ "$win_h" = 960 ] || xvfb_fail "window is ${win_w}x${win_h}, want scale 2 on 1600x1200"

# Clicks at the last screen pixel of a logical pixel's 2x2 block, so a mapping
# that rounds wrongly shows.
xvfb_click 0 0 last
wait_log '^ptr 4 0 0 0 1 1 1$'
grep -q '^ptr 2 1 0 0 1 1 1$' "$log" || xvfb_fail "press at (0,0) is not cell (1,1) zone 1"
xvfb_click 639 479 last
wait_log '^ptr 4 0 639 479 30 80 2$'
grep -q '^ptr 2 1 639 479 30 80 2$' "$log" || xvfb_fail "press at (639,479) is not cell (30,80) zone 2"

# A drag: every point arrives, in order, with the button held.
: >"$work/drag.want"
xvfb_move 100 200 last
xdotool mousedown 1
echo "ptr 2 1 100 200" >>"$work/drag.want"
for p in "110 205" "125 215" "140 230" "141 231"; do
    set -- $p
    xvfb_move "$1" "$2" last
    echo "ptr 1 1 $1 $2" >>"$work/drag.want"
done
xdotool mouseup 1
echo "ptr 4 0 141 231" >>"$work/drag.want"
wait_log '^ptr 4 0 141 231 '
sed -n '/^ptr 2 1 100 200 /,/^ptr 4 0 141 231 /p' "$log" | cut -d' ' -f1-5 >"$work/drag.got"
diff "$work/drag.want" "$work/drag.got" >"$work/drag.diff" || xvfb_fail "drag: $(cat "$work/drag.diff")"

# Keys: text, Alt+letter (its text dropped), arrows, pages, keypad, u-umlaut, Enter.
xvfb_type 'aB'
xvfb_key alt+x Up Next KP_Prior udiaeresis Tab BackSpace Return
wait_log '^key 13$'
want="97 66 0 45 0 72 0 81 0 73 129 9 8 13"
got=$(grep '^key ' "$log" | cut -d' ' -f2 | tr '\n' ' ' | sed 's/ $//')
[ "$got" = "$want" ] || xvfb_fail "keys: got '$got', want '$want'"

# Input during a command: the command's work is the test's click and key, so
# they come while it runs however fast or loaded the machine is
# (getmouselocation returns once the server has sent them to the demo). The
# click is dropped, the key kept; the same click made while the demo waits
# arrives.
read -r -a spot <<<"$(xvfb_xy 300 250)"
echo "xdotool mousemove --window $wid ${spot[0]} ${spot[1]} mousedown 1 mouseup 1 key x getmouselocation" \
    >"$work/during.sh"
from=$(($(wc -l <"$log") + 1))
xvfb_key c
wait_log '^(ran|script failed)$'
grep -q '^ran$' "$log" || xvfb_fail "the command's script failed"
xvfb_key z
wait_log '^key 122$'
during=$(tail -n +"$from" "$log")
grep -q '^key 120$' <<<"$during" || xvfb_fail "the key typed during the command was lost"
! grep -Eq '^ptr [24] ' <<<"$during" || xvfb_fail "the click made during the command arrived: $(grep -E '^ptr [24] ' <<<"$during")"
xvfb_click 300 250
wait_log '^ptr 2 1 300 250 '

# The screen, pointer hidden: the window's content sampled back to 640x480
# equals the composed picture (polled: the present follows the dump).
xvfb_key d
wait_log '^dumped$'
"$XVFB_CONVERT" "$work/dump.ppm" -depth 8 "rgb:$work/dump.rgb" || xvfb_fail "convert of the dump failed"
same_as_dump() { cmp -s "$work/$1.rgb" "$work/dump.rgb"; }
xvfb_wait platform_shot "the screenshot to equal the composed picture" same_as_dump

xvfb_key Escape
xvfb_wait_end "ESC"
[ "$app_status" = 0 ] || xvfb_fail "demo ended with status $app_status"
echo "PASS"
