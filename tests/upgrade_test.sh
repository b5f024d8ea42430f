#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# tarnelo-start's upgrade of a user's copy to a new release of the shipped
# dictionary, with a stand-in tarnelo: a user who corrected 口's meaning and
# added a word under 山 finds both, every new meaning and the release's new
# per-record file; --dry-run changes nothing; a held lock, a full disk and a
# kill at every step of the swap leave the copy working; a copy made before
# its origin was kept is upgraded by what equals the release.
#   upgrade_test.sh BUILD_DIR SOURCE_DIR
set -uo pipefail
build=$(cd "${1:?build dir}" && pwd)
source=$(cd "${2:?source dir}" && pwd)
. "$source/tests/lib/xvfb.sh"

fail() { xvfb_fail "$@"; }
for p in tlredex tlmerge tlfind; do [ -x "$build/$p" ] || fail "$build/$p was not built"; done
[ -e "$source/dict/tarnelo3.dat" ] || xvfb_skip "no bundled dictionary in $source/dict"
command -v flock >/dev/null || xvfb_skip "flock is not installed"
command -v python3 >/dev/null || xvfb_skip "python3 is not installed"

xvfb_workdir upgrade
tmp=$work
export HOME="$tmp/home"  # every start names XDG_DATA_HOME; none may reach the real HOME
size() { wc -c <"$1" | tr -d ' '; }

# The programs: the build's tlredex and tlmerge, and a tarnelo that only
# says where it was started.
bin="$tmp/bin"
mkdir -p "$bin"
ln -s "$build/tlredex" "$bin/tlredex"
ln -s "$build/tlmerge" "$bin/tlmerge"
printf '#!/bin/sh\npwd >"$STARTED_IN"\n' >"$bin/tarnelo"
chmod +x "$bin/tarnelo"
export STARTED_IN="$tmp/started-in"
xdg="$tmp/xdg data"
copy="$xdg/tarnelo"
start() { XDG_DATA_HOME="$xdg" sh "$source/desktop/tarnelo-start" --bin "$bin" "$@" 2>"$tmp/err"; }
said() { cat "$tmp/err"; }

# The releases: rel1 the bundled dictionary; rel2 every meaning new, its
# first record moved to the end (every offset moves), a character added and
# one dropped (with its words), and a new per-record file, tarnelo3.shp,
# whose entry is the record's GB code and reading (so that an entry out of
# place shows); rel1b rel1 with that character and that file alone.
rel1="$tmp/rel1" rel2="$tmp/rel2" rel1b="$tmp/rel1b"
mkdir "$rel1"
for f in tarnelo3.dat tlcombos.dat tarnelo3.rad tarnelo.f24 tarnelo.f16 NOTICE; do cp "$source/dict/$f" "$rel1/"; done
python3 - "$rel1" "$rel2" "$rel1b" <<'EOF' || fail "could not make the releases"
import os, shutil, struct, sys
rel1, rel2, rel1b = sys.argv[1:]
recs = open(f"{rel1}/tarnelo3.dat", "rb").read()
recs = [recs[i:i + 96] for i in range(0, len(recs), 96)]
lines = open(f"{rel1}/tlcombos.dat", "rb").read()
lines = [lines[i:i + 44] for i in range(0, len(lines), 44)]
added = struct.pack("<hh", 1, 1) + b"zz".ljust(9, b"\0") + b"added".ljust(35, b"\0") + b"1".ljust(5, b"\0") + \
    b"1".ljust(35, b"\0") + b"\xaa\xa1\0" + b"\0" + b"\0" * 4
