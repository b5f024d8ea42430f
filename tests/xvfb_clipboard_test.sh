#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Copy and paste through the X selections, in the real window under Xvfb: the
# entry of 山, Ctrl+C, and the clipboard and the primary selection hold 山;
# 岳 put on the clipboard by another program, Ctrl+V, and its entry is shown
# (copied back out with Ctrl+Insert to tell); so is 山 from a clipboard of
# 4 MB that starts with it. Skips (exit 77) when Xvfb, the
# tools or xclip are missing.
#   xvfb_clipboard_test.sh BUILD_DIR SOURCE_DIR
set -uo pipefail
build=$(cd "${1:?build dir}" && pwd)
source=$(cd "${2:?source dir}" && pwd)
. "$source/tests/lib/xvfb.sh"

xvfb_bundled xvfb-clipboard xclip
xvfb_start 800x600
xvfb_launch "$work/dict" "$build/tarnelo"
xvfb_find_window tarnelo

# selection_is WHICH TEXT: waits until the X selection holds TEXT.
selection_is() {
    local end got
    end=$(xvfb_deadline 5)
    while :; do
        got=$(timeout 2 xclip -o -selection "$1" 2>/dev/null)
        [ "$got" = "$2" ] && return 0
        [ "$(xvfb_now)" -lt "$end" ] || xvfb_fail "the $1 selection holds '$got', expected '$2'"
        sleep 0.05
    done
}

xvfb_key space
xvfb_key alt+g
xvfb_type c9bd
xvfb_key Return
xvfb_key ctrl+c
selection_is clipboard 山
selection_is primary 山
xvfb_shot copied && xvfb_keep copied
echo "PASS: Ctrl+C put 山 on the clipboard and the primary selection"

printf '岳' | xclip -selection clipboard -i
selection_is clipboard 岳
xvfb_key ctrl+v
xvfb_key ctrl+Insert
selection_is clipboard 岳
xvfb_shot pasted && xvfb_keep pasted
echo "PASS: Ctrl+V looked up 岳 from the clipboard"

# A clipboard of 4 MB is sent in pieces; its beginning is what is looked up.
{ printf '山'; head -c 4194304 /dev/zero | tr '\0' x; } | xclip -selection clipboard -i
xvfb_key ctrl+v
xvfb_key ctrl+Insert
selection_is clipboard 山
echo "PASS: Ctrl+V looked up 山 from a clipboard of 4 MB"

xvfb_key Escape Escape
xvfb_wait_end "ESC twice"
xvfb_end
