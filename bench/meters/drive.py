#!/usr/bin/env python3
"""The theme meter benchmark.

Three windows stay open for the whole run, each made as the program's main window and each hidden while another
is measured, so only one paints at a time:
  - the real main window on the home page (bench_meters_app),
  - the same meter alone in a bare WebKitGTK window (the meter look page),
  - the floor: a bare page drawing 64 bars a frame on a canvas of the meter's size at 30 frames a second.
A first pass shows every meter once in the main window to learn its size; it also lets the freshly loaded page
and every painter run past the script engine's warm-up. Then, per meter: the floor, the meter in the main
window, the meter alone, the floor again; the floor figure is the mean of the two beside it. Every figure is
taken after a few seconds of warm-up in the same state.

Printed per meter: painted frames a second and web-process CPU per painted frame, in the main window (the whole
page, and the meter's own share: the page minus the same page with the meter's canvas left blank while the
room, the meter's play and everything else run on) and alone, beside the floor and as a ratio (target <= 2);
then the paints while the window is hidden and with the meter off (target 0).

Usage: drive.py <build folder> [seconds per figure (default 4)] [warm-up seconds (default 3)]   (on a display)
  PLINKARD_METERS="aero:1,ascii:0" measures only those.
"""

import functools
import http.server
import os
import queue
import shutil
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "common"))
from drive import fresh_env  # noqa: E402

TARGET = 2.0
FPS = 30  # the meters' rate in the default profile, and the floor's
# The meter look page, freshly loaded, costs more for about 10 s while the script engine compiles its code:
# its first meter warms up this long; later meters share that code and warm up only their own painter.
FIRST_WARM = 12
# A room taller than the window makes the content area scroll, and WebKitGTK fades its overlay scroll
# indicator out from about 2 s after the page changes, repainting it (and the box around it and the meter) for
# about 3 s: a page just shown is measured once that has passed.
SHOWN_WARM = 6
# Leaving the meter blank repaints its canvas and the box around it, and the page costs more for about 3 s after
# (measured in 0.5 s steps here): the blank page is read after the same warm as a page just shown, so the meter's
# share does not take in that settling.
DEFAULT_SIZE = (543, 180)  # a meter the main window does not show is measured alone at this size
HERE = os.path.dirname(os.path.abspath(__file__))
UI = os.path.join(HERE, "..", "..", "ui")
METERS = [
    ("modern", 3), ("ascii", 3), ("cyberpunk", 1), ("anime", 1), ("retro", 2), ("aero", 3),
    ("y2k", 3), ("myspace", 3), ("xp", 1), ("risograph", 3), ("orbital", 1),
]  # fmt: skip


