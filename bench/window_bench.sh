#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The real window's costs, measured on the built tarnelo with a copy of the
# bundled dictionary on a private Xvfb (1600x1200, so the picture is shown at
# scale 2):
#   1. CPU (% of a core) and wake-ups a second (context switches of all its
#      threads) while it waits: title, lookup menu, pinyin prompt, stroke
#      pad, result grid;
#   2. CPU while the pointer moves over the window 125 times a second;
#   3. time from a key or click to the first changed pixel of the window,
#      beside the same path without the program;
#   4. time from exec to the title on screen, and the RSS at that moment,
#      beside a bare SDL window's start-up.
# Every figure is a median with its min and max over several samples; each
# line gives its goal and whether the median meets it. Input, pixel polling
# and sampling are done by bench/tools/pixel_wait (Xlib and XTEST, no tool
# start-up in the figures); xdotool, when installed, adds a motion line driven
# by xdotool for comparison.
#   window_bench.sh BUILD_DIR
# WINDOW_BENCH_SAMPLES (3 unless set) samples of WINDOW_BENCH_SECONDS (5) for
# each CPU figure.
set -uo pipefail
build=$(cd "${1:-build}" && pwd)
source=$(cd "$(dirname "$0")/.." && pwd)
helper="$build/bench/pixel_wait"
app="$build/tarnelo"
samples=${WINDOW_BENCH_SAMPLES:-3}
seconds=${WINDOW_BENCH_SECONDS:-5}

command -v Xvfb >/dev/null || { echo "Xvfb is not installed: window benchmark skipped"; exit 0; }
[ -x "$helper" ] || { echo "$helper was not built (Xlib headers missing?): window benchmark skipped"; exit 0; }
[ -x "$app" ] && [ -x "$build/tlredex" ] || { echo "tarnelo or tlredex was not built in $build"; exit 1; }
[ -e "$source/dict/tarnelo3.dat" ] || { echo "no bundled dictionary in $source/dict: window benchmark skipped"; exit 0; }

# The work dir (removed on exit, with the program and the server killed), the
# dictionary copied and indexed there, and the server, as the real-window tests
# have them. The server keeps running between the starts of the program.
. "$source/tests/lib/xvfb.sh"
xvfb_workdir window-bench
dict="$work/dict"
xvfb_copy_dict "$source" "$dict"
xvfb_start 1600x1200

# XTEST is what sends the input; without it nothing can be driven.
"$helper" xtest >/dev/null 2>&1
[ $? -eq 3 ] && { echo "the XTEST extension (libXtst) is not available: window benchmark skipped"; exit 0; }

# median min max of the numbers on standard input.
spread() {
    sort -g | awk '{v[NR] = $1} END {
        if (NR == 0) { print "nan nan nan"; exit }
        m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
        print m, v[1], v[NR] }'
}
# field NAME LINE...: the number after NAME in each line.
field() {
    local name=$1
    shift
    printf '%s\n' "$@" | awk -v n="$name" '{for (i = 1; i < NF; i++) if ($i == n) print $(i + 1)}'
}
verdict() { if awk "BEGIN {exit !($1)}"; then echo met; else echo "not met"; fi; }

# launch KEY...: a fresh tarnelo in the dictionary copy, the keys sent once
# its window shows, then a second to settle; sets app_pid and wid.
launch() {
    (cd "$dict" && exec "$app" </dev/null >>"$work/app.out" 2>>"$work/app.err") &
    app_pid=$!
    wid=$("$helper" find "$app_pid" 15) || { echo "no tarnelo window appeared"; cat "$work/app.err"; exit 1; }
    sleep 0.5
    [ "$#" -gt 0 ] && "$helper" keys "$wid" "$@"
    sleep 1
}
stop() {
    kill "$app_pid" 2>/dev/null
    wait "$app_pid" 2>/dev/null
    app_pid=""
}

# 1. Waiting.
idle_state() {
    local what=$1 lines=() i cpu wk tick
    shift
    launch "$@"
    for ((i = 0; i < samples; i++)); do lines+=("$("$helper" idle "$app_pid" "$seconds")"); done
    stop
    read -r cpu cmin cmax <<<"$(field cpu_pct "${lines[@]}" | spread)"
    read -r wk wmin wmax <<<"$(field wakeups_per_s "${lines[@]}" | spread)"
    read -r tick _ tmax <<<"$(field stat_cpu_pct "${lines[@]}" | spread)"
    printf 'idle, %s: %.4f%% of a core (min %.4f, max %.4f; /proc stat ticks %.2f%%, max %.2f%%), %.2f wake-ups/s (min %.2f, max %.2f); %d x %s s; goal 0 wake-ups/s and <= 0.01%%: %s\n' \
        "$what" "$cpu" "$cmin" "$cmax" "$tick" "$tmax" "$wk" "$wmin" "$wmax" "$samples" "$seconds" \
        "$(verdict "$wk == 0 && $cpu <= 0.01")"
}
idle_state "title screen"
idle_state "lookup menu" space
idle_state "pinyin prompt (Alt-P)" space alt+p
idle_state "stroke pad (Alt-D)" space alt+d
idle_state "result grid (Alt-S 4 Enter)" space alt+s 4 Return

