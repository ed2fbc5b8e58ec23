import { describe, expect, it } from "vitest";
import { stepAnimations } from "./stepped";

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
  return {
    h: {
      now: () => now,
      later: (cb: () => void, ms: number) => { const t = { cb, at: now + ms }; timers.push(t); return t; },
      cancel: (t: unknown) => { timers.splice(timers.indexOf(t as (typeof timers)[number]), 1); },
      frame: (cb: () => void) => { frames.push(cb); return cb; },
      cancelFrame: (f: unknown) => { frames.splice(frames.indexOf(f as () => void), 1); },
    },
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
    const late = fake(Infinity);
    list.push(late);
    expect(clock.next()).toBe(500);
    expect(late.playState).toBe("paused");
    expect(clock.next()).toBe(100);
    expect(late.currentTime).toBe(100);
    stop();
  });
});
