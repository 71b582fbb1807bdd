#!/usr/bin/env bash
# Proves that two builds import captures to the same bytes: runs
# `capture_import_bench --write-outputs` of each build on every committed
# capture and on the benchmark captures, and compares the session JSON, the
# session file and the Annex B byte for byte.
# Usage: compare_import_outputs.sh OLD_BENCH NEW_BENCH [CAPTURE...]
set -euo pipefail
old=${1:?old capture_import_bench}
new=${2:?new capture_import_bench}
shift 2
here=$(cd "$(dirname "$0")" && pwd)
captures=("$@")
if [ ${#captures[@]} -eq 0 ]; then
  captures=("$here"/../testdata/captures/*.pcap "$here"/../testdata/captures/*.pcapng)
  for f in "${ONDREL_BENCH_CAPTURES:-/tmp/ondrel-bench-captures}"/*.pcap; do
    [ -e "$f" ] && captures+=("$f")
  done
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
for capture in "${captures[@]}"; do
  rm -rf "$work/old" "$work/new"
  mkdir "$work/old" "$work/new"
  "$old" --write-outputs "$capture" "$work/old"
  "$new" --write-outputs "$capture" "$work/new"
  for out in session.json session.odsession annexb.bin; do
    if cmp -s "$work/old/$out" "$work/new/$out"; then
      echo "same      $(basename "$capture") $out ($(stat -c %s "$work/new/$out") bytes)"
    else
      echo "DIFFERENT $(basename "$capture") $out"
      status=1
    fi
  done
done
exit $status
