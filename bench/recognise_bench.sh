#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The drawing recogniser. With simulated drawings of the 3500 most frequent
# characters, for every kind of mistake at two noise levels: the share of
# drawings whose character is first, in the first 5 and in the first 10
# candidates, and the goals (tlrecogsim --bench; skipped when the stroke
# medians are not installed). Then the time of one recognition, median of 31,
# on the bundled dictionary and on 1,000,000 records (its entries repeated).
#   bash bench/recognise_bench.sh BUILD_DIR
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
src=$(cd "$(dirname "$0")/.." && pwd)
sim="$build/tools/tlrecogsim"
[ -x "$sim" ] || { echo "recognise_bench: $sim is not built" >&2; exit 1; }

medians="$src/tools/node_modules/hanzi-writer-data"
if [ -d "$medians" ]; then
  "$sim" --bench "$src/dict" "$medians"
else
  echo "shares skipped: no stroke medians in $medians (cd tools && npm ci --ignore-scripts, as make dict does)"
fi
bundled=$("$sim" --time "$src/dict")
echo "$bundled"
ms=$(sed -n 's/.*: \([0-9.]*\) ms .*/\1/p' <<<"$bundled")
awk -v ms="$ms" 'BEGIN { printf "goal, one recognition on the bundled dictionary within 8 ms: %s\n",
                          ms <= 8 ? "reached" : "not reached" }'
"$sim" --time "$src/dict" 1000000
