#!/usr/bin/env python3
"""The real window's cost: every main page, the full-screen player, the mini
player, the tray panel and each stage room in the real program, one run at a
time, while playing, paused and hidden; beside the floors measured in the same
run (a bare WebKitGTK window of the same size with the same stand-in service:
drawing 64 bars for each of its frame events, taking them and drawing nothing,
and asking for none and drawing nothing); then the soak: the heaviest target for a long span with the
web processes' PSS every so often, beside the 64-bar floor soaked at the same time.

Usage: drive.py <build folder> [--seconds S] [--only T,T...] [--soak-seconds S]
                [--every S] [--soak TARGET]                 (on a display)
The pages come from the workspace's page list and the rooms from the stage
registry, so pages and rooms join as they are built.
"""

import argparse
import os
import re
import subprocess
import sys
import threading

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "common"))
from drive import bench_lines  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
UI = os.path.join(HERE, "..", "..", "ui", "src")
KINDS = ("shell", "web", "network", "service")
# What must hold: a state's total CPU at most this many times its floor's; a hidden window paints nothing.
BOUND = {"playing": 1.5, "paused": 1.5, "hidden": None}
ROOM_PLAYING_BOUND = 3.0
PSS_GROWTH_MB = 10
# Each state beside the floor that gets the same frames: a hidden window gets none.
FLOOR_OF = {"playing": "bars", "paused": "still", "hidden": "blank"}


def pages():
    text = open(os.path.join(UI, "pages", "workspace", "pages.ts")).read()
    listed = re.search(r"export const PAGES = \[([^\]]*)\]", text).group(1)
    return re.findall(r'"([a-z]+)"', listed)


def rooms():
    """The skins whose room module is built, in the order the dispatch names them."""
    registry = open(os.path.join(UI, "pages", "stage", "registry.ts")).read()
    dispatch = open(os.path.join(UI, "pages", "stage", "dispatch.tsx")).read()
    loaders = re.search(r"ROOM_LOADERS[^=]*= \{(.*?)\n\};", registry, re.S).group(1)
    built = {m for m, v in re.findall(r"(\w+): (null|\(\))", loaders) if v != "null"}
    room_of = re.search(r"const ROOM_OF[^=]*= \{(.*?)\n\};", dispatch, re.S).group(1)
    skins = []
    for names, module in re.findall(r"((?:\w+: )?(?:\w+, )*\w+): \"(\w+)\"", room_of.replace("\n", " ")):
        for skin in re.findall(r"\w+", names):
            if module in built:
                skins.append(skin)
    return skins


def targets():
    return ["page:" + p for p in pages()] + ["fullscreen", "mini", "tray"] + ["room:" + r for r in rooms()]


def run(args, env_extra, timeout):
    try:
        lines, out = bench_lines(args, timeout, env_extra, own_cache=True)
    except subprocess.TimeoutExpired:
        return [], "timed out"
    return lines, out.stderr[-1500:]


def floors(build, width, height, seconds):
    program = os.path.join(build, "bench", "cost", "bench_cost_floor")
    out = {}
    for mode in ("bars", "still", "blank"):
        lines, err = run([program, width, height, mode, str(seconds)], {}, seconds + 60)
        if not lines:
            raise SystemExit("the %s floor gave no figures:\n%s" % (mode, err))
        out[mode] = lines[0]
    return out


def cpu(fields):
    return "  ".join("%6s" % fields.get(k, "-") for k in KINDS) + "  %7s" % fields.get("total", "-")


HEADER = "%-16s %-8s %6s  %6s  %6s  %6s  %7s | %-5s %7s %6s %8s | %-11s | %s" % (
    "target",
    "state",
    "shell",
    "web",
    "net",
    "svc",
    "total",
    "floor",
    "total",
    "ratio",
    "bound",
    "web PSS MB",
    "draws/s",
)


def row(target, state, fields, floor_name, floor, bound):
    """One printed row and whether it holds. A bound of None judges no CPU: a hidden window must only paint
    nothing, and its ratio is printed to show what it still spends."""
    total, base = float(fields["total"]), float(floor["total"])
    ratio = total / base if base > 0 else float("inf")
    verdict = "" if bound is None or ratio <= bound else "  OVER"
    if state == "hidden" and float(fields.get("draws", 0)) != 0:
        verdict += "  PAINTS"
    pss = "%s → %s" % (fields["web_pss_start"], fields["web_pss_end"])
    note = "  (still after %s s)" % fields["settled"] if "settled" in fields else ""
    return "%-16s %-8s %s | %-5s %7s %6.2f %8s | %-11s | %s%s%s" % (
        target,
        state,
        cpu(fields),
        floor_name,
        floor["total"],
        ratio,
        "-" if bound is None else "<= %.1f" % bound,
        pss,
        fields.get("draws", "-"),
        verdict,
        note,
    ), not verdict


def growth(lines, seconds, key="web_pss_end"):
    """The web PSS (or another figure of the lines) growth from minute 2 to the end (from a fifth of the span
    when it is shorter than ten minutes), as the start and end times, the MB between the two samples, and the
    MB between the lowest sample of the minute from the start and the lowest of the last minute. A
    collection's garbage swings PSS by tens of MB from one sample to the next; the lowest of a minute is what
    the page keeps."""
    start_at = 120 if seconds >= 600 else seconds / 5
    at = [float(f["at"]) for f in lines]
    pss = [int(f[key]) for f in lines]
    first = next((i for i, t in enumerate(at) if t >= start_at), 0)
    span = min(60.0, (at[-1] - at[first]) / 2)
    low_start = min(p for t, p in zip(at, pss, strict=True) if at[first] <= t <= at[first] + span)
    low_end = min(p for t, p in zip(at, pss, strict=True) if t >= at[-1] - span)
    return lines[first]["at"], lines[-1]["at"], pss[-1] - pss[first], low_end - low_start


