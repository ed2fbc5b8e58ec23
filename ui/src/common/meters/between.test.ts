import { describe, expect, it } from "vitest";
import { createMeterBeat, playBetweenMeterFrames } from "./between";

/** A host on a hand-moved clock: display frames and timers run when the test says. */
function fakeHost() {
  let t = 1000;
  let id = 0;
  const frames = new Map<number, (t?: number) => void>();
  const timers = new Map<number, { cb: () => void; at: number }>();
  return {
    now: () => t,
    frame: (cb: (t?: number) => void) => (frames.set(++id, cb), id),
    cancelFrame: (h: unknown) => void frames.delete(h as number),
    later: (cb: () => void, ms: number) => (timers.set(++id, { cb, at: t + ms }), id),
    cancel: (h: unknown) => void timers.delete(h as number),
    /** Moves the clock and runs the timers that fall due. */
    pass(ms: number) {
      t += ms;
      for (const [k, v] of [...timers]) if (v.at <= t) { timers.delete(k); v.cb(); }
    },
    /** How many display frames are asked for. */
    asked: () => frames.size,
    /** Runs the display frame callbacks asked for so far, in the order asked, with the clock's time. */
    display() {
      const due = [...frames.values()];
      frames.clear();
      for (const cb of due) cb(t);
    },
  };
}

/** A beat on a fake host with a meter running (it just painted) and the steps that ran, by name. */
function withMeter() {
  const host = fakeHost();
  const beat = createMeterBeat(host);
  const ran: string[] = [];
  beat.frame(true);
  const step = (name: string, apart = false) => beat.between(() => ran.push(name), apart);
  return { host, beat, ran, step };
}

