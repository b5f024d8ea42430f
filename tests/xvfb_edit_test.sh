#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# An editing session in the real window under Xvfb, on a copy of the bundled
# dictionary with fresh indexes: 亩 is found by its pinyin, its meaning is
# corrected in the field editor (with letters of the console's code page,
# typed as text: é ä ö ç are stored as their bytes there) and saved with a
# click on "sAve"; then, from
# "comBos", a new compound word is typed on the empty row below its lines:
# 亩 written from its own entry, a lookup of 产 by pinyin from the line editor,
# back with Alt-M, 产 written with a click on "[Write]", a little text, Alt-A.
# ESC three times ends tarnelo with status 1. A second start in the same
# directory shows both changes, then edits 亩's first compound word twice,
# saving each (both edits stay); the files hold exactly them; and tlredex
# rebuilds index files byte-identical to those the saves left.
#   xvfb_edit_test.sh BUILD_DIR SOURCE_DIR
set -uo pipefail
export LC_ALL=C.UTF-8  # xdotool types, and ${#...} counts, characters of UTF-8
build=$(cd "${1:?build dir}" && pwd)
source=$(cd "${2:?source dir}" && pwd)
. "$source/tests/lib/xvfb.sh"

xvfb_bundled xvfb-edit python3
d="$work/dict"
mkdir "$work/before"
cp "$d"/* "$work/before/"

# The correction of 亩's meaning and the text typed after 亩产 on the new line.
meaning="acre; café, façade, Köln, Mädchen"   # 33 of the field's 34 characters
text=" mu3chan3 yield per mu"

# python3 helpers over the files and screenshots of this test.
helper="$work/helper.py"
cat >"$helper" <<'PY'
import struct, sys

def rgb(path):
    raw = open(path, "rb").read()
    assert len(raw) == 640 * 480 * 3
    return lambda x, y: raw[(y * 640 + x) * 3:(y * 640 + x) * 3 + 3].hex().upper()

def pinyin_results(d, reading):
    """The records a pinyin search finds, in index order: (offset, GB code hex)."""
    db = open(f"{d}/tarnelo3.dat", "rb").read()
    py = open(f"{d}/tlpy.idx", "rb").read()
    out = []
    for k in range(len(py) // 14):
        key = py[k * 14:k * 14 + 10].split(b"\0")[0]
        off = struct.unpack_from("<i", py, k * 14 + 10)[0]
        if key == reading.encode():
            out.append((off, db[off + 88:off + 90].hex()))
    return out

def glyph_misses(d, shot, code, x0, y0, size, ink, paper):
    """Pixels of the size-dot glyph of code at (x0, y0) that differ from the font."""
    b1, b2 = bytes.fromhex(code)
    if size == 24:
        font, n, skip, base = "tarnelo.f24", 72, 0xB0, 0xEDF0
    else:
        font, n, skip, base = "tarnelo.f16", 32, 0xB0, 0x5240
    off = ((b1 - skip) * 94 + (b2 - 0xA1)) * n + base
    glyph = open(f"{d}/{font}", "rb").read()[off:off + n]
    px = rgb(shot)
    row_bytes = size // 8
    bad = 0
    for r in range(size):
        bits = int.from_bytes(glyph[row_bytes * r:row_bytes * (r + 1)], "big")
        for c in range(size):
            want = ink if bits >> (size - 1 - c) & 1 else paper
            bad += px(x0 + c, y0 + r) != want
    return bad

cmd = sys.argv[1]
if cmd == "find":        # find DIR READING CODE: "offset index" of that character
    d, reading, code = sys.argv[2:5]
    found = pinyin_results(d, reading)
    i = [c for _, c in found].index(code)
    print(found[i][0], i, len(found))
elif cmd == "glyph":     # glyph DIR SHOT CODE X Y SIZE INK PAPER: exit 0 when drawn exactly
    d, shot, code, x, y, size, ink, paper = sys.argv[2:10]
    sys.exit(1 if glyph_misses(d, shot, code, int(x), int(y), int(size), ink, paper) else 0)
elif cmd == "same":      # same SHOT1 SHOT2 X Y W H: exit 0 when the areas are equal
    a, b = rgb(sys.argv[2]), rgb(sys.argv[3])
    x, y, w, h = map(int, sys.argv[4:8])
    sys.exit(0 if all(a(i, j) == b(i, j) for i in range(x, x + w) for j in range(y, y + h)) else 1)
PY

# Where 亩 and 产 stand in their pinyin results, read from the index so the
# test follows the bundled dictionary.
read -r mu_off mu_i mu_n <<<"$(python3 "$helper" find "$d" mu c4b6)" ||
    xvfb_fail "the bundled dictionary has no 亩 (mu)"
read -r chan_off chan_i chan_n <<<"$(python3 "$helper" find "$d" chan b2fa)" ||
    xvfb_fail "the bundled dictionary has no 产 (chan)"
[ "$mu_i" -lt 11 ] && [ "$chan_i" -lt 11 ] || xvfb_fail "亩 or 产 is not in the grid's first column"
[ "$mu_n" -gt 1 ] && [ "$chan_n" -gt 1 ] || xvfb_fail "mu or chan has a single result"
lines=$(python3 -c '
import struct, sys
dex = open(sys.argv[1], "rb").read()
print(sum(struct.unpack_from("<ii", dex, k)[1] == int(sys.argv[2]) for k in range(0, len(dex), 8)))' \
    "$d/tlcombos.dex" "$mu_off")
[ "$lines" -lt 10 ] || xvfb_fail "亩 owns $lines compound words: no empty row on the first page"

# Screen places (logical pixels): grid cell i of the first column, the entry
# view's glyph, the meaning field (row 27 from column 39), the panel.
cell_y() { echo $(( 32 + 32 * $1 )); }
black='#000000' dark_grey='#555555' light_grey='#AAAAAA' white='#FFFFFF'
light_red='#FF5555' yellow='#FFFF55'
meaning_x=304 meaning_y=416
last_x=$(( meaning_x + 8 * (${#meaning} - 1) ))   # the cell of the meaning's last character
row=$(( 2 + 2 * lines + 1 ))                      # screen row of the empty line below the list
line_y=$(( (row - 1) * 16 ))

glyph() {   # glyph SHOT CODE X Y SIZE INK PAPER
    python3 "$helper" glyph "$d" "$work/$1.rgb" "${@:2}"
}
has() { xvfb_region_has "$@"; }
lacks() { ! xvfb_region_has "$@"; }
# The edit menu's "EXIT" in light red, the lookup menu's in yellow.
edit_menu() { has "$1" 24 0 32 16 "$light_red"; }
lookup_menu() { has "$1" 24 0 32 16 "$yellow"; }
write_button() { has "$1" 568 384 56 16 "$light_red"; }

# tarnelo started in the copy, from its title to the entry of 亩 found by
# pinyin and picked from the grid; the screenshots are named with suffix $1.
start_at_mu() {
    xvfb_launch "$d" "$build/tarnelo"
    xvfb_find_window tarnelo
    xvfb_expect_colour "title$1" 300 350 "$dark_grey"
    xvfb_key space
    xvfb_expect_colour "lookup$1" 10 390 "$light_grey"
    xvfb_key alt+p
    xvfb_expect_colour "pinyin$1" 150 40 "$white"
    xvfb_type mu
    xvfb_key Return
    xvfb_wait "mu_grid$1" "亩 in grid cell $mu_i" glyph c4b6 8 "$(cell_y "$mu_i")" 24 000000 FFFFFF
    xvfb_click 20 $(( $(cell_y "$mu_i") + 12 ))
    xvfb_wait "mu_entry$1" "the entry of 亩" glyph c4b6 16 408 24 000000 FFFFFF
    xvfb_keep "mu_entry$1"
}

# ---- First session: the corrections -------------------------------------
xvfb_start 800x600
start_at_mu ""

# [ Edit ], Text, Tab to the meaning (radical, pinyin, tone, meaning), the
# correction typed over the old value, Enter, ESC; then a click on "sAve".
xvfb_key alt+e
xvfb_wait edit_menu "the edit menu" edit_menu
xvfb_key alt+t
xvfb_wait fields "the field editor's note" has 368 384 200 16 "$light_red"
xvfb_key Tab Tab Tab
xvfb_type "$meaning"
xvfb_wait typed "the corrected meaning typed" has "$last_x" "$meaning_y" 8 16 "$light_red"
xvfb_key Return Escape
xvfb_wait fields_done "the note gone" lacks 368 384 200 16 "$light_red"
xvfb_click 596 8                                   # "sAve"
xvfb_wait saved "the saved meaning shown as a value" has "$last_x" "$meaning_y" 8 16 "$yellow"
xvfb_keep saved

# comBos: the panel with 亩's lines; Down to the empty row below them, Enter.
xvfb_key alt+b
xvfb_expect_colour panel 630 350 "$black"
for ((i = 0; i < lines; i++)); do xvfb_key Down; done
xvfb_key Return
xvfb_wait line_open "[Write] offered" write_button
xvfb_wait line_open "[Lookup] on the panel" has 312 352 64 16 "$yellow"

# Alt-W writes 亩 (its two bytes echoed as two console characters), then a
# lookup of 产 from the line editor, and back.
xvfb_key alt+w
xvfb_wait wrote_mu "亩's bytes on the line" has 320 "$line_y" 8 16 "$light_red"
xvfb_key alt+l
xvfb_wait lookup_from_line "the lookup menu" lookup_menu
xvfb_key alt+p
xvfb_expect_colour chan_pads 150 40 "$white"
xvfb_wait chan_pads "[coMbos list]" has 520 352 104 16 "$light_red"
xvfb_type chan
xvfb_key Return
xvfb_wait chan_grid "产 in grid cell $chan_i" glyph b2fa 8 "$(cell_y "$chan_i")" 24 000000 FFFFFF
xvfb_click 20 $(( $(cell_y "$chan_i") + 12 ))
xvfb_wait chan_entry "the entry of 产" glyph b2fa 16 408 24 000000 FFFFFF
xvfb_key alt+m
xvfb_wait back "the edit menu again" edit_menu
xvfb_wait back "[Write] for 产" write_button
xvfb_keep back

# The kept line is drawn again with 亩 as a 16-dot glyph; [Write] adds 产.
xvfb_click 588 392                                 # "[Write]"
xvfb_wait wrote_chan "产's bytes on the line" has 336 "$line_y" 8 16 "$light_red"
xvfb_type "$text"
xvfb_wait typed_line "the typed text" has $(( 312 + 8 * (3 + ${#text}) )) "$line_y" 8 16 "$light_red"
xvfb_keep typed_line
xvfb_key alt+a
xvfb_expect_colour line_saved 630 350 "$dark_grey"   # the panel is gone

xvfb_key Escape
xvfb_wait left_edit "the lookup menu" lookup_menu
xvfb_key Escape
xvfb_expect_colour title_again 300 200 "$black"
xvfb_key Escape
xvfb_wait_end "ESC on the title screen"
[ "$app_status" -eq 1 ] || xvfb_fail "tarnelo ended with status $app_status, expected 1"

# ---- The files: exactly the two changes ---------------------------------
python3 - "$work/before" "$d" "$mu_off" "$meaning" "$text" <<'PY' || xvfb_fail "the saved files are wrong"
import struct, sys
before, after, off, meaning, text = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4], sys.argv[5]
def data(d, f): return open(f"{d}/{f}", "rb").read()
ok = True
def check(cond, what):
    global ok
    if not cond:
        print(f"FAIL: {what}")
        ok = False

# tarnelo3.dat: only the meaning of 亩, the new text and its NUL.
db0, db1 = data(before, "tarnelo3.dat"), data(after, "tarnelo3.dat")
want = bytearray(db0)
m = meaning.encode("cp437") + b"\0"
want[off + 13:off + 13 + len(m)] = m
check(db1 == bytes(want), "tarnelo3.dat holds more or less than the new meaning")
check(db1[off + 13:off + 48].split(b"\0")[0] == meaning.encode("cp437"),
      f"meaning bytes: {db1[off + 13:off + 48]!r}")

# tlcombos.dat: one line more at the end, owned by 亩, the GB codes inserted.
c0, c1 = data(before, "tlcombos.dat"), data(after, "tlcombos.dat")
line = ("\xc4\xb6\xb2\xfa" + text).encode("latin-1").ljust(39, b" ") + b"\0"
check(c1 == c0 + struct.pack("<i", off) + line, f"last line of tlcombos.dat: {c1[len(c0):]!r}")
# tlcombos.dex: its entry at the end.
x0, x1 = data(before, "tlcombos.dex"), data(after, "tlcombos.dex")
check(x1 == x0 + struct.pack("<ii", len(c0), off), f"last entry of tlcombos.dex: {x1[len(x0):]!r}")
sys.exit(0 if ok else 1)
PY

# ---- Second session: both changes on the screen -------------------------
start_at_mu 2
same() { python3 "$helper" same "$work/$1.rgb" "$work/$2.rgb" "${@:3}"; }
# The meaning row as the save showed it, not as it was.
same mu_entry2 saved "$meaning_x" "$meaning_y" 280 16 || { xvfb_keep mu_entry2; xvfb_fail "the corrected meaning is not shown"; }
same mu_entry2 mu_entry "$meaning_x" "$meaning_y" 280 16 && xvfb_fail "the meaning row did not change"

# [comBos]: the new line below the old ones, 亩 and 产 as 16-dot glyphs.
xvfb_key alt+b
xvfb_expect_colour combos2 630 350 "$black"
xvfb_wait combos2 "亩 on the new line" glyph c4b6 312 "$line_y" 16 FFFFFF 000000
glyph combos2 b2fa 328 "$line_y" 16 FFFFFF 000000 || { xvfb_keep combos2; xvfb_fail "产 is not on the new line"; }
has combos2 $(( 312 + 8 * (3 + ${#text}) )) "$line_y" 8 16 "$white" || xvfb_fail "the new line's text is not shown"
xvfb_keep combos2

# Two edits of 亩's first line in this one run, each saved at once: the
# second save must keep the first (a read after a save sees the saved bytes,
# also where the first read had buffered the line). Right steps over the
# line's two hanzi as one character each: X goes on column 5, Y on 6.
xvfb_key alt+e
xvfb_wait edit_menu2 "the edit menu" edit_menu
edit_first_line() {  # edit_first_line NAME RIGHTS LETTER
    xvfb_key alt+b
    xvfb_expect_colour "$1_panel" 630 350 "$black"
    xvfb_key Return
    xvfb_wait "$1_open" "[Write] offered" write_button
    for ((i = 0; i < $2; i++)); do xvfb_key Right; done
    xvfb_type "$3"
    xvfb_wait "$1_typed" "$3 typed" has $(( 312 + 8 * ($2 + 2) )) 32 8 16 "$light_red"
    xvfb_key alt+a
    xvfb_expect_colour "$1_saved" 630 350 "$dark_grey"
}
edit_first_line first_edit 2 X
edit_first_line second_edit 3 Y
xvfb_key Escape
xvfb_wait left_edit2 "the lookup menu" lookup_menu
xvfb_key Escape
xvfb_expect_colour title3 300 200 "$black"
xvfb_key Escape
xvfb_wait_end "ESC on the title screen"
[ "$app_status" -eq 1 ] || xvfb_fail "tarnelo ended with status $app_status, expected 1"
python3 - "$work/before" "$d" "$mu_off" <<'PY' || xvfb_fail "the second save lost the first edit"
import struct, sys
before, after, owner = sys.argv[1], sys.argv[2], int(sys.argv[3])
dex = open(f"{before}/tlcombos.dex", "rb").read()
at = next(o for o, w in (struct.unpack_from("<ii", dex, k) for k in range(0, len(dex), 8)) if w == owner)
old = open(f"{before}/tlcombos.dat", "rb").read()[at:at + 44]
new = open(f"{after}/tlcombos.dat", "rb").read()[at:at + 44]
want = old[:8] + b"XY" + old[10:]
if old[4] < 0xA1 or old[6] < 0xA1 or new != want:
    print(f"FAIL: first line {new!r}, want {want!r}")
    sys.exit(1)
PY

# ---- tlredex rebuilds what the saves left --------------------------------
mkdir "$work/saved"
for f in tlsc.idx tlrad.idx tlpy.idx tlgb.idx tlcombos.dex; do cp "$d/$f" "$work/saved/$f"; done
(cd "$d" && "$build/tlredex" >"$work/tlredex2.log" 2>&1) || xvfb_fail "tlredex failed: $(cat "$work/tlredex2.log")"
for f in tlsc.idx tlrad.idx tlpy.idx tlgb.idx tlcombos.dex; do
    cmp "$work/saved/$f" "$d/$f" || xvfb_fail "$f rebuilt by tlredex differs from the one the saves left"
done
echo "PASS: meaning corrected, compound word added with a lookup, both kept, two saves of one line both kept, indexes as tlredex makes them"
