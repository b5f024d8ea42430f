#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Runs every benchmark: the programs built from bench/*_bench.cpp and the
# scripts bench/*_bench.sh. Each prints its own figures.
set -uo pipefail
build=$(cd "${1:-build}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
for prog in "$build"/bench/*_bench; do
  [ -x "$prog" ] || continue
  echo "== $(basename "$prog")"
  "$prog"
done
for sh in "$here"/*_bench.sh; do
  [ -e "$sh" ] || continue
  echo "== $(basename "$sh" .sh)"
  bash "$sh" "$build"
done
