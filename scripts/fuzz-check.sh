#!/usr/bin/env bash
# Runs every fuzz target over its committed corpus plus a fixed number of new
# inputs, so a crash on known inputs fails CI deterministically.
set -euo pipefail
runs=${1:-2000}
root=$(cd "$(dirname "$0")/.." && pwd)
found=0
for dir in "$root"/fuzz/*/; do
  name=$(basename "$dir")
  exe="$root/build/fuzz/fuzz/$name/$name"
  [ -x "$exe" ] || { echo "missing fuzz target $exe" >&2; exit 1; }
  found=1
  work=$(mktemp -d)
  echo "== fuzz $name ($runs runs)"
  "$exe" -runs="$runs" -seed=1 -max_total_time=120 -rss_limit_mb=2048 \
    -artifact_prefix="$work/" "$work" "$dir/corpus" >"$work/log" 2>&1 || {
      tail -40 "$work/log"; echo "fuzz target $name failed" >&2; exit 1; }
  rm -rf "$work"
done
[ "$found" = 1 ] || echo "no fuzz targets"
