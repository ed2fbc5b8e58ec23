import { describe, expect, it } from "vitest";
import { FILM_NOTCH_MS, FILM_TURN_PROPERTY, turnFilm } from "./film";

/** A clock whose timers the test fires in turn; each asks for a display frame that runs at once unless held. */
function clock() {
  let now = 0;
  const timers: Array<{ cb: () => void; at: number }> = [];
  const frames: Array<() => void> = [];
  let asked = 0;
  return {
    host: {
      now: () => now,
      later: (cb: () => void, ms: number) => { const t = { cb, at: now + ms }; timers.push(t); return t; },
      cancel: (t: unknown) => { const i = timers.indexOf(t as (typeof timers)[number]); if (i >= 0) timers.splice(i, 1); },
      frame: (cb: () => void) => { asked += 1; frames.push(cb); return cb; },
      cancelFrame: (f: unknown) => { const i = frames.indexOf(f as () => void); if (i >= 0) frames.splice(i, 1); },
    },
    asked: () => asked,
    /** Runs the frames asked for, then fires the next timer (moving the clock to it); answers its wait. */
    next(): number {
      while (frames.length) frames.shift()!();
      const t = timers.sort((a, b) => a.at - b.at).shift();
      if (!t) return -1;
      const wait = t.at - now;
      now = t.at;
      t.cb();
      while (frames.length) frames.shift()!();
      return wait;
    },
  };
}

function film() {
  const written: string[] = [];
  const el = {
    style: {
      setProperty: (p: string, v: string) => { if (p === FILM_TURN_PROPERTY) written.push(v); },
      removeProperty: (p: string) => { if (p === FILM_TURN_PROPERTY) written.push("start"); },
    },
  } as unknown as HTMLElement;
  return { el, written };
}

describe("the disc film", () => {
  it("writes each notch once, just after it falls due; lies at its start and asks no frames while it may not turn", () => {
    const c = clock();
    const f = film();
    let may = true;
    let tell = (_: boolean) => undefined as void;
    const stop = turnFilm(f.el, c.host, (_, seen) => { tell = seen; return () => undefined; }, () => may);
    // 1 ms after each notch falls due.
    expect([c.next(), c.next(), c.next()].map((w) => Math.round(w * 1000) / 1000))
      .toEqual([FILM_NOTCH_MS + 1, FILM_NOTCH_MS, FILM_NOTCH_MS].map((w) => Math.round(w * 1000) / 1000));
    expect(f.written).toEqual(["6deg", "12deg", "18deg"]);
    // Out of sight it waits where it is, asking for no frame; back in sight it goes on from there.
    tell(false);
    const asked = c.asked();
    c.next();
    c.next();
    expect(c.asked()).toBe(asked);
    expect(f.written).toEqual(["6deg", "12deg", "18deg"]);
    tell(true);
    c.next();
    expect(f.written).toEqual(["6deg", "12deg", "18deg", "24deg"]);
    may = false;
    c.next();
    expect(f.written.at(-1)).toBe("start");
    const still = c.asked();
    expect(c.next()).toBeCloseTo(500, 5);
    expect(c.next()).toBeCloseTo(500, 5);
    expect(c.asked()).toBe(still);
    stop();
    expect(c.next()).toBe(-1);
  });
});
