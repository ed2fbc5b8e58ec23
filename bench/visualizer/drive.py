#!/usr/bin/env python3
"""Runs the visualizer benchmark's program and floor in turn and prints the medians side by side.

Usage: drive.py <build folder> [runs]   (on a display)
  PLINKARD_VISUALIZER_LOOKS="canvas_classic,gpu_classic" measures only those looks.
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


def size_of(sample, key):
    return "%sx%s" % (sample.get(key + "_w", "0"), sample.get(key + "_h", "0"))


def main():
    build = os.path.abspath(sys.argv[1])
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    app = os.path.join(build, "bench", "visualizer", "bench_visualizer_app")
    floor = os.path.join(build, "bench", "visualizer", "bench_visualizer_floor")
    keys = ["%s_%s" % (r, f) for r in RENDERERS for f in FAMILIES]
    only = os.environ.get("PLINKARD_VISUALIZER_LOOKS")
    if only:
        keys = [k for k in keys if k in only.split(",")]
    programs, floors, receiving, gl_floors = [], {}, [], []
    for _ in range(runs):  # interleaved, so drift hits both
        p = once([app])
        programs.append(p)
        receiving.append(once([floor, "receive"]))
        # A floor for each canvas size the looks were drawn at (a centrepiece's canvas is not a strip's).
        for size in sorted({size_of(p, key) for key in keys}):
            w, h = size.split("x")
            floors.setdefault(size, []).append(once([floor, w, h, "30"]))
        if "gpu_classic" in keys:
            w, h = size_of(p, "gpu_classic").split("x")
            gl_floors.append((w, h, once([floor, w, h, "30", "gl"])))
    print("visualizer benchmark: home visualizer, balanced profile (30 fps ceiling), median of %d runs" % runs)
    print("floor: a bare WebKitGTK page in the program's rendering mode drawing 64 bars a frame on a canvas")
    print("of the look's size at the same ceiling; script: the frame callbacks' time per painted frame;")
    print("rAF/s: animation frames the whole page asked for per second (each runs the page's rendering steps)")
    print("CPU: the web process's threads' scheduler time; ticks: the same from /proc's 10 ms ticks (floor/program)")
    print(
        "%-34s %-9s %-8s %9s %6s %6s %6s %7s   %8s %8s %6s %6s %7s   %s"
        % (
            "look",
            "size",
            "drawn by",
            "floor fps",
            "fps",
            "rAF/s",
            "ratio",
            "target",
            "floor ms",
            "cpu ms",
            "script",
            "ratio",
            "target",
            "ticks",
        )
    )
    for renderer in RENDERERS:
        for family in FAMILIES:
            key = "%s_%s" % (renderer, family)
            if key not in keys:
                continue
            size = size_of(programs[-1], key)
            fs = floors.get(size, [])
            f_fps, f_cpu = num(fs, "floor_fps") if fs else 0, num(fs, "floor_cpu_ms") if fs else 0
            fps, rafs, cpu, script = (
                num(programs, key + "_fps"),
                num(programs, key + "_rafs"),
                num(programs, key + "_cpu_ms"),
                num(programs, key + "_script_ms"),
            )
            drawn = programs[-1].get(key + "_renderer", "?")
            cpu_target = "<= 2.00" if family in ("classic", "quiet") else ""
            ticks = "%.2f/%.2f" % (num(fs, "floor_cpu_ms_ticks") if fs else 0, num(programs, key + "_cpu_ms_ticks"))
            print(
                "%-34s %-9s %-8s %9.1f %6.1f %6.1f %6.2f %7s   %8.2f %8.2f %6.2f %6.2f %7s   %s"
                % (
                    "%s %s" % (renderer, "classic, page effects off" if family == "quiet" else family),
                    size,
                    drawn,
                    f_fps,
                    fps,
                    rafs,
                    fps / f_fps if f_fps else 0,
                    ">= 0.90",
                    f_cpu,
                    cpu,
                    script,
                    cpu / f_cpu if f_cpu else 0,
                    cpu_target,
                    ticks,
                )
            )
    if only:
        return
    page = num(programs, "page_cpu_ms_per_s")
    print("the rest of the page (home visualizer off) costs the web process %.0f ms of CPU per second;" % page)
    for size, fs in sorted(floors.items()):
        print("the floor page at %s costs %.0f ms per second" % (size, num(fs, "floor_cpu_ms") * num(fs, "floor_fps")))
    if gl_floors:
        w, h, _ = gl_floors[-1]
        gl = [f for _, _, f in gl_floors]
        print(
            "the same bars drawn with WebGL2 at %sx%s: %.2f ms per painted frame at %.1f fps (the engine's own price"
            " of a GL canvas frame; the ratios above stay against the 2D floor)"
            % (w, h, num(gl, "floor_cpu_ms"), num(gl, "floor_fps"))
        )
    print(
        "with its body hidden (display:none) the page costs %.0f ms per second taking %.0f frames a second,"
        % (num(programs, "body_hidden_frames_on_cpu_ms_per_s"), num(programs, "body_hidden_frames_on_per_s"))
    )
    print(
        "%.0f ms with no frames coming; a bare page given the same frame messages at 30 a second costs %.0f ms"
        % (num(programs, "body_hidden_frames_off_cpu_ms_per_s"), num(receiving, "floor_receive_script_ms_per_s"))
    )
    print(
        "a frame message costs the bare page %.3f ms as a script, %.3f ms through the shell's extension (%s),"
        % (
            num(receiving, "floor_receive_script_ms_per_message"),
            num(receiving, "floor_receive_extension_ms_per_message"),
            "loaded" if num(receiving, "floor_receive_extension") else "not loaded",
        )
    )
    print(
        "%.3f ms read from the shell's slot in a timer the page runs anyway (the timer alone: %.0f ms per second);"
        % (
            num(receiving, "floor_receive_slot_ms_per_message"),
            num(receiving, "floor_receive_ticking_ms_per_s"),
        )
    )
    road = "through the extension" if num(programs, "messages_by_extension") else "as scripts"
    if num(programs, "frames_read_when_painted"):
        road = "from the shell's slot when it paints (nothing is sent)"
    print("the program's main window takes its frames %s" % road)
    for away in ["hidden", "minimised"]:
        print(
            "window %-10s frames asked for %5.0f, frames painted %5.0f   (target 0 and 0, over 3 s)"
            % (away, num(programs, away + "_rafs"), num(programs, away + "_paints"))
        )


if __name__ == "__main__":
    main()
