#!/usr/bin/env bash
# Starts tarnelo in a working copy of the bundled dictionary, BUILD/dict: made
# from dict/ once, with fresh indexes, and never overwritten afterwards, so that
# corrections made in the program survive rebuilds.
set -euo pipefail
build=${1:-build}
top=$(cd "$(dirname "$0")/.." && pwd)
work="$top/$build/dict"
if [ ! -e "$work/tarnelo3.dat" ]; then
  if [ ! -e "$top/dict/tarnelo3.dat" ]; then
    echo "run-dict: no bundled dictionary in $top/dict (tarnelo3.dat missing)" >&2
    exit 1
  fi
  mkdir -p "$work"
  # The database goes last: its presence marks a complete copy.
  for f in tarnelo3.rad tarnelo.f24 tarnelo.f16 tlcombos.dat tarnelo3.dat; do
    if [ -e "$top/dict/$f" ]; then cp "$top/dict/$f" "$work/$f.part" && mv "$work/$f.part" "$work/$f"; fi
  done
fi
# Indexes are made from the working copy's own data, so making a missing one
# (a first run, or a rebuild that was interrupted) loses no correction.
for f in tlsc.idx tlrad.idx tlpy.idx tlgb.idx tlcombos.dex; do
  if [ ! -e "$work/$f" ]; then
    (cd "$work" && "$top/$build/tlredex")
    break
  fi
done
cd "$work"
# tarnelo ends with status 1 on every way out (ESC, "Exit to DOS"), so 1 is a
# normal end for `make run`; anything else is passed on.
status=0
"$top/$build/tarnelo" || status=$?
[ "$status" -eq 1 ] && status=0
exit "$status"