# 2. Pointer motion, 125 times a second, over an ellipse in the window (or in
# the given logical area).
motion_state() {
    local what=$1 area=$2 lines=() i cpu rate hc wk
    shift 2
    launch "$@"
    for ((i = 0; i < samples; i++)); do lines+=("$("$helper" move "$wid" "$app_pid" "$seconds" 125 $area)"); done
    stop
    read -r cpu cmin cmax <<<"$(field cpu_pct "${lines[@]}" | spread)"
    read -r rate _ <<<"$(field rate_hz "${lines[@]}" | spread)"
    read -r wk _ <<<"$(field wakeups_per_s "${lines[@]}" | spread)"
    read -r hc _ <<<"$(field helper_cpu_pct "${lines[@]}" | spread)"
    printf 'pointer moving, %s: %.3f%% of a core (min %.3f, max %.3f) at %.1f moves/s, %.0f wake-ups/s (the sender itself %.3f%%); goal <= 1%%: %s\n' \
        "$what" "$cpu" "$cmin" "$cmax" "$rate" "$wk" "$hc" "$(verdict "$cpu <= 1")"
}
motion_state "lookup menu" "" space
motion_state "result grid" "" space alt+s 4 Return
# The pad holds the pointer inside its limits: a motion outside them is
# warped back, and that warp is one more event.
motion_state "stroke pad, inside its limits" "365,40,618,365" space alt+d
motion_state "stroke pad, whole window (warped back to the pad)" "" space alt+d

if command -v xdotool >/dev/null; then
    # The same through xdotool, one process a move with 8 ms sleeps between:
    # its rate is what the process starts allow.
    launch space
    "$helper" idle "$app_pid" "$seconds" >"$work/xdo-idle" &
    sampler=$!
    TIMEFORMAT='%U %S %R'
    { time {
        n=0
        end=$(( ${EPOCHREALTIME/./} + seconds * 1000000 ))
        while [ "${EPOCHREALTIME/./}" -lt "$end" ]; do
            xdotool mousemove --window "$wid" $(( 200 + (n * 37) % 880 )) $(( 150 + (n * 23) % 660 ))
            n=$((n + 1))
            sleep 0.008
        done
        echo "$n" >"$work/xdo-n"
    } ; } 2>"$work/xdo-time"
    wait "$sampler"
    stop
    read -r xu xs xr <"$work/xdo-time"
    line=$(cat "$work/xdo-idle")
    printf 'pointer moving by xdotool (lookup menu): %.3f%% of a core at %.1f moves/s, %.0f wake-ups/s (xdotool and sleep themselves %.1f%%); goal <= 1%%: %s\n' \
        "$(field cpu_pct "$line")" "$(awk "BEGIN {print $(cat "$work/xdo-n") / $xr}")" \
        "$(field wakeups_per_s "$line")" "$(awk "BEGIN {print ($xu + $xs) / $xr * 100}")" \
        "$(verdict "$(field cpu_pct "$line") <= 1")"
else
    echo "pointer moving by xdotool: skipped (xdotool is not installed)"
fi

# 3. Input to changed pixels: each step from the rested program to the first
# changed pixel of what it redraws, 20 times. latency KEYS INPUT LABEL...: a
# fresh tarnelo given KEYS, then steps (a key, or a click at a logical pixel)
# that lead round to the picture they started from.
latency() {
    local keys=$1 inputs=() labels=() out i=0
    shift
    while [ "$#" -ge 2 ]; do inputs+=("$1"); labels+=("$2"); shift 2; done
    launch $keys
    out=$("$helper" latency "$wid" 20 "${inputs[@]}") || { echo "input to pixels, ${labels[0]}: could not be measured"; stop; return; }
    stop
    while read -r _ _ _ _ _ med lo hi _; do
        printf 'input to pixels, %s: %.2f ms (min %.2f, max %.2f; 20 samples); goal <= 3 ms: %s\n' \
            "${labels[$i]}" "$med" "$lo" "$hi" "$(verdict "$med <= 3")"
        i=$((i + 1))
    done <<<"$out"
}
latency space alt+r "Alt-R, lookup menu to radical chart" Escape "ESC, chart to title" space "a key, title to lookup menu"
latency space click:300,7 "click on Radical in the menu bar, to the chart" Escape "ESC, chart to title" space "a key, title to lookup menu"
latency "space alt+p" a "a letter typed in the pinyin prompt" BackSpace "Backspace, the letter erased"
floor=$("$helper" floor 50)
read -r tm _ <<<"$(field roundtrip_ms "$floor")"
dm=$(echo "$floor" | awk '{for (i = 1; i < NF; i++) if ($i == "draw_ms") print $(i + 1)}')
km=$(echo "$floor" | awk '{for (i = 1; i < NF; i++) if ($i == "key_ms") print $(i + 1), $(i + 2), $(i + 3)}')
read -r kmed kmin kmax <<<"$km"
printf 'floor of that path, without the program: a one-pixel read %.3f ms, a drawing of our own to its pixel %.3f ms, an XTEST key to our own window, drawn, to its pixel %.3f ms (min %.3f, max %.3f; 50 samples)\n' \
    "$tm" "$dm" "$kmed" "$kmin" "$kmax"

