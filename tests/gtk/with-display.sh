#!/usr/bin/env bash
# Runs a command on a private Xvfb server with a tray host (trayer), then
# takes both down. Used by the window tests, the end-to-end test and the benchmarks.
# Usage: with-display.sh command [args...]
set -euo pipefail

fd_file=$(mktemp)
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$fd_file" 2>/dev/null &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null || true; rm -f "$fd_file"' EXIT
for _ in $(seq 1 100); do
  [ -s "$fd_file" ] && break
  kill -0 "$xvfb" 2>/dev/null || { echo "with-display: Xvfb did not start" >&2; exit 1; }
  sleep 0.05
done
[ -s "$fd_file" ] || { echo "with-display: Xvfb did not report its display" >&2; exit 1; }
DISPLAY=":$(head -n1 "$fd_file")"
export DISPLAY
unset WAYLAND_DISPLAY

trayer --edge bottom --align right --widthtype pixel --width 120 --heighttype pixel --height 32 \
  --SetDockType true --transparent false >/dev/null 2>&1 &
tray=$!
trap 'kill "$tray" 2>/dev/null || true; kill "$xvfb" 2>/dev/null || true; rm -f "$fd_file"' EXIT

status=0
"$@" || status=$?
exit $status
