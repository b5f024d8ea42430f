#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# make install into a temporary DESTDIR, with a prefix and a HOME that hold
# blanks; the programs' --help and --version; the installed tlredex in a copy
# of the shipped dictionary; the launcher tarnelo-start (its per-user copy,
# with a stand-in tarnelo, and then for real under Xvfb); make run's use of
# it, make clean, make deps as a user without root, make deb (its contents,
# lintian's check, and its launcher started from an extracted package); make
# uninstall.
# Without Xvfb, groff, desktop-file-validate, appstreamcli, dpkg-shlibdeps or lintian
# the parts that need them are left out and the test ends as skipped (exit 77).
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
data_files="tarnelo3.dat tarnelo3.shp tarnelo3.rad tarnelo.f24 tarnelo.f16 tlcombos.dat"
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

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[ -n "$version" ] || fail "no project version in $build/CMakeCache.txt"
maintainer=$(sed -n 's/^TL_DEB_MAINTAINER:STRING=//p' "$build/CMakeCache.txt")
[ -n "$maintainer" ] || fail "no TL_DEB_MAINTAINER in $build/CMakeCache.txt"
have() { command -v "$1" >/dev/null; }
have groff || xvfb_skip_part "the manual pages' check (groff is not installed)"
have desktop-file-validate || xvfb_skip_part "the desktop entry's check (desktop-file-utils is not installed)"
have appstreamcli || xvfb_skip_part "the AppStream file's check (appstream is not installed)"

# check_gz FILE SOURCE: FILE holds SOURCE compressed as Debian wants it,
# gzip -9n: the header's flags, time and extra flags are 0, 0 and 2 (no
# name, no time, the best compression).
check_gz() {
    [ -f "$1" ] || fail "$1 is not installed"
    [ "$(od -An -tx1 -N10 "$1" | tr -d ' \n')" = 1f8b0800000000000203 ] || fail "$1 is not compressed with gzip -9n"
    zcat "$1" | cmp -s - "$2" || fail "$1 does not hold ${2#"$source"/}"
}

