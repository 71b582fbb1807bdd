#!/usr/bin/env bash
# The chrome under a real window manager: a private Xvfb with openbox, the
# window driven by xdotool and read back with xprop, xwininfo and x11_probe.
#   chrome_wm_test.sh <chrome_wm_app> <screenshot folder> <x11_probe> <icon png>
set -euo pipefail

app="$1"
shots="$2"
probe="$3"
icon="$4"
source "$(dirname "$0")/../../../../scripts/x11-session.sh"
need_tools Xvfb openbox xdotool xprop xwininfo python3

work="$(mktemp -d)"
pids=()
cleanup() {
  local pid
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  [ -n "${SHOW_APP_LOG:-}" ] && cat "$work/app.log" || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*"
  exit 1
}

start_xvfb 1024x768x24

HOME="$work" openbox --sm-disable >/dev/null 2>&1 &
pids+=($!)
wm_ready() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
wait_for 20 wm_ready || fail "openbox did not start"

# A root colour no window paints, to see where the window is not.
root_colour=3C7D22
"$probe" paint-root "$root_colour" || fail "cannot paint the root window"

"$app" "Ondrel chrome check" "$work/shots" --icon "$icon" >"$work/app.log" 2>&1 &
app_pid=$!
pids+=("$app_pid")
find_window() { xdotool search --name '^Ondrel chrome check$' 2>/dev/null | head -n1; }
window_found() { [ -n "$(find_window)" ]; }
wait_for 30 window_found || fail "the window did not appear"
wid="$(find_window)"

state() { xprop -id "$wid" _NET_WM_STATE 2>/dev/null || true; }
has_state() { state | grep -q "$1"; }
lacks_state() { ! state | grep -q "$1"; }
# Absolute position and size: "x y w h".
geometry() {
  xwininfo -id "$wid" | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4}
    /Width:/{w=$2} /Height:/{h=$2} END{print x, y, w, h}'
}
geometry_is() { [ "$(geometry)" = "$1" ]; }
geometry_is_not() { [ "$(geometry)" != "$1" ]; }
viewable() { xwininfo -id "$wid" | grep -q 'IsViewable'; }
wait_for 20 viewable || fail "the window is not mapped"
# The window draws its chrome once it is focused.
wait_for 20 test -s "$work/shots/chrome_wm_focused.png" || fail "no focused frame"

# The class and the icon, as the desktop reads them: the icon's first two
# numbers are its width and height.
xprop -id "$wid" WM_CLASS | grep -q '"org.example.ondrel", "org.example.ondrel"' ||
  fail "class: $(xprop -id "$wid" WM_CLASS)"
icon_head() { xprop -id "$wid" -f _NET_WM_ICON 32c _NET_WM_ICON | cut -c1-60; }
[[ "$(icon_head)" == *"= 256, 256, "* ]] || fail "no 256 x 256 icon: $(icon_head)"

pixel() { "$probe" pixel "$1" "$2"; }
window_at() { "$probe" window-at "$1" "$2"; }
# The corners are cut away: the root shows through and owns the pointer
# there, while the window's own pixels start a few pixels in.
check_corners() {
  local x y w h
  read -r x y w h <<<"$(geometry)"
  local cx cy
  for cx in "$x" "$((x + w - 1))"; do
    for cy in "$y" "$((y + h - 1))"; do
      [ "$(pixel "$cx" "$cy")" = "$root_colour" ] || fail "corner $cx,$cy shows $(pixel "$cx" "$cy")"
      [ "$(window_at "$cx" "$cy")" = 0 ] || fail "corner $cx,$cy belongs to a window"
    done
  done
  [ "$(pixel "$((x + 10))" "$((y + 10))")" != "$root_colour" ] || fail "the window is missing inside"
  [ "$(window_at "$((x + 10))" "$((y + 10))")" != 0 ] || fail "no window inside the corner"
}
check_corners
# The window on the desktop, with a margin of root around it.
read -r x y w h <<<"$(geometry)"
mkdir -p "$work/shots"
"$probe" shot "$((x - 12))" "$((y - 12))" "$((w + 24))" "$((h + 24))" \
  "$work/shots/chrome_wm_desktop.png" || fail "cannot read the screen"

