#!/usr/bin/env python3
"""The theme meter benchmark, in two parts.

1. The real main window: every skin's meters on the home page; painted frames a
   second and web-process CPU, the same page without a theme meter, and the
   paints while the window is hidden or the meter is off (both must be 0).
2. Each meter alone in a bare WebKitGTK window (the meter look page) at the size
   it has in the main window, beside the floor, the same window painting a plain
   36-bar canvas of the same size at the same rate: web-process CPU per painted
   frame and the ratio (target <= 2). Both windows are made as the program's.

Usage: drive.py <build folder> [seconds per meter]   (on a display)
"""

import functools
import http.server
import os
import subprocess
import sys
import threading

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "common"))
from drive import all_fields  # noqa: E402

TARGET = 2.0
DEFAULT_SIZE = (543, 180)  # a meter the main window does not show is measured at this size
HERE = os.path.dirname(os.path.abspath(__file__))
UI = os.path.join(HERE, "..", "..", "ui")


class Quiet(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


def serve(folder):
    handler = functools.partial(Quiet, directory=folder)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def main():
    build = os.path.abspath(sys.argv[1])
    seconds = sys.argv[2] if len(sys.argv) > 2 else "4"
    bins = os.path.join(build, "bench", "meters")
    floor = os.path.join(bins, "bench_meters_floor")

    lines = all_fields([os.path.join(bins, "bench_meters_app"), seconds], 1200)
    meters = [line for line in lines if "meter" in line]
    print("1. the real main window, home page, %s s per meter (web-process CPU of the whole page)" % seconds)
    print("%-14s %9s %7s %8s %10s" % ("meter", "size", "fps", "cpu %", "ms/frame"))
    for m in meters:
        if "x" not in m["size"]:
            print(
                "%-14s %9s %7s %8.0f   (the skin's room shows no home meter)"
                % (m["meter"], m["size"], "-", float(m["cpu_pct"]))
            )
            continue
        print(
            "%-14s %9s %7.1f %8.0f %10.1f"
            % (m["meter"], m["size"], float(m["fps"]), float(m["cpu_pct"]), float(m["cpu_ms_per_frame"]))
        )
    for line in lines:
        if "hidden_paints" in line:
            print(
                "same page without a theme meter: cpu %.0f %%; the Settings page (no meter, no visualizer): cpu %.0f %%"
                % (float(line["off_cpu_pct"]), float(line["settings_cpu_pct"]))
            )
            print(
                "hidden main window: %d meter paints (target 0), web CPU %.1f %%"
                % (int(float(line["hidden_paints"])), float(line["hidden_cpu_pct"]))
            )
            print(
                "meter off (default skin, no theme meter): %d meter paints (target 0)" % int(float(line["off_paints"]))
            )

    subprocess.run(
        ["node", "--input-type=module", "-e", "await (await import('./e2e-common/harness.mjs')).buildMeterPage()"],
        check=True,
        cwd=UI,
    )
    server = serve(os.path.join(UI, "e2e-common", "meters", "dist"))
    origin = "http://127.0.0.1:%d" % server.server_address[1]
    print()
    print(
        "2. each meter alone in a bare WebKitGTK window at its size in the main window (%dx%d where it shows none);"
        % DEFAULT_SIZE
    )
    print("   floor: a plain 36-bar canvas, same size and rate; both in the program's rendering mode")
    print("%-14s %9s %7s %11s %11s %7s %8s" % ("meter", "size", "fps", "ms/frame", "floor ms", "ratio", "target"))
    worst = 0.0
    floors = {}
    for m in meters:
        skin, variant = m["meter"].split(":")
        w, h = (int(x) for x in m["size"].split("x")) if "x" in m["size"] else DEFAULT_SIZE
        alone = all_fields(
            [floor, "--url", "%s/?bench&skin=%s&variant=%s&w=%d&h=%d" % (origin, skin, variant, w, h), seconds], 120
        )[0]
        fps = max(1, round(float(alone["fps"])))
        if (w, h, fps) not in floors:
            floors[w, h, fps] = all_fields([floor, str(w), str(h), str(fps), seconds], 120)[0]
        f = float(floors[w, h, fps]["cpu_ms_per_frame"])
        p = float(alone["cpu_ms_per_frame"])
        ratio = p / f if f else 0
        worst = max(worst, ratio)
        print(
            "%-14s %9s %7.1f %11.2f %11.2f %7.2f %8s"
            % (m["meter"], "%dx%d" % (w, h), float(alone["fps"]), p, f, ratio, "<= %.1f" % TARGET)
        )
    server.shutdown()
    print("worst ratio %.2f (target <= %.1f)" % (worst, TARGET))


if __name__ == "__main__":
    main()