# check_layout ROOT PREFIX: the files of an installation under ROOT (DESTDIR
# and PREFIX, or an extracted package's usr/) are there and in order, for
# the prefix PREFIX the programs will run from.
check_layout() {
    local root=$1 prefix=$2 p f px icon page warnings
    local bin="$root/bin" share="$root/share/tarnelo"
    for p in tarnelo tlredex tlfind tarnelo-start; do
        [ -x "$bin/$p" ] || fail "$bin/$p is not installed as a program"
    done
    # tarnelo-start's merge for upgrades is its helper, out of PATH.
    [ -x "$root/lib/tarnelo/tlmerge" ] || fail "$root/lib/tarnelo/tlmerge is not installed as a program"
    for f in $data_files NOTICE; do
        [ -e "$source/dict/$f" ] || continue
        cmp -s "$source/dict/$f" "$share/$f" || fail "share/tarnelo/$f differs from dict/$f"
    done
    [ -z "$(find "$share" -name '*.idx' -o -name '*.dex')" ] || fail "indexes were installed in $share"
    if [ -e "$source/desktop/copyright" ]; then
        cmp -s "$source/desktop/copyright" "$root/share/doc/tarnelo/copyright" || fail "share/doc/tarnelo/copyright is not desktop/copyright"
    fi
    local desktop="$root/share/applications/tarnelo.desktop"
    grep -qx "Exec=\"$prefix/bin/tarnelo-start\"" "$desktop" || fail "Exec line: $(grep '^Exec' "$desktop")"
    grep -qx 'Icon=tarnelo' "$desktop" || fail "the desktop entry names no icon"
    if have desktop-file-validate; then
        warnings=$(desktop-file-validate "$desktop" 2>&1)
        [ -z "$warnings" ] || fail "desktop-file-validate: $warnings"
    fi
    for px in 64 128; do
        icon="$root/share/icons/hicolor/${px}x$px/apps/tarnelo.png"
        [ "$(head -c 8 "$icon" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] || fail "$icon is not a PNG"
        [ "$(od -An -tu1 -j16 -N8 "$icon" | tr -s ' ')" = " 0 0 0 $px 0 0 0 $px" ] || fail "$icon is not ${px}x$px"
    done
    for page in tarnelo tarnelo-start tlredex tlfind; do
        check_gz "$root/share/man/man1/$page.1.gz" "$source/man/$page.1"
        have groff || continue
        warnings=$(zcat "$root/share/man/man1/$page.1.gz" | groff -man -Tutf8 -ww -z 2>&1)
        [ -z "$warnings" ] || fail "$page.1: $warnings"
    done
    # The changelog: ours, its entries signed by the package's maintainer, and
    # its latest entry the version built.
    local changelog
    changelog=$(cat "$source/desktop/changelog")
    printf '%s\n' "${changelog//@TL_DEB_MAINTAINER@/"$maintainer"}" >"$tmp/changelog"
    check_gz "$root/share/doc/tarnelo/changelog.gz" "$tmp/changelog"
    case $(grep -m 1 '^tarnelo (' "$tmp/changelog") in "tarnelo ($version) "*) ;;
        *) fail "the first entry of desktop/changelog is not for $version" ;; esac
    local metainfo=("$root"/share/metainfo/*.metainfo.xml)
    [ "${#metainfo[@]}" -eq 1 ] && [ -f "${metainfo[0]}" ] || fail "no single AppStream file in $root/share/metainfo"
    grep -q '<launchable type="desktop-id">tarnelo.desktop</launchable>' "${metainfo[0]}" ||
        fail "the AppStream file does not name tarnelo.desktop"
    if have appstreamcli; then
        warnings=$(appstreamcli validate --no-net --pedantic "${metainfo[0]}" 2>&1) ||
            fail "appstreamcli validate: $warnings"
    fi
}
check_layout "$root" "$prefix"

# ---- --help and --version: what each program is and where it looks ----
# tarnelo answers them without a display; any other argument is refused with
# the usage on the standard error and status 2, and opens no window either.
without_display() { env -u DISPLAY -u WAYLAND_DISPLAY timeout 20 "$@"; }
out=$(without_display "$bin/tarnelo" --version) || fail "tarnelo --version failed"
[ "$(head -n 1 <<<"$out")" = "tarnelo $version" ] || fail "tarnelo --version printed: $out"
out=$(without_display "$bin/tarnelo" --help) || fail "tarnelo --help failed: $out"
case $out in "Usage: tarnelo "*"current directory"*tarnelo-start*"/.local/share/tarnelo"*) ;;
    *) fail "tarnelo --help printed: $out" ;; esac
for args in --bogus "--help extra" "-h"; do
    # shellcheck disable=SC2086
    out=$(without_display "$bin/tarnelo" $args 2>"$tmp/err")
    status=$?
    [ "$status" -eq 2 ] && [ -z "$out" ] || fail "tarnelo $args: status $status, output: $out"
    case $(cat "$tmp/err") in "tarnelo: unexpected argument"*"Usage: tarnelo"*) ;;
        *) fail "tarnelo $args said: $(cat "$tmp/err")" ;; esac
done
out=$("$bin/tarnelo-start" --version) || fail "tarnelo-start --version failed"
[ "$out" = "tarnelo-start $version" ] || fail "tarnelo-start --version printed: $out"
out=$(HOME="$tmp/some home" XDG_DATA_HOME='' "$bin/tarnelo-start" --help) || fail "tarnelo-start --help failed"
case $out in *"$tmp/some home/.local/share/tarnelo"*"$share"*) ;;
    *) fail "tarnelo-start --help names neither the copy nor the shipped dictionary: $out" ;; esac
out=$(XDG_DATA_HOME="$tmp/xdg help" "$bin/tarnelo-start" --help)
case $out in *"$tmp/xdg help/tarnelo"*) ;; *) fail "tarnelo-start --help ignores XDG_DATA_HOME: $out" ;; esac
"$bin/tarnelo-start" --bogus >/dev/null 2>"$tmp/err"
status=$?
[ "$status" -eq 2 ] && grep -q '^Usage: tarnelo-start' "$tmp/err" || fail "tarnelo-start --bogus: status $status"
[ ! -e "$tmp/some home" ] || fail "tarnelo-start --help made a copy"
out=$("$bin/tlfind" --version) && [ "$out" = "tlfind $version" ] || fail "tlfind --version printed: $out"
out=$("$bin/tlredex" --version) && [ "$out" = "tlredex $version" ] || fail "tlredex --version printed: $out"
out=$("$bin/tlredex" --help) || fail "tlredex --help failed"
case $out in *"current directory"*) ;; *) fail "tlredex --help does not say where it works: $out" ;; esac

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

# Three first starts at once on an empty XDG_DATA_HOME: each starts tarnelo,
# all on the one copy, which is whole (the shipped files, indexes that
# tlredex --check passes) and leaves no directory of the making behind.
race="$tmp/xdg race"
mkdir "$race"
pids=""
for i in 1 2 3; do
    STARTED_IN="$tmp/race-started-$i" XDG_DATA_HOME="$race" "$fake/bin/tarnelo-start" >"$tmp/race-$i.log" 2>&1 &
    pids="$pids $!"
done
i=0
for pid in $pids; do
    i=$(( i + 1 ))
    wait "$pid" || fail "racing start $i failed: $(cat "$tmp/race-$i.log")"
    [ "$(cat "$tmp/race-started-$i" 2>/dev/null)" = "$race/tarnelo" ] || fail "racing start $i did not start tarnelo in the copy"
done
[ "$(ls -A "$race")" = tarnelo ] || fail "the racing starts left: $(ls -A "$race")"
for f in $data_files NOTICE; do
    cmp -s "$share/$f" "$race/tarnelo/$f" || fail "the raced copy of $f is not the shipped one"
done
check_indexes "$race/tarnelo"
(cd "$race/tarnelo" && "$bin/tlredex" --check >/dev/null) || fail "the raced copy's indexes do not match its data"

# A damaged data file in an existing copy is reported by name, with the way
# to start afresh, and tarnelo is not started on it; the file stays as it is.
for damage in "tarnelo3.dat 0" "tarnelo3.dat 100" "tlcombos.dat missing" "tarnelo.f24 0"; do
    read -r f how <<<"$damage"
    broken="$tmp/xdg broken"
    rm -rf "$broken" "$STARTED_IN"
    cp -r "$xdg" "$broken"
    if [ "$how" = missing ]; then rm "$broken/tarnelo/$f"; else truncate -s "$how" "$broken/tarnelo/$f"; fi
    if XDG_DATA_HOME="$broken" "$fake/bin/tarnelo-start" >"$tmp/start.log" 2>&1; then
        fail "tarnelo-start ran on a copy whose $f is $how"
    fi
    grep -qF "$broken/tarnelo/$f" "$tmp/start.log" && grep -qF "remove $broken/tarnelo" "$tmp/start.log" ||
        fail "$f $how: no word of the damaged file and how to start afresh: $(cat "$tmp/start.log")"
    [ ! -e "$STARTED_IN" ] || fail "tarnelo was started on a copy whose $f is $how"
    if [ "$how" = missing ]; then
        [ ! -e "$broken/tarnelo/$f" ] || fail "the missing $f was put back"
    else
        [ "$(size "$broken/tarnelo/$f")" -eq "$how" ] || fail "the damaged $f was replaced"
    fi
done
rm -rf "$broken"
# An empty directory in the copy's place (an interrupted first start of an
# earlier version) is no copy: the start makes one there.
rm -rf "$broken" && mkdir -p "$broken/tarnelo"
XDG_DATA_HOME="$broken" "$fake/bin/tarnelo-start" >"$tmp/start.log" 2>&1 ||
    fail "tarnelo-start over an empty copy directory failed: $(cat "$tmp/start.log")"
check_indexes "$broken/tarnelo"
rm -rf "$broken"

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
# rebuilds (its checks are not counted): an index missing, one
# entry short or with a byte changed is rebuilt; indexes that fit are not.
runs="$tmp/redex-runs"
counting="$tmp/counting tlredex"
printf '#!/bin/sh\ncase "${1:-}" in --check|--quick-check) ;; *) echo run >>"%s" ;; esac\nexec "%s" "$@"\n' "$runs" "$bin/tlredex" >"$counting"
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
    # The first byte of the middle entry changed, the length kept (a byte
    # after a pinyin's NUL would say nothing).
    cp "$rule/$f" "$tmp/good"
    at=$(( $(size "$rule/$f") / 2 / w * w ))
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

# make run (tools/run-dict.sh) starts BUILD's tarnelo in the per-user copy
# that tarnelo-start keeps, made from the source tree's dict/ and indexed by
# BUILD's tlredex: a build tree whose tarnelo only reports where it was
# started and ends with status 1, as tarnelo does.
runbuild="$tmp/run build"
runxdg="$tmp/run data"
mkdir -p "$runbuild"
ln -s "$counting" "$runbuild/tlredex"
printf '#!/bin/sh\npwd >"$STARTED_IN"\nexit 1\n' >"$runbuild/tarnelo"
chmod +x "$runbuild/tarnelo"
run_dict() { XDG_DATA_HOME=$1 bash "$source/tools/run-dict.sh" "$runbuild" >"$tmp/run.log" 2>&1; }
for step in "first run" "a correction made, tlgb.idx cut short"; do
    rm -f "$runs" "$STARTED_IN"
    run_dict "$runxdg" || fail "make run, $step: $(cat "$tmp/run.log")"
    [ "$(cat "$STARTED_IN")" = "$runxdg/tarnelo" ] || fail "make run, $step: tarnelo was not started in $runxdg/tarnelo"
    [ "$(wc -l <"$runs")" -eq 1 ] || fail "make run, $step: the indexes were not rebuilt"
    check_indexes "$runxdg/tarnelo"
    cmp -s "$source/dict/tlcombos.dat" "$runxdg/tarnelo/tlcombos.dat" || fail "make run, $step: the copy is not dict/'s"
    [ "$step" = "first run" ] || cmp -s "$tmp/run-corrected.dat" "$runxdg/tarnelo/tarnelo3.dat" ||
        fail "make run replaced the corrected tarnelo3.dat"
    [ ! -e "$runbuild/dict" ] || fail "make run made a copy in the build tree"
    printf 'zz' | dd of="$runxdg/tarnelo/tarnelo3.dat" bs=1 seek=4 conv=notrunc 2>/dev/null
    cp "$runxdg/tarnelo/tarnelo3.dat" "$tmp/run-corrected.dat"
    head -c 8 "$runxdg/tarnelo/tlgb.idx" >"$tmp/short" && mv "$tmp/short" "$runxdg/tarnelo/tlgb.idx"
done
# A working copy left in BUILD/dict by an earlier make run is named, not used.
mkdir "$runbuild/dict" && printf 'old' >"$runbuild/dict/tarnelo3.dat"
run_dict "$runxdg" || fail "make run beside an old BUILD/dict: $(cat "$tmp/run.log")"
grep -q "$runbuild/dict holds an older working copy" "$tmp/run.log" || fail "no word of BUILD/dict: $(cat "$tmp/run.log")"
cmp -s "$tmp/run-corrected.dat" "$runxdg/tarnelo/tarnelo3.dat" || fail "make run took BUILD/dict's tarnelo3.dat"
rm -r "$runbuild/dict"
# When the copy cannot be made, make run fails and starts nothing.
rm -f "$STARTED_IN"
printf 'a file' >"$tmp/not a dir"
if run_dict "$tmp/not a dir"; then fail "make run succeeded without a copy"; fi
[ ! -e "$STARTED_IN" ] || fail "make run started tarnelo without a copy"

# make clean removes the build directories and nothing of the user's copy.
mkdir -p "$tmp/cleanbuild/sub" "$tmp/cleanasan"
cp -r "$runxdg" "$tmp/run data before"
XDG_DATA_HOME="$runxdg" mk clean BUILD="$tmp/cleanbuild" ASAN_BUILD="$tmp/cleanasan" >"$tmp/clean.log" 2>&1 ||
    fail "make clean failed: $(cat "$tmp/clean.log")"
[ ! -e "$tmp/cleanbuild" ] && [ ! -e "$tmp/cleanasan" ] || fail "make clean left a build directory"
diff -r "$tmp/run data before" "$runxdg" >/dev/null || fail "make clean changed the user's copy"
echo "PASS: install, --help and --version, tlredex, launcher copy, the index rule, make run, make clean"

# ---- make deps for a user without root ----
# DEPS_UID stands in for a user's id, SUDO for sudo: one that logs its calls.
# The missing packages are installed with one sudo line (one password
# prompt) holding both apt-get commands; DRY_RUN=1 prints that line and runs
# nothing; without sudo the command for root is named and make deps fails.
# The packages that are installed (dpkg always is) are left out.
fake_sudo="$tmp/bin/sudo"
mkdir -p "$tmp/bin"
printf '#!/bin/sh\nprintf "%%s|" "$@" >>"%s"\necho >>"%s"\n' "$tmp/sudo.log" "$tmp/sudo.log" >"$fake_sudo"
chmod +x "$fake_sudo"
absent="tarnelo-absent-one tarnelo-absent-two"
deps() { mk deps PACKAGES="dpkg $absent" DEPS_UID=1000 SUDO="$1" "${@:2}" >"$tmp/deps.log" 2>&1; }
apt_line="apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $absent"
deps "$fake_sudo" DRY_RUN=1 || fail "make deps DRY_RUN=1 failed: $(cat "$tmp/deps.log")"
grep -qxF "Would run: $fake_sudo sh -c '$apt_line'" "$tmp/deps.log" || fail "make deps DRY_RUN=1 printed: $(cat "$tmp/deps.log")"
[ ! -e "$tmp/sudo.log" ] || fail "make deps DRY_RUN=1 ran sudo"
deps "$fake_sudo" || fail "make deps through sudo failed: $(cat "$tmp/deps.log")"
[ "$(cat "$tmp/sudo.log")" = "sh|-c|$apt_line|" ] || fail "make deps ran sudo as: $(cat "$tmp/sudo.log")"
grep -q "^Installing packages: $absent" "$tmp/deps.log" || fail "make deps said: $(cat "$tmp/deps.log")"
if deps "$tmp/no-sudo"; then fail "make deps succeeded without sudo"; fi
grep -qxF "Run as root: apt-get update && apt-get install -y $absent" "$tmp/deps.log" ||
    fail "make deps without sudo said: $(cat "$tmp/deps.log")"
mk deps PACKAGES=dpkg DEPS_UID=1000 SUDO="$fake_sudo" >"$tmp/deps.log" 2>&1 && [ ! -s "$tmp/deps.log" ] ||
    fail "make deps with nothing missing: $(cat "$tmp/deps.log")"
[ "$(wc -l <"$tmp/sudo.log")" -eq 1 ] || fail "make deps ran sudo with nothing missing"
echo "PASS: make deps without root"

# ---- make deb: the package's contents, and its launcher on a clean system ----
# The package is extracted into a throwaway root and checked as make
# install's files are; its tarnelo-start makes the copy of a stand-in HOME.
# lintian_check DEB: lintian, its notes included, finds nothing in DEB but
# what is answered elsewhere: the placeholder maintainer address, in the
# Maintainer field and in the changelog's signatures (a packager sets
# TL_DEB_MAINTAINER); the dictionary in /usr/share of an architecture-
# dependent package (a data package of its own would be a split the project
# has not made); and, in a build without the optimiser or with the
# sanitizers, the checked string and memory functions, which need the one
# and are replaced by the other.
lintian_check() {
    if ! have lintian; then
        xvfb_skip_part "the package's lintian check (lintian is not installed)"
        return 0
    fi
    local allowed=bogus-mail-host,bogus-mail-host-in-debian-changelog,arch-dep-package-has-big-usr-share found
    if ! grep -qE '^CMAKE_BUILD_TYPE:STRING=(Release|RelWithDebInfo|MinSizeRel)$' "$build/CMakeCache.txt" ||
        grep -qx 'TL_SANITIZE:BOOL=ON' "$build/CMakeCache.txt"; then
        allowed+=,hardening-no-fortify-functions
    fi
    found=$(lintian --display-info --fail-on none --suppress-tags "$allowed" "$1" 2>"$tmp/lintian.log") ||
        fail "lintian could not check the package: $(cat "$tmp/lintian.log")"
    [ -z "$found" ] || fail "lintian: $found"
}

deb_half() {
    if ! have dpkg-shlibdeps || ! have dpkg-deb; then
        xvfb_skip_part "make deb (dpkg-dev is not installed)"
        return 0
    fi
    mk deb BUILD="$build" DEB_DIR="$tmp/deb" PACKAGES= >"$tmp/deb.log" 2>&1 ||
        fail "make deb failed: $(tail -n 20 "$tmp/deb.log")"
    [ "$(grep '^CMAKE_BUILD_TYPE:' "$build/CMakeCache.txt")" = "$type_before" ] || fail "make deb reconfigured $build"
    local debs=("$tmp/deb/tarnelo_$version"_*.deb)
    [ "${#debs[@]}" -eq 1 ] && [ -f "${debs[0]}" ] || fail "make deb made no tarnelo_$version package: $(cat "$tmp/deb.log")"
    local deb=${debs[0]} listing depends
    listing=$(dpkg-deb --contents "$deb") || fail "dpkg-deb --contents failed"
    [ -z "$(awk '$2 != "root/root"' <<<"$listing")" ] || fail "files not owned by root: $listing"
    [ -z "$(awk '$6 !~ /^\.\/usr\//' <<<"$listing")" ] || fail "files outside /usr: $listing"
    depends=$(dpkg-deb -f "$deb" Depends)
    case $depends in *libc6*libsdl2*) ;; *) fail "Depends: $depends" ;; esac
    [ "$(dpkg-deb -f "$deb" Maintainer)" = "$maintainer" ] || fail "Maintainer: $(dpkg-deb -f "$deb" Maintainer)"
    lintian_check "$deb"
    local droot="$tmp/deb root" dhome="$tmp/deb home"
    dpkg-deb -x "$deb" "$droot" || fail "dpkg-deb -x failed"
    check_layout "$droot/usr" /usr
    [ "$(without_display "$droot/usr/bin/tarnelo" --version | head -n 1)" = "tarnelo $version" ] ||
        fail "the packaged tarnelo does not run"
    mkdir "$dhome"
    local copy
    copy=$(env -u XDG_DATA_HOME HOME="$dhome" "$droot/usr/bin/tarnelo-start" --prepare 2>"$tmp/deb-start.log") ||
        fail "the packaged tarnelo-start failed: $(cat "$tmp/deb-start.log")"
    [ "$copy" = "$dhome/.local/share/tarnelo" ] || fail "the packaged tarnelo-start made its copy in $copy"
    check_indexes "$copy"
    for f in $data_files; do
        cmp -s "$droot/usr/share/tarnelo/$f" "$copy/$f" || fail "the copy of $f is not the package's"
    done
    echo "PASS: make deb, its contents, its launcher's copy"
}
deb_half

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
