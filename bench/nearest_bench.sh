#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The nearest stroke orders. With simulated drawings of the 3500 most frequent
# characters at sigma 0, 5, 8 and 12 degrees: the share the exact search finds
# and the share on the first screen of the nearest list (tlstrokesim --bench;
# skipped when the stroke medians are not installed). Then the time of one
# nearest search, median of 15, on the bundled dictionary and on a generated
# one of 1,000,000 records, the file in the page cache.
#   bash bench/nearest_bench.sh BUILD_DIR
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
src=$(cd "$(dirname "$0")/.." && pwd)
for prog in "$build/tools/tlstrokesim" "$build/bench/gendb"; do
  [ -x "$prog" ] || { echo "nearest_bench: $prog is not built" >&2; exit 1; }
done

medians="$src/tools/node_modules/hanzi-writer-data"
if [ -d "$medians" ]; then
  "$build/tools/tlstrokesim" --bench "$src/dict" "$medians"
else
  echo "shares skipped: no stroke medians in $medians (cd tools && npm ci --ignore-scripts, as make dict does)"
fi

work=$(mktemp -d /tmp/nearest-bench-XXXXXX)
trap 'rm -rf "$work"' EXIT
bundled=$("$build/tools/tlstrokesim" --time "$src/dict/tarnelo3.dat")
echo "$bundled"
ms=$(sed -n 's/.*: \([0-9.]*\) ms .*/\1/p' <<<"$bundled")
awk -v ms="$ms" 'BEGIN { printf "goal, a nearest search on the bundled dictionary under one frame (16 ms): %s\n",
                          ms < 16 ? "reached" : "not reached" }'
(cd "$work" && "$build/bench/gendb" 1000000 0)
"$build/tools/tlstrokesim" --time "$work/tarnelo3.dat"
