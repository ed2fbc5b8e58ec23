#!/usr/bin/env python3
"""Runs a window benchmark's floor and program in turn and prints the medians.

Usage: drive.py startup|channel|stages|page_frames <build folder> [runs]   (on a display)
"""

import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOMS = ("ascii", "cyberpunk", "anime", "orbital", "aero", "xp", "myspace", "retro", "y2k", "risograph")
TARGETS = {
    "startup": {"load_ms": 1.15, "pss_kb": 1.10},
    "channel": {"one_us": 1.20, "inflight_us": 1.20},
    "page_frames": {"frame_us": 1.20},
    "stages": dict({"%s_cpu" % room: 3.0 for room in ROOMS}, home_idle=1.5),
}
LABELS = {
    "load_ms": "start to the main page's load event (ms)",
    "pss_kb": "memory of all processes, PSS (KiB)",
    "service_kb": "  of which the controller service (KiB)",
    "one_us": "one call at a time (us per call)",
    "inflight_us": "10,000 calls in flight (us per call)",
    "frame_us": "one frame into the page, parsed (CPU us)",
    "process_us": "  of which the window's own process (CPU us)",
    "hidden_paints": "paints while the window is hidden",
}
LABELS["home_idle"] = "home page paused, nothing moving: web CPU per second (ms)"
LABELS["home_fps"] = "home page without a room: painted frames per second"
LABELS["home_cpu"] = "  web CPU per painted frame (ms)"
LABELS["home_load"] = "  web CPU per second (ms)"
for _room in ROOMS:
    LABELS["%s_fps" % _room] = "%s room: painted frames per second" % _room
    LABELS["%s_cpu" % _room] = "  web CPU per painted frame (ms)"
    LABELS["%s_load" % _room] = "  web CPU per second (ms)"


def fresh_env(env=None, own_cache=False):
    """An environment with fresh config and runtime folders (and a cache folder of its own when asked), and the
    folders to remove once the program has ended."""
    home = tempfile.mkdtemp(prefix="plinkard-bench-")
    run = tempfile.mkdtemp(prefix="plinkard-bench-run-")
    os.chmod(run, 0o700)
    full = dict(os.environ, XDG_CONFIG_HOME=home, XDG_RUNTIME_DIR=run)
    if own_cache:
        full["XDG_CACHE_HOME"] = os.path.join(home, "cache")
    full["PLINKARD_BENCH_T0_MS"] = "%.3f" % (time.time() * 1000)
    full.update(env or {})
    return full, [home, run]


def bench_lines(args, timeout=600, env=None, own_cache=False):
    """Runs one program (a list of arguments) in fresh config and runtime folders (and a cache folder of its
    own when asked); returns its BENCH lines, each a dict of texts, and the finished process. A run that
    outlasts `timeout` raises subprocess.TimeoutExpired."""
    full, folders = fresh_env(env, own_cache)
    try:
        out = subprocess.run(args, env=full, capture_output=True, text=True, timeout=timeout)
    finally:
        for folder in folders:
            shutil.rmtree(folder, ignore_errors=True)
    lines = [
        dict(kv.split("=", 1) for kv in line[6:].split())
        for line in out.stdout.splitlines()
        if line.startswith("BENCH ")
    ]
    return lines, out


def all_fields(args, timeout=600):
    """Every BENCH line of one run; a run without any ends the benchmark with the program's error text."""
    lines, out = bench_lines(args, timeout)
    if not lines:
        raise SystemExit("%s gave no figures (exit %d):\n%s" % (args[0], out.returncode, out.stderr[-2000:]))
    return lines


def fields_of(args):
    """The first BENCH line of one run, as a dict of texts."""
    return all_fields(args)[0]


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
        # A floor of nothing (a page that draws nothing idles at 0 ms) sets any cost at all against it.
        ratio = "%.2f" % (p / f) if f else ("inf" if p else "-")
        target = TARGETS[kind].get(key)
        print("%-44s %12.1f %12.1f %8s %8s" % (LABELS[key], f, p, ratio, "<= %.2f" % target if target else ""))
    for name, procs in processes.items():
        if procs:
            print("%s processes (last run, PSS KiB): %s" % (name, procs))


if __name__ == "__main__":
    main()
