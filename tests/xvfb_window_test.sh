#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The window at the screen sizes of a table, under Xvfb with no window
# manager: the first window's size; in it, in full screen (Alt+Enter) and back
# in it again, the picture's place and content measured in screenshots, clicks
# on the first and last screen pixels of the Radical label's zone and just
# outside it, and the pointer held to the stroke pad's limits when the system
# pointer is moved out of it; then the window destroyed from outside (xdotool
# windowclose) ends tarnelo through its shutdown, status 1, with no X error on
# its standard error. Skips (exit 77) when the tools or the bundled
# dictionary are not there.
#   xvfb_window_test.sh BUILD_DIR SOURCE_DIR
set -uo pipefail
build=$(cd "${1:?build dir}" && pwd)
source=$(cd "${2:?source dir}" && pwd)
. "$source/tests/lib/xvfb.sh"

xvfb_bundled xvfb-window python3
xvfb_menu_reference "$source/dict"

# screen | TARNELO_INTEGER_SCALE | first window | picture in full screen
cases=(
    "640x480   -  640x480   640x480+0+0"
    "1366x768  -  896x672   1024x768+171+0"
    "1600x1200 -  1280x960  1600x1200+0+0"
    "1920x1080 -  1280x960  1440x1080+240+0"
    "1366x768  1  640x480   640x480+363+144"
)
for c in "${cases[@]}"; do
    read -r screen integer first full <<<"$c"
    if [ "$integer" = - ]; then
        unset TARNELO_INTEGER_SCALE
        tag=$screen
    else
        export TARNELO_INTEGER_SCALE=$integer
        tag=$screen-integer
    fi
    echo "-- $screen${TARNELO_INTEGER_SCALE:+ TARNELO_INTEGER_SCALE=$integer}"
    xvfb_stop
    xvfb_start "$screen"
    xvfb_launch "$work/dict" "$build/tarnelo"
    xvfb_find_window "tarnelo at $screen"
    [ "${win_w}x$win_h" = "$first" ] || xvfb_fail "$screen: the first window is ${win_w}x$win_h, want $first"
    home="+$win_x+$win_y"
    xvfb_to_menu "menu-$tag"

    xvfb_window_state "$tag-window" "$first+0+0"
    xvfb_key alt+Return
    xvfb_wait_geometry "the whole $screen screen" '[ "${win_w}x$win_h+$win_x+$win_y" = "$screen+0+0" ]'
    xvfb_window_state "$tag-full" "$full"
    xvfb_key alt+Return
    xvfb_wait_geometry "$first$home back" '[ "${win_w}x$win_h+$win_x+$win_y" = "$first$home" ]'
    xvfb_window_state "$tag-back" "$first+0+0"

    xdotool windowclose "$wid" 2>/dev/null
    xvfb_end_quietly "$screen: xdotool windowclose"
done
echo "PASS: first window, picture, edge clicks and pointer limits in the window and in full screen at ${#cases[@]} sizes; windowclose ends quietly"
