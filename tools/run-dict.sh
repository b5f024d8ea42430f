#!/usr/bin/env bash
# `make run`: starts tarnelo in a working copy of the bundled dictionary,
# BUILD/dict: made from dict/ once and never overwritten afterwards, so that
# corrections made in the program survive rebuilds. Its indexes are kept by
# the launcher's rule (desktop/tarnelo-start --reindex): rebuilt from the
# copy's own data when one is missing or differs from what `tlredex --check`
# expects of its data file.
#   run-dict.sh [BUILD]   (BUILD relative to the source tree, or absolute)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-build}
case $build in /*) ;; *) build="$top/$build" ;; esac
work="$build/dict"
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
  # Indexes left from an earlier copy describe that one.
  rm -f "$work"/tlsc.idx "$work"/tlrad.idx "$work"/tlpy.idx "$work"/tlgb.idx "$work"/tlcombos.dex
fi
sh "$top/desktop/tarnelo-start" --reindex "$work" "$build/tlredex"
cd "$work"
# tarnelo ends with status 1 on every way out (ESC, "Exit to DOS"), so 1 is a
# normal end for `make run`; anything else is passed on.
status=0
"$build/tarnelo" || status=$?
[ "$status" -eq 1 ] && status=0
exit "$status"
