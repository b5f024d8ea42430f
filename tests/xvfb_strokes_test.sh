#!/usr/bin/env bash
# Looks up 木 by drawing in the real window: four strokes dragged with xdotool
# under Xvfb, then eXit/done; the screenshot must show 木's glyph, in its grid
# cell or in the entry view, pixel for pixel as the 24-dot font has it.
# Usage: xvfb_strokes_test.sh BUILD_DIR SOURCE_DIR. Exits 0 with a note when
# the tools, the SDL backend or the bundled dictionary are not there.
set -euo pipefail
build=$(cd "$1" && pwd)
src=$(cd "$2" && pwd)

skip() { echo "SKIP: $*"; exit 0; }
command -v Xvfb >/dev/null || skip "Xvfb is not installed"
command -v xdotool >/dev/null || skip "xdotool is not installed"
command -v xwd >/dev/null || skip "xwd is not installed"
[ -x /usr/bin/convert ] || skip "ImageMagick's convert is not installed"
command -v python3 >/dev/null || skip "python3 is not installed"
[ -x "$build/tarnelo" ] && [ -x "$build/tlredex" ] || skip "tarnelo or tlredex is not built"
[ -e "$src/dict/tarnelo3.dat" ] || skip "the bundled dictionary is not built yet"

work=$(mktemp -d /tmp/tarnelo-xvfb-strokes-XXXXXX)
shots="$build/screens"
mkdir -p "$shots"
xvfb_pid=""
app_pid=""
cleanup() {
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

for f in tarnelo3.dat tarnelo3.rad tarnelo.f24 tarnelo.f16 tlcombos.dat; do
    [ -e "$src/dict/$f" ] && cp "$src/dict/$f" "$work/$f"
done
(cd "$work" && "$build/tlredex" >/dev/null)

# A free display, chosen by the server itself and written to a file.
Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
display=""
for _ in $(seq 100); do
    # The number is written with its newline once the server is ready.
    if [ "$(wc -l <"$work/display" 2>/dev/null || echo 0)" -ge 1 ]; then
        display=$(tr -dc '0-9' <"$work/display")
        break
    fi
    sleep 0.1
done
[ -n "$display" ] || { echo "FAIL: Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }
export DISPLAY=":$display"
unset SDL_VIDEODRIVER

(cd "$work" && exec "$build/tarnelo" >"$work/tarnelo.out" 2>"$work/tarnelo.err") &
app_pid=$!

wid=""
for _ in $(seq 100); do
    wid=$(xdotool search --onlyvisible --name '^tarnelo$' 2>/dev/null | head -1 || true)
    [ -n "$wid" ] && break
    sleep 0.1
done
[ -n "$wid" ] || { echo "FAIL: no tarnelo window"; cat "$work/tarnelo.err"; exit 1; }
sleep 0.5
eval "$(xdotool getwindowgeometry --shell "$wid")"   # X Y WIDTH HEIGHT

# The 640x480 picture sits in the window at a whole scale, centred.
scale=$(( WIDTH / 640 < HEIGHT / 480 ? WIDTH / 640 : HEIGHT / 480 ))
[ "$scale" -ge 1 ] || scale=1
ox=$(( X + (WIDTH - 640 * scale) / 2 ))
oy=$(( Y + (HEIGHT - 480 * scale) / 2 ))
# Root coordinates of the middle of logical pixel (x, y).
rx() { echo $(( ox + $1 * scale + scale / 2 )); }
ry() { echo $(( oy + $1 * scale + scale / 2 )); }

click() { xdotool mousemove "$(rx "$1")" "$(ry "$2")" mousedown 1 mouseup 1; sleep 0.3; }
# A straight drag from (x1,y1) to (x2,y2) through eight movements.
drag() {
    local x1=$1 y1=$2 x2=$3 y2=$4 args=() i
    args+=(mousemove "$(rx "$x1")" "$(ry "$y1")" mousedown 1 sleep 0.05)
    for i in 1 2 3 4 5 6 7 8; do
        args+=(mousemove "$(rx $(( x1 + (x2 - x1) * i / 8 )))" "$(ry $(( y1 + (y2 - y1) * i / 8 )))" sleep 0.03)
    done
    args+=(mouseup 1)
    xdotool "${args[@]}"
    sleep 0.2
}
# The screen as the user sees it, back at 640x480.
shot() {
    xwd -root -silent >"$work/root.xwd"
    /usr/bin/convert "$work/root.xwd" -crop "$(( 640 * scale ))x$(( 480 * scale ))+$ox+$oy" +repage \
        -sample 640x480! "$1"
}

click 300 300          # the title screen gives way to the lookup menu
click 200 8            # Drawing
drag 420 120 520 120   # 一  1
drag 470 70 470 270    # 丨  2
drag 465 140 395 220   # 丿  3
drag 475 140 545 220   # 丶  4
sleep 0.5
shot "$shots/xvfb_strokes_drawn.png"
click 540 328          # eXit/done
sleep 1
shot "$shots/xvfb_strokes_found.png"

python3 - "$work" "$shots/xvfb_strokes_drawn.png" "$shots/xvfb_strokes_found.png" <<'EOF'
import struct, subprocess, sys
work, drawn_png, found_png = sys.argv[1:4]

def pixels(png):
    raw = subprocess.run(["/usr/bin/convert", png, "rgb:-"], check=True, capture_output=True).stdout
    assert len(raw) == 640 * 480 * 3, len(raw)
    return lambda x, y: raw[(y * 640 + x) * 3:(y * 640 + x) * 3 + 3]

def red(p): return p[0] > 100 and p[1] < 80 and p[2] < 80

# The traces: each stroke's middle, three pixels above the pointer (drawing
# origin at screen pixel (1, 1)).
px = pixels(drawn_png)
for (x, y) in [(470, 120), (470, 200), (430, 180), (510, 180)]:
    hit = any(red(px(x + 1 + dx, y - 2 + dy)) for dx in (-1, 0, 1) for dy in (-1, 0, 1))
    assert hit, f"no red trace near ({x},{y}): {px(x + 1, y - 2)}"

# Which records the drawn sequence finds, in index order, and 木's place.
db = open(f"{work}/tarnelo3.dat", "rb").read()
sc = open(f"{work}/tlsc.idx", "rb").read()
found = []
for k in range(len(sc) // 6):
    total, coffset = struct.unpack_from("<hi", sc, k * 6)
    if total != 4 or coffset < 0 or coffset % 96 or coffset + 96 > len(db):
        continue
    rec = db[coffset:coffset + 96]
    if rec[53:88].split(b"\0")[0] == b"1234":
        found.append((coffset, rec[88:90]))
codes = [c for _, c in found]
assert b"\xc4\xbe" in codes, "the dictionary has no 木 with 1234"
i = codes.index(b"\xc4\xbe")

f24 = open(f"{work}/tarnelo.f24", "rb").read()
off = ((0xC4 - 0xB0) * 94 + (0xBE - 0xA1)) * 72 + 0xEDF0
glyph = f24[off:off + 72]
if len(found) == 1:
    x0, y0 = 16, 408                              # the entry view
else:
    assert i < 180, f"木 is result {i}, beyond the grid"
    x0, y0 = 8 + 32 * (i // 11), 32 + 32 * (i % 11)   # its grid cell
px = pixels(found_png)
bad = 0
for r in range(24):
    bits = int.from_bytes(glyph[3 * r:3 * r + 3], "big")
    for c in range(24):
        ink = bits >> (23 - c) & 1
        want = b"\x00\x00\x00" if ink else b"\xff\xff\xff"
        if px(x0 + c, y0 + r) != want:
            bad += 1
assert bad == 0, f"木's glyph at ({x0},{y0}) differs in {bad} pixels ({len(found)} results)"
print(f"OK: 木 found by drawing: result {i + 1} of {len(found)}, glyph at ({x0},{y0})")
EOF
