#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Runs every fuzz target of a fuzz build for a given time and reports, per
# target, the executions and the findings (crash, leak, timeout and
# out-of-memory inputs, kept in <build>/fuzz-findings/<target>/).
#   fuzz/run.sh BUILD_DIR SOURCE_DIR SECONDS JOBS
# The working corpus lives in <build>/fuzz-corpus/<target>, seeded from the
# committed fuzz/corpus/<target>; the committed seeds are never written.
set -u
build=$(cd "$1" && pwd); src=$(cd "$2" && pwd); seconds=$3; jobs=$4
targets=$(cd "$build/fuzz" && ls fuzz_* | grep -v make_seeds | sort)
logs=$build/fuzz-logs
mkdir -p "$logs"

run_one() {
    local t=$1 max_len=4096
    case $t in
        fuzz_fonts) max_len=70000 ;;
        fuzz_chart) max_len=20000 ;;
    esac
    local corpus=$build/fuzz-corpus/$t findings=$build/fuzz-findings/$t
    mkdir -p "$corpus" "$findings"
    [ -d "$src/fuzz/corpus/$t" ] && cp -n "$src/fuzz/corpus/$t"/* "$corpus"/ 2>/dev/null
    "$build/fuzz/$t" -max_total_time="$seconds" -max_len="$max_len" -timeout=10 \
        -rss_limit_mb=2048 -close_fd_mask=3 -print_final_stats=1 \
        -artifact_prefix="$findings/" "$corpus" >"$logs/$t.log" 2>&1
}
export -f run_one
export build src seconds logs

echo "fuzzing $(echo $targets | wc -w) targets for ${seconds}s each, $jobs at a time"
printf '%s\n' $targets | xargs -P "$jobs" -I{} bash -c 'run_one {}'

total=0; found=0
printf '%-22s %14s %9s\n' target executions findings
for t in $targets; do
    runs=$(grep -o 'Done [0-9]* runs' "$logs/$t.log" | grep -o '[0-9]*' | tail -1)
    if [ -z "$runs" ]; then
        runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$logs/$t.log" | grep -o '[0-9]*$' | tail -1)
    fi
    runs=${runs:-0}
    n=$(find "$build/fuzz-findings/$t" -type f \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' -o -name 'oom-*' \) | wc -l)
    printf '%-22s %14d %9d\n' "$t" "$runs" "$n"
    total=$((total + runs)); found=$((found + n))
done
printf '%-22s %14d %9d\n' total "$total" "$found"
if [ "$found" -ne 0 ]; then
    echo "findings in $build/fuzz-findings/ (logs in $logs/)"
    exit 1
fi
