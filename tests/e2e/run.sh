#!/usr/bin/env bash
# One end-to-end run on the current display: the probe program (the real program
# with test commands) starts, the page is driven, a second start of the real
# program hands over its arguments, a screenshot is kept, and everything ends.
# Usage: run.sh <build folder>     (under tests/gtk/with-display.sh)
set -uo pipefail
build=$(cd "$1" && pwd)
probe=$build/tests/e2e/e2e_probe
program=$build/stage/quorvane_v2
out=$build/tests/e2e
for f in "$probe" "$program"; do
  [ -x "$f" ] || { echo "e2e: $f is not built" >&2; exit 1; }
done

work=$(mktemp -d)
chmod 700 "$work"
trap 'kill "$probe_pid" 2>/dev/null; rm -rf "$work"' EXIT
export XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/run
mkdir -m 700 -p "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"

log=$out/e2e.log
: >"$log"
"$probe" >"$out/probe.out" 2>"$log" &
probe_pid=$!

fail=0
# Waits (bounded) for a line of the probe's output.
wait_line() {
  local pattern=$1 seconds=$2 i
  for i in $(seq 1 $((seconds * 20))); do
    grep -q -- "$pattern" "$out/probe.out" 2>/dev/null && return 0
    kill -0 "$probe_pid" 2>/dev/null || { grep -q -- "$pattern" "$out/probe.out"; return; }
    sleep 0.05
  done
  return 1
}

if wait_line "E2E ready-for-second-start" 90; then
  import -window root "$out/screenshot.png" 2>>"$log" || echo "e2e: no screenshot" >&2
  # The tray icon sits in the tray host's panel.
  if xwininfo -root -tree 2>/dev/null | awk '/\("panel" "trayer"\)/ {p = 1} p' | grep -q '"e2e_probe"'; then
    echo "E2E ok tray-icon-embedded"
  else
    echo "E2E fail tray-icon-embedded"
    fail=1
  fi
  (cd / && timeout 30 "$program" --e2e-second "second start" >>"$log" 2>&1)
  code=$?
  if [ $code = 0 ]; then echo "E2E ok second-start-exits-0"; else echo "E2E fail second-start-exits-0: code $code"; fail=1; fi
else
  echo "E2E fail probe-never-ready"
  fail=1
fi

# The probe ends by itself once it has seen the hand-over.
for _ in $(seq 1 400); do kill -0 "$probe_pid" 2>/dev/null || break; sleep 0.05; done
if kill -0 "$probe_pid" 2>/dev/null; then
  echo "E2E fail probe-did-not-exit"
  kill "$probe_pid"
  fail=1
fi
wait "$probe_pid"
probe_code=$?
cat "$out/probe.out"
grep -q '^E2E fail' "$out/probe.out" && fail=1
grep -q 'E2E second-instance \[.*"--e2e-second","second start"\] "/"' "$out/probe.out" ||
  { echo "E2E fail second-start-arguments-reached-the-first"; fail=1; }
[ $probe_code = 0 ] || { echo "E2E fail probe-exit-code: $probe_code"; fail=1; }
echo "e2e: screenshot in $out/screenshot.png, program log in $log"
[ $fail = 0 ] && echo "e2e: passed" || echo "e2e: FAILED"
exit $fail