def soak(build, target, seconds, every, size):
    """The target for `seconds` with a sample every `every`, beside the 64-bar floor soaked as long on a
    display of its own at the same time."""
    program = os.path.join(build, "bench", "cost", "bench_cost_app")
    floor_program = os.path.join(build, "bench", "cost", "bench_cost_floor")
    env = {
        "PLINKARD_BENCH_TARGET": target,
        "PLINKARD_BENCH_SECONDS": str(seconds),
        "PLINKARD_BENCH_EVERY": str(every),
        "PLINKARD_BENCH_STATES": "playing",
    }
    floor_out = {}
    display = os.path.join(HERE, "..", "..", "tests", "gtk", "with-display.sh")
    floor_args = [display, floor_program, size[0], size[1], "bars", str(seconds), str(every)]
    beside = threading.Thread(target=lambda: floor_out.update(r=run(floor_args, {}, seconds + 240)))
    beside.start()
    lines, err = run([program], env, seconds + 240)
    beside.join()
    floor_lines = [f for f in floor_out["r"][0] if "at" in f]
    print()
    print("soak: %s playing for %d s, a sample every %d s, beside the bars floor" % (target, seconds, every))
    if not lines:
        print("  no figures: %s" % err)
        return False
    # Private: what the web process holds alone. Its PSS also counts a share of the libraries it maps with every
    # other program on the machine, which moves as those come and go; the floor soaked beside it shows how much.
    print("  %8s %8s %12s %8s | %14s %8s" % ("at s", "total %", "web PSS MB", "private", "floor PSS MB", "private"))
    shown = max(1, round(30 / every))  # a row every 30 s
    for i, f in enumerate(lines):
        if (i + 1) % shown and i + 1 != len(lines):
            continue
        fl = floor_lines[i] if i < len(floor_lines) else {}
        print(
            "  %8s %8s %12s %8s | %14s %8s"
            % (
                f["at"],
                f["total"],
                f["web_pss_end"],
                f.get("web_private_end", "-"),
                fl.get("web_pss_end", "-"),
                fl.get("web_private_end", "-"),
            )
        )
    start, end, grown, low = growth(lines, seconds)
    ok = low <= PSS_GROWTH_MB
    print(
        "  web PSS growth from %s s to %s s: %d MB lowest to lowest (bound <= %d MB), %d MB sample to sample%s"
        % (start, end, low, PSS_GROWTH_MB, grown, "" if ok else "  OVER")
    )
    if "web_private_end" in lines[0]:
        _, _, grown, low = growth(lines, seconds, "web_private_end")
        print("  its private memory's: %d MB lowest to lowest, %d MB sample to sample" % (low, grown))
    if floor_lines:
        start, end, grown, low = growth(floor_lines, seconds)
        print(
            "  the floor's from %s s to %s s: %d MB lowest to lowest, %d MB sample to sample" % (start, end, low, grown)
        )
        if "web_private_end" in floor_lines[0]:
            _, _, grown, low = growth(floor_lines, seconds, "web_private_end")
            print("  its private memory's: %d MB lowest to lowest, %d MB sample to sample" % (low, grown))
    return ok


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("build")
    ap.add_argument("--seconds", type=float, default=60, help="measured span of each state")
    ap.add_argument("--only", default="", help="targets, comma-separated (default: all)")
    ap.add_argument("--soak", default="", help="the soak's target (default: the heaviest while playing)")
    ap.add_argument("--soak-seconds", type=float, default=600, help="0 skips the soak")
    ap.add_argument("--every", type=float, default=10, help="seconds between the soak's samples")
    a = ap.parse_args()
    build = os.path.abspath(a.build)
    program = os.path.join(build, "bench", "cost", "bench_cost_app")
    chosen = [t for t in a.only.split(",") if t] or targets()
    print("cost benchmark: %g s a state; CPU in %% of one core; load average %.1f" % (a.seconds, os.getloadavg()[0]))
    print(HEADER)
    floor_of = {}
    heaviest, worst = None, -1.0
    ok = True
    for target in chosen:
        env = {"PLINKARD_BENCH_TARGET": target, "PLINKARD_BENCH_SECONDS": str(a.seconds)}
        lines, err = run([program], env, 3 * a.seconds + 240)
        if not lines:
            print("%-16s no figures: %s" % (target, err.strip().splitlines()[-1] if err.strip() else "no output"))
            ok = False
            continue
        size = (lines[0]["width"], lines[0]["height"])
        if size not in floor_of:  # measured in the same run, once for each window size
            floor_of[size] = floors(build, size[0], size[1], a.seconds)
        floor = floor_of[size]
        for f in lines:
            state = f["state"]
            name = FLOOR_OF[state]
            bound = ROOM_PLAYING_BOUND if state == "playing" and target.startswith("room:") else BOUND[state]
            text, passed = row(target, state, f, name, floor[name], bound)
            print(text)
            sys.stdout.flush()
            ok = ok and passed
            if state == "playing" and float(f["total"]) > worst:
                heaviest, worst = target, float(f["total"])
    for size, floor in floor_of.items():
        for name, f in floor.items():
            print(
                "floor %-5s %sx%s: %s  (frames %s/s, web PSS %s MB)"
                % (name, size[0], size[1], cpu(f), f["frames"], f["web_pss_end"])
            )
    if a.soak_seconds > 0 and (a.soak or heaviest):
        size = next(iter(floor_of), ("1440", "940"))
        ok = soak(build, a.soak or heaviest, a.soak_seconds, a.every, size) and ok
    print("cost benchmark: %s" % ("every figure within its bound" if ok else "some figures over their bound"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
