#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The source folders are layers, each using only those below it:
#   data <- ui <- lookup <- entry <- app
# (ui/sdl and ui/headless are part of ui; tlredex uses data alone). Fails on
# any include that climbs from a lower folder to a higher one.
#   layers_test.sh BUILD_DIR SOURCE_DIR
set -uo pipefail
source=$(cd "${2:?source dir}" && pwd)
cd "$source" || exit 1
# The files are those git tracks: a tree without git cannot be checked.
git rev-parse --is-inside-work-tree >/dev/null 2>&1 || { echo "SKIP: $source is not a git work tree (or git is missing)"; exit 77; }

rank() {
    case "$1" in
    data) echo 0 ;;
    ui) echo 1 ;;
    tlredex) echo 1 ;;
    lookup) echo 2 ;;
    entry) echo 3 ;;
    app) echo 4 ;;
    *) echo -1 ;;
    esac
}

# The scans and the stroke classifier of lookup/ are free of the screen, for
# the dictionary builder and tlfind: they include data/ and each other alone.
# tlfind uses nothing else of the program.
screen_free=" lookup/find.h lookup/find.cpp lookup/classify.h lookup/classify.cpp lookup/stroke_weights.h "
is_screen_free() { case "$screen_free" in *" $1 "*) return 0 ;; esac; return 1; }

bad=0
checked=0
for file in $(git ls-files 'data/*' 'ui/*' 'lookup/*' 'entry/*' 'app/*' 'tlredex/*' 'tlfind/*' | grep -E '\.(cpp|h|inc)$'); do
    from=${file%%/*}
    while IFS= read -r target; do
        to=${target%%/*}
        [ "$to" = "$target" ] && continue  # a header beside the file
        checked=$((checked + 1))
        if { is_screen_free "$file" || [ "$from" = tlfind ]; } && [ "$to" != data ] && [ "$to" != tlfind ] &&
           ! is_screen_free "$target"; then
            echo "FAIL: $file includes $target (it uses data/ and the screen-free scans alone)"
            bad=1
            continue
        fi
        [ "$from" = tlfind ] && continue
        if [ "$to" = tlfind ]; then
            echo "FAIL: $file includes $target (tlfind is a program of its own)"
            bad=1
            continue
        fi
        rt=$(rank "$to")
        [ "$rt" -lt 0 ] && continue
        if [ "$rt" -gt "$(rank "$from")" ] || { [ "$from" = tlredex ] && [ "$to" != data ] && [ "$to" != tlredex ]; } ||
           { [ "$to" = tlredex ] && [ "$from" != tlredex ]; }; then
            echo "FAIL: $file includes $target (layer $to is above $from)"
            bad=1
        fi
    done < <(sed -n 's/^#include "\([^"]*\)".*/\1/p' "$file")
done
[ "$checked" -gt 0 ] || { echo "FAIL: no includes found"; exit 1; }
[ "$bad" -eq 0 ] && echo "PASS: $checked includes across folders, none upwards"
exit "$bad"
