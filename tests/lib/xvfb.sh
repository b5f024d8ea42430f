# SPDX-License-Identifier: GPL-2.0-or-later
# Shared by the real-window tests (sourced, not run): a private Xvfb server, a
# program started under it, its window found and focused, input at the
# window's logical 640x480 coordinates, screenshots sampled back to 640x480
# and the colours of their pixels.
#
# Every wait is a bounded poll (XVFB_TIMEOUT seconds, 15 unless set), so a
# test under load waits longer but never hangs. Tests run in parallel: each
# one has its own display (chosen by Xvfb itself) and its own temp dir.
#
# The tests set build (the build dir) and source (the source tree) before
# sourcing this. Variables set here and read by the tests:
#   work       the test's temp dir (xvfb_workdir), removed on exit
#   app_pid    the program started by xvfb_launch ("" once it has ended)
#   app_status its exit status, after xvfb_wait_end
#   wid        its window; win_x win_y win_w win_h the window's geometry
#   scale      the whole-number part of the scale of the 640x480 picture
#   pic_x pic_y the picture's top-left pixel inside the window (letterbox)
#   pic_w pic_h the picture's size in the window (640*scale x 480*scale when
#              the scale is whole)

XVFB_CONVERT=/usr/bin/convert   # the first convert in PATH may be a stand-in
xvfb_lib=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)  # this folder, with xwm.py
XVFB_TIMEOUT=${XVFB_TIMEOUT:-15}
xvfb_logs=()                    # files shown when a test fails
xvfb_shots_dir=""               # where failure screenshots are kept

work=""
app_pid=""
app_status=""
wid=""
xvfb_pid=""
wm_pid=""

# A test that cannot run ends with status 77 after one line saying why;
# ctest reports it as skipped (SKIP_RETURN_CODE in tests/CMakeLists.txt).
xvfb_skip() { echo "SKIP: $*"; exit 77; }

# On CI (CI set, as .ci/run does) every tool that make deps installs is there,
# so a missing one is a broken machine: the test fails instead of skipping.
xvfb_on_ci() { [ -n "${CI:-}" ]; }
xvfb_missing() {
    if xvfb_on_ci; then
        echo "FAIL: $* (make deps installs it, and CI runs every test)"
        exit 1
    fi
    xvfb_skip "$*"
}

# xvfb_need COMMAND...: skips the test (fails it on CI) unless each command
# is installed.
xvfb_need() {
    local c
    for c in "$@"; do
        command -v "$c" >/dev/null || xvfb_missing "$c is not installed"
    done
}

# A part of a test that cannot run: the rest runs, and the test ends as
# skipped (xvfb_end) so that the missing part shows. On CI it fails at once.
xvfb_skipped_parts=()
xvfb_skip_part() {
    xvfb_on_ci && { echo "FAIL: $* (make deps installs it, and CI runs every test)"; exit 1; }
    echo "SKIP (part): $*"
    xvfb_skipped_parts+=("$*")
}

# The end of a test that got this far: passed, or skipped when a part could
# not run.
xvfb_end() {
    if [ "${#xvfb_skipped_parts[@]}" -gt 0 ]; then
        local parts
        parts=$(printf '; %s' "${xvfb_skipped_parts[@]}")
        echo "SKIP: the rest passed, but not all of it ran: ${parts#; }"
        exit 77
    fi
    exit 0
}

# Fails the test, showing the logs the test registered in xvfb_logs.
xvfb_fail() {
    echo "FAIL: $*"
    local f
    for f in "${xvfb_logs[@]}"; do
        [ -s "$f" ] && sed "s|^|  ${f##*/}: |" "$f" | tail -n 40
    done
    exit 1
}

# The first tool of the real-window tests that is missing, or nothing.
xvfb_missing_tool() {
    local tool
    for tool in Xvfb xdotool xwd; do
        command -v "$tool" >/dev/null || { echo "$tool"; return; }
    done
    [ -x "$XVFB_CONVERT" ] || echo "ImageMagick ($XVFB_CONVERT)"
}

# Skips the test when a tool of the real-window tests is missing; fails it on
# CI (make deps installs them all).
xvfb_need_tools() {
    local missing
    missing=$(xvfb_missing_tool)
    [ -z "$missing" ] || xvfb_missing "$missing is not installed"
}