# Circle centres, relative to the window: the cluster sits at (12, 6), 55 x 26.
min_x=18; max_x=39; close_x=60; circle_y=19
click_at() {
  xdotool mousemove --window "$wid" "$1" "$2"
  sleep 0.1
  xdotool click 1
}

# Maximize, then restore.
click_at "$max_x" "$circle_y"
wait_for 10 has_state _NET_WM_STATE_MAXIMIZED_VERT || fail "maximize: $(state)"
has_state _NET_WM_STATE_MAXIMIZED_HORZ || fail "maximize (horizontal): $(state)"
# Maximized, the window is a plain rectangle again.
square_corner() { [ "$(pixel 0 0)" != "$root_colour" ] && [ "$(window_at 0 0)" != 0 ]; }
wait_for 10 square_corner || fail "the maximized window keeps its cut corners"
click_at "$max_x" "$circle_y"
wait_for 10 lacks_state _NET_WM_STATE_MAXIMIZED_VERT || fail "restore: $(state)"
lacks_state _NET_WM_STATE_MAXIMIZED_HORZ || fail "restore (horizontal): $(state)"
wait_for 10 geometry_is_not "0 0 1024 768" || fail "restore left the size at $(geometry)"
sleep 0.3
check_corners

# Drags a window point (window-relative) by (dx, dy) with the primary button.
drag() {
  xdotool mousemove --window "$wid" "$1" "$2"
  sleep 0.2
  xdotool mousedown 1
  sleep 0.3
  xdotool mousemove_relative --sync -- "$(($3 / 2))" "$(($4 / 2))"
  sleep 0.2
  xdotool mousemove_relative --sync -- "$(($3 - $3 / 2))" "$(($4 - $4 / 2))"
  sleep 0.3
  xdotool mouseup 1
}

# The title bar right of the buttons: a drag moves the window by as much.
read -r x y w h <<<"$(geometry)"
before="$x $y $w $h"
drag 200 19 60 40
wait_for 10 geometry_is_not "$before" || fail "the title-bar drag did not move: $(geometry)"
wait_for 5 geometry_is "$((x + 60)) $((y + 40)) $w $h" ||
  fail "title-bar drag: $before became $(geometry), wanted $((x + 60)) $((y + 40)) $w $h"

# A double click there maximizes, another restores to the same place; the
# drag before must not have left the button held.
double_click_bar() {
  xdotool mousemove --window "$wid" 200 19
  sleep 0.2
  xdotool click --repeat 2 --delay 80 1
}
read -r x y w h <<<"$(geometry)"
double_click_bar
wait_for 10 has_state _NET_WM_STATE_MAXIMIZED_VERT || fail "double click: $(state)"
sleep 0.3
double_click_bar
wait_for 10 lacks_state _NET_WM_STATE_MAXIMIZED_VERT || fail "second double click: $(state)"
wait_for 10 geometry_is "$x $y $w $h" || fail "restored to $(geometry), wanted $x $y $w $h"
sleep 0.3

# The bottom-right corner: wider and taller, same position.
read -r x y w h <<<"$(geometry)"
before="$x $y $w $h"
# (5 in from both edges: the outermost corner pixels are cut away.)
drag "$((w - 5))" "$((h - 5))" 60 40
wait_for 10 geometry_is_not "$before" || fail "the corner drag did not resize: $(geometry)"
wait_for 5 geometry_is "$x $y $((w + 60)) $((h + 40))" ||
  fail "corner drag: $before became $(geometry), wanted $x $y $((w + 60)) $((h + 40))"

# The left edge: moves left and grows by as much.
read -r x y w h <<<"$(geometry)"
before="$x $y $w $h"
drag 2 "$((h / 2))" -50 0
wait_for 10 geometry_is_not "$before" || fail "the left-edge drag did not resize: $(geometry)"
wait_for 5 geometry_is "$((x - 50)) $y $((w + 50)) $h" ||
  fail "left-edge drag: $before became $(geometry), wanted $((x - 50)) $y $((w + 50)) $h"

