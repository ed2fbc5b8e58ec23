#!/usr/bin/env python3
"""Runs the visualizer benchmark's program and floor in turn and prints the medians side by side.

Usage: drive.py <build folder> [runs]   (on a display)
"""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

FAMILIES = ["classic", "centrepiece", "scene"]
RENDERERS = ["canvas", "gpu"]


def once(args):
    home = tempfile.mkdtemp(prefix="plinkard-bench-")
    run = tempfile.mkdtemp(prefix="plinkard-bench-run-")
    os.chmod(run, 0o700)
    env = dict(os.environ, XDG_CONFIG_HOME=home, XDG_RUNTIME_DIR=run)
    env["PLINKARD_BENCH_T0_MS"] = "%.3f" % (time.time() * 1000)
    try:
        out = subprocess.run(args, env=env, capture_output=True, text=True, timeout=600)
    finally:
        shutil.rmtree(home, ignore_errors=True)
        shutil.rmtree(run, ignore_errors=True)
    for line in out.stdout.splitlines():
        if line.startswith("BENCH "):
            return dict(kv.split("=", 1) for kv in line[6:].split())
    raise SystemExit("%s gave no figures (exit %d):\n%s" % (args[0], out.returncode, out.stderr[-2000:]))


def num(samples, key):
    return statistics.median(float(s.get(key, 0)) for s in samples)


def main():
    build = os.path.abspath(sys.argv[1])
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    app = os.path.join(build, "bench", "visualizer", "bench_visualizer_app")
    floor = os.path.join(build, "bench", "visualizer", "bench_visualizer_floor")
    programs, floors = [], []
    for _ in range(runs):  # interleaved, so drift hits both
        p = once([app])
        programs.append(p)
        floors.append(once([floor, p["w"], p["h"], "30"]))
    w, h = programs[-1]["w"], programs[-1]["h"]
    f_fps, f_cpu = num(floors, "floor_fps"), num(floors, "floor_cpu_ms")
    print("visualizer benchmark: home visualizer %sx%s px, balanced profile (30 fps ceiling), median of %d runs" % (w, h, runs))
    print("floor: a bare WebKitGTK page drawing 64 bars a frame on a canvas of that size at the same ceiling")
    print("%-26s %-10s %9s %9s %7s %8s   %12s %12s %7s %8s" % (
        "look", "drawn by", "floor fps", "fps", "ratio", "target", "floor cpu ms", "cpu ms/frame", "ratio", "target"))
    for renderer in RENDERERS:
        for family in FAMILIES:
            key = "%s_%s" % (renderer, family)
            fps, cpu = num(programs, key + "_fps"), num(programs, key + "_cpu_ms")
            drawn = programs[-1].get(key + "_renderer", "?")
            cpu_target = "<= 2.00" if family == "classic" else ""
            print("%-26s %-10s %9.1f %9.1f %7.2f %8s   %12.2f %12.2f %7.2f %8s" % (
                "%s %s" % (renderer, family), drawn, f_fps, fps, fps / f_fps if f_fps else 0, ">= 0.90",
                f_cpu, cpu, cpu / f_cpu if f_cpu else 0, cpu_target))
    for away in ["hidden", "minimised"]:
        print("window %-10s frames asked for %5.0f, frames painted %5.0f   (target 0 and 0, over 3 s)" % (
            away, num(programs, away + "_rafs"), num(programs, away + "_paints")))


if __name__ == "__main__":
    main()
