# Shared by the real-window tests (sourced, not run): a private Xvfb server, a
# program started under it, its window found and focused, input at the
# window's logical 640x480 coordinates, screenshots sampled back to 640x480
# and the colours of their pixels.
#
# Every wait is a bounded poll (XVFB_TIMEOUT seconds, 15 unless set), so a
# test under load waits longer but never hangs. Tests run in parallel: each
# one has its own display (chosen by Xvfb itself) and its own temp dir.
#
# Variables set here and read by the tests:
#   work       the test's temp dir (xvfb_workdir), removed on exit
#   app_pid    the program started by xvfb_launch ("" once it has ended)
#   app_status its exit status, after xvfb_wait_end
#   wid        its window; win_x win_y win_w win_h the window's geometry
#   scale      the whole number the 640x480 picture is scaled by in the window
#   pic_x pic_y the picture's top-left pixel inside the window (letterbox)

XVFB_CONVERT=/usr/bin/convert   # the first convert in PATH may be a stand-in
XVFB_TIMEOUT=${XVFB_TIMEOUT:-15}
xvfb_logs=()                    # files shown when a test fails
xvfb_shots_dir=""               # where failure screenshots are kept

work=""
app_pid=""
app_status=""
wid=""
xvfb_pid=""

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
    xvfb_logs+=("$work/xvfb.log")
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

# Reads the window's geometry and where the picture lies in it: SDL scales it
# by the largest whole number that fits and centres it.
xvfb_geometry() {
    local X Y WIDTH HEIGHT SCREEN
    eval "$(xdotool getwindowgeometry --shell "$wid")"
    win_x=$X win_y=$Y win_w=$WIDTH win_h=$HEIGHT
    scale=$(( win_w / 640 < win_h / 480 ? win_w / 640 : win_h / 480 ))
    [ "$scale" -ge 1 ] || scale=1
    pic_x=$(( (win_w - 640 * scale) / 2 ))
    pic_y=$(( (win_h - 480 * scale) / 2 ))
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

# xvfb_xy X Y [last]: window coordinates of logical pixel (X, Y): the middle
# of its scale x scale block, or with "last" its bottom-right screen pixel (so
# a mapping that rounds wrongly shows).
xvfb_xy() {
    local sub=$(( scale / 2 ))
    [ "${3:-}" = last ] && sub=$(( scale - 1 ))
    echo "$(( pic_x + $1 * scale + sub )) $(( pic_y + $2 * scale + sub ))"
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
# root window and sampled back to 640x480, as raw RGB in $work/NAME.rgb.
xvfb_shot() {
    xwd -root -silent >"$work/$1.xwd" 2>/dev/null &&
        "$XVFB_CONVERT" "xwd:$work/$1.xwd" \
            -crop "$(( 640 * scale ))x$(( 480 * scale ))+$(( win_x + pic_x ))+$(( win_y + pic_y ))" +repage \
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

# xvfb_copy_dict SOURCE DIR: the bundled dictionary's data files from
# SOURCE/dict into DIR, with indexes made afresh by BUILD/tlredex ($build).
xvfb_copy_dict() {
    local f
    mkdir -p "$2"
    for f in tarnelo3.dat tarnelo3.rad tarnelo.f24 tarnelo.f16 tlcombos.dat; do
        [ -e "$1/dict/$f" ] && cp "$1/dict/$f" "$2/$f"
    done
    (cd "$2" && "$build/tlredex" >"$work/tlredex.log" 2>&1) ||
        xvfb_fail "tlredex failed: $(cat "$work/tlredex.log")"
}