xvfb_cleanup() {
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null
    [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    wait 2>/dev/null
    [ -n "$work" ] && rm -rf "$work"
    return 0
}

# xvfb_workdir NAME: a fresh temp dir in $work, removed (with the server and
# the program killed) when the test exits.
xvfb_workdir() {
    work=$(mktemp -d "/tmp/tarnelo-$1-XXXXXX") || { echo "FAIL: no temp dir"; exit 1; }
    trap xvfb_cleanup EXIT
}

# Seconds since the epoch with microseconds, and a deadline XVFB_TIMEOUT away.
xvfb_now() { echo "${EPOCHREALTIME/./}"; }
xvfb_deadline() { echo $(( $(xvfb_now) + ${1:-$XVFB_TIMEOUT} * 1000000 )); }

# xvfb_start [WxH]: an Xvfb of that size (800x600 unless given) on a free
# display; exports DISPLAY.
xvfb_start() {
    local size=${1:-800x600} end
    exec 3>"$work/display"
    # -noreset: the server would otherwise reset when its last client leaves,
    # and a program started again at once could find no display.
    Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    exec 3>&-
    [[ " ${xvfb_logs[*]} " == *" $work/xvfb.log "* ]] || xvfb_logs+=("$work/xvfb.log")
    end=$(xvfb_deadline)
    # The number is written, with its newline, once the server accepts clients.
    until [ "$(wc -l <"$work/display")" -ge 1 ]; do
        [ "$(xvfb_now)" -lt "$end" ] && kill -0 "$xvfb_pid" 2>/dev/null ||
            xvfb_fail "Xvfb did not start: $(cat "$work/xvfb.log")"
        sleep 0.02
    done
    export DISPLAY=":$(tr -dc '0-9' <"$work/display")"
    unset SDL_VIDEODRIVER
}

# xvfb_stop: ends the program, the window manager and the server, so that a
# test can start another server of another size.
xvfb_stop() {
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null && wait "$app_pid" 2>/dev/null
    app_pid=""
    [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null && wait "$wm_pid" 2>/dev/null
    wm_pid=""
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
    xvfb_pid=""
    return 0
}

# xvfb_has_wm: true when a window manager runs on the display (it names its
# check window on the root window, _NET_SUPPORTING_WM_CHECK; needs python3).
xvfb_has_wm() { python3 "$xvfb_lib/xwm.py" has-wm; }

# xvfb_start_wm COMMAND...: starts a window manager on the display (its
# output in $work/wm.log) and waits until it has taken over; wm_pid is it.
xvfb_start_wm() {
    local end
    "$@" >"$work/wm.log" 2>&1 &
    wm_pid=$!
    [[ " ${xvfb_logs[*]} " == *" $work/wm.log "* ]] || xvfb_logs+=("$work/wm.log")
    end=$(xvfb_deadline)
    until xvfb_has_wm; do
        kill -0 "$wm_pid" 2>/dev/null || xvfb_fail "$1 ended at its start"
        [ "$(xvfb_now)" -lt "$end" ] || xvfb_fail "$1 did not take over the display"
        sleep 0.05
    done
}

# xvfb_launch DIR PROGRAM [ARGS...]: starts the program in DIR, its output in
# $work/app.out and $work/app.err; sets app_pid.
xvfb_launch() {
    local dir=$1
    shift
    (cd "$dir" && exec "$@" >"$work/app.out" 2>"$work/app.err") &
    app_pid=$!
    app_status=""
    [[ " ${xvfb_logs[*]} " == *" $work/app.err "* ]] || xvfb_logs+=("$work/app.err")
}

# Reads the window's geometry and where the picture lies in it, placed as the
# program places it: centred, at the largest whole-number scale when that
# fills the largest 4:3 size that fits to within 5% (or always, with
# TARNELO_INTEGER_SCALE set and not 0), otherwise at that size, its width a
# multiple of 4.
xvfb_geometry() {
    local X Y WIDTH HEIGHT SCREEN fit
    eval "$(xdotool getwindowgeometry --shell "$wid")"
    win_x=$X win_y=$Y win_w=$WIDTH win_h=$HEIGHT
    # In a window manager's frame xdotool counts the frame's offset twice.
    [ -z "$wm_pid" ] || read -r win_x win_y <<<"$(xvfb_window_origin)"
    fit=$(( win_w < win_h * 640 / 480 ? win_w : win_h * 640 / 480 ))
    fit=$(( fit / 4 * 4 ))
    [ "$fit" -ge 4 ] || fit=4
    scale=$(( fit / 640 ))
    [ "$scale" -ge 1 ] || scale=1
    if [ -n "${TARNELO_INTEGER_SCALE:-}" ] && [ "$TARNELO_INTEGER_SCALE" != 0 ] ||
        (( 100 * 640 * scale >= 95 * fit )); then
        pic_w=$(( 640 * scale )) pic_h=$(( 480 * scale ))
    else
        pic_w=$fit pic_h=$(( fit * 480 / 640 ))
    fi
    pic_x=$(( (win_w - pic_w) / 2 ))
    pic_y=$(( (win_h - pic_h) / 2 ))
}

# xvfb_window_origin: the window's top-left pixel on the screen, as "X Y"
# (needs python3).
xvfb_window_origin() { python3 "$xvfb_lib/xwm.py" origin "$wid"; }

# xvfb_wait_geometry WHAT CHECK: reads the geometry until "CHECK" (a command
# reading win_w, win_h...) succeeds; a window manager or a full-screen change
# takes its time.
xvfb_wait_geometry() {
    local end
    end=$(xvfb_deadline)
    until xvfb_geometry && eval "$2"; do
        [ "$(xvfb_now)" -lt "$end" ] || xvfb_fail "the window did not get $1 (it is ${win_w}x$win_h+$win_x+$win_y)"
        sleep 0.05
    done
}

# xvfb_find_window [WHAT]: waits for the window of app_pid, reads its geometry
# and focuses it. Fails when the program ends first or no window comes.
xvfb_find_window() {
    local what=${1:-the program} end
    end=$(xvfb_deadline)
    wid=""
    until wid=$(xdotool search --onlyvisible --pid "$app_pid" 2>/dev/null | head -n1) && [ -n "$wid" ]; do
        kill -0 "$app_pid" 2>/dev/null || { app_pid=""; xvfb_fail "$what ended before its window appeared on $DISPLAY"; }
        [ "$(xvfb_now)" -lt "$end" ] || xvfb_fail "no window of $what appeared"
        sleep 0.02
    done
    xvfb_geometry
    # No window manager: windowfocus, not windowactivate.
    xdotool windowfocus --sync "$wid" 2>/dev/null || xdotool windowfocus "$wid" 2>/dev/null
}

# ceil(A / B) for B > 0.
xvfb_ceil_div() { if [ "$1" -ge 0 ]; then echo $(( ($1 + $2 - 1) / $2 )); else echo $(( -(-$1 / $2) )); fi; }

# xvfb_span N SIZE LOGICAL MODE: along an axis of LOGICAL pixels shown SIZE
# screen pixels wide, the offset of a screen pixel of logical pixel N: with
# MODE first or last its first or last (the screen pixels whose centres lie
# in it, as the program maps them), with mid the one at its centre.
xvfb_span() {
    case $4 in
    first) xvfb_ceil_div $(( 2 * $1 * $2 - $3 )) $(( 2 * $3 )) ;;
    last) echo $(( $(xvfb_ceil_div $(( 2 * ($1 + 1) * $2 - $3 )) $(( 2 * $3 ))) - 1 )) ;;
    *) echo $(( (2 * $1 + 1) * $2 / (2 * $3) )) ;;
    esac
}

