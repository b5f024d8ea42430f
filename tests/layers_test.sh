#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The source folders are layers, each using only those below it:
#   data <- ui <- lookup <- entry <- app
# with lookup/scan (the scans and the stroke classifier, no screen) under the
# rest of lookup; tlredex uses data alone, tlfind and the tools data and
# lookup/scan. Fails on any include that leaves what its folder may use.
#   layers_test.sh BUILD_DIR SOURCE_DIR
set -uo pipefail
source=$(cd "${2:?source dir}" && pwd)
cd "$source" || exit 1
# The files are those git tracks: a tree without git cannot be checked.
git rev-parse --is-inside-work-tree >/dev/null 2>&1 || { echo "SKIP: $source is not a git work tree (or git is missing)"; exit 77; }

# Each layer and the layers it may include besides itself. A file belongs to
# the longest layer its path starts with (ui/sdl/sdl.cpp to ui).
layers="
data
ui           data
lookup/scan  data
lookup       data ui lookup/scan
entry        data ui lookup/scan lookup
app          data ui lookup/scan lookup entry
tlredex      data
tlfind       data lookup/scan
tools        data lookup/scan
"
declare -A uses
while read -r layer below; do
    [ -n "$layer" ] && uses[$layer]=" $layer $below "
done <<<"$layers"

# The layer of a path, empty when it is in none.
layer_of() {
    local dir=$1
    while [ "$dir" != "${dir%/*}" ]; do
        dir=${dir%/*}
        [ -n "${uses[$dir]+set}" ] && { echo "$dir"; return; }
    done
}

# May FILE include TARGET (as its #include writes it)?
may_include() {
    local from to
    from=$(layer_of "$1")
    to=$(layer_of "$2")
    [ -n "$from" ] && [ -n "$to" ] && [[ "${uses[$from]}" == *" $to "* ]]
}

# The rule itself, on includes that must pass and fail.
bad=0
while read -r want file target; do
    [ -z "$want" ] && continue
    if may_include "$file" "$target"; then got=yes; else got=no; fi
    [ "$got" = "$want" ] || { echo "FAIL: rule: $file including $target gives $got, not $want"; bad=1; }
done <<'EOF'
yes lookup/scan/find.cpp   data/records.h
no  lookup/scan/find.cpp   ui/screen.h
no  lookup/scan/find.cpp   lookup/search.h
yes lookup/search.cpp      lookup/scan/find.h
no  ui/screen.cpp          lookup/scan/find.h
no  data/journal.cpp       ui/screen.h
yes ui/sdl/sdl.cpp         ui/backend.h
yes app/loop.cpp           lookup/scan/find.h
yes tlfind/tlfind.cpp      lookup/scan/find.h
no  tlfind/tlfind.cpp      lookup/search.h
no  tlredex/redex.cpp      lookup/scan/find.h
yes tools/tlstrokesim.cpp  lookup/scan/classify.h
no  tools/tlstrokesim.cpp  ui/screen.h
no  app/main.cpp           tlfind/tlfind.h
no  entry/edit.cpp         tlredex/redex.h
no  lookup/search.cpp      tests/support/fixture.h
EOF

checked=0
for file in $(git ls-files $(for layer in "${!uses[@]}"; do echo "$layer/*"; done) | grep -E '\.(cpp|h|inc)$'); do
    while IFS= read -r target; do
        [ "$target" = "${target#*/}" ] && continue  # a header beside the file
        checked=$((checked + 1))
        if ! may_include "$file" "$target"; then
            layer=$(layer_of "$file")
            echo "FAIL: $file includes $target (layer $layer includes only$(printf ' %s' ${uses[$layer]}))"
            bad=1
        fi
    done < <(sed -n 's/^#include "\([^"]*\)".*/\1/p' "$file")
done
[ "$checked" -gt 0 ] || { echo "FAIL: no includes found"; exit 1; }
[ "$bad" -eq 0 ] && echo "PASS: $checked includes across folders, none outside its layer's"
exit "$bad"
