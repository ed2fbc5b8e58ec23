import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { builtInPreset, type Preset } from "../presets";
import { canvasPixels, chooseRenderer, FrameLoop, idleRelease, notePaint, paintedAt, SignalSampler, startRecording } from "./loop";

function host() {
  let queue: Array<(now: number) => void> = [];
  const h = {
    hidden: false,
    reduced: false,
    raf: (cb: (now: number) => void) => { queue.push(cb); return queue.length; },
    cancel: () => { queue = []; },
    pending: () => queue.length,
    /** Runs one animation frame at `now`. */
    step(now: number) { const q = queue; queue = []; q.forEach((cb) => cb(now)); },
  };
  return { h, api: { raf: h.raf, cancel: h.cancel, hidden: () => h.hidden, reduced: () => h.reduced } };
}

describe("frame loop", () => {
  const setup = (preset: { quality?: string; cap?: number } = { quality: "balanced" }) => {
    const { h, api } = host();
    const paints: Array<{ now: number; dirty: boolean }> = [];
    const loop = new FrameLoop(api, () => preset, (f) => paints.push(f));
    return { h, loop, paints };
  };
  const run = (h: ReturnType<typeof host>["h"], from: number, to: number, every = 1000 / 120) => {
    for (let t = from; t <= to; t += every) h.step(t);
  };

  it("does not run below 1 x 1", () => {
    const { h, loop, paints } = setup();
    loop.set({ width: 0, height: 10 });
    run(h, 0, 100);
    expect(paints).toHaveLength(0);
    expect(h.pending()).toBe(0);
  });
  it("paces to the frame-rate ceiling", () => {
    const { h, loop, paints } = setup({ quality: "balanced", cap: 20 });
    loop.set({ width: 100, height: 100 });
    run(h, 0, 1000);
    // one dirty frame at the start, then about 20 per second
    expect(paints.length).toBeGreaterThanOrEqual(19);
    expect(paints.length).toBeLessThanOrEqual(22);
    expect(paints[0].dirty).toBe(true);
  });
  it("drops to 5 fps under reduced motion", () => {
    const { h, loop, paints } = setup();
    h.reduced = true;
    loop.set({ width: 100, height: 100 });
    run(h, 0, 1000);
    expect(paints.length).toBeGreaterThanOrEqual(5);
    expect(paints.length).toBeLessThanOrEqual(7);
  });
  it("while paused paints only dirty frames and then idles", () => {
    const { h, loop, paints } = setup();
    loop.set({ width: 100, height: 100, paused: true });
    run(h, 0, 500);
    expect(paints).toHaveLength(1);
    expect(h.pending()).toBe(0);
    loop.invalidate();
    run(h, 500, 1000);
    expect(paints).toHaveLength(2);
    loop.set({ paused: false });
    h.step(1001);
    expect(paints[2]).toEqual({ now: 1001, dirty: true });
  });
  it.each(["suspended", "lost"] as const)("stops while %s and repaints when it ends", (flag) => {
    const { h, loop, paints } = setup();
    loop.set({ width: 100, height: 100, [flag]: true });
    run(h, 0, 300);
    expect(paints).toHaveLength(0);
    loop.set({ [flag]: false });
    loop.invalidate();
    h.step(400);
    expect(paints).toHaveLength(1);
  });
  it("paints nothing while the document is hidden; showing paints at once", () => {
    const { h, loop, paints } = setup();
    h.hidden = true;
    loop.set({ width: 100, height: 100 });
    run(h, 0, 300);
    expect(paints).toHaveLength(0);
    h.hidden = false;
    loop.invalidate();
    h.step(310);
    expect(paints[0].dirty).toBe(true);
  });
  it("schedules nothing after dispose", () => {
    const { h, loop, paints } = setup();
    loop.set({ width: 100, height: 100 });
    loop.dispose();
    run(h, 0, 100);
    expect(paints).toHaveLength(0);
  });
});