class Quiet(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


def serve(folder):
    handler = functools.partial(Quiet, directory=folder)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


class Peer:
    """One of the benchmark's windows: a program given commands a line at a time, answering each with a BENCH line."""

    def __init__(self, name, args):
        self.name = name
        self.env, self.folders = fresh_env()
        self.errors = tempfile.TemporaryFile(mode="w+")
        self.proc = subprocess.Popen(
            args, env=self.env, stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=self.errors, text=True, bufsize=1
        )
        self.lines = queue.Queue()
        threading.Thread(target=self._read, daemon=True).start()
        self.answer(120)

    def _read(self):
        for line in self.proc.stdout:
            if line.startswith("BENCH "):
                self.lines.put(dict(kv.split("=", 1) for kv in line[6:].split()))
        self.lines.put(None)

    def answer(self, timeout):
        try:
            fields = self.lines.get(timeout=timeout)
        except queue.Empty:
            fields = None
        if fields is None or "error" in fields:
            self.errors.seek(0)
            raise SystemExit("%s stopped answering (%s):\n%s" % (self.name, fields, self.errors.read()[-2000:]))
        return fields

    def ask(self, line, timeout=120):
        self.proc.stdin.write(line + "\n")
        self.proc.stdin.flush()
        return self.answer(timeout)

    def close(self):
        try:
            self.proc.stdin.close()
            self.proc.wait(timeout=20)
        except (OSError, subprocess.TimeoutExpired):
            self.proc.kill()
        for folder in self.folders:
            shutil.rmtree(folder, ignore_errors=True)


def wanted():
    only = os.environ.get("PLINKARD_METERS")
    chosen = [(skin, m) for skin, count in METERS for m in range(count)]
    return [x for x in chosen if not only or "%s:%d" % x in only.split(",")]


def size_of(text):
    return tuple(int(x) for x in text.split("x")) if "x" in text else None


class Run:
    def __init__(self, build, seconds, warm):
        bins = os.path.join(build, "bench", "meters")
        floor = os.path.join(bins, "bench_meters_floor")
        self.seconds, self.warm = seconds, warm
        subprocess.run(
            [
                "node",
                "--input-type=module",
                "-e",
                "await (await import('./e2e-common/harness.mjs')).buildPicturedPage()",
            ],
            check=True,
            cwd=UI,
        )
        self.server = serve(os.path.join(UI, "e2e-common", "meters", "dist"))
        origin = "http://127.0.0.1:%d" % self.server.server_address[1]
        self.app = Peer("the program", [os.path.join(bins, "bench_meters_app")])
        self.alone = Peer("the meter alone", [floor, "--url", origin + "/?bench"])
        self.alone.ask("hide")
        self.alone_first = True
        self.floor = Peer("the floor", [floor])
        self.floor.ask("hide")
        self.last_floor = None  # (size, figures) of the floor measured last, if nothing was measured since

    def measure(self, peer, warm=0):
        time.sleep(max(warm, self.warm))
        return peer.ask("measure %g" % self.seconds)

    def floor_at(self, size):
        """The floor at `size`, measured now (the main window and the meter alone hidden)."""
        if self.last_floor and self.last_floor[0] == size:
            return self.last_floor[1]
        self.floor.ask("bars %d %d %d" % (size[0], size[1], FPS))
        time.sleep(1)  # no script to warm: only the shown window's first frames
        figures = self.floor.ask("measure %g" % self.seconds)
        self.floor.ask("hide")
        self.last_floor = (size, figures)
        return figures

    def in_window(self, skin, meter):
        """The page with the meter, then the same page with the meter's canvas left blank."""
        figures = dict(self.app.ask("show %s %d" % (skin, meter)))
        figures.update(self.measure(self.app, SHOWN_WARM))
        if skin == "modern" and meter < 0:
            return figures
        self.app.ask("blank")
        figures["blank"] = self.measure(self.app, SHOWN_WARM)
        self.app.ask("hide")
        self.last_floor = None
        return figures

    def alone_at(self, skin, meter, size):
        if self.alone.ask("meter %s %d %d %d" % (skin, meter, size[0], size[1])).get("ready") != "1":
            raise SystemExit("the meter look page did not paint %s:%d" % (skin, meter))
        if self.alone_first:
            time.sleep(max(0, FIRST_WARM - self.warm))
            self.alone_first = False
        figures = self.measure(self.alone)
        self.alone.ask("hide")
        self.last_floor = None
        return figures

    def close(self):
        for peer in (self.app, self.alone, self.floor):
            peer.close()
        self.server.shutdown()


def ms(fields):
    return float(fields["cpu_ms_per_frame"])


def per_s(fields):
    return float(fields["cpu_pct"]) * 10


def main():
    build = os.path.abspath(sys.argv[1])
    seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 4
    warm = float(sys.argv[3]) if len(sys.argv) > 3 else 3
    meters = wanted()
    started = time.time()
    run = Run(build, seconds, warm)
    try:
        sizes = {m: size_of(run.app.ask("show %s %d" % m)["size"]) for m in meters}
        rows = []
        for skin, meter in meters:
            size = sizes[skin, meter] or DEFAULT_SIZE
            before = run.floor_at(size)
            shown = run.in_window(skin, meter) if sizes[skin, meter] else None
            alone = run.alone_at(skin, meter, size)
            after = run.floor_at(size)
            rows.append((skin, meter, size, shown, alone, before, after))
        run.app.ask("show aero 0")
        run.app.ask("hide")
        hidden = run.app.ask("measure %g" % seconds)
        off = run.in_window("modern", -1)
        run.app.ask("settings")
        settings = run.measure(run.app)
    finally:
        run.close()

    print(
        "the floor: a bare WebKitGTK page drawing 64 bars a frame on a canvas of the meter's size at %d fps, measured"
        % FPS
    )
    print(
        "just before and just after each meter (mean, and half their difference); %g s warm-up (%g s after a page"
        " is shown in the main window or its meter left blank), %g s per figure"
        % (warm, max(warm, SHOWN_WARM), seconds)
    )
    print()
    print("1. the real main window, home page: web-process CPU of the whole page per painted meter frame, and the")
    print("   meter's own share: the page minus the same page with the meter's canvas left blank, all else running")
    head = "%-12s %9s %6s %9s %6s %11s %7s   %8s %9s %6s %7s"
    print(
        head
        % ("meter", "size", "fps", "page ms", "cpu %", "floor ms", "ratio", "blank %", "meter ms", "ratio", "target")
    )
    for skin, meter, size, shown, _alone, before, after in rows:
        floor, spread = (ms(before) + ms(after)) / 2, abs(ms(before) - ms(after)) / 2
        name = "%s:%d" % (skin, meter)
        if not shown:
            print("%-12s %9s   (the skin's room shows no home meter)" % (name, "-"))
            continue
        fps = float(shown["fps"])
        own = (per_s(shown) - per_s(shown["blank"])) / fps if fps else 0
        print(
            "%-12s %9s %6.1f %9.2f %6.0f %6.2f±%.2f %7.2f   %8.0f %9.2f %6.2f %7s"
            % (
                name, "%dx%d" % size, fps, ms(shown), float(shown["cpu_pct"]), floor, spread,
                ms(shown) / floor if floor else 0, float(shown["blank"]["cpu_pct"]), own, own / floor if floor else 0,
                "<= %.1f" % TARGET,
            )
        )  # fmt: skip
    print()
    print(
        "2. each meter alone in a bare WebKitGTK window at its size in the main window (%dx%d where it shows none)"
        % DEFAULT_SIZE
    )
    print("%-12s %9s %6s %9s %11s %7s %7s" % ("meter", "size", "fps", "ms/frame", "floor ms", "ratio", "target"))
    worst = 0.0
    for skin, meter, size, _shown, alone, before, after in rows:
        floor, spread = (ms(before) + ms(after)) / 2, abs(ms(before) - ms(after)) / 2
        ratio = ms(alone) / floor if floor else 0
        worst = max(worst, ratio)
        print(
            "%-12s %9s %6.1f %9.2f %6.2f±%.2f %7.2f %7s"
            % ("%s:%d" % (skin, meter), "%dx%d" % size, float(alone["fps"]), ms(alone), floor, spread, ratio, "<= %.1f" % TARGET)
        )  # fmt: skip
    print("worst ratio alone %.2f (target <= %.1f)" % (worst, TARGET))
    print()
    print(
        "hidden main window (aero lagoon): %d meter paints (target 0), web CPU %.1f %%"
        % (int(float(hidden["paints"])), float(hidden["cpu_pct"]))
    )
    print(
        "meter off (default skin, the home visualizer in its place): %d meter paints (target 0), web CPU %.0f %%"
        % (int(float(off["paints"])), float(off["cpu_pct"]))
    )
    print("the Settings page (no meter, no visualizer): web CPU %.0f %%" % float(settings["cpu_pct"]))
    print("(%.0f s)" % (time.time() - started))


if __name__ == "__main__":
    main()
