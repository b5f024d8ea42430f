#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Input during a command in the real window under Xvfb: a click made while a
# search by English runs is lost (it was aimed at the screen before the
# search), while a key typed meanwhile is kept. The key is Page Up and the
# click comes after it: with the key kept and the click lost, the grid's
# second screen shows with its "records read." message; a click that got
# through would open the entry of a cell of that screen. The same click made
# once the program waits opens the entry, so its place is right. The test
# holds the search at its end (TARNELO_TEST_HOLD) while it clicks and types,
# so the input comes during the command however fast or loaded the machine.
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

# ---- The dictionary: 20,000 generated records ------------------------------
# gendb's meanings are "meaning N", so "meaning" fills the grid's screens.
d="$work/dict"
mkdir -p "$d"
(cd "$d" && "$build/bench/gendb" 20000 0) || fail "gendb failed"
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
# While the test holds this FIFO open, every command ends only once it is
# closed; the command writes "held" when it gets there.
hold="$work/hold"
mkfifo "$hold" || fail "mkfifo failed"
xvfb_start 800x600
TARNELO_TEST_HOLD=$hold xvfb_launch "$d" "$build/tarnelo"
xvfb_find_window tarnelo
xvfb_expect_colour title 300 350 '#555555'
xvfb_key space
xvfb_expect_colour lookup 300 200 '#555555'

# While the search runs: Page Up, then a click on cell 0. getmouselocation
# returns once the server has sent both to the program.
read -r -a cell0 <<<"$(xvfb_xy 20 44)"
xvfb_key alt+f
xvfb_wait prompt "the English prompt" the_prompt
xvfb_type meaning
exec 3<>"$hold"
xdotool key Return
read -r -t "$XVFB_TIMEOUT" held <&3 && [ "$held" = held ] || fail "the search did not reach its end"
xdotool key Prior mousemove --window "$wid" "${cell0[0]}" "${cell0[1]}" mousedown 1 mouseup 1 \
    getmouselocation >/dev/null
exec 3<&-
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
echo "PASS: a click during a search was lost, Page Up typed meanwhile was kept, the same click afterwards opened the entry"
