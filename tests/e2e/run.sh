#!/usr/bin/env bash
# One end-to-end run on the current display: the probe program (the real program
# with test commands) starts, the page is driven, second starts of the real
# program hand over their arguments, a screenshot is kept, the tray, close and
# service checks run, and a close with close-to-tray off ends it. Then the real
# program starts on the same files and must reopen where the probe left it.
# Usage: run.sh <build folder>     (under tests/gtk/with-display.sh)
set -uo pipefail
build=$(cd "$1" && pwd)
probe=$build/tests/e2e/e2e_probe
program=$build/stage/quorvane_v2
out=$build/tests/e2e
for f in "$probe" "$program" "$out/e2e_xwin"; do
  [ -x "$f" ] || { echo "e2e: $f is not built" >&2; exit 1; }
done

work=$(mktemp -d)
chmod 700 "$work"
program_pid=
trap 'kill "$probe_pid" $program_pid 2>/dev/null; rm -rf "$work"' EXIT
export XDG_CONFIG_HOME=$work/config XDG_CACHE_HOME=$work/cache XDG_RUNTIME_DIR=$work/run
export E2E_PROGRAM=$program E2E_XWIN=$out/e2e_xwin
mkdir -p "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"

log=$out/e2e.log
: >"$log"
"$probe" >"$out/probe.out" 2>"$log" &
probe_pid=$!

fail=0
# Waits (bounded) for a line of the probe's output.
wait_line() {
  local pattern=$1 seconds=$2
  for _ in $(seq 1 $((seconds * 20))); do
    grep -q -- "$pattern" "$out/probe.out" 2>/dev/null && return 0
    kill -0 "$probe_pid" 2>/dev/null || { grep -q -- "$pattern" "$out/probe.out"; return; }
    sleep 0.05
  done
  return 1
}

# Waits (bounded) for a process to end; true when it did.
ends_within() {
  local pid=$1 seconds=$2
  for _ in $(seq 1 $((seconds * 20))); do kill -0 "$pid" 2>/dev/null || return 0; sleep 0.05; done
  ! kill -0 "$pid" 2>/dev/null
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

# The probe ends by itself: its last check closes the main window with close-to-tray off.
if ! ends_within "$probe_pid" 200; then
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

if grep -q '^E2E closing' "$out/probe.out"; then
  # The close with close-to-tray off stopped the service and saved the geometry.
  service=$(sed -n 's/^E2E service-pid \([0-9]*\)$/\1/p' "$out/probe.out")
  if [ -n "$service" ] && ! kill -0 "$service" 2>/dev/null; then echo "E2E ok close-stops-service"
  else echo "E2E fail close-stops-service: ${service:-no pid} still running"; fail=1; fi
  state=$XDG_CONFIG_HOME/com.quorvane.v2/window-v1.json
  if python3 -c 'import json, sys; g = json.load(open(sys.argv[1]))
sys.exit(0 if (g["width"], g["height"], g["x"], g["y"], g["maximized"]) == (1000, 700, 150, 120, False) else 1)' "$state" 2>>"$log"
  then echo "E2E ok close-saves-geometry"
  else echo "E2E fail close-saves-geometry: $(cat "$state" 2>&1)"; fail=1; fi

  # The real program on the same files reopens at the saved place and size.
  "$program" >>"$log" 2>&1 &
  program_pid=$!
  id=
  for _ in $(seq 1 600); do
    id=$("$out/e2e_xwin" top quorvane_v2 | awk '$2 == 150 && $3 == 120 && $4 == 1000 && $5 == 700 && $6 == "Plinkard" {print $1; exit}')
    [ -n "$id" ] && break
    kill -0 "$program_pid" 2>/dev/null || break
    sleep 0.05
  done
  if [ -n "$id" ]; then echo "E2E ok restart-restores-geometry"
  else echo "E2E fail restart-restores-geometry: $("$out/e2e_xwin" top quorvane_v2 | tr '\n' ';')"; fail=1; fi
  [ -n "$id" ] && "$out/e2e_xwin" close "$id"
  if ! ends_within "$program_pid" 30; then
    echo "E2E fail restarted-program-closes"
    kill "$program_pid"
    fail=1
  fi
  wait "$program_pid"
  code=$?
  program_pid=
  if [ -n "$id" ]; then
    if [ $code = 0 ]; then echo "E2E ok restarted-program-closes-with-0"
    else echo "E2E fail restarted-program-closes-with-0: code $code"; fail=1; fi
  fi
else
  echo "E2E fail probe-never-closed-the-main-window"
  fail=1
fi
# The tour, on a fresh profile: every page and surface of the program once, a
# screenshot of each kept in $out/tour.
tour=$(mktemp -d)
chmod 700 "$tour"
mkdir -p "$tour/config" "$tour/run"
chmod 700 "$tour/config" "$tour/run"
rm -rf "$out/tour" && mkdir -p "$out/tour"
XDG_CONFIG_HOME=$tour/config XDG_CACHE_HOME=$tour/cache XDG_RUNTIME_DIR=$tour/run E2E_TOUR_ONLY=1 E2E_SHOTS=$out/tour \
  timeout 480 "$probe" >"$out/tour.out" 2>>"$log"
tour_code=$?
rm -rf "$tour"
grep '^E2E fail' "$out/tour.out"
if [ $tour_code = 0 ] && ! grep -q '^E2E fail' "$out/tour.out"; then echo "E2E ok tour ($(ls "$out/tour" | wc -l) screenshots)"
else echo "E2E fail tour: code $tour_code"; fail=1; fi

# Without a home folder the program refuses to start and writes nothing anywhere.
refusal=$(cd "$work" && env -u HOME -u XDG_CONFIG_HOME timeout 30 "$program" 2>&1 >/dev/null)
code=$?
if [ $code = 101 ] && grep -q "set HOME (or XDG_CONFIG_HOME)" <<<"$refusal" && [ ! -e /tmp/.config/com.quorvane.v2 ]; then
  echo "E2E ok no-home-refused"
else
  echo "E2E fail no-home-refused: code $code: $refusal"
  fail=1
fi
echo "e2e: screenshot in $out/screenshot.png, tour screenshots in $out/tour, program log in $log"
[ $fail = 0 ] && echo "e2e: passed" || echo "e2e: FAILED"
exit $fail
