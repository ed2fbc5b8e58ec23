import { describe, expect, it } from "vitest";
import { cubicBezier } from "./follow";
import { pulseAt, stepFrames, stepPulses, stepAnimations, type Pulse } from "./stepped";

/** An animation as the page reports it: looping or not, running until paused. */
function fake(iterations: number, currentTime = 0) {
  return {
    playState: "running" as AnimationPlayState,
    currentTime: currentTime as number | null,
    effect: { getTiming: () => ({ iterations }) },
    pause() { this.playState = "paused"; },
    play() { this.playState = "running"; },
  };
}

/** A clock with queued timers and frames that the test runs by hand. */
function host() {
  let now = 0;
  const timers: Array<{ cb: () => void; at: number }> = [];
  const frames: Array<() => void> = [];
  let asked = 0;
  return {
    h: {
      now: () => now,
      later: (cb: () => void, ms: number) => { const t = { cb, at: now + ms }; timers.push(t); return t; },
      cancel: (t: unknown) => { timers.splice(timers.indexOf(t as (typeof timers)[number]), 1); },
      frame: (cb: () => void) => { frames.push(cb); asked += 1; return cb; },
      cancelFrame: (f: unknown) => { frames.splice(frames.indexOf(f as () => void), 1); },
    },
    /** How many display frames were asked for. */
    asked: () => asked,
    /** Runs the display frame asked for first, with no time passing. */
    frame: () => frames.shift()?.(),
    /** Moves the clock to the next timer, fires it and the frame it asks for. */
    next(): number {
      const t = timers.shift();
      if (!t) return -1;
      const wait = t.at - now;
      now = t.at;
      t.cb();
      frames.shift()?.();
      return wait;
    },
  };
}

const rootOf = (list: ReturnType<typeof fake>[]) => ({ getAnimations: () => list }) as unknown as Element;

describe("stepped decorations", () => {
  it("holds looping animations, advances them by the time passed at the rate, and leaves one-offs alone", () => {
    const loop = fake(Infinity, 100);
    const once = fake(1);
    const clock = host();
    const stop = stepAnimations(rootOf([loop, once]), 10, clock.h);
    expect(loop.playState).toBe("paused");
    expect(once.playState).toBe("running");
    expect(clock.next()).toBe(100);
    expect(loop.currentTime).toBe(200);
    expect(clock.next()).toBe(100);
    expect(loop.currentTime).toBe(300);
    stop();
    expect(loop.playState).toBe("running");
    expect(clock.next()).toBe(-1);
  });

  it("picks up animations that appear later and looks again slowly while there are none", () => {
    const list: ReturnType<typeof fake>[] = [];
    const clock = host();
    const stop = stepAnimations(rootOf(list), 10, clock.h);
    expect(clock.next()).toBe(500);
    // Looking asks for no display frame: a frame makes the page run its rendering steps.
    expect(clock.asked()).toBe(0);
    const late = fake(Infinity);
    list.push(late);
    expect(clock.next()).toBe(500);
    expect(late.playState).toBe("paused");
    expect(clock.asked()).toBe(0);
    expect(clock.next()).toBe(100);
    expect(clock.asked()).toBe(1);
    expect(late.currentTime).toBe(100);
    stop();
  });

  it("out of sight moves nothing, asks no display frame and looks only now and then; back in sight it goes on at once", () => {
    const loop = fake(Infinity, 100);
    const clock = host();
    let tell = (_: boolean) => undefined as void;
    let watched = 0;
    const sight = (_: Element, seen: (inSight: boolean) => void) => {
      tell = seen;
      watched += 1;
      return () => { watched -= 1; };
    };
    const stop = stepAnimations(rootOf([loop]), 10, clock.h, sight);
    clock.next();
    expect(loop.currentTime).toBe(200);
    tell(false);
    const asked = clock.asked();
    expect(clock.next()).toBe(100);
    expect(clock.next()).toBe(500);
    expect(loop.currentTime).toBe(200);
    expect(clock.asked()).toBe(asked);
    tell(true);
    expect(clock.asked()).toBe(asked + 1);
    clock.frame();
    expect(loop.currentTime).toBe(200);
    expect(clock.next()).toBe(100);
    expect(loop.currentTime).toBe(300);
    stop();
    expect(watched).toBe(0);
  });
});