# Another window takes the focus: the circles turn grey.
# It is small and fixed, out of the way at the top left, and says which
# presses reach it.
"$app" "Ondrel other window" --fixed >"$work/other.log" 2>&1 &
pids+=($!)
other() { xdotool search --name '^Ondrel other window$' 2>/dev/null | head -n1; }
other_found() { [ -n "$(other)" ]; }
wait_for 30 other_found || fail "the second window did not appear"
xdotool windowmove "$(other)" 10 10
xdotool windowactivate "$(other)" 2>/dev/null || true
wait_for 20 test -s "$work/shots/chrome_wm_unfocused.png" || fail "no unfocused frame"

# A click on its cut corner reaches the root, one a little inside reaches it.
other_at_10() { [ "$(window_at 130 90)" != 0 ] && [ "$(pixel 10 10)" = "$root_colour" ]; }
wait_for 10 other_at_10 || fail "the second window is not at 10,10"
xdotool mousemove 10 10
sleep 0.2
xdotool click 1
sleep 0.5
! grep -q '^press' "$work/other.log" || fail "the corner click reached the window: $(cat "$work/other.log")"
xdotool mousemove 130 90
sleep 0.2
xdotool click 1
pressed() { grep -q '^press 120 80$' "$work/other.log"; }
wait_for 10 pressed || fail "a click inside did not reach the window: $(cat "$work/other.log")"

# Back in focus, the pointer over the buttons shows all three glyphs.
xdotool windowactivate "$wid" 2>/dev/null || true
xdotool mousemove --window "$wid" "$min_x" "$((circle_y + 6))"
wait_for 20 test -s "$work/shots/chrome_wm_hovered.png" || fail "no hovered frame"

mkdir -p "$shots"
cp "$work/shots"/chrome_wm_*.png "$shots/"
frames=("$work"/shots/chrome_wm_{focused,unfocused,hovered}.png)
python3 - "${frames[@]}" "$min_x" "$max_x" "$close_x" "$circle_y" <<'PY' || fail "circle colours"
import struct, sys, zlib

def read_png(path):
    data = open(path, 'rb').read()
    pos, idat, w, h = 8, b'', 0, 0
    while pos < len(data):
        n, kind = struct.unpack('>I4s', data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + n]
        if kind == b'IHDR':
            w, h, depth, colour = struct.unpack('>IIBB', body[:10])
            assert depth == 8 and colour == 6, 'RGBA8 expected'
        elif kind == b'IDAT':
            idat += body
        pos += 12 + n
    raw, stride, rows, prev = zlib.decompress(idat), w * 4, [], bytearray(w * 4)
    for r in range(h):
        f, line = raw[r * (stride + 1)], bytearray(raw[r * (stride + 1) + 1:(r + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - 4] if i >= 4 else 0
            b = prev[i]
            c = prev[i - 4] if i >= 4 else 0
            if f == 1: line[i] = (line[i] + a) & 255
            elif f == 2: line[i] = (line[i] + b) & 255
            elif f == 3: line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(line)
        prev = line
    return lambda x, y: tuple(rows[y][x * 4:x * 4 + 3])

focused, unfocused, hovered = (read_png(p) for p in sys.argv[1:4])
xs, y = [int(v) for v in sys.argv[4:7]], int(sys.argv[7])
want = [(0xFE, 0xBC, 0x2E), (0x28, 0xC8, 0x40), (0xFF, 0x5F, 0x57)]
for x, colour in zip(xs, want):
    assert focused(x, y) == colour, f'focused at {x}: {focused(x, y)} != {colour}'
    assert unfocused(x, y) == (0x55, 0x55, 0x5C), f'unfocused at {x}: {unfocused(x, y)}'
# The minimize bar and the close cross darken their circles' centres.
for x, colour in ((xs[0], want[0]), (xs[2], want[2])):
    assert sum(hovered(x, y)) < sum(colour) - 60, f'no glyph at {x}: {hovered(x, y)}'
PY

# Minimize: hidden, and iconic.
xdotool windowactivate "$wid" 2>/dev/null || true
sleep 0.3
click_at "$min_x" "$circle_y"
wait_for 10 has_state _NET_WM_STATE_HIDDEN || fail "minimize: $(state)"
xprop -id "$wid" WM_STATE | grep -q 'Iconic' || fail "minimize: not iconic"

echo "PASS"
