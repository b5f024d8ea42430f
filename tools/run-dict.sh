#!/usr/bin/env bash
# Starts tarnelo in a working copy of the bundled dictionary, BUILD/dict: made
# from dict/ once, with fresh indexes, and never overwritten afterwards, so that
# corrections made in the program survive rebuilds.
set -euo pipefail
build=${1:-build}
top=$(cd "$(dirname "$0")/.." && pwd)
work="$top/$build/dict"
if [ ! -e "$work/tarnelo3.dat" ]; then
  mkdir -p "$work"
  for f in tarnelo3.dat tarnelo3.rad tarnelo.f24 tarnelo.f16 tlcombos.dat; do
    [ -e "$top/dict/$f" ] && cp "$top/dict/$f" "$work/$f"
  done
  (cd "$work" && "$top/$build/tlredex")
fi
cd "$work"
exec "$top/$build/tarnelo"