describe("stepped frames", () => {
  /** Timers and frames in one queue by due time; a frame comes `frameMs` after it is asked for. */
  function queue(frameMs: number) {
    let now = 0;
    let due: Array<{ cb: () => void; at: number }> = [];
    const add = (cb: () => void, ms: number) => { const t = { cb, at: now + ms }; due.push(t); return t; };
    const drop = (t: unknown) => { due = due.filter((d) => d !== t); };
    return {
      h: { now: () => now, later: add, cancel: drop, frame: (cb: () => void) => add(cb, frameMs), cancelFrame: drop },
      /** Runs what is due next; the time it moved the clock to. */
      next(): number {
        due.sort((x, y) => x.at - y.at);
        const t = due.shift();
        if (!t) return -1;
        now = t.at;
        t.cb();
        return now;
      },
    };
  }

  it("draws in the host's frames at the rate with the time since the start, and stops", () => {
    const q = queue(0);
    const times: number[] = [];
    const stop = stepFrames((t) => times.push(t), 8, q.h);
    for (let i = 0; i < 5; i += 1) q.next();
    expect(times).toEqual([0, 125, 250]);
    stop();
    while (q.next() >= 0);
    expect(times).toHaveLength(3);
  });

  it("keeps its beat through frames a little late and starts afresh after one a whole step late", () => {
    const q = queue(30);
    const times: number[] = [];
    const stop = stepFrames((t) => times.push(t), 8, q.h);
    for (let i = 0; i < 6; i += 1) q.next();
    // Timers at 125 and 250 ms, each frame 30 ms after: the lateness is not added up.
    expect(times).toEqual([30, 155, 280]);
    stop();
    const slow = queue(300);
    const seen: number[] = [];
    const stopSlow = stepFrames((t) => seen.push(t), 8, slow.h);
    for (let i = 0; i < 4; i += 1) slow.next();
    expect(seen).toEqual([300, 725]);
    stopSlow();
  });
});

describe("stepped pulses", () => {
  const pulse: Pulse = { low: 0.28, high: 0.8, period: 3200 };

  it("eases like the CSS curve and pulses low, high and back", () => {
    const ease = cubicBezier(0.42, 0, 0.58, 1);
    // Points of ease-in-out as browsers compute it, and its symmetry.
    expect(ease(0.25)).toBeCloseTo(0.1291, 3);
    expect(ease(0.5)).toBeCloseTo(0.5, 5);
    expect(ease(0.75)).toBeCloseTo(1 - ease(0.25), 5);
    expect([0, 800, 1600, 2400, 3200, -1600].map((t) => Number(pulseAt(pulse, t).toFixed(3))))
      .toEqual([0.28, 0.54, 0.8, 0.54, 0.28, 0.8]);
  });

  /** Two pieces of a strip (indices 0 and 2), a clock, and whether the sheet lets them pulse. */
  function strip() {
    document.body.innerHTML = `<div id="s"><i style="--i: 0"></i><b></b><i style="--i: 2"></i></div>`;
    const root = document.getElementById("s")!;
    let now = 0;
    let on = true;
    const timers: Array<{ cb: () => void; at: number }> = [];
    const host = {
      now: () => now,
      later: (cb: () => void, ms: number) => { const t = { cb, at: now + ms }; timers.push(t); return t; },
      cancel: (t: unknown) => { timers.splice(timers.indexOf(t as (typeof timers)[number]), 1); },
      pulsing: () => on,
    };
    const values = () => [...root.querySelectorAll("i")].map((el) => el.style.getPropertyValue("--pulse"));
    return {
      root, host, values,
      set on(v: boolean) { on = v; },
      next(): number {
        const t = timers.shift()!;
        const wait = t.at - now;
        now = t.at;
        t.cb();
        return wait;
      },
    };
  }

  it("writes each indexed piece's place in the pulse, its lag ahead, at the rate, and stops", () => {
    const s = strip();
    const stop = stepPulses(s.root, pulse, 800, 8, s.host);
    expect(s.values()).toEqual(["0.280", "0.800"]);
    expect(s.next()).toBe(125);
    expect(s.values()).toEqual([pulseAt(pulse, 125).toFixed(3), pulseAt(pulse, 1725).toFixed(3)]);
    expect(s.root.querySelector("b")!.getAttribute("style")).toBeNull();
    stop();
    expect(() => s.next()).toThrow();
  });

  it("writes nothing while the sheet holds the pulse and looks again slowly", () => {
    const s = strip();
    s.on = false;
    const stop = stepPulses(s.root, pulse, 800, 8, s.host);
    expect(s.values()).toEqual(["", ""]);
    expect(s.next()).toBe(500);
    s.on = true;
    expect(s.next()).toBe(500);
    expect(s.values()[0]).toBe(pulseAt(pulse, 1000).toFixed(3));
    expect(s.next()).toBe(125);
    stop();
  });
});
