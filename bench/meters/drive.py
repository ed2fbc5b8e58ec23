#!/usr/bin/env python3
"""Runs the meter benchmark's program, then its floor at each meter's size and
rate, and prints per meter: painted frames a second and web-process CPU per
painted frame beside the floor's, as a ratio.

Usage: drive.py <build folder> [seconds per meter]   (on a display)
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

TARGET = 2.0


def run(args, timeout):
    home = tempfile.mkdtemp(prefix="plinkard-bench-")
    rundir = tempfile.mkdtemp(prefix="plinkard-bench-run-")
    os.chmod(rundir, 0o700)
    env = dict(os.environ, XDG_CONFIG_HOME=home, XDG_RUNTIME_DIR=rundir, PLINKARD_BENCH_T0_MS="%.3f" % (time.time() * 1000))
    try:
        out = subprocess.run(args, env=env, capture_output=True, text=True, timeout=timeout)
    finally:
        shutil.rmtree(home, ignore_errors=True)
        shutil.rmtree(rundir, ignore_errors=True)
    lines = [dict(kv.split("=", 1) for kv in line[6:].split()) for line in out.stdout.splitlines() if line.startswith("BENCH ")]
    if not lines:
        raise SystemExit("%s gave no figures (exit %d):\n%s" % (args[0], out.returncode, out.stderr[-2000:]))
    return lines


def main():
    build = os.path.abspath(sys.argv[1])
    seconds = sys.argv[2] if len(sys.argv) > 2 else "4"
    here = os.path.join(build, "bench", "meters")
    lines = run([os.path.join(here, "bench_meters_app"), seconds], 900)
    meters = [l for l in lines if "meter" in l]
    floors = {}
    print("meter benchmark: home page of the real main window, %s s per meter; floor: a bare WebKitGTK page" % seconds)
    print("painting a plain 36-bar canvas of the same size at the same rate")
    print("%-14s %9s %7s %11s %11s %7s %8s" % ("meter", "size", "fps", "ms/frame", "floor ms", "ratio", "target"))
    worst = 0.0
    for m in meters:
        size = m["size"]
        fps = max(1, round(float(m["fps"])))
        if "x" not in size:
            print("%-14s %9s  (no meter canvas)" % (m["meter"], size))
            continue
        w, h = size.split("x")
        key = (w, h, fps)
        if key not in floors:
            floors[key] = run([os.path.join(here, "bench_meters_floor"), w, h, str(fps), seconds], 120)[0]
        f = float(floors[key]["cpu_ms_per_frame"])
        p = float(m["cpu_ms_per_frame"])
        ratio = p / f if f else 0
        worst = max(worst, ratio)
        print("%-14s %9s %7.1f %11.3f %11.3f %7.2f %8s" % (m["meter"], size, float(m["fps"]), p, f, ratio, "<= %.1f" % TARGET))
    for l in lines:
        if "hidden_paints" in l:
            print("hidden main window: %s paints (target 0), web CPU %.1f %%" % (int(float(l["hidden_paints"])), float(l["hidden_cpu_pct"])))
            print("meter off (default skin, no theme meter): %s meter paints (target 0)" % int(float(l["off_paints"])))
    print("worst ratio %.2f (target <= %.1f)" % (worst, TARGET))


if __name__ == "__main__":
    main()