def gb(r): return r[88:90]
def release(out, records, order, drop):
    # order: old record numbers in their new order; lines follow their owners.
    os.mkdir(out)
    for f in ("tarnelo3.rad", "tarnelo.f24", "tarnelo.f16", "NOTICE"):
        shutil.copy(f"{rel1}/{f}", out)
    new_at = {old: k for k, old in enumerate(order)}
    with open(f"{out}/tarnelo3.dat", "wb") as f:
        for r in records: f.write(r)
    with open(f"{out}/tlcombos.dat", "wb") as f:
        for l in lines:
            owner = struct.unpack("<i", l[:4])[0]
            if owner >= 0:
                if owner // 96 == drop: continue
                owner = new_at[owner // 96] * 96
            f.write(struct.pack("<i", owner) + l[4:])
    with open(f"{out}/tarnelo3.shp", "wb") as f:
        for r in records: f.write(gb(r) + r[4:13])
n = len(recs)
drop = 7  # a character that rel2 drops, with its words
new = [r[:13] + (b"new " + r[13:47]).split(b"\0")[0][:34].ljust(35, b"\0") + r[48:] for r in recs]
order = [k for k in list(range(1, n)) + [0] if k != drop]
release(rel2, [new[k] for k in order] + [added], order, drop)
release(rel1b, recs + [added], list(range(n)), -1)
EOF
record_at() {  # record_at DIR GBHEX: the record number of the first record with that GB code
    od -An -v -tx1 -w96 "$1/tarnelo3.dat" | awk -v hi="${2:0:2}" -v lo="${2:2:2}" '$89 == hi && $90 == lo { print NR - 1; exit }'
}
# The word 山水 under 山, and 口 meaning "opening": the user's work.
user_work() {
    local kou shan
    kou=$(record_at "$copy" bfda) shan=$(record_at "$copy" c9bd)
    [ -n "$kou" ] && [ -n "$shan" ] || fail "口 or 山 is not in the dictionary"
    printf 'opening\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0' |
        dd of="$copy/tarnelo3.dat" bs=1 seek=$(( kou * 96 + 13 )) conv=notrunc 2>/dev/null
    python3 -c 'import struct,sys; sys.stdout.buffer.write(struct.pack("<i", int(sys.argv[1]) * 96) + "山水 shan1shui3 scenery".encode("gb2312").ljust(39) + b"\0")' \
        "$shan" >>"$copy/tlcombos.dat"
}
# What a user looks up: 口's meaning, 山's words, a meaning they left alone.
meaning() { "$build/tlfind" -d "$copy" --gb "$1" --limit 1 | cut -f 3; }
expect_upgraded() {  # expect_upgraded WHAT RELEASE
    [ "$(meaning bfda)" = opening ] || fail "$1: 口 means '$(meaning bfda)', not the user's 'opening'"
    "$build/tlfind" -d "$copy" --char 山 | grep -q 'shan1shui3 scenery' || fail "$1: the word added under 山 is lost"
    (cd "$copy" && "$build/tlredex" --check >/dev/null) || fail "$1: the indexes do not fit the upgraded copy"
    cmp -s "$2/tarnelo3.dat" "$copy/.origin/tarnelo3.dat" || fail "$1: the copy's origin is not the new release"
    # Each record's entry of tarnelo3.shp is its own (GB code and reading).
    local want
    want=$(python3 -c 'import sys; d=open(sys.argv[1],"rb").read(); sys.stdout.buffer.write(b"".join(d[i+88:i+90]+d[i+4:i+13] for i in range(0,len(d),96)))' \
        "$copy/tarnelo3.dat" | od -An -v -tx1)
    [ "$(od -An -v -tx1 "$copy/tarnelo3.shp")" = "$want" ] || fail "$1: tarnelo3.shp does not follow the merged records"
}

# The first start makes the copy from rel1 and keeps its origin; the user
# works in it; a start on rel1 again changes nothing of it.
start --shipped "$rel1" --prepare >/dev/null || fail "the first start failed: $(said)"
[ -f "$copy/.origin/release" ] && cmp -s "$rel1/tlcombos.dat" "$copy/.origin/tlcombos.dat" ||
    fail "the first start kept no origin"
user_work
start --shipped "$rel1" --prepare >/dev/null || fail "a start on the same release failed: $(said)"
[ ! -e "$xdg/tarnelo.old" ] && [ "$(meaning bfda)" = opening ] || fail "a start on the same release upgraded the copy"
rm -rf "$tmp/before" && cp -a "$copy" "$tmp/before"
unchanged() {  # unchanged WHAT: the copy is as it was before the upgrade, and alone
    diff -r "$tmp/before" "$copy" >"$tmp/diff" || fail "$1: the copy changed: $(cat "$tmp/diff") $(said)"
    [ "$(ls -A "$xdg")" = tarnelo ] || fail "$1: left $(ls -A "$xdg")"
}

# --dry-run says what the upgrade would keep and changes nothing.
out=$(start --shipped "$rel2" --dry-run) || fail "--dry-run failed: $(said)"
case $out in *"1 of your corrections kept, 1 word you added kept, 1 new character."*"$xdg/tarnelo.old"*) ;;
    *) fail "--dry-run printed: $out" ;; esac
unchanged "--dry-run"

# While tarnelo runs on the copy (it holds tarnelo3.dat's lock) there is no
# upgrade: --upgrade fails, a start starts tarnelo on the copy as it is.
if XDG_DATA_HOME="$xdg" flock "$copy/tarnelo3.dat" sh "$source/desktop/tarnelo-start" --bin "$bin" --shipped "$rel2" --upgrade \
        >/dev/null 2>"$tmp/err" </dev/null; then
    fail "--upgrade succeeded while tarnelo held the copy"
fi
grep -q 'tarnelo is running on' "$tmp/err" || fail "no word of the running tarnelo: $(said)"
unchanged "the held lock"
rm -f "$STARTED_IN"
XDG_DATA_HOME="$xdg" flock "$copy/tarnelo3.dat" sh "$source/desktop/tarnelo-start" --bin "$bin" --shipped "$rel2" 2>"$tmp/err" ||
    fail "a start under the held lock failed: $(said)"
[ "$(cat "$STARTED_IN")" = "$copy" ] || fail "tarnelo was not started under the held lock"
unchanged "a start under the held lock"

