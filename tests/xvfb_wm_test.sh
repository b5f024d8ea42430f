#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The window under a window manager (openbox) on a 1366x768 screen: maximised
# by the window manager, full screen by Alt+Enter, full screen by the window
# manager's own state, and back each time; in each the picture is placed and
# drawn as the program's rule says (measured in screenshots), the Radical
# zone's edge pixels and the stroke pad's limits hold. The window manager's
# close request (WM_DELETE_WINDOW) then ends tarnelo with status 1 and no X
# error. Skips (exit 77) when the tools or the bundled dictionary are not
# there.
#   xvfb_wm_test.sh BUILD_DIR SOURCE_DIR
set -uo pipefail
build=$(cd "${1:?build dir}" && pwd)
source=$(cd "${2:?source dir}" && pwd)
. "$source/tests/lib/xvfb.sh"

xvfb_bundled xvfb-wm python3 openbox
xvfb_menu_reference "$source/dict"
unset TARNELO_INTEGER_SCALE

xvfb_start 1366x768
xvfb_start_wm openbox --sm-disable
xvfb_launch "$work/dict" "$build/tarnelo"
xvfb_find_window "tarnelo under openbox"
[ "${win_w}x$win_h" = 896x672 ] || xvfb_fail "the first window is ${win_w}x$win_h, want 896x672"
home="${win_w}x$win_h+$win_x+$win_y"
xvfb_to_menu menu
xvfb_window_state wm-window 896x672+0+0

maximise() { xvfb_wm_state "$1" MAXIMIZED_VERT MAXIMIZED_HORZ; }
alt_enter() { xvfb_key alt+Return; }
wm_full_screen() { xvfb_wm_state "$1" FULLSCREEN; }
# The maximised window's size depends on openbox's decorations: nearly the
# screen's width, and taller than the first window.
maximised='[ "$win_w" -gt 1300 ] && [ "$win_h" -gt 672 ]'
full='[ "${win_w}x$win_h+$win_x+$win_y" = 1366x768+0+0 ]'

# name | on | off | the window it gives | the picture in it ("fit": the rule's)
cases=(
    "maximised       'maximise add'        'maximise remove'       maximised fit"
    "alt-enter       alt_enter             alt_enter               full      1024x768+171+0"
    "wm-full-screen  'wm_full_screen add'  'wm_full_screen remove' full      1024x768+171+0"
)
for c in "${cases[@]}"; do
    eval "set -- $c"
    eval "$2"
    xvfb_wait_geometry "$1" "${!4}"
    picture=$5
    [ "$picture" = fit ] && picture="${pic_w}x$pic_h+$pic_x+$pic_y"
    xvfb_window_state "wm-$1" "$picture"
    eval "$3"
    xvfb_wait_geometry "$home back after $1" '[ "${win_w}x$win_h+$win_x+$win_y" = "$home" ]'
    xvfb_wait "wm-$1-back" "the lookup menu back in the window" xvfb_shows "$work/ref.rgb"
done

xvfb_wm_close
xvfb_end_quietly "the window manager's close request"
echo "PASS: maximised, full screen by Alt+Enter and by openbox, and back: picture, edge clicks, pad limits; closed quietly"
