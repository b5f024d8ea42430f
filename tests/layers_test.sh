#!/usr/bin/env bash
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

bad=0
checked=0
for file in $(git ls-files 'data/*' 'ui/*' 'lookup/*' 'entry/*' 'app/*' 'tlredex/*' | grep -E '\.(cpp|h|inc)$'); do
    from=${file%%/*}
    while IFS= read -r target; do
        to=${target%%/*}
        [ "$to" = "$target" ] && continue  # a header beside the file
        checked=$((checked + 1))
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