describe("frame loop with a timer", () => {
  /**
   * A 60 Hz display and a millisecond clock: timers fire at their time, animation frames at each vsync. With
   * jitter, as on a loaded machine, each frame runs up to 3 ms after its vsync and each timer up to 4 ms late.
   */
  function display(jitter = false) {
    let now = 0;
    let frames: Array<(t: number) => void> = [];
    let timers: Array<{ cb: () => void; at: number }> = [];
    let seed = 7;
    const wobble = (most: number) => {
      seed = (seed * 48271) % 2147483647;
      return jitter ? (seed % (most + 1)) : 0;
    };
    let vsync = 0;
    let frameAt = wobble(3);
    const counts = { asked: 0 };
    const api = {
      raf: (cb: (t: number) => void) => { counts.asked += 1; frames.push(cb); return frames.length; },
      cancel: () => { frames = []; },
      hidden: () => false,
      reduced: () => false,
      now: () => now,
      later: (cb: () => void, ms: number) => { const t = { cb, at: now + ms + wobble(4) }; timers.push(t); return t; },
      clear: (t: unknown) => { timers = timers.filter((x) => x !== t); },
    };
    const until = (end: number) => {
      for (; now <= end; now += 1) {
        const due = timers.filter((t) => t.at <= now);
        timers = timers.filter((t) => t.at > now);
        due.forEach((t) => t.cb());
        if (now >= Math.floor(vsync) + frameAt) {
          const q = frames;
          frames = [];
          q.forEach((cb) => cb(now));
          vsync += 1000 / 60;
          frameAt = wobble(3);
        }
      }
    };
    return { api, until, counts, timers: () => timers.length };
  }

  it.each([["a steady", false], ["a jittery", true]])("at 30 fps on %s 60 Hz display asks for about one animation frame per paint", (_, jitter) => {
    const d = display(jitter);
    const paints: number[] = [];
    const loop = new FrameLoop(d.api, () => ({ quality: "balanced" }), (f) => paints.push(f.now));
    loop.set({ width: 100, height: 100 });
    d.until(2000);
    expect(paints.length).toBeGreaterThanOrEqual(58);
    expect(paints.length).toBeLessThanOrEqual(61);
    expect(d.counts.asked).toBeLessThanOrEqual(paints.length + 2);
    // Past the first (dirty) frame, never two paints in a row on the display's frames.
    for (let i = 2; i < paints.length; i += 1) expect(paints[i] - paints[i - 1]).toBeGreaterThan(25);
  });

  it("a change while it sleeps is painted at the next animation frame, and dispose cancels the sleep", () => {
    const d = display();
    const paints: Array<{ now: number; dirty: boolean }> = [];
    const loop = new FrameLoop(d.api, () => ({ quality: "balanced" }), (f) => paints.push(f));
    loop.set({ width: 100, height: 100 });
    d.until(40);
    const before = paints.length;
    loop.invalidate();
    d.until(60);
    expect(paints.slice(before).some((p) => p.dirty)).toBe(true);
    loop.dispose();
    expect(d.timers()).toBe(0);
  });
});

describe("signal sampler", () => {
  const preset = { ...builtInPreset("Neon")!, smoothing: 0 } as Preset;
  const frame = (v: number, ts: number) => ({ source: "spotify", timestamp: ts, bands: new Array(64).fill(v), waveform: [] });
  it("a paused repaint does not advance the smoothing", () => {
    const s = new SignalSampler();
    s.sample(() => frame(1, 1), 0, false, preset, {});
    const first = [...s.sample(() => frame(1, 2), 33, false, preset, {}).frame.bands];
    const again = [...s.sample(() => frame(1, 3), 66, true, preset, {}).frame.bands];
    const third = [...s.sample(() => frame(1, 4), 99, true, preset, {}).frame.bands];
    expect(again).toEqual(first);
    expect(third).toEqual(first);
  });
  it("uses a 33 ms step before the first frame, then the time since the last paint", () => {
    const s = new SignalSampler();
    expect(s.sample(() => frame(0, 1), 500, false, preset, {}).step).toBe(33);
    expect(s.sample(() => frame(0, 2), 540, false, preset, {}).step).toBe(40);
  });
  it("samples the input on the first frame even when paused", () => {
    const s = new SignalSampler();
    const out = s.sample(() => frame(1, 1), 0, true, preset, {});
    expect(out.frame.bands[0]).toBeGreaterThan(0);
  });
});

