#!/usr/bin/env bash
# Records the two large captures the capture import benchmark reads: about
# 60 s of 1080p H.264 at 8 Mbit/s from the GStreamer test server on loopback,
# once with RTP interleaved on TCP and once over UDP, both at the same time.
# Usage: make_large_captures.sh OUTPUT_DIR [SECONDS]. Needs tcpdump rights.
# Only 127.0.0.1 is used. The files are not committed. On a busy machine the
# encoder runs slower than real time, so ffmpeg gets five times the length.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
fixtures="$here/../scripts/fixtures"
out=${1:?output directory}
seconds=${2:-60}
py=/usr/bin/python3
mkdir -p "$out"
work=$(mktemp -d)
# The recordings run in background subshells; their processes are ended by the
# ids they left behind.
cleanup() {
  for f in "$work"/*.pid; do [ -e "$f" ] && kill "$(cat "$f")" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

free_tcp_port() {
  "$py" -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'
}

wait_for() {  # file text
  for _ in $(seq 200); do grep -q "$2" "$1" 2>/dev/null && return 0; sleep 0.1; done
  echo "timed out waiting for '$2' in $1" >&2; cat "$1" >&2; return 1
}

record() {  # NAME TRANSPORT UDP_BASE
  local name=$1 transport=$2 udp=$3 port
  port=$(free_tcp_port)
  "$py" "$fixtures/rtsp_test_server.py" --port "$port" --codec h264 --width 1920 --height 1080 \
    --fps 25 --kbps 8000 --pattern snow >"$work/$name.server.log" 2>&1 &
  local server=$!
  echo "$server" >"$work/$name.server.pid"
  wait_for "$work/$name.server.log" ready
  tcpdump -i lo -U -s 0 -B 65536 -w "$work/$name.pcap" \
    "tcp port $port or (udp and (src portrange $udp-$((udp + 9)) or dst portrange $udp-$((udp + 9))))" \
    >"$work/$name.tcpdump.log" 2>&1 &
  local dump=$!
  echo "$dump" >"$work/$name.dump.pid"
  wait_for "$work/$name.tcpdump.log" "listening on"
  timeout $((seconds * 5 + 60)) ffmpeg -nostdin -hide_banner -loglevel error -rtsp_transport "$transport" \
    -min_port "$udp" -max_port "$((udp + 9))" -i "rtsp://127.0.0.1:$port/stream" -t "$seconds" -c copy -f null -
  sleep 0.5
  kill -INT "$dump"; wait "$dump" || true
  kill "$server"; wait "$server" 2>/dev/null || true
  mv "$work/$name.pcap" "$out/$name.pcap"
}

record large-tcp tcp 46000 &
tcp_job=$!
record large-udp udp 46020 &
udp_job=$!
wait "$tcp_job"
wait "$udp_job"
ls -l "$out"