# xvfb_xy X Y [last|first]: window coordinates of logical pixel (X, Y): the
# screen pixel at its centre, or its bottom-right or top-left screen pixel (so
# a mapping that rounds wrongly shows).
xvfb_xy() {
    local mode=${3:-mid}
    if [ "$pic_w" = $(( 640 * scale )) ]; then
        # A whole-number scale, without the subshells (drags call this often).
        local sub=$(( scale / 2 ))
        [ "$mode" = last ] && sub=$(( scale - 1 ))
        [ "$mode" = first ] && sub=0
        echo "$(( pic_x + $1 * scale + sub )) $(( pic_y + $2 * scale + sub ))"
        return
    fi
    echo "$(( pic_x + $(xvfb_span "$1" "$pic_w" 640 "$mode") )) $(( pic_y + $(xvfb_span "$2" "$pic_h" 480 "$mode") ))"
}

# xvfb_logical WX WY: the logical pixel the program maps window position
# (WX, WY) to, as "X Y"; outside the picture below 0 or beyond 639/479.
xvfb_logical() {
    local x=$(( 2 * ($1 - pic_x) + 1 )) y=$(( 2 * ($2 - pic_y) + 1 ))
    # floor division, for the negative side too
    x=$(( x >= 0 ? x * 640 / (2 * pic_w) : -((-x * 640 + 2 * pic_w - 1) / (2 * pic_w)) ))
    y=$(( y >= 0 ? y * 480 / (2 * pic_h) : -((-y * 480 + 2 * pic_h - 1) / (2 * pic_h)) ))
    echo "$x $y"
}