describe("steps between meter frames", () => {
  it("runs with the next display frame while no meter runs", () => {
    const host = fakeHost();
    const beat = createMeterBeat(host);
    const ran: string[] = [];
    beat.between(() => ran.push("step"));
    expect(ran).toEqual([]);
    host.display();
    expect(ran).toEqual(["step"]);
  });

  it("wakes a sleeping meter when a step starts waiting for a frame of its own, and not without a meter", () => {
    const host = fakeHost();
    const beat = createMeterBeat(host);
    let woken = 0;
    const stop = beat.onWaiting(() => { woken += 1; });
    beat.between(() => undefined);
    expect(woken, "no meter running").toBe(0);
    host.display();
    beat.frame(true);
    beat.between(() => undefined);
    expect([woken, beat.waiting()]).toEqual([1, true]);
    beat.frame(false);
    expect(beat.waiting()).toBe(false);
    stop();
    beat.between(() => undefined);
    expect(woken).toBe(1);
  });

  it("waits for a display frame in which the running meter paints nothing", () => {
    const host = fakeHost();
    const beat = createMeterBeat(host);
    const ran: string[] = [];
    beat.frame(true);
    beat.between(() => ran.push("step"));
    host.display();
    host.pass(16);
    beat.frame(true);
    expect(ran).toEqual([]);
    host.pass(17);
    beat.frame(false);
    expect(ran).toEqual(["step"]);
    beat.frame(false);
    expect(ran).toEqual(["step"]);
  });

  it("keeps a step out of a free frame in which what the meter drives steps, until the next free one", () => {
    const { host, beat, ran, step } = withMeter();
    step("strip");
    step("disc", true);
    host.pass(8);
    beat.frame(false, true);
    host.pass(8);
    beat.frame(true);
    expect(ran).toEqual([]);
    host.pass(8);
    beat.frame(false);
    expect(ran).toEqual(["strip"]);
    host.pass(8);
    beat.frame(false, true);
    expect(ran).toEqual(["strip"]);
    // With no free frame left, once its wait is up the step goes with the next meter frame, not beside the cones.
    host.pass(50);
    expect(ran).toEqual(["strip"]);
    beat.frame(false, true);
    expect(ran).toEqual(["strip"]);
    beat.frame(true);
    expect(ran).toEqual(["strip", "disc"]);
  });

  it("does not wait long for a meter that paints every frame or stops", () => {
    const host = fakeHost();
    const beat = createMeterBeat(host);
    const ran: string[] = [];
    beat.frame(true);
    beat.between(() => ran.push("step"));
    host.pass(40);
    beat.frame(true);
    expect(ran).toEqual([]);
    host.pass(10);
    expect(ran).toEqual([]);
    beat.frame(true);
    expect(ran).toEqual(["step"]);
    beat.frame(false);
    expect(ran).toEqual(["step"]);
    // A meter that stops leaves it to the timer.
    beat.between(() => ran.push("after"));
    host.pass(50);
    expect(ran).toEqual(["step"]);
    host.pass(50);
    expect(ran).toEqual(["step", "after"]);
  });

  it("gives a step kept apart a free frame of its own, in the order they waited", () => {
    const { host, beat, ran, step } = withMeter();
    step("strip");
    step("disc", true);
    step("lights");
    step("record", true);
    const free = () => { beat.frame(false); return ran.splice(0); };
    expect(free()).toEqual(["strip", "lights"]);
    expect(free()).toEqual(["disc"]);
    // One that came while the others waited goes after them.
    step("strip");
    expect(free()).toEqual(["record"]);
    expect(free()).toEqual(["strip"]);
    // A meter painting every frame leaves none free: each still runs once the wait is up.
    step("disc", true);
    beat.frame(true);
    host.pass(50);
    beat.frame(true);
    expect(ran).toEqual(["disc"]);
  });

  it("a read-out runs at once with no meter, else in a free frame of its own, after the steps that waited longer", () => {
    const host = fakeHost();
    const beat = createMeterBeat(host);
    const ran: string[] = [];
    expect(beat.outside(() => ran.push("alone"))).toBeNull();
    expect(ran).toEqual(["alone"]);
    beat.frame(true);
    beat.between(() => ran.push("step"));
    beat.outside(() => ran.push("read-out"));
    beat.between(() => ran.push("later step"));
    beat.frame(true);
    expect(ran).toEqual(["alone"]);
    beat.frame(false);
    expect(ran).toEqual(["alone", "step", "later step"]);
    beat.frame(false);
    expect(ran).toEqual(["alone", "step", "later step", "read-out"]);
    beat.outside(() => ran.push("cancelled"))!();
    beat.frame(false);
    expect(ran.at(-1)).toBe("read-out");
  });

  it("gives way to a sleeping drawing's display frames, for two frames at most", () => {
    const host = fakeHost();
    const beat = createMeterBeat(host);
    const ran: string[] = [];
    // A drawing that asks for the next display frame and paints in it (or, `quiet`, paints nothing).
    const drawing = (quiet = false) => {
      beat.asked();
      host.frame((t) => { beat.answered(); if (!quiet) { beat.paintedIn(t ?? 0); ran.push("drew"); } });
    };
    // It asked first and painted in the frame before the step's turn: the step takes the next frame.
    drawing();
    beat.between(() => ran.push("step"));
    host.display();
    expect(ran).toEqual(["drew"]);
    host.pass(17);
    host.display();
    expect(ran).toEqual(["drew", "step"]);
    // One that asks for every frame but paints in none holds a step back two frames only.
    host.pass(1000);
    beat.between(() => ran.push("second"));
    for (let i = 0; i < 3; i += 1) { drawing(true); host.pass(17); host.display(); }
    expect(ran.slice(2)).toEqual(["second"]);
  });

  it("runs a step just after the next paint of a drawing that paints on, asking for no display frame", () => {
    const host = fakeHost();
    const beat = createMeterBeat(host);
    const ran: string[] = [];
    beat.paintedIn(host.now());
    host.pass(20);
    beat.between(() => ran.push("step"));
    expect(host.asked()).toBe(0);
    host.pass(13);
    beat.paintedIn(host.now());
    // Not inside the drawing's frame: once it is done.
    expect(ran).toEqual([]);
    host.pass(0);
    expect(ran).toEqual(["step"]);
    expect(host.asked()).toBe(0);
    // Cancelled before or after that paint, it never runs.
    beat.between(() => ran.push("cancelled"))();
    const late = beat.between(() => ran.push("cancelled late"));
    beat.paintedIn(host.now());
    late();
    host.pass(100);
    expect(ran).toEqual(["step"]);
  });

  it("takes the next free display frame when the drawing's paint does not come within two frames", () => {
    const host = fakeHost();
    const beat = createMeterBeat(host);
    const ran: string[] = [];
    beat.paintedIn(host.now());
    beat.between(() => ran.push("step"));
    host.pass(33);
    expect(host.asked()).toBe(0);
    host.pass(1);
    expect(host.asked()).toBe(1);
    beat.paintedIn(host.now());
    host.pass(0);
    expect(ran).toEqual([]);
    host.pass(17);
    host.display();
    expect(ran).toEqual(["step"]);
  });

  it("forgets a cancelled step, waiting or not", () => {
    const host = fakeHost();
    const beat = createMeterBeat(host);
    const ran: string[] = [];
    beat.between(() => ran.push("alone"))();
    host.display();
    beat.frame(true);
    beat.between(() => ran.push("waiting"))();
    beat.frame(false);
    host.pass(100);
    expect(ran).toEqual([]);
  });
});