# A full disk while the merge is written, or while the origin is copied:
# the copy stays as it was and tarnelo starts on it.
(
    trap '' XFSZ
    ulimit -f 600
    start --shipped "$rel2"
) || fail "a start on a full disk failed: $(said)"
grep -q 'stays as it was' "$tmp/err" || fail "no word of the failed upgrade: $(said)"
unchanged "a full disk (tlmerge)"
mkdir -p "$tmp/fullbin"
printf '#!/bin/sh\nfor a; do case $a in */.origin/*) echo "cp: No space left on device" >&2; exit 1 ;; esac; done\nexec /bin/cp "$@"\n' \
    >"$tmp/fullbin/cp"
chmod +x "$tmp/fullbin/cp"
PATH="$tmp/fullbin:$PATH" start --shipped "$rel2" --upgrade >/dev/null && fail "--upgrade succeeded on a full disk"
grep -q 'No space left' "$tmp/err" || fail "no word of the full disk: $(said)"
unchanged "a full disk (the origin)"

# A kill at every step of the swap: right after it the copy is the old one
# whole, or (once the old one was moved aside) the next start puts the new
# one in place; either way the next start ends with the upgraded copy.
for step in built new old-removed moved swapped; do
    rm -rf "$copy" "$xdg/tarnelo.old" && cp -a "$tmp/before" "$copy"
    (TARNELO_START_KILL_AT=$step start --shipped "$rel2" --prepare >/dev/null) 2>/dev/null &&
        fail "$step: the start was not killed"
    case $step in
        built|new|old-removed) diff -r "$tmp/before" "$copy" >/dev/null || fail "$step: the copy changed" ;;
        moved) [ ! -e "$copy" ] && diff -r "$tmp/before" "$xdg/tarnelo.old" >/dev/null || fail "$step: the old copy is not aside" ;;
    esac
    rm -f "$STARTED_IN"
    start --shipped "$rel2" || fail "$step: the start after the kill failed: $(said)"
    [ "$(cat "$STARTED_IN")" = "$copy" ] || fail "$step: tarnelo was not started in the copy"
    expect_upgraded "killed at $step" "$rel2"
    # The backup stays until a start after the one that put the new copy in place.
    backup=$'tarnelo\ntarnelo.old'
    [ "$step" = swapped ] && backup=tarnelo
    [ "$(ls -A "$xdg")" = "$backup" ] || fail "$step: left $(ls -A "$xdg")"
done

# The upgrade itself: both of the user's changes and every new meaning, the
# report on stderr, in the log and in the note for tarnelo; the old copy
# kept as tarnelo.old until the next start.
rm -rf "$copy" "$xdg/tarnelo.old" && cp -a "$tmp/before" "$copy"
rm -f "$STARTED_IN"
start --shipped "$rel2" || fail "the upgrade failed: $(said)"
[ "$(cat "$STARTED_IN")" = "$copy" ] || fail "tarnelo was not started in the upgraded copy"
expect_upgraded "the upgrade" "$rel2"
report="1 of your corrections kept, 1 word you added kept, 1 new character"
grep -qF "$report" "$tmp/err" || fail "no report on stderr: $(said)"
grep -qF "$report" "$copy/upgrade.log" || fail "no report in upgrade.log"
[ "$(cat "$copy/upgrade.note")" = "Dictionary upgraded: $report." ] || fail "upgrade.note: $(cat "$copy/upgrade.note")"
grep -q "$xdg/tarnelo.old" "$tmp/err" || fail "no word of the backup: $(said)"
diff -r "$tmp/before" "$xdg/tarnelo.old" >/dev/null || fail "tarnelo.old is not the copy as it was"
n=$(( $(size "$copy/tarnelo3.dat") / 96 ))
for k in 0 1 $(( n / 2 )) $(( n - 2 )); do
    m=$(od -An -c -j $(( k * 96 + 13 )) -N 4 "$copy/tarnelo3.dat" | tr -d ' ')
    [ "$m" = new ] || [ "$k" -eq "$(record_at "$copy" bfda)" ] || fail "record $k kept its old meaning"
done
cmp -s "$rel2/tarnelo.f24" "$copy/tarnelo.f24" || fail "the fonts are not the new release's"
start --shipped "$rel2" || fail "the start after the upgrade failed: $(said)"
[ ! -s "$tmp/err" ] || fail "the start after the upgrade said: $(said)"
[ "$(ls -A "$xdg")" = tarnelo ] || fail "the backup outlived the next start: $(ls -A "$xdg")"

# A copy made before its origin was kept: a record that equals the
# release's of the same key is unchanged, so the release's new character and
# file come in and the user's correction and word stay.
rm -rf "$copy" && cp -a "$tmp/before" "$copy" && rm -r "$copy/.origin"
out=$(start --shipped "$rel1b" --upgrade) || fail "the upgrade of a copy without origin failed: $(said)"
grep -qF "1 of your corrections kept, 1 word you added kept, 1 new character." "$tmp/err" ||
    fail "the upgrade of a copy without origin said: $(said)"
expect_upgraded "a copy without origin" "$rel1b"
[ "$(meaning aaa1)" = added ] || fail "the new character is missing"
echo "PASS: the upgrade, --dry-run, a held lock, a full disk, a kill at every step, a copy without origin"
xvfb_end