describe("paint recorder", () => {
  it("collects paint times until stopped and remembers the last size", () => {
    const canvas = {};
    const stop = startRecording(canvas);
    notePaint(canvas, 10, 200.2, 100);
    notePaint(canvas, 20, 300, 150);
    expect(stop()).toEqual([10, 20]);
    notePaint(canvas, 30, 300, 150);
    expect(paintedAt(canvas, 300.4, 149.6)).toBe(true);
    expect(paintedAt(canvas, 200, 100)).toBe(false);
    expect(paintedAt({}, 1, 1)).toBe(false);
  });
});

describe("idle release", () => {
  beforeEach(() => { vi.useFakeTimers(); });
  afterEach(() => { vi.useRealTimers(); });
  it.each([
    [true, false, true, 1], [true, true, true, 0], [true, false, false, 0], [false, false, true, 0],
  ])("active %s paused %s suspended %s releases %i times", (active, paused, suspended, n) => {
    const release = vi.fn();
    const t = idleRelease(release);
    t.sync(active, paused, suspended);
    vi.advanceTimersByTime(29_999);
    expect(release).not.toHaveBeenCalled();
    vi.advanceTimersByTime(60_000);
    expect(release).toHaveBeenCalledTimes(n);
  });
  it("leaving suspension cancels, and re-syncing does not restart the count", () => {
    const release = vi.fn();
    const t = idleRelease(release);
    t.sync(true, false, true);
    vi.advanceTimersByTime(20_000);
    t.sync(true, false, true);
    vi.advanceTimersByTime(10_000);
    expect(release).toHaveBeenCalledTimes(1);
    t.sync(true, false, true);
    t.sync(true, false, false);
    vi.advanceTimersByTime(60_000);
    expect(release).toHaveBeenCalledTimes(1);
  });
});

describe("canvas pixels", () => {
  it.each([
    [100, 100, 2, { dpr: 2, pixels: 1e6 }, 200, 200],
    [1000, 1000, 2, { dpr: 2, pixels: 250000 }, 500, 500],
    [100, 100, 3, { dpr: 1.5, pixels: 1e6 }, 150, 150],
    [0.2, 0.2, 1, { dpr: 1, pixels: 1e6 }, 1, 1],
  ])("%s x %s at %s", (w, h, d, b, ew, eh) => {
    const p = canvasPixels(w, h, d, b);
    expect([p.width, p.height]).toEqual([ew, eh]);
    // The loop's own size record is refilled whole, whatever it held before.
    const own = { width: 9, height: 9, ratio: 9 };
    expect(canvasPixels(w, h, d, b, own)).toBe(own);
    expect(own).toEqual(p);
  });
});

describe("renderer choice", () => {
  it.each([
    [true, "auto", false, false, "scene", false, false],
    [true, "canvas", false, false, "scene", true, false],
    [true, "gpu", true, false, "scene", true, false],
    [false, "canvas", false, false, "canvas", true, false],
    [false, "auto", true, false, "canvas", true, true],
    [false, "gpu", false, false, "shader", false, false],
    [false, "auto", false, false, "shader", false, false],
    // Without a GPU only the automatic choice moves to the canvas, and it is no fallback.
    [false, "auto", false, true, "canvas", true, false],
    [true, "auto", false, true, "scene", true, false],
    [false, "gpu", false, true, "shader", false, false],
    [true, "gpu", false, true, "scene", false, false],
    [false, "gpu", true, true, "canvas", true, true],
  ] as const)("scene %s renderer %s failed %s software %s -> %s", (scene, renderer, failed, software, kind, canvasMode, fallback) => {
    expect(chooseRenderer(scene, renderer, failed, software)).toEqual({ kind, canvasMode, fallback });
  });
});
