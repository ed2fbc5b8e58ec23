import { describe, expect, it } from "vitest";
import { ARM_END, ARM_START, CENTRE, armAngle, decideRelease, fineTarget, grooveRadius, progressAt, settleAngle, stylusAt, swingAngle } from "./tonearm";
import { reelRadius, reelRatio, wind, windParameters } from "./tapeWind";

describe("tonearm geometry", () => {
  it("puts the stylus on the groove of every progress, and the inverse finds the progress again", () => {
    for (const p of [0, 0.1, 0.37, 0.5, 0.9, 1]) {
      const tip = stylusAt(armAngle(p));
      expect(Math.hypot(tip.x - CENTRE.x, tip.y - CENTRE.y)).toBeCloseTo(grooveRadius(p), 6);
      expect(progressAt(armAngle(p))).toBeCloseTo(p, 6);
    }
    expect(ARM_START).toBeCloseTo(30.58, 2);
    expect(ARM_END).toBeCloseTo(51.45, 2);
  });

  // Past the run-out the groove radius shrinks to the pivot's closest reach and then
  // grows again: without holding the angle, a far swing would cue the start.
  it.each<[string, number, number]>([
    ["far past the run-out", ARM_END + 40, 1],
    ["just past the run-out", ARM_END + 5, 1],
    ["off the record outwards", ARM_START - 20, 0],
    ["at rest", 0, 0],
    ["not a number", Number.NaN, 0],
    ["infinite", Number.POSITIVE_INFINITY, 0],
  ])("holds the inverse's angle to the record: %s", (_, angle, progress) => {
    expect(progressAt(angle)).toBe(progress);
  });

  it("keeps the angle mapping finite for progress outside 0..1", () => {
    expect(armAngle(-3)).toBe(ARM_START);
    expect(armAngle(7)).toBe(ARM_END);
    expect(armAngle(Number.NaN)).toBe(ARM_START);
  });
});

describe("cue steps", () => {
  it("Shift-drag: 23 px left cues 4 s ahead, none within 7 px, clamped to the track", () => {
    expect(fineTarget(60, 23, 200)).toBe(64);
    expect(fineTarget(60, -23, 200)).toBe(56);
    expect(fineTarget(60, 7, 200)).toBeNull();
    expect(fineTarget(198, 400, 200)).toBe(199);
    expect(fineTarget(2, -400, 200)).toBe(0);
  });

  it("settles: parks below half the outer-groove angle, snaps within 0.72° (1.1° locked), clamps to the record", () => {
    const held = armAngle(0.5);
    expect(settleAngle(ARM_START / 2 - 0.1, held, false)).toEqual({ angle: 0, rest: true, locked: false });
    expect(settleAngle(ARM_START / 2 + 0.1, held, false)).toEqual({ angle: ARM_START, rest: false, locked: false });
    expect(settleAngle(held + 0.7, held, false)).toEqual({ angle: held, rest: false, locked: true });
    expect(settleAngle(held + 0.9, held, false).locked).toBe(false);
    expect(settleAngle(held + 0.9, held, true)).toEqual({ angle: held, rest: false, locked: true });
    expect(settleAngle(ARM_END + 9, null, false).angle).toBe(ARM_END);
  });

  it("a drag inside the dead zone leaves the arm; moving along the swing turns it inwards", () => {
    const origin = armAngle(0.2);
    expect(swingAngle(origin, 2, 2, 1)).toBe(origin);
    // Towards the record's centre from the stylus moves the arm further in.
    const tip = stylusAt(origin);
    const inward = { x: CENTRE.x - tip.x, y: CENTRE.y - tip.y };
    const n = Math.hypot(inward.x, inward.y);
    expect(swingAngle(origin, (inward.x / n) * 60, (inward.y / n) * 60, 1)).toBeGreaterThan(origin + 5);
  });

  it.each<[string, Parameters<typeof decideRelease>[0], string]>([
    ["at rest", { rest: true, target: 30, seconds: 10, wasPlaying: true, departed: true }, "park"],
    ["never left while playing", { rest: false, target: null, seconds: 10, wasPlaying: true, departed: false }, "lift"],
    ["back on the groove", { rest: false, target: null, seconds: 10, wasPlaying: true, departed: true }, "lower"],
    ["paused, no target", { rest: false, target: null, seconds: 10, wasPlaying: false, departed: false }, "lower"],
    ["target within 0.5 s", { rest: false, target: 10.4, seconds: 10, wasPlaying: true, departed: true }, "lower"],
    ["a new groove", { rest: false, target: 42, seconds: 10, wasPlaying: false, departed: true }, "seek"],
  ])("release %s: %s", (_, cue, decision) => {
    expect(decideRelease(cue)).toBe(decision);
  });
});

describe("reels", () => {
  it("a cassette at the start has a full left reel and an empty right one; the emptier reel turns faster", () => {
    expect(reelRadius(1 - 0)).toBe(45);
    expect(reelRadius(0)).toBe(19);
    expect(reelRatio(0)).toBeCloseTo(45 / 19, 9);
    expect(reelRatio(0.5)).toBe(1);
    expect(reelRadius(Number.NaN)).toBe(19);
  });

  it.each<[number, number, number]>([
    [100, 820, 585],
    [-100, -820, 585],
    [10_000, 1620, 930],
    [0, 0, 205],
  ])("a wind of %s s turns the hubs %s° over %s ms", (delta, degrees, duration) => {
    const w = windParameters(delta);
    expect(w.degrees).toBeCloseTo(degrees, 9);
    expect(w.duration).toBeCloseTo(duration, 9);
  });

  it("turns each hub by degrees × 30 / radius, marks the direction and commits on cancel", () => {
    const el = document.createElement("div");
    el.innerHTML = '<div class="rf-window"></div><i data-hub="left"></i><i data-hub="right"></i>';
    const left = el.querySelector<HTMLElement>("[data-hub='left']")!;
    left.style.setProperty("--rf-turn", "10");
    const cancel = wind({ element: el, parameters: windParameters(100), from: 0.2, to: 0.6 });
    expect(el.getAttribute("data-winding")).toBe("forward");
    cancel();
    expect(el.hasAttribute("data-winding")).toBe(false);
    expect(Number(left.style.getPropertyValue("--rf-turn"))).toBeCloseTo((10 + (820 * 30) / reelRadius(0.6)) % 360, 6);
    const right = el.querySelector<HTMLElement>("[data-hub='right']")!;
    expect(Number(right.style.getPropertyValue("--rf-turn"))).toBeCloseTo(((820 * 30) / reelRadius(0.4)) % 360, 6);
    wind({ element: el, parameters: windParameters(-5), from: 0.6, to: 0.5 });
    expect(el.getAttribute("data-winding")).toBe("reverse");
  });
});
