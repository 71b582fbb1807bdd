#!/usr/bin/env bash
# Runs check-reports.mjs (arguments passed on) in Debian's Chromium, or in
# the browser ONDREL_CHROMIUM names.
# A missing browser, Node.js or npm package fails the check with a message.
# Outside CI, ONDREL_SKIP_BROWSER_TESTS=1 turns that failure into a skip
# (exit 77) for machines without a browser; it never skips a check that can run.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
browser=${ONDREL_CHROMIUM:-/usr/bin/chromium}

missing=()
command -v node >/dev/null 2>&1 || missing+=("node (Debian package nodejs)")
[ -x "$browser" ] || missing+=("$browser (Debian package chromium)")
[ -f "$here/node_modules/puppeteer-core/package.json" ] ||
  missing+=("puppeteer-core (npm ci in $here)")
if [ "${#missing[@]}" -gt 0 ]; then
  printf 'browser check: missing %s\n' "${missing[@]}" >&2
  echo "browser check: scripts/install-deps.sh installs them" >&2
  if [ "${ONDREL_SKIP_BROWSER_TESTS:-}" = 1 ] && [ "${CI:-}" != true ]; then
    echo "browser check: skipped (ONDREL_SKIP_BROWSER_TESTS=1)" >&2
    exit 77
  fi
  exit 1
fi
exec node "$here/check-reports.mjs" --browser "$browser" "$@"
