#!/usr/bin/env bash
# The toast window end to end: a notice of the stand-in service while the main
# window is hidden. Runs the probe with desktop toasts on in the top-right corner
# and keeps a screenshot beside it.
# Usage: run.sh <probe>     (under tests/gtk/with-display.sh)
set -uo pipefail
probe=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
out=$(dirname "$probe")
work=$(mktemp -d)
chmod 700 "$work"
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME=$work/config XDG_CACHE_HOME=$work/cache XDG_RUNTIME_DIR=$work/run
mkdir -p "$XDG_CONFIG_HOME/com.quorvane.v2" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_CONFIG_HOME/com.quorvane.v2" "$XDG_RUNTIME_DIR"
printf '%s' '{"enabled":true,"desktop":true,"durationMs":2600,"position":"top-right","categories":["volume","actions","media","system"],"motion":true,"motionMs":240,"distance":6.0}' \
  >"$XDG_CONFIG_HOME/com.quorvane.v2/notification-preferences.json"
timeout 90 "$probe" "$out/toast-screenshot.png" >"$out/toast-probe.out" 2>"$out/toast-probe.log"
status=$?
cat "$out/toast-probe.out"
[ $status -eq 0 ] || { echo "toast e2e failed ($status); see $out/toast-probe.log" >&2; tail -20 "$out/toast-probe.log" >&2; }
exit $status
