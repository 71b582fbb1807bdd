#!/usr/bin/env bash
# Times the program's start in a private Xvfb with openbox, as a person starts
# it: the startup dialog and a capture given as argument, with English and
# with Japanese saved, against the least window a program can show
# (minimal_window) and ffplay showing a one-colour clip when it is installed.
# The variants run in turn, round after round, each from a fresh home; the
# medians are given in ms since the launch.
#   xvfb_start.sh <ondrel> <minimal_window> <screen_watch> <capture> [rounds]
# The program's steps come from its start trace (ONDREL_TRACE_START): "first
# frame" is the first frame shown, "first whole frame" the first that asks
# for no other at once, "session whole" the first whole frame after a capture
# given as argument was put in view. "screen" is when a point of the window
# shows its content, seen from outside by screen_watch: the one measure that
# ffplay, which has no trace, shares with the others.
set -euo pipefail

ondrel=$(realpath "${1:?ondrel}")
minimal=$(realpath "${2:?minimal_window}")
watch=$(realpath "${3:?screen_watch}")
capture=$(realpath "${4:?capture}")
rounds=${5:-5}

source "$(dirname "$0")/../scripts/x11-session.sh"
work=$(mktemp -d)
pids=()
trap end_session EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

need_tools Xvfb openbox
start_xvfb 1600x1000x24
openbox --sm-disable >/dev/null 2>&1 &
pids+=($!)
sleep 1

# The windows are centred on the screen: the point watched lies in the
# window, left of any dialog.
watch_x=300
watch_y=500
# What each window shows there once drawn, and how far a channel may be
# off: the minimal window's clear colour, the clip's colour (through the
# video codec), the workspace beneath the startup dialog's scrim (the
# background fill before the first frame is 0D1015).
minimal_colour=12171F/1
clip_colour=3366CC
dialog_colour=07090C/1

clip=""
if command -v ffplay >/dev/null && command -v ffmpeg >/dev/null; then
  clip="$work/clip.mp4"
  ffmpeg -loglevel error -f lavfi -i "color=c=0x${clip_colour}:s=1380x860:d=5:r=25" \
    -pix_fmt yuv420p "$clip"
fi

# Runs one start: launches the command with a fresh home, watches the screen
# for the colour given ("-": not), waits for the trace line that ends the run
# and for the screen (or 10 s), and appends the run's lines, in ms since the
# launch, to $work/<name>.log.
run_one() {
  local name=$1 language=$2 colour=$3 until=$4
  shift 4
  export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data"
  rm -rf "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME"
  mkdir -p "$HOME" "$XDG_CONFIG_HOME/vardle-software/ondrel" "$XDG_DATA_HOME"
  printf '{"language_code":"%s"}\n' "$language" \
    >"$XDG_CONFIG_HOME/vardle-software/ondrel/settings.json"
  : >"$work/trace"
  : >"$work/screen"
  local watcher=""
  if [ "$colour" != - ]; then
    "$watch" "$watch_x" "$watch_y" "${colour%/*}" "$([[ $colour == */* ]] && echo "${colour#*/}" || echo 8)" \
      10000 >"$work/screen" &
    watcher=$!
  fi
  local t0
  t0=$(date +%s.%N)
  ONDREL_TRACE_START=1 "$@" >/dev/null 2>"$work/trace" &
  local app=$!
  local i
  for i in $(seq 200); do
    if [ -n "$until" ] && ! grep -q -- "$until" "$work/trace"; then
      sleep 0.05
      continue
    fi
    [ -z "$watcher" ] || [ -s "$work/screen" ] && break
    sleep 0.05
  done
  # What follows at once (a second frame) is in the trace too.
  sleep 0.4
  kill "$app" 2>/dev/null || true
  # ffplay now and then lets a TERM pass unheeded: two seconds, then KILL.
  for i in $(seq 40); do
    kill -0 "$app" 2>/dev/null || break
    sleep 0.05
  done
  kill -KILL "$app" 2>/dev/null || true
  wait "$app" 2>/dev/null || true
  if [ -n "$watcher" ]; then
    kill "$watcher" 2>/dev/null || true
    wait "$watcher" 2>/dev/null || true
  fi
  {
    echo "run"
    cat "$work/trace" "$work/screen" | awk -v t0="$t0" '$1 == "ondrel-start" {
      $2 = sprintf("%.1f", ($2 - t0) * 1000); print }'
  } >>"$work/$name.log"
}

for round in $(seq "$rounds"); do
  run_one dialog-en en "$dialog_colour" " whole" "$ondrel"
  run_one minimal en "$minimal_colour" "" "$minimal" 600
  run_one dialog-ja ja "$dialog_colour" " whole" "$ondrel"
  run_one capture-en en - "session-applied" "$ondrel" "$capture"
  run_one capture-ja ja - "session-applied" "$ondrel" "$capture"
  [ -z "$clip" ] || run_one ffplay en "$clip_colour" "" ffplay -loglevel quiet -an -autoexit "$clip"
  echo "round $round of $rounds done" >&2
done

python3 - "$work" <<'PY'
import statistics, sys, pathlib
work = pathlib.Path(sys.argv[1])
order = ["dialog-en", "dialog-ja", "capture-en", "capture-ja", "minimal", "ffplay"]
for name in order:
    path = work / f"{name}.log"
    if not path.exists():
        continue
    runs = []
    for line in path.read_text().splitlines():
        if line == "run":
            runs.append({"frames": []})
            continue
        fields = line.split()
        t, step, detail = float(fields[1]), fields[2], fields[3:]
        run = runs[-1]
        if step == "frame-shown":
            run["frames"].append((t, "whole" in detail))
            if "first frame" not in run:
                run["first frame"] = t
            if "whole" in detail and "first whole frame" not in run:
                run["first whole frame"] = t
            if "whole" in detail and "session-applied" in run and "session whole" not in run:
                run["session whole"] = t
        elif step == "screen-shows":
            run["screen"] = t
        elif step == "whole-frame-shown":
            run["first whole frame"] = t
        else:
            run.setdefault(step, t)
    steps = []
    for run in runs:
        for key in run:
            if key != "frames" and key not in steps:
                steps.append(key)
    steps.sort(key=lambda k: statistics.median(r[k] for r in runs if k in r))
    frames = statistics.median(
        sum(1 for t, _ in r["frames"] if t <= r.get("first whole frame", 0)) for r in runs)
    print(f"{name}: {len(runs)} runs, medians in ms since the launch"
          + (f", frames up to the first whole: {frames:g}" if name not in ("minimal", "ffplay") else ""))
    for key in steps:
        values = [r[key] for r in runs if key in r]
        print(f"  {key:20s} {statistics.median(values):7.1f}   ({min(values):.1f}..{max(values):.1f}, {len(values)} runs)")
PY
