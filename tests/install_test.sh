#!/usr/bin/env bash
# make install into a temporary DESTDIR, with a prefix and a HOME that hold
# blanks; the installed tlredex in a copy of the shipped dictionary; the
# launcher tarnelo-start (its per-user copy, with a stand-in tarnelo, and then
# for real under Xvfb); make uninstall. Without Xvfb or groff the parts that
# need them are left out and the test ends as skipped (exit 77).
#   install_test.sh BUILD_DIR SOURCE_DIR
set -uo pipefail
build=$(cd "${1:?build dir}" && pwd)
source=$(cd "${2:?source dir}" && pwd)
. "$source/tests/lib/xvfb.sh"

fail() { xvfb_fail "$@"; }
[ -x "$build/tarnelo" ] || fail "$build/tarnelo was not built"
[ -x "$build/tlredex" ] || fail "$build/tlredex was not built"
[ -e "$source/dict/tarnelo3.dat" ] || xvfb_skip "no bundled dictionary in $source/dict"

xvfb_workdir install
tmp=$work

dest="$tmp/dest"
prefix="/opt/tarnelo test"
root="$dest$prefix"
bin="$root/bin"
share="$root/share/tarnelo"
data_files="tarnelo3.dat tarnelo3.rad tarnelo.f24 tarnelo.f16 tlcombos.dat"
# The make that runs this test (make test) must not lend its flags to ours.
mk() { env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL make --no-print-directory -C "$source" "$@"; }
size() { wc -c <"$1" | tr -d ' '; }

