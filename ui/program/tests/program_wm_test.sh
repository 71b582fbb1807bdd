#!/usr/bin/env bash
# The program itself under a real window manager: a private Xvfb with openbox,
# the window found and driven with xdotool and read back with xprop and
# xwininfo. Also the start without any display.
#   program_wm_test.sh <ondrel> <capture> <screenshot folder> <x11_probe>
set -euo pipefail

program="$1"
capture="$2"
shots="$3"
probe="$4"

source "$(dirname "$0")/../../../scripts/x11-session.sh"

work="$(mktemp -d)"
mkdir -p "$shots"
pids=()
cleanup() {
  local pid
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  [ -n "${SHOW_APP_LOG:-}" ] && cat "$work"/app*.log || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*"
  # A failure on a loaded CI machine is read from its log alone.
  SHOW_APP_LOG=1
  exit 1
}

private_home

# Without a display: the could-not-start line and status 1.
status=0
env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$program" "$capture" \
  >"$work/nodisplay.out" 2>"$work/nodisplay.err" || status=$?
[ "$status" = 1 ] || fail "without a display the status is $status"
grep -q '^Error: "Ondrel could not start: ' "$work/nodisplay.err" ||
  fail "without a display: $(cat "$work/nodisplay.err")"

need_tools Xvfb openbox xdotool xprop xwininfo
start_xvfb 1600x1000x24
openbox --sm-disable >/dev/null 2>&1 &
pids+=($!)
wm_ready() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
wait_for 20 wm_ready || fail "openbox did not start"
root_colour=3C7D22
"$probe" paint-root "$root_colour" || fail "cannot paint the root window"

find_window() { xdotool search --classname '^com\.vardlesoftware\.ondrel$' 2>/dev/null | head -n1; }
window_found() { [ -n "$(find_window)" ]; }
geometry() {
  xwininfo -id "$wid" | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4}
    /Width:/{w=$2} /Height:/{h=$2} END{print x, y, w, h}'
}
size() { geometry | awk '{print $3 "x" $4}'; }
size_is() { [ "$(size)" = "$1" ]; }
exited() { ! kill -0 "$app_pid" 2>/dev/null; }
# The close button is the last of the three at the bar's right end. The
# pointer rests on it first, as a hand would; a click lost while the window
# is still settling from a resize is made again.
close_window() {
  local w attempt
  w="$(geometry | awk '{print $3}')"
  for attempt in 1 2 3; do
    xdotool mousemove --window "$wid" $((w / 2)) 300
    sleep 0.2
    xdotool mousemove --window "$wid" $((w - 19)) 22
    sleep 0.5
    xdotool click 1
    wait_for 5 exited && break
  done
  exited || fail "the close button did not end the program ($1)"
  wait "$app_pid" || fail "the program ended with status $?"
}

start() {
  "$program" "$capture" >"$work/app$1.log" 2>&1 &
  app_pid=$!
  pids+=("$app_pid")
  # An instrumented build on a busy machine is slow to start.
  wait_for 60 window_found || fail "the window did not appear"
  wid="$(find_window)"
}

# First start: the fixed properties and the first size.
start 1
xprop -id "$wid" WM_CLASS | grep -q '"com.vardlesoftware.ondrel"' || fail "WM_CLASS: $(xprop -id "$wid" WM_CLASS)"
xprop -id "$wid" _NET_WM_NAME | grep -q '= "Ondrel"' || fail "title: $(xprop -id "$wid" _NET_WM_NAME)"
xprop -id "$wid" WM_NORMAL_HINTS | grep -q 'minimum size: 980 by 620' ||
  fail "min size: $(xprop -id "$wid" WM_NORMAL_HINTS)"
icon_head() { xprop -id "$wid" -f _NET_WM_ICON 32c _NET_WM_ICON | cut -c1-60; }
[[ "$(icon_head)" == *"= 256, 256, "* ]] || fail "no 256 x 256 icon: $(icon_head)"
wait_for 10 size_is 1380x860 || fail "first size $(size)"

# Smaller than the minimum is refused; a size in between is kept for the next start.
xdotool windowsize "$wid" 600 400
sleep 0.5
read -r _ _ w h <<<"$(geometry)"
((w >= 980 && h >= 620)) || fail "shrunk below the minimum to ${w}x${h}"
xdotool windowsize "$wid" 1200 760
wait_for 10 size_is 1200x760 || fail "resize to 1200x760 gave $(size)"
sleep 1
read -r x y w h <<<"$(geometry)"
"$probe" shot "$x" "$y" "$w" "$h" "$shots/program_window_openbox.png" ||
  fail "cannot take the screenshot"

# A corner shows the desktop.
read -r x y _ _ <<<"$(geometry)"
corner="$("$probe" pixel $((x + 1)) $((y + 1)) 2>/dev/null || true)"
[ -z "$corner" ] || [ "$corner" = "$root_colour" ] || fail "corner pixel $corner, not the desktop"

# A double click on the empty title bar maximizes, another restores.
xdotool mousemove --window "$wid" 700 22 click --repeat 2 --delay 80 1
wait_for 10 bash -c "xprop -id $wid _NET_WM_STATE | grep -q MAXIMIZED_VERT" ||
  fail "double click did not maximize"
xdotool mousemove --window "$wid" 700 22 click --repeat 2 --delay 80 1
wait_for 10 bash -c "! xprop -id $wid _NET_WM_STATE | grep -q MAXIMIZED_VERT" ||
  fail "double click did not restore"
wait_for 10 size_is 1200x760 || fail "restored to $(size)"
close_window "first start"

# Second start: the size of the first.
start 2
wait_for 10 size_is 1200x760 || fail "the size was not restored: $(size)"
state_file="$(find "$XDG_DATA_HOME" "$HOME" -name window-state.json 2>/dev/null | head -n1)"
[ -n "$state_file" ] || fail "no window-state.json"
close_window "second start"
if grep -q -e 'h264-tcp-interleaved' -e 'Diagnosis complete' "$state_file"; then
  fail "window-state.json keeps session text"
fi
echo "program under openbox: ok"