# 4. Start-up: exec to the title on screen, 15 times; RSS when it shows.
# startup WHAT N PROGRAM [ENV...]: N starts of PROGRAM; prints
# WHAT|median min max|RSS median min max|peak RSS.
startup() {
    local what=$1 n=$2 program=$3 out
    shift 3
    out=$(env "$@" "$helper" startup "$n" "$dict" -- "$program") || { echo "start-up, $what: could not be measured"; return 1; }
    echo "$out" | awk -v w="$what" '{
        for (i = 1; i < NF; i++) { f[$i] = i }
        printf "%s|%s %s %s|%s %s %s|%s\n", w, $(f["title_ms"] + 1), $(f["title_ms"] + 2), $(f["title_ms"] + 3),
               $(f["rss_mb"] + 1), $(f["rss_mb"] + 2), $(f["rss_mb"] + 3), $(f["hwm_mb"] + 1) }'
}
# Beside its floor on this machine: a bare SDL window with the same settings
# and one picture (bench/tools/bare_window). Most of a start is SDL's:
# loading its libraries, connecting to the server, the input method's
# compose table. The two take turns, 5 starts at a time, so that a machine
# that slows down or speeds up meanwhile weighs on both alike.
floor_app="$build/bench/bare_window"
[ -x "$floor_app" ] || floor_app=""
t_meds=() f_meds=() t_all=() diffs=()
for round in 1 2 3; do
    out=$(startup plain 5 "$app")
    if [[ "$out" == *"could not"* ]]; then
        echo "$out"
        exit 0
    fi
    IFS='|' read -r _ st rs hw <<<"$out"
    read -r med lo hi <<<"$st"
    t_meds+=("$med") t_all+=("$lo" "$hi")
    read -r rmed rmin rmax <<<"$rs"
    if [ -n "$floor_app" ]; then
        fout=$(startup floor 5 "$floor_app")
        if [[ "$fout" != *"could not"* ]]; then
            IFS='|' read -r _ fst _ _ <<<"$fout"
            read -r fmed _ <<<"$fst"
            f_meds+=("$fmed")
            diffs+=("$(awk "BEGIN {print $med - $fmed}")")
        fi
    fi
done
read -r smed _ <<<"$(printf '%s\n' "${t_meds[@]}" | spread)"
read -r _ smin smax <<<"$(printf '%s\n' "${t_all[@]}" | spread)"
printf 'start-up, exec to the title on screen: %.1f ms (min %.1f, max %.1f; 3 rounds of 5 starts, the median of their medians); goal <= 35 ms: %s\n' \
    "$smed" "$smin" "$smax" "$(verdict "$smed <= 35")"
if [ "${#f_meds[@]}" -gt 0 ]; then
    read -r fmed fmin fmax <<<"$(printf '%s\n' "${f_meds[@]}" | spread)"
    read -r dmed dmin dmax <<<"$(printf '%s\n' "${diffs[@]}" | spread)"
    printf '  floor, a bare SDL window with the same settings, in turn with it: %.1f ms (rounds %.1f to %.1f); tarnelo above it: %.1f ms (rounds %.1f to %.1f)\n' \
        "$fmed" "$fmin" "$fmax" "$dmed" "$dmin" "$dmax"
fi
printf 'RSS at the title: %.1f MiB (min %.1f, max %.1f, last round; peak so far %.1f MiB); goal <= 20 MB: %s\n' \
    "$rmed" "$rmin" "$rmax" "$hw" "$(verdict "$rmed <= 20")"
# For comparison: the RSS with glibc's malloc giving freed memory back to
# the system (what start-up freed stays in the heap otherwise).
out=$(startup trim 15 "$app" GLIBC_TUNABLES=glibc.malloc.mmap_threshold=131072:glibc.malloc.trim_threshold=131072)
if [[ "$out" != *"could not"* ]]; then
    IFS='|' read -r _ _ rs hw <<<"$out"
    read -r rmed rmin rmax <<<"$rs"
    printf '  for comparison, RSS with malloc returning freed memory (fixed mmap/trim thresholds): %.1f MiB (min %.1f, max %.1f; peak %.1f MiB)\n' \
        "$rmed" "$rmin" "$rmax" "$hw"
fi
