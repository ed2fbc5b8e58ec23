#!/usr/bin/env bash
# The real program ended from outside, one case a row: a signal quits it the
# way the user's Quit does (window state saved, "app.shutdown" sent, the
# service's group ended after its grace time, exit status 0); a second signal
# during that quit ends it at once with 128 + the signal's number. The stand-in
# service ignores both "app.shutdown" and the end of its input, so only the
# shell can end it.
# Usage: signals.sh <build folder>     (under tests/gtk/with-display.sh)
set -uo pipefail
build=$(cd "$1" && pwd)
program=$build/stage/quorvane_v2
[ -x "$program" ] || { echo "signals: $program is not built" >&2; exit 1; }

passed=0
failed=0
ok() { echo "SIGNALS ok $*"; passed=$((passed + 1)); }
bad() { echo "SIGNALS fail $*"; failed=$((failed + 1)); }

# Gone, or a zombie waiting for a parent that is not the shell.
ended() { local s; s=$(ps -o stat= -p "$1" 2>/dev/null); [ -z "$s" ] || [ "${s:0:1}" = Z ]; }

# name  first-signal  second-signal (or -)  expected status
cases=(
  "term TERM - 0"
  "int INT - 0"
  "hup HUP - 0"
  "second-term TERM TERM 143"
  "second-int-after-term TERM INT 130"
)

for row in "${cases[@]}"; do
  read -r name first second expected <<<"$row"
  work=$(mktemp -d)
  chmod 700 "$work"
  mkdir -p "$work/config" "$work/run"
  chmod 700 "$work/config" "$work/run"
  XDG_CONFIG_HOME=$work/config XDG_CACHE_HOME=$work/cache XDG_RUNTIME_DIR=$work/run \
    PLINKARD_STANDIN_SCENARIO=ignore-shutdown PLINKARD_STANDIN_LINGER_S=120 PLINKARD_STANDIN_LOG=$work/standin.log \
    "$program" >"$work/out.log" 2>&1 &
  pid=$!
  service=
  for _ in $(seq 1 1200); do
    service=$(pgrep -P "$pid" -f service.py | head -n1)
    [ -n "$service" ] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.05
  done
  if [ -z "$service" ]; then
    bad "$name: the service never started"
    cat "$work/out.log" >&2
    kill -9 "$pid" 2>/dev/null
    rm -rf "$work"
    continue
  fi
  sleep 1  # let the page settle after its first state
  start=$(date +%s%N)
  kill -s "$first" "$pid"
  if [ "$second" != - ]; then
    sleep 0.5
    kill -s "$second" "$pid"
  fi
  for _ in $(seq 1 300); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
  if kill -0 "$pid" 2>/dev/null; then
    bad "$name: still running 15 s after the signal"
    kill -9 "$pid"
  fi
  wait "$pid"
  code=$?
  ms=$((($(date +%s%N) - start) / 1000000))
  [ "$code" = "$expected" ] && ok "$name: status $code after $ms ms" || bad "$name: status $code, expected $expected"
  for _ in $(seq 1 40); do ended "$service" && break; sleep 0.05; done
  ended "$service" && ok "$name: the service ended" || { bad "$name: the service $service outlived the shell"; kill -9 "$service"; }
  if [ "$second" = - ]; then
    [ -s "$work/config/com.quorvane.v2/window-v1.json" ] && ok "$name: window state saved" || bad "$name: no window state"
    grep -q '"app.shutdown"' "$work/standin.log" && ok "$name: app.shutdown sent" || bad "$name: no app.shutdown"
  else
    [ "$ms" -lt 2500 ] && ok "$name: the second signal ended it at once" || bad "$name: took $ms ms"
  fi
  rm -rf "$work"
done

echo "$passed passed, $failed failed"
[ "$failed" = 0 ]
