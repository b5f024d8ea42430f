#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The project's licence: LICENSE holds the GNU GPL version 2; every tracked
# source, script and build file carries an SPDX line (GPL-2.0-or-later for the
# code we wrote); the package's copyright file (DEP-5) names every source of
# the bundled dictionary that dict/NOTICE names, and has a licence paragraph
# for every licence it uses; the programs say their licence.
#   licence_test.sh BUILD_DIR SOURCE_DIR
set -uo pipefail
build=$(cd "${1:?build dir}" && pwd)
source=$(cd "${2:?source dir}" && pwd)
cd "$source" || exit 1
git rev-parse --is-inside-work-tree >/dev/null 2>&1 || { echo "SKIP: $source is not a git work tree"; exit 77; }
bad=0
fail() { echo "FAIL: $*"; bad=1; }

head -n 3 LICENSE | grep -q "GNU GENERAL PUBLIC LICENSE" && grep -q "Version 2, June 1991" LICENSE ||
    fail "LICENSE is not the GNU GPL version 2"

# Files that carry another licence than the code's.
declare -A other=([ui/font8x16.inc]="GPL-2.0-only")
# The reviewed lead senses are CC-CEDICT's, under its licence.
lead_licence=CC-BY-SA-4.0
checked=0
while IFS= read -r f; do
    case $f in
    dict/* | tools/node_modules/* | tests/fixtures/* | fuzz/corpus/* | docs/*) continue ;;
    tools/package.json | tools/package-lock.json) continue ;;
    *.png | *.json | *.md | .gitignore | */FONT-NOTICE | LICENSE | desktop/copyright) continue ;;
    esac
    checked=$((checked + 1))
    want=${other[$f]:-GPL-2.0-or-later}
    [[ $f == tools/lead-senses/*.txt ]] && want=$lead_licence
    if [[ $f == *.metainfo.xml ]]; then
        want=$(sed -n 's:.*<metadata_license>\(.*\)</metadata_license>.*:\1:p' "$f")
    fi
    head -n 5 "$f" | grep -q "SPDX-License-Identifier: $want\b" ||
        fail "$f has no \"SPDX-License-Identifier: $want\" in its first lines"
done < <(git -c core.quotePath=false ls-files)
[ "$checked" -gt 100 ] || fail "only $checked files checked"

# The copyright file: machine-readable, and every source of dict/NOTICE in it.
c=desktop/copyright
head -n 1 "$c" | grep -q "^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" ||
    fail "$c is not a DEP-5 copyright file"
while IFS= read -r title; do
    grep -qF "$title" "$c" || fail "$c does not name \"$title\" of dict/NOTICE"
done < <(awk 'prev != "" && /^-+$/ && length($0) == length(prev) { print prev } { prev = $0 }' dict/NOTICE)
# Every licence a Files paragraph uses has a paragraph of its own.
while IFS= read -r name; do
    grep -qx "License: $name" "$c" || fail "$c uses \"$name\" without its licence paragraph"
done < <(awk '/^Files:/ { f = 1 } /^$/ { f = 0 } f && /^License:/ { sub(/^License: /, ""); n = split($0, p, / and /); for (i = 1; i <= n; i++) print p[i] }' "$c" | sort -u)
grep -q "Copyright the tarnelo developers" README.md || fail "README.md does not say \"Copyright the tarnelo developers\""

# The programs say their licence in one line.
for cmd in "tarnelo --version" "tlredex --help" "tlfind --help"; do
    out=$("$build"/$cmd 2>&1)
    grep -q "GPL-2.0-or-later" <<<"$out" || fail "$cmd does not say the licence: $out"
done
[ "$bad" -eq 0 ] && echo "PASS: $checked files carry their SPDX line; the copyright file names every source"
exit "$bad"
