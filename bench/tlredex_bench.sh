#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Times tlredex on a generated dictionary of 1,000,000 records and 500,000
# compound-word lines against cp of the same database, both with the files in
# the page cache; best of five runs each. Prints both times and the ratio.
#   bash bench/tlredex_bench.sh BUILD_DIR [RECORDS [LINES]]
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
records=${2:-1000000}
lines=${3:-500000}
for prog in "$build/tlredex" "$build/bench/gendb"; do
  [ -x "$prog" ] || { echo "tlredex_bench: $prog is not built" >&2; exit 1; }
done
work=$(mktemp -d /tmp/tlredex-bench-XXXXXX)
trap 'rm -rf "$work"' EXIT
cd "$work"
"$build/bench/gendb" "$records" "$lines"

now() { date +%s%N; }
best() {  # best of five wall-clock times in ns of the command "$@"
  local b=0 t0 t
  for _ in 1 2 3 4 5; do
    t0=$(now); "$@" >/dev/null; t=$(( $(now) - t0 ))
    if [ "$b" -eq 0 ] || [ "$t" -lt "$b" ]; then b=$t; fi
  done
  echo "$b"
}
copy_db() { rm -f copy.dat; cp tarnelo3.dat copy.dat; }

"$build/tlredex" >/dev/null   # warm the cache and create the indexes once
cp_ns=$(best copy_db)
redex_ns=$(best "$build/tlredex")
ms() { awk -v n="$1" 'BEGIN { printf "%.1f ms", n / 1e6 }'; }
echo "records $records, compound-word lines $lines, database $(stat -c %s tarnelo3.dat) bytes"
echo "cp of the database: $(ms "$cp_ns")"
echo "tlredex:            $(ms "$redex_ns")"
awk -v a="$redex_ns" -v b="$cp_ns" 'BEGIN { printf "ratio tlredex/cp:   %.2f (goal at most 1.50)\n", a / b }'
