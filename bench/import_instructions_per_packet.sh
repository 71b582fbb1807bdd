#!/usr/bin/env bash
# Instructions the capture import spends per captured packet, counted by
# callgrind, whatever the machine is doing; both threads count (the file's
# reader and the import), and their waits for each other make the figure
# move by a few instructions from run to run:
# the first FIRST and FIRST+COUNT packets of a capture are imported and the
# difference is divided by COUNT, which leaves out what every import pays
# once (start-up, the first 25,000 packet records, the session build).
# Usage: import_instructions_per_packet.sh BENCH [CAPTURE...]
#   BENCH: a release build's capture_import_bench
#   CAPTURE: defaults to the 2 GB benchmark captures
set -euo pipefail
bench=${1:?capture_import_bench}
shift
captures=("$@")
if [ ${#captures[@]} -eq 0 ]; then
  dir=${ONDREL_BENCH_CAPTURES:-/tmp/ondrel-bench-captures}
  captures=("$dir/huge-udp.pcap" "$dir/huge-tcp.pcap")
fi
first=${FIRST:-30000}
count=${COUNT:-200000}
command -v valgrind >/dev/null || { echo "valgrind is missing" >&2; exit 1; }
command -v editcap >/dev/null || { echo "editcap (tshark's package) is missing" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
instructions() {
  valgrind --tool=callgrind --callgrind-out-file=/dev/null "$bench" --import-only "$1" 2>&1 |
    awk '/Collected/ {print $NF}'
}
for capture in "${captures[@]}"; do
  editcap -F pcap -r "$capture" "$work/short.pcap" "1-$first"
  editcap -F pcap -r "$capture" "$work/long.pcap" "1-$((first + count))"
  short=$(instructions "$work/short.pcap")
  long=$(instructions "$work/long.pcap")
  echo "$(basename "$capture"): $(( (long - short) / count )) instructions per packet" \
    "(packets $first..$((first + count)))"
done