describe("a one-off animation played between meter frames", () => {
  /** An animation of 100 ms that records where it is put. */
  const animation = () => {
    const a = {
      playState: "running" as AnimationPlayState,
      currentTime: 0 as number | null,
      effect: { getComputedTiming: () => ({ endTime: 100 }) },
      pause: () => void (a.playState = "paused"),
      finish: () => void ((a.playState = "finished"), (a.currentTime = 100)),
    };
    return a;
  };

  it("is held and moved on only in the frames it is given, then finished", () => {
    let t = 0;
    const steps: (() => void)[] = [];
    const a = animation();
    playBetweenMeterFrames(a as unknown as Animation, () => t, (cb) => (steps.push(cb), () => undefined));
    expect(a.playState).toBe("paused");
    const frame = (ms: number) => { t = ms; steps.shift()!(); };
    frame(33);
    expect(a.currentTime).toBe(33);
    frame(66);
    expect(a.currentTime).toBe(66);
    frame(120);
    expect(a.playState).toBe("finished");
    expect(steps).toHaveLength(0);
  });

  it("moves an animation whose keyframes hold on only when the next keyframe is due", () => {
    let t = 0;
    const steps: (() => void)[] = [];
    const timers: { cb: () => void; at: number }[] = [];
    const a = Object.assign(animation(), {
      effect: {
        getComputedTiming: () => ({ endTime: 100, duration: 100, delay: 0, iterations: 1, easing: "linear" }),
        getKeyframes: () => [0, 0.25, 0.5, 1].map((computedOffset) => ({ computedOffset, easing: "steps(1)" })),
      },
    });
    playBetweenMeterFrames(a as unknown as Animation, () => t, (cb) => (steps.push(cb), () => undefined),
      (cb, ms) => (timers.push({ cb, at: t + ms }), () => undefined));
    const frame = (ms: number) => { t = ms; steps.shift()!(); };
    const pass = (ms: number) => { t = ms; for (const due of timers.splice(0).filter((x) => x.at <= t)) due.cb(); };
    frame(5);
    expect(a.currentTime).toBe(5);
    // Nothing new shows before 25 ms: no frame is asked for until then.
    expect(steps).toHaveLength(0);
    expect(timers.map((x) => x.at)).toEqual([25]);
    pass(25);
    frame(26);
    expect(a.currentTime).toBe(26);
    expect(timers.map((x) => x.at)).toEqual([50]);
    pass(50);
    frame(51);
    pass(100);
    frame(101);
    expect(a.playState).toBe("finished");
    expect(steps).toHaveLength(0);
  });

  it.each([
    ["eased keyframes", "ease-out", 1],
    ["a repeating animation", "steps(1)", 2],
  ])("moves %s on in every frame given", (_, easing, iterations) => {
    let t = 0;
    const steps: (() => void)[] = [];
    const a = Object.assign(animation(), {
      effect: {
        getComputedTiming: () => ({ endTime: 100, duration: 100, delay: 0, iterations, easing: "linear" }),
        getKeyframes: () => [0, 0.5, 1].map((computedOffset) => ({ computedOffset, easing })),
      },
    });
    playBetweenMeterFrames(a as unknown as Animation, () => t, (cb) => (steps.push(cb), () => undefined),
      () => { throw new Error("no timer expected"); });
    t = 10; steps.shift()!();
    expect(steps).toHaveLength(1);
  });

  it("ends at once when stopped, and asks for no more frames", () => {
    let cancelled = 0;
    const a = animation();
    const stop = playBetweenMeterFrames(a as unknown as Animation, () => 0, () => () => void (cancelled += 1));
    stop();
    expect(a.playState).toBe("finished");
    expect(cancelled).toBe(1);
  });
});
