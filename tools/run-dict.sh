#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# `make run`: starts the tarnelo of BUILD in your own copy of the dictionary,
# the one the installed program uses too: $XDG_DATA_HOME/tarnelo
# (~/.local/share/tarnelo by default), out of reach of make clean and git
# clean. The launcher keeps it (desktop/tarnelo-start --shipped dict/ --bin
# BUILD): files missing there are copied from the source tree's dict/, files
# that are there are never replaced, since your corrections live in them,
# and the indexes are rebuilt by BUILD's tlredex when one does not fit the
# copy's data.
#   run-dict.sh [BUILD]   (BUILD relative to the source tree, or absolute)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-build}
case $build in /*) ;; *) build="$top/$build" ;; esac

work=$(sh "$top/desktop/tarnelo-start" --shipped "$top/dict" --bin "$build" --prepare)

# make run used to work in BUILD/dict. While a copy there holds data that
# yours lacks, say where it is, so that its corrections are not lost.
for f in tarnelo3.dat tlcombos.dat; do
  if [ -e "$build/dict/$f" ] && ! cmp -s "$build/dict/$f" "$work/$f"; then
    echo "run-dict: $build/dict holds an older working copy, no longer used; to keep its" >&2
    echo "run-dict: corrections: cp '$build/dict/tarnelo3.dat' '$build/dict/tlcombos.dat' '$work/'" >&2
    break
  fi
done

cd "$work"
# tarnelo ends with status 1 on every way out (ESC, "Exit to DOS"), so 1 is a
# normal end for `make run`; anything else is passed on.
status=0
"$build/tarnelo" || status=$?
[ "$status" -eq 1 ] && status=0
exit "$status"
