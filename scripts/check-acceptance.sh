#!/usr/bin/env bash
# Runs the built program's headless acceptance run into an empty temporary
# folder and checks what it wrote with the real tools a packager would use:
# qpdf and poppler for the PDF, the program's own reader for the session file.
# Page 1 of the PDF is kept as a PNG for a person to look at.
#
# usage: check-acceptance.sh <ondrel> <session-file-check> <page1.png>
set -uo pipefail
export LC_ALL=C

program=$1
session_check=$2
png=$3

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
# Says ok when no check failed since the last call.
reported=0
pass() {
  [ "$failures" = "$reported" ] && echo "ok: $*"
  reported=$failures
}

for tool in qpdf pdffonts pdfinfo pdftotext pdftoppm; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (scripts/install-deps.sh)" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'chmod -R u+w "$work" 2>/dev/null; rm -rf "$work"' EXIT
artifacts="diagnosis.html diagnosis.json diagnosis.md diagnosis.pdf report.json sample.odsession"

# Runs the acceptance run into $1; leaves status, stdout and stderr in $work.
run_into() {
  "$program" --acceptance-smoke --output-dir "$1" >"$work/stdout" 2>"$work/stderr"
  echo $? >"$work/status"
}

listing() { (cd "$1" && ls -A | sort | tr '\n' ' ' | sed 's/ $//'); }

check_run() {
  local dir=$1 round=$2
  [ "$(cat "$work/status")" = 0 ] || fail "$round: exit status $(cat "$work/status"): $(cat "$work/stderr")"
  [ -s "$work/stderr" ] && fail "$round: standard error is not empty: $(cat "$work/stderr")"
  [ "$(listing "$dir")" = "$artifacts" ] || fail "$round: files are '$(listing "$dir")'"
  local f mode
  for f in $artifacts; do
    mode=$(stat -c %a "$dir/$f" 2>/dev/null)
    [ "$mode" = 600 ] || fail "$round: $f has mode $mode"
  done
  if cmp -s <(cat "$dir/report.json"; printf '\n') "$work/stdout"; then
    pass "$round: six files of mode 0600, standard output is report.json and a newline"
  else
    fail "$round: standard output differs from report.json plus a newline"
  fi
}

out="$work/out"
mkdir "$out"
run_into "$out"
check_run "$out" "first run"
cp "$work/stdout" "$work/first-stdout"
pdf="$out/diagnosis.pdf"

# The PDF file itself.
qpdf_out=$(qpdf --check "$pdf" 2>&1)
if [ $? -eq 0 ] && ! grep -q WARNING <<<"$qpdf_out"; then
  pass "qpdf --check"
else
  fail "qpdf --check: $qpdf_out"
fi

# One embedded, subset Inter with a Unicode map; nothing else.
fonts=$(pdffonts "$pdf" | tail -n +3)
if [ "$(grep -c . <<<"$fonts")" = 1 ] &&
  grep -Eq '^[A-Z]{6}\+Inter +CID TrueType +[^ ]+ +yes +yes +yes ' <<<"$fonts"; then
  pass "pdffonts: $(awk '{print $1}' <<<"$fonts"), CID TrueType, embedded, subset, Unicode map"
else
  fail "pdffonts: $fonts"
fi

info=$(pdfinfo "$pdf")
field() { sed -n "s/^$1: *//p" <<<"$info"; }
title="Ondrel Proof Report — Field Sample · 1080p H.264 (UDP Blocked + Burst Loss)"
[ "$(field Title)" = "$title" ] || fail "pdfinfo Title: $(field Title)"
[ "$(field Creator)" = "pdf-core" ] || fail "pdfinfo Creator: $(field Creator)"
[ "$(field Producer)" = "pdf-core report builder" ] || fail "pdfinfo Producer: $(field Producer)"
grep -Eq '^(CreationDate|ModDate):' <<<"$info" && fail "pdfinfo shows a date: $info"
[ "$(field 'Page size')" = "595 x 842 pts (A4)" ] || fail "pdfinfo Page size: $(field 'Page size')"
[ "$(field 'Page rot')" = 0 ] || fail "pdfinfo Page rot: $(field 'Page rot')"
pass "pdfinfo: Title, Creator, Producer, no dates, A4 portrait, $(field Pages) pages"

# Lines joined, so that a wrapped title reads as one.
text=$(pdftotext -enc UTF-8 "$pdf" - | tr '\n' ' ')
for expected in "$title" "Executive Diagnostic Verdict" "Dual-Transport Probe Matrix (TCP vs UDP)" \
  "Diagnostic Findings" "RTSP Handshake Sequence" "A/B Comparison vs Baseline A" \
  "Verification Repro Commands (Credential-Redacted)" \
  "612 pkts · 6 lost (0.97%) · peak jitter 28.4 ms · 3640 kbps"; do
  grep -Fq -- "$expected" <<<"$text" || fail "pdftotext lacks '$expected'"
done
pass "pdftotext: the section titles and the telemetry line"

mkdir -p "$(dirname "$png")"
if pdftoppm -png -r 72 -f 1 -l 1 -singlefile "$pdf" "${png%.png}" && [ -s "$png" ]; then
  pass "page 1 rendered to $png"
else
  fail "pdftoppm could not render page 1"
fi

if session_out=$("$session_check" "$out/sample.odsession" 2>&1); then
  pass "session file: $session_out"
else
  fail "session file: $session_out"
fi

# A second run into the same folder replaces the six files.
run_into "$out"
check_run "$out" "second run"
cmp -s "$work/stdout" "$work/first-stdout" || fail "second run printed another manifest"

# Failures: exact error line, status 1, no temporary file left behind.
expect_failure() {
  local what=$1 dir=$2 message=$3
  run_into "$dir"
  local expected="Error: \"Ondrel acceptance smoke failed: $message\""
  [ "$(cat "$work/status")" = 1 ] || fail "$what: exit status $(cat "$work/status")"
  [ -s "$work/stdout" ] && fail "$what: standard output is not empty"
  [ "$(cat "$work/stderr")" = "$expected" ] || fail "$what: standard error is '$(cat "$work/stderr")'"
  if [ -d "$dir" ] && ls -A "$dir" | grep -q '^\.output-.*\.part$'; then
    fail "$what: a temporary file was left"
  fi
  pass "$what"
}

expect_failure "missing folder" "$work/missing" "output directory does not exist: $work/missing"
[ -e "$work/missing" ] && fail "missing folder: it was created"

: >"$work/regular"
expect_failure "regular file as folder" "$work/regular" "output directory does not exist: $work/regular"

mkdir -p "$work/pdf-dir/diagnosis.pdf"
expect_failure "diagnosis.pdf is a directory" "$work/pdf-dir" \
  "failed to write $work/pdf-dir/diagnosis.pdf: is a directory"

mkdir "$work/read-only"
echo kept >"$work/read-only/diagnosis.md"
chmod 0444 "$work/read-only/diagnosis.md"
expect_failure "read-only diagnosis.md" "$work/read-only" \
  "failed to write $work/read-only/diagnosis.md: permission denied"
[ "$(cat "$work/read-only/diagnosis.md")" = kept ] || fail "read-only diagnosis.md was changed"

if [ "$failures" -ne 0 ]; then
  echo "$failures acceptance check(s) failed" >&2
  exit 1
fi
echo "acceptance run: every check passed"
