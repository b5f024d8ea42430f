#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The real window under Xvfb: tarnelo on a copy of the bundled dictionary (with
# indexes made by the built tlredex) shows the title screen, a key brings the
# lookup screen, F1 and ESC show the help page and take it away, ESC returns to
# the title and a second ESC ends the program with status 1. Skips (exit 77)
# when Xvfb or the tools are missing.
#   xvfb_tarnelo_test.sh BUILD_DIR SOURCE_DIR
set -uo pipefail
build=$(cd "${1:?build dir}" && pwd)
source=$(cd "${2:?source dir}" && pwd)
. "$source/tests/lib/xvfb.sh"

xvfb_bundled xvfb
xvfb_start 800x600
xvfb_launch "$work/dict" "$build/tarnelo"
xvfb_find_window tarnelo

dark_grey='#555555'
light_grey='#AAAAAA'
black='#000000'

# Title: dark grey background; (300, 200) lies in the black text box.
xvfb_expect_colour title 300 350 "$dark_grey"
xvfb_expect_colour title 300 200 "$black"
xvfb_keep title

xvfb_key space
xvfb_expect_colour lookup 300 200 "$dark_grey"
xvfb_expect_colour lookup 10 390 "$light_grey"

# F1 covers the screen with the help page (black, a dark grey rule above its
# last row); ESC brings the lookup screen back into the window as it was,
# pixel for pixel: drawn back and presented, not only drawn.
is_help() { xvfb_is_colour "$1" 300 200 "$black" && xvfb_is_colour "$1" 10 461 "$dark_grey"; }
same_as() { xvfb_last_seen="the picture differs from $2"; cmp -s "$work/$1.rgb" "$work/$2.rgb"; }
xvfb_shot before_help || xvfb_fail "no screenshot of the lookup screen"
xvfb_key F1
xvfb_wait help "the help page" is_help
xvfb_keep help
xvfb_key Escape
xvfb_wait after_help "the lookup screen back after ESC on the help page" same_as before_help

xvfb_key Escape
xvfb_expect_colour title_again 300 200 "$black"

xvfb_key Escape
xvfb_wait_end "ESC on the title screen"
[ "$app_status" -eq 1 ] || xvfb_fail "tarnelo ended with status $app_status, expected 1"
# Closing the window (as a window manager's close button does) ends the
# program through its shutdown, with the same status.
if command -v python3 >/dev/null; then
    xvfb_launch "$work/dict" "$build/tarnelo"
    xvfb_find_window "tarnelo, second start"
    xvfb_key space
    xvfb_expect_colour lookup_before_close 300 200 "$dark_grey"
    xvfb_wm_close
    xvfb_wait_end "closing the window"
    [ "$app_status" -eq 1 ] || xvfb_fail "closing the window ended tarnelo with status $app_status, expected 1"
    echo "PASS: closing the window ended tarnelo with status 1"
else
    xvfb_skip_part "closing the window (python3 is not installed)"
fi
echo "PASS: title, lookup screen, help and back, back to the title, ended with status 1"
xvfb_end
