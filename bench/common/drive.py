#!/usr/bin/env python3
"""Runs a window benchmark's floor and program in turn and prints the medians.

Usage: drive.py startup|channel|stages <build folder> [runs]   (on a display)
"""

import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

TARGETS = {
    "startup": {"load_ms": 1.15, "pss_kb": 1.10},
    "channel": {"one_us": 1.20, "inflight_us": 1.20},
    "stages": dict(
        {"%s_cpu" % room: 3.0 for room in ("ascii", "cyberpunk", "anime", "orbital", "aero", "xp")}, home_idle=1.5
    ),
}
LABELS = {
    "load_ms": "start to the main page's load event (ms)",
    "pss_kb": "memory of all processes, PSS (KiB)",
    "service_kb": "  of which the controller service (KiB)",
    "one_us": "one call at a time (us per call)",
    "inflight_us": "10,000 calls in flight (us per call)",
    "hidden_paints": "paints while the window is hidden",
}
LABELS["home_idle"] = "home page paused, nothing moving: web CPU per second (ms)"
LABELS["home_fps"] = "home page without a room: painted frames per second"
LABELS["home_cpu"] = "  web CPU per painted frame (ms)"
LABELS["home_load"] = "  web CPU per second (ms)"
for _room in ("ascii", "cyberpunk", "anime", "orbital", "aero", "xp"):
    LABELS["%s_fps" % _room] = "%s room: painted frames per second" % _room
    LABELS["%s_cpu" % _room] = "  web CPU per painted frame (ms)"
    LABELS["%s_load" % _room] = "  web CPU per second (ms)"


def fields_of(args):
    """Runs one program (a list of arguments) in fresh folders and returns its BENCH line as a dict of texts."""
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


def once(path):
    fields = fields_of([path])
    return {k: float(v) for k, v in fields.items() if k != "processes"}, fields.get("processes", "")


def main():
    kind, build = sys.argv[1], os.path.abspath(sys.argv[2])
    runs = int(sys.argv[3]) if len(sys.argv) > 3 else 5
    programs = {
        "floor": os.path.join(build, "bench", kind, "bench_%s_floor" % kind),
        "program": os.path.join(build, "bench", kind, "bench_%s_app" % kind),
    }
    samples = {"floor": [], "program": []}
    processes = {}
    for _ in range(runs):
        for name, path in programs.items():  # interleaved, so drift hits both
            figures, procs = once(path)
            samples[name].append(figures)
            processes[name] = procs
    keys = [k for k in samples["program"][0] if k in LABELS]
    print("%s benchmark, median of %d runs each" % (kind, runs))
    print("%-44s %12s %12s %8s %8s" % ("figure", "floor", "program", "ratio", "target"))
    for key in keys:
        f = statistics.median(s.get(key, 0) for s in samples["floor"])
        p = statistics.median(s.get(key, 0) for s in samples["program"])
        ratio = "%.2f" % (p / f) if f else "-"
        target = TARGETS[kind].get(key)
        print("%-44s %12.1f %12.1f %8s %8s" % (LABELS[key], f, p, ratio, "<= %.2f" % target if target else ""))
    for name, procs in processes.items():
        if procs:
            print("%s processes (last run, PSS KiB): %s" % (name, procs))


if __name__ == "__main__":
    main()