# xvfb_pointer: where the system pointer is, in window coordinates, as "X Y".
xvfb_pointer() {
    local X Y SCREEN WINDOW
    eval "$(xdotool getmouselocation --shell)"
    echo "$(( X - win_x )) $(( Y - win_y ))"
}

# xvfb_move X Y [last]: the pointer to logical pixel (X, Y).
xvfb_move() {
    local p
    read -r -a p <<<"$(xvfb_xy "$@")"
    xdotool mousemove --window "$wid" "${p[0]}" "${p[1]}"
}

# xvfb_click X Y [last]: a left click at logical pixel (X, Y), without
# xdotool click's own 100 ms pause.
xvfb_click() {
    local p
    read -r -a p <<<"$(xvfb_xy "$@")"
    xdotool mousemove --window "$wid" "${p[0]}" "${p[1]}" mousedown 1 mouseup 1
}

# xvfb_drag X1 Y1 X2 Y2 [STEPS]: a straight left-button drag through STEPS
# movements (8 unless given); every point reaches the program as one motion.
xvfb_drag() {
    local x1=$1 y1=$2 x2=$3 y2=$4 n=${5:-8} i p args=()
    read -r -a p <<<"$(xvfb_xy "$x1" "$y1")"
    args+=(mousemove --window "$wid" "${p[0]}" "${p[1]}" mousedown 1)
    for ((i = 1; i <= n; i++)); do
        read -r -a p <<<"$(xvfb_xy $(( x1 + (x2 - x1) * i / n )) $(( y1 + (y2 - y1) * i / n )))"
        args+=(mousemove --window "$wid" "${p[0]}" "${p[1]}")
    done
    args+=(mouseup 1)
    xdotool "${args[@]}"
}

# xvfb_type TEXT: types printable text into the window.
xvfb_type() { xdotool type --delay 20 -- "$1"; }
# xvfb_key KEY...: xdotool key names (Return, Escape, alt+e, Tab, Down...).
xvfb_key() { xdotool key --delay 20 "$@"; }

# xvfb_shot NAME: the screen now, the window's picture cropped out of the
# root window and sampled back to 640x480 (each logical pixel's centre, where
# the program puts a pointer warped to it), as raw RGB in $work/NAME.rgb; the
# whole screen stays in $work/NAME.xwd.
xvfb_shot() {
    xwd -root -silent >"$work/$1.xwd" 2>/dev/null &&
        "$XVFB_CONVERT" "xwd:$work/$1.xwd" \
            -crop "${pic_w}x${pic_h}+$(( win_x + pic_x ))+$(( win_y + pic_y ))" +repage \
            -sample '640x480!' -depth 8 "rgb:$work/$1.rgb" 2>/dev/null &&
        [ "$(stat -c %s "$work/$1.rgb")" -eq $(( 640 * 480 * 3 )) ]
}

# xvfb_png NAME FILE: the screenshot NAME as a PNG (to look at, or to keep).
xvfb_png() {
    "$XVFB_CONVERT" -size 640x480 -depth 8 "rgb:$work/$1.rgb" "$2" 2>/dev/null
}

