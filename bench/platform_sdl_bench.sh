#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Runs platform_sdl_bench (present cost, idle CPU of the window backend) on a
# private Xvfb display.  platform_sdl_bench.sh BUILD_DIR
set -uo pipefail
build=$(cd "${1:-build}" && pwd)
prog="$build/bench/platform_sdl_bench"
command -v Xvfb >/dev/null || { echo "Xvfb is not installed: skipped"; exit 0; }
[ -x "$prog" ] || { echo "$prog was not built"; exit 1; }
work=$(mktemp -d /tmp/tarnelo-bench-XXXXXX)
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
exec 3>&-
trap 'kill $xvfb_pid 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
[ -s "$work/display" ] || { echo "Xvfb did not start"; exit 1; }
DISPLAY=":$(head -n1 "$work/display")" env -u SDL_VIDEODRIVER "$prog"
