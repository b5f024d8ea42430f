#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Input during a long command in the real window under Xvfb: a click made
# while a search by English reads a large database is lost (it was aimed at the
# screen before the search), while a key typed meanwhile is kept. The key is
# Page Up and the click comes after it: with the key kept and the click lost,
# the grid's second screen shows with its "records read." message; a click
# that got through would open the entry of a cell of that screen. The same
# click made once the program waits opens the entry, so its place is right.
# Skips (exit 77) when Xvfb or the tools are missing.
#   xvfb_busy_test.sh BUILD_DIR SOURCE_DIR
set -uo pipefail
build=$(cd "${1:?build dir}" && pwd)
source=$(cd "${2:?source dir}" && pwd)
. "$source/tests/lib/xvfb.sh"
fail() { xvfb_fail "$@"; }

xvfb_need_tools
for prog in tarnelo tlredex bench/gendb; do
    [ -x "$build/$prog" ] || fail "$build/$prog was not built"
done
xvfb_workdir xvfb-busy
xvfb_shots_dir="$build/screens"

# ---- The dictionary: 8,000,000 records, the first 1,000,000 generated ------
# The rest are blank (the file is sparse there). A search by English reads
# all 8,000,000 records, and gendb's meanings are "meaning N", so "meaning"
# fills the grid's screens: the search takes well over the 50 ms between two
# pumps by which the window backend tells a command from a wait (an index
# scan of 1,000,000 entries takes a few milliseconds).
d="$work/dict"
mkdir -p "$d"
(cd "$d" && "$build/bench/gendb" 1000000 0) || fail "gendb failed"
truncate -s $((8000000 * 96)) "$d/tarnelo3.dat"
xvfb_reindex "$d"
le16() { printf "\\x$(printf %02x $(($1 & 255)))\\x$(printf %02x $((($1 >> 8) & 255)))"; }
for n in $(seq 214); do head -c 74 /dev/zero; le16 "$n"; done >"$d/tarnelo3.rad"
# The 24-dot font is the database's first bytes: every code of rows B0-F7
# (those gendb writes) has a glyph in it.
head -c $(( (0xF8 - 0xB0) * 94 * 72 + 0xEDF0 )) "$d/tarnelo3.dat" >"$d/tarnelo.f24"
: >"$d/tarnelo.f16"

# ---- Reading the message window --------------------------------------------
# The grid's message is blue text: "N records read." on line 1, "cells A-B of
# N; ..." on line 2 and "select a listed character ..." on line 3. The entry
# view writes its fields in yellow and no blue.
blue='#5555FF'
yellow='#FFFF55'
# records_read NAME: the grid's three lines, and no entry view.
records_read() {
    xvfb_last_seen="the message window shows no grid message"
    xvfb_region_has "$1" 16 384 140 14 "$blue" && xvfb_region_has "$1" 16 416 400 14 "$blue" ||
        return 1
    xvfb_last_seen="the message window shows an entry"
    ! xvfb_region_has "$1" 8 384 620 90 "$yellow"
}
# second_screen NAME: the grid's message for its second screen, whose line 2
# ends "<Page Down> back" (the first screen's ends at x 300).
second_screen() {
    records_read "$1" || return 1
    xvfb_last_seen="line 2 of the message has no <Page Down> hint"
    xvfb_region_has "$1" 320 400 100 14 "$blue"
}
# an_entry NAME: the entry view in the message window.
an_entry() {
    xvfb_last_seen="the message window shows no entry"
    xvfb_region_has "$1" 8 384 620 90 "$yellow" && ! xvfb_region_has "$1" 8 384 620 90 "$blue"
}
# the_prompt NAME: a prompt on line 1, nothing on line 3.
the_prompt() {
    xvfb_last_seen="no prompt"
    xvfb_region_has "$1" 16 384 140 14 "$blue" && ! xvfb_region_has "$1" 16 416 400 14 "$blue"
}

# ---- The window --------------------------------------------------------------
xvfb_start 800x600
xvfb_launch "$d" "$build/tarnelo"
xvfb_find_window tarnelo
xvfb_expect_colour title 300 350 '#555555'
xvfb_key space
xvfb_expect_colour lookup 300 200 '#555555'

# One search, timed from its Enter to line 3 of the grid's message on the
# screen (the bar behind "select a listed character ..." at (400, 420), grey
# before): at most one screenshot, ~30 ms, more than the search itself. The
# click below comes 40 ms after an Enter, so a search that shows in less than
# 120 ms could end before it.
xvfb_key alt+f
xvfb_wait prompt "the English prompt" the_prompt
xvfb_type meaning
t0=$(xvfb_now)
end=$(xvfb_deadline)
xdotool key Return
until xvfb_shot timed && [ "$(xvfb_pixel timed 400 420)" = '#000000' ]; do
    [ "$(xvfb_now)" -lt "$end" ] || break
done
search_ms=$(( ($(xvfb_now) - t0) / 1000 ))
xvfb_wait timed "the grid of the characters that mean \"meaning\"" records_read
echo "one search by English over 8,000,000 records: at most $search_ms ms"
[ "$search_ms" -ge 120 ] || fail "the search took only $search_ms ms: too short to click into"

# While the search for 7 strokes runs: Page Up, then a click on cell 0.
read -r -a cell0 <<<"$(xvfb_xy 20 44)"
xvfb_key alt+f
xvfb_wait prompt2 "the English prompt" the_prompt
xvfb_type meaning
xdotool key Return sleep 0.04 key Prior \
    mousemove --window "$wid" "${cell0[0]}" "${cell0[1]}" mousedown 1 mouseup 1
# settled NAME: the search and what came during it handled, either way.
settled() { second_screen "$1" || an_entry "$1"; }
xvfb_wait busy "the grid's second screen (Page Up, typed during the search)" settled
# A click that got through is handled right after the Page Up: the screen
# must stay so.
sleep 0.3
xvfb_shot busy_after || fail "no screenshot"
xvfb_keep busy_after
an_entry busy_after && fail "the click made during the search was not lost: it opened an entry"
second_screen busy_after || fail "the grid's second screen did not stay: $xvfb_last_seen"

# The control: the same click while the program waits opens that entry.
xvfb_click 20 44
xvfb_wait entry "the entry of cell 0 after a click on it" an_entry
xvfb_keep entry

kill "$app_pid" 2>/dev/null
wait "$app_pid" 2>/dev/null
app_pid=""
echo "PASS: a click during a ${search_ms} ms search was lost, Page Up typed meanwhile was kept, the same click afterwards opened the entry"