# xvfb_keep NAME: keeps screenshot NAME as <build>/screens/xvfb_NAME.png
# (xvfb_shots_dir must be set).
xvfb_keep() {
    [ -n "$xvfb_shots_dir" ] || return 0
    mkdir -p "$xvfb_shots_dir" && xvfb_png "$1" "$xvfb_shots_dir/xvfb_$1.png"
}

# xvfb_keep_screen NAME: keeps the whole screen of screenshot NAME, as the
# user sees it, as <build>/screens/xvfb_NAME.png.
xvfb_keep_screen() {
    [ -n "$xvfb_shots_dir" ] || return 0
    mkdir -p "$xvfb_shots_dir" && "$XVFB_CONVERT" "xwd:$work/$1.xwd" "$xvfb_shots_dir/xvfb_$1.png" 2>/dev/null
}

# xvfb_pixel NAME X Y: the colour of logical pixel (X, Y) of screenshot NAME
# as #RRGGBB.
xvfb_pixel() {
    local b
    b=$(od -An -v -tx1 -j $(( ($3 * 640 + $2) * 3 )) -N3 "$work/$1.rgb" | tr -d ' \n' | tr 'a-f' 'A-F')
    echo "#$b"
}

# xvfb_region_has NAME X Y W H COLOUR: true when a pixel of the W x H area at
# (X, Y) of screenshot NAME has that colour.
xvfb_region_has() {
    "$XVFB_CONVERT" -size 640x480 -depth 8 "rgb:$work/$1.rgb" -crop "$4x$5+$2+$3" +repage \
        -unique-colors -depth 8 txt:- 2>/dev/null | tr 'a-f' 'A-F' | grep -q "$6"
}

