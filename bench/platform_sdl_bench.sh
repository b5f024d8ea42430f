#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Runs platform_sdl_bench (present cost, idle CPU of the window backend) on a
# private Xvfb display.  platform_sdl_bench.sh BUILD_DIR
set -uo pipefail
build=$(cd "${1:-build}" && pwd)
source=$(cd "$(dirname "$0")/.." && pwd)
prog="$build/bench/platform_sdl_bench"
command -v Xvfb >/dev/null || { echo "Xvfb is not installed: skipped"; exit 0; }
[ -x "$prog" ] || { echo "$prog was not built"; exit 1; }
. "$source/tests/lib/xvfb.sh"
xvfb_workdir bench
xvfb_start 1600x1200
"$prog"
