#!/usr/bin/env python3
"""Runs the visualizer benchmark's program and floor in turn and prints the medians side by side.

Usage: drive.py <build folder> [runs]   (on a display)
"""

import os
import statistics
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "common"))
from drive import fields_of as once  # noqa: E402

FAMILIES = ["classic", "centrepiece", "scene", "quiet"]
RENDERERS = ["canvas", "gpu"]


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
    print(
        "visualizer benchmark: home visualizer %sx%s px, balanced profile (30 fps ceiling), median of %d runs"
        % (w, h, runs)
    )
    print("floor: a bare WebKitGTK page drawing 64 bars a frame on a canvas of that size at the same ceiling")
    print(
        "%-34s %-10s %9s %9s %7s %8s   %12s %12s %7s %8s"
        % ("look", "drawn by", "floor fps", "fps", "ratio", "target", "floor cpu ms", "cpu ms/frame", "ratio", "target")
    )
    for renderer in RENDERERS:
        for family in FAMILIES:
            key = "%s_%s" % (renderer, family)
            fps, cpu = num(programs, key + "_fps"), num(programs, key + "_cpu_ms")
            drawn = programs[-1].get(key + "_renderer", "?")
            cpu_target = "<= 2.00" if family in ("classic", "quiet") else ""
            print(
                "%-34s %-10s %9.1f %9.1f %7.2f %8s   %12.2f %12.2f %7.2f %8s"
                % (
                    "%s %s" % (renderer, "classic, page effects off" if family == "quiet" else family),
                    drawn,
                    f_fps,
                    fps,
                    fps / f_fps if f_fps else 0,
                    ">= 0.90",
                    f_cpu,
                    cpu,
                    cpu / f_cpu if f_cpu else 0,
                    cpu_target,
                )
            )
    page = num(programs, "page_cpu_ms_per_s")
    print("the rest of the page (home visualizer off) costs the web process %.0f ms of CPU per second;" % page)
    print("the floor page costs %.0f ms per second" % (f_cpu * f_fps))
    for away in ["hidden", "minimised"]:
        print(
            "window %-10s frames asked for %5.0f, frames painted %5.0f   (target 0 and 0, over 3 s)"
            % (away, num(programs, away + "_rafs"), num(programs, away + "_paints"))
        )


if __name__ == "__main__":
    main()