# xvfb_shows NAME REF: screenshot NAME shows the 640x480 raw RGB picture REF
# where xvfb_geometry says (needs python3). At a whole-number scale every
# logical pixel is exact; at a filtered scale each logical pixel's centre is
# closest in colour to REF's pixel there of all the colours around it (a
# filtered pixel blends its neighbours in, never the most). And the edges of what is not black lie where REF's do, within a
# screen pixel (a blended edge pixel counts), so the picture's rectangle is
# measured, not assumed. xvfb_last_seen says what differs, and the rectangle
# measured.
xvfb_shows() {
    "$XVFB_CONVERT" "xwd:$work/$1.xwd" -crop "${win_w}x${win_h}+${win_x}+${win_y}" +repage \
        -depth 8 "rgb:$work/$1.win.rgb" 2>/dev/null || { xvfb_last_seen="no window in the screenshot"; return 1; }
    xvfb_last_seen=$(python3 - "$work/$1.rgb" "$2" "$work/$1.win.rgb" "$win_w" "$win_h" \
        "$pic_x" "$pic_y" "$pic_w" "$pic_h" <<'PY'
import sys
shot, ref, win = (open(f, "rb").read() for f in sys.argv[1:4])
ww, wh, px, py, pw, ph = map(int, sys.argv[4:10])
W, H = 640, 480
whole = pw % W == 0 and ph == pw * H // W  # a whole-number scale: every pixel exact
if len(shot) != W * H * 3 or len(ref) != W * H * 3 or len(win) != ww * wh * 3:
    sys.exit(print("screenshot sizes are wrong") or 1)
at = lambda b, w, x, y: b[(y * w + x) * 3:(y * w + x) * 3 + 3]
dist = lambda a, b: sum((p - q) ** 2 for p, q in zip(a, b))
bad = []
for y in range(H):
    for x in range(W):
        v, want = at(shot, W, x, y), at(ref, W, x, y)
        if v == want:
            continue
        if whole:
            bad.append((x, y))
            continue
        around = {at(ref, W, i, j) for i in range(max(0, x - 1), min(W, x + 2))
                  for j in range(max(0, y - 1), min(H, y + 2))}
        if any(dist(v, c) < dist(v, want) for c in around):
            bad.append((x, y))

def box(b, w, h):  # the bounding box of what is not black
    xs, ys = [], []
    for y in range(h):
        row = b[y * w * 3:(y + 1) * w * 3]
        left = len(row) - len(row.lstrip(b"\0"))
        if left < len(row):
            xs += [left // 3, (len(row.rstrip(b"\0")) - 1) // 3]
            ys.append(y)
    return (min(xs), min(ys), max(xs), max(ys)) if ys else None

# The screen pixels the program gives logical pixel n of an axis (centres in it).
first = lambda n, size, logical: -((logical - 2 * n * size) // (2 * logical))
last = lambda n, size, logical: first(n + 1, size, logical) - 1
rb, wb = box(ref, W, H), box(win, ww, wh)
if not rb or not wb:
    sys.exit(print("nothing but black") or 1)
want_box = (px + first(rb[0], pw, W), py + first(rb[1], ph, H), px + last(rb[2], pw, W), py + last(rb[3], ph, H))
# The rectangle the edges seen imply: scale from the spans, origin from the first edge.
sx = (wb[2] - wb[0] + 1) / (rb[2] - rb[0] + 1)
sy = (wb[3] - wb[1] + 1) / (rb[3] - rb[1] + 1)
seen = f"picture seen at {round(W * sx)}x{round(H * sy)}+{round(wb[0] - rb[0] * sx)}+{round(wb[1] - rb[1] * sy)}"
msgs = []
if any(abs(a - b) > 1 for a, b in zip(wb, want_box)):
    msgs.append(f"edges at {wb}, want {want_box}")
if bad:
    msgs.append(f"{len(bad)} pixels differ, first at {bad[0]}")
print("; ".join(msgs + [seen]))
sys.exit(1 if msgs else 0)
PY
)
}

# xvfb_wm_state add|remove STATE...: asks the window manager to change the
# window's _NET_WM_STATE (MAXIMIZED_VERT, MAXIMIZED_HORZ, FULLSCREEN), as a
# pager or wmctrl does (needs python3).
xvfb_wm_state() { python3 "$xvfb_lib/xwm.py" state "$wid" "$@"; }
# xvfb_wm_close: asks the window to close, as a window manager's close button
# does (WM_DELETE_WINDOW; needs python3).
xvfb_wm_close() { python3 "$xvfb_lib/xwm.py" close "$wid" || xvfb_fail "could not send the close request"; }

# xvfb_wait NAME WHAT CHECK [ARGS...]: takes screenshot NAME until
# "CHECK NAME ARGS..." succeeds (the program draws at its own pace). On
# timeout the last screenshot is kept and the test fails with WHAT.
xvfb_wait() {
    local name=$1 what=$2 end
    shift 2
    end=$(xvfb_deadline)
    xvfb_last_seen=""
    while :; do
        if xvfb_shot "$name" && "$1" "$name" "${@:2}"; then return 0; fi
        if [ -n "$app_pid" ] && ! kill -0 "$app_pid" 2>/dev/null; then
            app_pid=""
            xvfb_fail "$name: the program ended while waiting for $what"
        fi
        [ "$(xvfb_now)" -lt "$end" ] || break
        sleep 0.03
    done
    xvfb_keep "$name"
    xvfb_fail "$name: $what${xvfb_last_seen:+ ($xvfb_last_seen)}"
}

# The pixel check for xvfb_wait; leaves the colour seen for the message.
xvfb_is_colour() {
    xvfb_last_seen="pixel ($2, $3) is $(xvfb_pixel "$1" "$2" "$3")"
    [ "$(xvfb_pixel "$1" "$2" "$3")" = "$4" ]
}

# xvfb_expect_colour NAME X Y COLOUR: waits until logical pixel (X, Y) shows
# COLOUR (#RRGGBB, upper case).
xvfb_expect_colour() {
    xvfb_wait "$1" "pixel ($2, $3) to be $4" xvfb_is_colour "$2" "$3" "$4"
}

# xvfb_expect_region NAME X Y W H COLOUR: waits until the area shows COLOUR.
xvfb_expect_region() {
    xvfb_last_seen=""
    xvfb_wait "$1" "the ${4}x$5 area at ($2, $3) to show $6" xvfb_region_has "$2" "$3" "$4" "$5" "$6"
}

# xvfb_wait_end WHAT: waits until app_pid ends; its status in app_status.
xvfb_wait_end() {
    local end
    end=$(xvfb_deadline)
    while kill -0 "$app_pid" 2>/dev/null; do
        [ "$(xvfb_now)" -lt "$end" ] || xvfb_fail "$1 did not end the program"
        sleep 0.02
    done
    wait "$app_pid"
    app_status=$?
    app_pid=""
}

# xvfb_reindex DIR: the indexes of the dictionary in DIR made afresh by
# BUILD/tlredex ($build); its output in $work/tlredex.log.
xvfb_reindex() {
    (cd "$1" && "$build/tlredex" >"$work/tlredex.log" 2>&1) ||
        xvfb_fail "tlredex failed: $(cat "$work/tlredex.log")"
}

# xvfb_copy_dict SOURCE DIR: the bundled dictionary's data files from
# SOURCE/dict into DIR, indexed (xvfb_reindex).
xvfb_copy_dict() {
    local f
    mkdir -p "$2"
    for f in tarnelo3.dat tarnelo3.shp tarnelo3.rad tarnelo.f24 tarnelo.f16 tlcombos.dat; do
        [ -e "$1/dict/$f" ] && cp "$1/dict/$f" "$2/$f"
    done
    xvfb_reindex "$2"
}

# xvfb_bundled NAME [COMMAND...]: the start of a test on a copy of the bundled
# dictionary ($source/dict): the tools and each COMMAND there (else skipped;
# failed on CI), tarnelo and tlredex built in $build (else failed), the
# dictionary there (else skipped); then $work (xvfb_workdir NAME), failure
# screenshots kept in $build/screens, and the copy in $work/dict, indexed.
xvfb_bundled() {
    local name=$1
    shift
    xvfb_need_tools
    xvfb_need "$@"
    [ -x "$build/tarnelo" ] && [ -x "$build/tlredex" ] || xvfb_fail "tarnelo or tlredex is not built in $build"
    [ -e "$source/dict/tarnelo3.dat" ] || xvfb_skip "no bundled dictionary in $source/dict"
    xvfb_workdir "$name"
    xvfb_shots_dir="$build/screens"
    xvfb_copy_dict "$source" "$work/dict"
}

# ---- tarnelo's window at any size (tests/xvfb_window_test.sh, xvfb_wm_test.sh)
# The lookup menu is the screen these look at; $work/ref.rgb is it as the
# program composes it (a screenshot at scale 1).

xvfb_dark_grey='#555555'
xvfb_light_grey='#AAAAAA'
xvfb_black='#000000'
# The lookup menu: the work area dark grey, the message box light grey.
xvfb_is_menu() { xvfb_is_colour "$1" 300 200 "$xvfb_dark_grey" && xvfb_is_colour "$1" 10 390 "$xvfb_light_grey"; }
# The radical chart: white cells over the work area.
xvfb_is_chart() { xvfb_region_has "$1" 296 196 8 8 '#FFFFFF'; }

# xvfb_menu_reference DICT: $work/ref.rgb, the lookup menu as the program
# composes it: the headless backend's screenshot of it ($build/tests/screenshots
# on DICT), with the pointer arrow it draws at (320, 240) painted over in the
# work area's grey, as the window leaves the arrow to the display.
xvfb_menu_reference() {
    [ -x "$build/tests/screenshots" ] || xvfb_fail "$build/tests/screenshots is not built"
    "$build/tests/screenshots" "$1" "$work/headless" >"$work/headless.log" 2>&1 ||
        xvfb_fail "the headless screenshots failed: $(tail -n 5 "$work/headless.log")"
    "$XVFB_CONVERT" "$work/headless/lookup.png" -fill "$xvfb_dark_grey" -draw 'rectangle 320,240 330,256' \
        -depth 8 "rgb:$work/ref.rgb" 2>/dev/null || xvfb_fail "no headless screenshot of the lookup menu"
}

# xvfb_to_menu NAME: from the title screen to the lookup menu (a key), its
# screenshot as NAME.
xvfb_to_menu() {
    xvfb_expect_colour "$1-title" 300 200 "$xvfb_black"
    xvfb_key space
    xvfb_wait "$1" "the lookup menu" xvfb_is_menu
}

# xvfb_click_window WX WY: a left click at window position (WX, WY).
xvfb_click_window() { xdotool mousemove --window "$wid" "$1" "$2" mousedown 1 mouseup 1; }

# xvfb_radical_edges NAME: on the lookup menu, clicks just outside the
# Radical label's zone (cells 36-42 of row 1: logical x 280-335, y 0-15) leave
# the menu as it is; clicks on its first screen pixel (top left) and on its
# last (bottom right) open the radical chart, each left with ESC and a key.
xvfb_radical_edges() {
    local fx fy lx ly mx my by x y what
    read -r fx fy <<<"$(xvfb_xy 280 0 first)"
    read -r lx ly <<<"$(xvfb_xy 335 15 last)"
    read -r mx my <<<"$(xvfb_xy 307 8)"
    read -r _ by <<<"$(xvfb_xy 307 16 first)"
    # window x | window y | what it is
    local cases=("$(( fx - 1 )) $my left-of-the-first-column"
                 "$(( lx + 1 )) $my right-of-the-last-column"
                 "$mx $by below-the-last-row")
    for c in "${cases[@]}"; do
        read -r x y what <<<"$c"
        xvfb_click_window "$x" "$y"
        sleep 0.3
        xvfb_shot "$1-miss" && xvfb_is_menu "$1-miss" && ! xvfb_is_chart "$1-miss" ||
            { xvfb_keep "$1-miss"; xvfb_fail "$1: a click at ($x, $y), ${what//-/ } of Radical, changed the screen"; }
    done
    for c in "$fx $fy first" "$lx $ly last"; do
        read -r x y what <<<"$c"
        xvfb_click_window "$x" "$y"
        xvfb_wait "$1-chart-$what" "the chart after a click at ($x, $y), the $what pixel of Radical" xvfb_is_chart
        xvfb_key Escape
        xvfb_to_menu "$1-menu-$what"
    done
}

# xvfb_pad_limits NAME: on the lookup menu, Alt-D opens the stroke pad; the
# system pointer moved to the window's corners, outside the pad, is put back
# at the pad's nearest corner (its limits are x 360-623, y 35-370); ESC and a
# key bring the menu back.
xvfb_pad_limits() {
    local x y want got end
    xvfb_key alt+d
    xvfb_expect_colour "$1-pad" 470 170 "$xvfb_light_grey"
    for c in "0 0 360 35" "$(( win_w - 1 )) $(( win_h - 1 )) 623 370"; do
        read -r x y want <<<"$c"
        xdotool mousemove --window "$wid" "$x" "$y"
        end=$(xvfb_deadline)
        until got=$(xvfb_logical $(xvfb_pointer)) && [ "$got" = "$want" ]; do
            [ "$(xvfb_now)" -lt "$end" ] ||
                xvfb_fail "$1: the pointer moved to ($x, $y) is at logical ($got), not held at ($want)"
            sleep 0.03
        done
    done
    xvfb_key Escape
    xvfb_to_menu "$1-pad-done"
}

# xvfb_window_state NAME WxH+X+Y: the window as it is now shows the picture
# there (the program's rule, and measured in a screenshot) with the lookup
# menu; the Radical zone's edges and the pad's limits hold.
xvfb_window_state() {
    [ "${pic_w}x$pic_h+$pic_x+$pic_y" = "$2" ] ||
        xvfb_fail "$1: in a ${win_w}x$win_h window the picture goes to ${pic_w}x$pic_h+$pic_x+$pic_y, want $2"
    xvfb_wait "$1" "the lookup menu at $2" xvfb_shows "$work/ref.rgb"
    echo "$1: window ${win_w}x$win_h+$win_x+$win_y, $xvfb_last_seen"
    xvfb_keep_screen "$1"
    xvfb_radical_edges "$1"
    xvfb_pad_limits "$1"
}

# xvfb_end_quietly WHAT: the program ends with status 1 and no X error on its
# standard error.
xvfb_end_quietly() {
    xvfb_wait_end "$1"
    [ "$app_status" = 1 ] || xvfb_fail "$1 ended tarnelo with status $app_status, want 1"
    ! grep -Eq 'X Error|BadWindow|BadDrawable|X connection|XIO' "$work/app.err" ||
        xvfb_fail "$1: X errors on the standard error"
}