# Every index of directory $1 is as long as its data file asks: one entry per
# record of tarnelo3.dat (96 bytes) and per line of tlcombos.dat (44 bytes).
check_indexes() {
    local d=$1 n m
    n=$(( $(size "$d/tarnelo3.dat") / 96 ))
    m=$(( $(size "$d/tlcombos.dat") / 44 ))
    [ "$n" -gt 0 ] || fail "$d/tarnelo3.dat holds no record"
    for pair in tlsc.idx:6 tlrad.idx:6 tlpy.idx:14 tlgb.idx:8; do
        local f=${pair%:*} w=${pair#*:}
        [ -f "$d/$f" ] || fail "$d/$f is missing"
        [ "$(size "$d/$f")" -eq $(( n * w )) ] || fail "$d/$f: $(size "$d/$f") bytes, expected $(( n * w ))"
    done
    [ -f "$d/tlcombos.dex" ] && [ "$(size "$d/tlcombos.dex")" -eq $(( m * 8 )) ] ||
        fail "$d/tlcombos.dex does not hold $m entries"
}

# ---- make install ----
type_before=$(grep '^CMAKE_BUILD_TYPE:' "$build/CMakeCache.txt")
mk install BUILD="$build" DESTDIR="$dest" PREFIX="$prefix" >"$tmp/install.log" 2>&1 ||
    fail "make install failed: $(tail -n 20 "$tmp/install.log")"
[ "$(grep '^CMAKE_BUILD_TYPE:' "$build/CMakeCache.txt")" = "$type_before" ] ||
    fail "make install reconfigured $build"
[ ! -e "$prefix" ] || fail "make install wrote to $prefix, outside DESTDIR"

for p in tarnelo tlredex tlfind tarnelo-start; do
    [ -x "$bin/$p" ] || fail "$bin/$p is not installed as a program"
done
for f in $data_files NOTICE; do
    [ -e "$source/dict/$f" ] || continue
    cmp -s "$source/dict/$f" "$share/$f" || fail "share/tarnelo/$f differs from dict/$f"
done
[ -z "$(find "$share" -name '*.idx' -o -name '*.dex')" ] || fail "indexes were installed"
desktop="$root/share/applications/tarnelo.desktop"
grep -qx "Exec=\"$prefix/bin/tarnelo-start\"" "$desktop" || fail "Exec line: $(grep '^Exec' "$desktop")"
grep -qx 'Icon=tarnelo' "$desktop" || fail "the desktop entry names no icon"
for px in 64 128; do
    icon="$root/share/icons/hicolor/${px}x$px/apps/tarnelo.png"
    [ "$(head -c 8 "$icon" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] || fail "$icon is not a PNG"
    [ "$(od -An -tu1 -j16 -N8 "$icon" | tr -s ' ')" = " 0 0 0 $px 0 0 0 $px" ] || fail "$icon is not ${px}x$px"
done
if command -v groff >/dev/null; then
    for page in tarnelo tlredex tlfind; do
        warnings=$(groff -man -Tutf8 -ww -z "$root/share/man/man1/$page.1" 2>&1)
        [ -z "$warnings" ] || fail "$page.1: $warnings"
    done
else
    xvfb_skip_part "the manual pages' check (groff is not installed)"
fi

# ---- the installed tlredex in a copy of the shipped dictionary ----
mkdir "$tmp/copy"
cp "$share"/* "$tmp/copy/"
out=$(cd "$tmp/copy" && "$bin/tlredex")
status=$?
[ "$status" -eq 0 ] || fail "tlredex ended with status $status: $out"
case $out in *"New index files created!"*) ;; *) fail "tlredex said: $out" ;; esac
check_indexes "$tmp/copy"
# The installed tlfind reads that copy.
found=$("$bin/tlfind" -d "$tmp/copy" --strokes 2412 --limit 1) || fail "tlfind found nothing: $found"
case $found in "中	"*) ;; *) fail "tlfind --strokes 2412 printed: $found" ;; esac
rm -r "$tmp/copy"

# ---- the launcher's per-user copy, with a stand-in tarnelo ----
# A tree like the installed one whose tarnelo only reports where it was started.
fake="$tmp/fake tree"
mkdir -p "$fake/bin" "$fake/share"
cp "$bin/tarnelo-start" "$fake/bin/"
ln -s "$bin/tlredex" "$fake/bin/tlredex"
# Shipped files may be read-only (a package's are); the copy must not be.
cp -r "$share" "$fake/share/tarnelo"
chmod 0444 "$fake/share/tarnelo"/*
printf '#!/bin/sh\npwd >"$STARTED_IN"\n' >"$fake/bin/tarnelo"
chmod +x "$fake/bin/tarnelo"
export STARTED_IN="$tmp/started-in"
xdg="$tmp/xdg data"

# First start: the copy is made in $XDG_DATA_HOME/tarnelo, with indexes.
HOME="$tmp/nohome" XDG_DATA_HOME="$xdg" "$fake/bin/tarnelo-start" >"$tmp/start.log" 2>&1 ||
    fail "tarnelo-start failed: $(cat "$tmp/start.log")"
[ "$(cat "$STARTED_IN")" = "$xdg/tarnelo" ] || fail "tarnelo was started in $(cat "$STARTED_IN")"
[ ! -e "$tmp/nohome" ] || fail "the copy went to HOME although XDG_DATA_HOME is set"
check_indexes "$xdg/tarnelo"
[ -z "$(find "$xdg/tarnelo" -name '*.part')" ] || fail "a .part file was left behind"
for f in $data_files; do
    [ "$(( 0$(stat -c %a "$xdg/tarnelo/$f") & 0200 ))" -ne 0 ] || fail "the copy of $f is not writable"
done

# A correction in the copy survives the next start; an index cut short by an
# interrupted rebuild is made again from the copy's own data.
printf 'zz' | dd of="$xdg/tarnelo/tarnelo3.dat" bs=1 seek=4 conv=notrunc 2>/dev/null
cp "$xdg/tarnelo/tarnelo3.dat" "$tmp/corrected.dat"
head -c 100 "$xdg/tarnelo/tlpy.idx" >"$tmp/short" && mv "$tmp/short" "$xdg/tarnelo/tlpy.idx"
XDG_DATA_HOME="$xdg" "$fake/bin/tarnelo-start" >"$tmp/start.log" 2>&1 ||
    fail "second tarnelo-start failed: $(cat "$tmp/start.log")"
cmp -s "$tmp/corrected.dat" "$xdg/tarnelo/tarnelo3.dat" || fail "the corrected tarnelo3.dat was overwritten"
check_indexes "$xdg/tarnelo"
[ "$(head -c 2 "$xdg/tarnelo/tlpy.idx")" = zz ] || fail "tlpy.idx was not rebuilt from the copy"

# A rebuild that fails leaves no index behind (so the next start tries again)
# and does not start tarnelo.
rm "$fake/bin/tlredex" "$xdg/tarnelo/tlsc.idx" "$STARTED_IN"
printf '#!/bin/sh\nprintf x >tlsc.idx\nexit 3\n' >"$fake/bin/tlredex"
chmod +x "$fake/bin/tlredex"
if XDG_DATA_HOME="$xdg" "$fake/bin/tarnelo-start" >"$tmp/start.log" 2>&1; then
    fail "tarnelo-start succeeded although tlredex failed"
fi
grep -q 'tlredex could not rebuild' "$tmp/start.log" || fail "no message for the failed rebuild: $(cat "$tmp/start.log")"
[ ! -e "$STARTED_IN" ] || fail "tarnelo was started on broken indexes"
[ -z "$(find "$xdg/tarnelo" -name '*.idx' -o -name '*.dex')" ] || fail "indexes were left after a failed rebuild"

# ---- the index rule, shared by the launcher and make run ----
# tarnelo-start --reindex DIR TLREDEX, with a tlredex that counts its
# rebuilds (its runs with --check are not counted): an index missing, one
# entry short or with a byte changed is rebuilt; indexes that fit are not.
runs="$tmp/redex-runs"
counting="$tmp/counting tlredex"
printf '#!/bin/sh\n[ "${1:-}" = --check ] || echo run >>"%s"\nexec "%s" "$@"\n' "$runs" "$bin/tlredex" >"$counting"
chmod +x "$counting"
rule="$tmp/rule"
mkdir "$rule"
cp "$share/tarnelo3.dat" "$share/tlcombos.dat" "$rule/"
chmod u+w "$rule"/*
# reindex WHAT RUNS: the rule applied to $rule runs tlredex RUNS times (0 or 1).
reindex() {
    rm -f "$runs"
    "$bin/tarnelo-start" --reindex "$rule" "$counting" >"$tmp/reindex.log" 2>&1 ||
        fail "$1: tarnelo-start --reindex failed: $(cat "$tmp/reindex.log")"
    [ "$( (cat "$runs" 2>/dev/null) | wc -l)" -eq "$2" ] || fail "$1: tlredex was not run $2 time(s)"
    check_indexes "$rule"
}
reindex "no indexes" 1
reindex "indexes that fit" 0
for pair in tlsc.idx:6 tlrad.idx:6 tlpy.idx:14 tlgb.idx:8 tlcombos.dex:8; do
    f=${pair%:*} w=${pair#*:}
    # One byte in the middle changed, the length kept.
    cp "$rule/$f" "$tmp/good"
    at=$(( $(size "$rule/$f") / 2 ))
    byte=$(od -An -tu1 -j "$at" -N1 "$rule/$f" | tr -d ' ')
    printf "\\$(printf %03o $(( (byte + 1) % 256 )))" | dd of="$rule/$f" bs=1 seek="$at" conv=notrunc 2>/dev/null
    ! cmp -s "$tmp/good" "$rule/$f" || fail "$f was not changed for the test"
    reindex "$f corrupt but of the right length" 1
    cmp -s "$tmp/good" "$rule/$f" || fail "$f was not rebuilt whole"
    head -c $(( $(size "$rule/$f") - w )) "$rule/$f" >"$tmp/short" && mv "$tmp/short" "$rule/$f"
    reindex "$f one entry short" 1
    rm "$rule/$f"
    reindex "$f missing" 1
done

# While tarnelo runs on the dictionary (it holds the lock on tarnelo3.dat,
# here flock(1) does) the rebuild is refused and changes nothing: the
# launcher fails without removing the indexes in use.
if command -v flock >/dev/null; then
    head -c 8 "$rule/tlgb.idx" >"$tmp/short" && mv "$tmp/short" "$rule/tlgb.idx"
    cp -r "$rule" "$tmp/rule before"
    if flock "$rule/tarnelo3.dat" "$bin/tarnelo-start" --reindex "$rule" "$counting" >"$tmp/reindex.log" 2>&1; then
        fail "tarnelo-start --reindex succeeded while the dictionary was locked"
    fi
    grep -q 'tarnelo is running on' "$tmp/reindex.log" || fail "no word of the lock: $(cat "$tmp/reindex.log")"
    diff -r "$tmp/rule before" "$rule" >/dev/null || fail "files changed while the dictionary was locked"
    reindex "after the lock was released" 1
else
    xvfb_skip_part "the rebuild refused under a lock (flock is not installed)"
fi

# make run (tools/run-dict.sh) keeps its working copy BUILD/dict by the same
# rule: a build tree whose tarnelo only reports where it was started.
runbuild="$tmp/run build"
mkdir -p "$runbuild"
ln -s "$counting" "$runbuild/tlredex"
printf '#!/bin/sh\npwd >"$STARTED_IN"\nexit 1\n' >"$runbuild/tarnelo"
chmod +x "$runbuild/tarnelo"
for step in "first run" "tlgb.idx cut short"; do
    rm -f "$runs" "$STARTED_IN"
    bash "$source/tools/run-dict.sh" "$runbuild" >"$tmp/run.log" 2>&1 || fail "make run, $step: $(cat "$tmp/run.log")"
    [ "$(cat "$STARTED_IN")" = "$runbuild/dict" ] || fail "make run, $step: tarnelo was not started in $runbuild/dict"
    [ "$(wc -l <"$runs")" -eq 1 ] || fail "make run, $step: the indexes were not rebuilt"
    check_indexes "$runbuild/dict"
    head -c 8 "$runbuild/dict/tlgb.idx" >"$tmp/short" && mv "$tmp/short" "$runbuild/dict/tlgb.idx"
done
echo "PASS: install, tlredex, launcher copy, the index rule"

# ---- the installed launcher for real, under Xvfb ----
xvfb_half() {
    local missing
    missing=$(xvfb_missing_tool)
    [ -z "$missing" ] || { xvfb_skip_part "the launcher in a real window ($missing is not installed)"; return 0; }
    xvfb_start 800x600
    unset XDG_DATA_HOME

    local home="$tmp/home of user"
    local copy="$home/.local/share/tarnelo"
    mkdir -p "$home"

    # Starts the installed launcher; sets app_pid and wid.
    start() {
        xvfb_launch / env HOME="$home" "$bin/tarnelo-start"
        xvfb_find_window tarnelo
    }
    # Waits until logical pixel (x, y) of the window shows the colour wanted.
    expect_colour() { xvfb_expect_colour install "$@"; }
    # Waits for the program's end and checks its status (always 1).
    expect_end() {
        xvfb_wait_end "$1"
        [ "$app_status" -eq 1 ] || fail "tarnelo ended with status $app_status, expected 1"
    }

    # First start: the per-user copy appears with its indexes, the title
    # screen shows, a key leads to the lookup screen, ESC twice ends it.
    start
    check_indexes "$copy"
    expect_colour 300 350 '#555555'   # the title's dark grey
    expect_colour 300 200 '#000000'   # its black text box
    xvfb_key space
    expect_colour 10 390 '#AAAAAA'    # the lookup screen's message window
    xvfb_key Escape
    expect_colour 300 200 '#000000'
    xvfb_key Escape
    expect_end "ESC on the title screen"

    # A changed file in the copy is kept by the second start.
    printf 'corrected' | dd of="$copy/tlcombos.dat" bs=1 seek=48 conv=notrunc 2>/dev/null
    cp "$copy/tlcombos.dat" "$tmp/corrected.combos"
    start
    expect_colour 300 200 '#000000'
    xvfb_key Escape
    expect_end "ESC on the second start's title screen"
    cmp -s "$tmp/corrected.combos" "$copy/tlcombos.dat" || fail "the second start overwrote tlcombos.dat"
    echo "PASS: tarnelo-start opened the window on the per-user copy, twice"
}
xvfb_half

# ---- make uninstall ----
mk uninstall DESTDIR="$dest" PREFIX="$prefix" >"$tmp/uninstall.log" 2>&1 ||
    fail "make uninstall failed: $(cat "$tmp/uninstall.log")"
left=$(find "$dest" ! -type d)
[ -z "$left" ] || fail "make uninstall left: $left"
[ ! -e "$share" ] || fail "make uninstall left $share"
echo "PASS: uninstall removed everything"
xvfb_end
