#!/usr/bin/env bash
# Photographs the README's picture: the program opened on a committed capture,
# as `ondrel CAPTURE` shows it (the Diagnosis tab, dark theme, 1380 x 860), on
# a private Xvfb without a window manager, a desktop bus or the user's files.
# ffmpeg grabs the window once it stops changing and reduces it to a 256-colour
# palette without dithering, which keeps the text crisp and the file small.
#
# usage: scripts/docs-screenshot.sh [PROGRAM [CAPTURE [OUTPUT]]]
#   defaults: build/release/ui/program/ondrel (`make program` builds it),
#             testdata/captures/h264-digest-auth.pcap, docs/diagnosis.png
# Exits 77 when Xvfb, xdotool, xwininfo or ffmpeg is missing.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
program=${1:-$root/build/release/ui/program/ondrel}
capture=${2:-$root/testdata/captures/h264-digest-auth.pcap}
output=${3:-$root/docs/diagnosis.png}

source "$root/scripts/x11-session.sh"
need_tools Xvfb xdotool xwininfo ffmpeg
[ -x "$program" ] || { echo "no program at $program (make program)" >&2; exit 1; }
[ -r "$capture" ] || { echo "no capture at $capture" >&2; exit 1; }

work=$(mktemp -d)
pids=()
trap end_session EXIT
fail() {
  echo "FAIL: $*" >&2
  [ -s "$work/app.log" ] && cat "$work/app.log" >&2
  exit 1
}

# Default settings, no recent sources, no portal: the picture is the same on
# every machine.
private_home

# A screen a little larger than the window, so the pointer can rest outside it.
start_xvfb 1440x900x24
display=$DISPLAY
xdotool mousemove 1439 899

"$program" "$capture" >"$work/app.log" 2>&1 &
pids+=($!)
find_window() { xdotool search --classname '^com\.vardlesoftware\.ondrel$' 2>/dev/null | head -n1; }
window_found() { [ -n "$(find_window)" ]; }
wait_for 60 window_found || fail "the window did not appear"
wid=$(find_window)
read -r x y w h < <(xwininfo -id "$wid" | awk '/Absolute upper-left X/{x=$4}
  /Absolute upper-left Y/{y=$4} /Width:/{w=$2} /Height:/{h=$2} END{print x, y, w, h}')

grab() {
  ffmpeg -loglevel error -y -f x11grab -video_size "${w}x${h}" -i "$display+$x,$y" \
    -frames:v 1 "$1"
}
# The import runs on the worker, and the status bar's notice of its end
# leaves after 5 s: wait past that for three equal grabs a second apart.
sleep 6
grab "$work/last.png"
same=0
for _ in $(seq 60); do
  sleep 1
  grab "$work/next.png"
  if cmp -s "$work/last.png" "$work/next.png"; then
    same=$((same + 1))
    ((same < 2)) || break
  else
    same=0
  fi
  mv "$work/next.png" "$work/last.png"
done
((same >= 2)) || fail "the window did not settle"

mkdir -p "$(dirname "$output")"
ffmpeg -loglevel error -y -i "$work/last.png" -vf \
  "split[a][b];[a]palettegen=max_colors=256:reserve_transparent=0:stats_mode=single[p];[b][p]paletteuse=dither=none" \
  -frames:v 1 "$output"
echo "$output: ${w} x ${h}, $(stat -c %s "$output") bytes"
