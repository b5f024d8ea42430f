#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# tarnelo started without its standard descriptors, or with standard error a
# pipe nobody reads, on a dictionary whose pinyin index is missing, so that it
# writes to standard error at start: the window still answers (a key leaves
# the message for the title screen), SIGTERM ends the program, and the
# dictionary is free again for tlredex. Skips (exit 77) when Xvfb or the tools
# are missing.
#   xvfb_stdio_test.sh BUILD_DIR SOURCE_DIR
set -uo pipefail
build=$(cd "${1:?build dir}" && pwd)
source=$(cd "${2:?source dir}" && pwd)
. "$source/tests/lib/xvfb.sh"

xvfb_bundled xvfb-stdio
xvfb_start 800x600
mkfifo "$work/unread" || xvfb_fail "mkfifo failed"

for how in "stderr closed" "0-2 closed" "stderr unread"; do
    rm -f "$work/dict/tlpy.idx"
    case $how in
        "stderr closed")
            (cd "$work/dict" && exec "$build/tarnelo" >"$work/app.out" 2>&-) &
            ;;
        "0-2 closed")
            (cd "$work/dict" && exec "$build/tarnelo" <&- >&- 2>&-) &
            ;;
        "stderr unread")
            # A FIFO's write end whose only reader is gone: a write to it
            # raises SIGPIPE.
            exec 5<>"$work/unread" 6>"$work/unread"
            exec 5<&-
            (cd "$work/dict" && exec "$build/tarnelo" >"$work/app.out" 2>&6) &
            exec 6>&-
            ;;
    esac
    app_pid=$!
    xvfb_find_window "tarnelo with $how"
    xvfb_key space
    xvfb_expect_colour "title_$how" 300 350 "$xvfb_dark_grey"
    kill -TERM "$app_pid"
    xvfb_wait_end "SIGTERM with $how"
    (cd "$work/dict" && "$build/tlredex" >"$work/tlredex.log" 2>&1)
    status=$?
    [ "$status" = 0 ] || xvfb_fail "with $how, tlredex after tarnelo ended with status $status: $(cat "$work/tlredex.log")"
done
echo "PASS"
