import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { ControllerStore, Frame } from "../../../common/controller/types";
import { installFakeCanvas } from "../../../common/art/testing";
import { currentExperience, resetExperienceForTests, saveExperience } from "../../../common/storage/experience";
import { canvasRatio, createHistory, createSignalLoop, isQuiet, signalFps, stepHistory, stepLevels } from "./signalLoop";

describe("signal levels and history", () => {
  it("attacks in 30 ms and releases in 180 ms, towards √band × 1.6 × intensity, with dt capped at 90 ms", () => {
    const l = new Float32Array(36);
    stepLevels(l, Array(36).fill(0.25), 30, 1);
    expect(l[0]).toBeCloseTo(0.8 * (1 - Math.exp(-1)), 5);
    stepLevels(l, Array(36).fill(1), 10_000, 1);
    expect(l[0]).toBeCloseTo(1 - (1 - 0.8 * (1 - Math.exp(-1))) * Math.exp(-3), 5);
    const top = l[0];
    stepLevels(l, Array(36).fill(0), 180, 1);
    expect(l[0]).toBeCloseTo(top * Math.exp(-90 / 180), 5);
  });

  it("is quiet only with every level under 0.001 and a flat waveform", () => {
    const l = new Float32Array(36);
    expect(isQuiet(l, [0, 0])).toBe(true);
    expect(isQuiet(l, [0, 0.2])).toBe(false);
    l[5] = 0.002;
    expect(isQuiet(l, [])).toBe(false);
  });

  it("fills every layer at the start, without motion and when quiet; otherwise pushes at most every 58 ms", () => {
    const h = createHistory();
    const l = new Float32Array(36).fill(0.5);
    stepHistory(h, l, 0, true, false);
    expect(h.layers.every((x) => x[0] === 0.5)).toBe(true);
    l.fill(0.9);
    stepHistory(h, l, 30, true, false);
    expect(h.layers[23][0]).toBeCloseTo(0.5);
    stepHistory(h, l, 60, true, false);
    expect([h.layers[23][0], h.layers[22][0]].map((v) => +v.toFixed(2))).toEqual([0.9, 0.5]);
    stepHistory(h, l, 70, false, false);
    expect(h.layers.every((x) => Math.abs(x[0] - 0.9) < 1e-6)).toBe(true);
  });

  it("sizes canvases within the device, the quality and the pixel share, and paces at most 30 fps", () => {
    expect(canvasRatio(400, 300, 2, { dpr: 1.5, pixels: 2_000_000 }, 2)).toBe(1.5);
    // 1000 × 1000 with a 900,000 cap: √0.9.
    expect(canvasRatio(1000, 1000, 3, { dpr: 2, pixels: 3_000_000 }, 1)).toBeCloseTo(Math.sqrt(0.9), 9);
    expect(canvasRatio(1000, 500, 3, { dpr: 2, pixels: 1_000_000 }, 4)).toBeCloseTo(Math.sqrt(0.5), 9);
    expect(signalFps({ renderer: "auto", quality: "high" }, true)).toBe(30);
    expect(signalFps({ renderer: "auto", quality: "high", cap: 15 }, true)).toBe(15);
    expect(signalFps({ renderer: "auto", quality: "balanced" }, false)).toBe(5);
  });
});

describe("signal loop", () => {
  let frames: Array<(now: number) => void>;
  let contexts: ReturnType<typeof installFakeCanvas>;
  beforeEach(() => {
    frames = [];
    contexts = installFakeCanvas();
    vi.spyOn(HTMLElement.prototype, "clientWidth", "get").mockReturnValue(300);
    vi.spyOn(HTMLElement.prototype, "clientHeight", "get").mockReturnValue(200);
  });
  afterEach(() => vi.restoreAllMocks());

  const loud: Frame = { source: "t", timestamp: 0, bands: Array(64).fill(0.5), waveform: Array(64).fill(0.1) };
  const quiet: Frame = { ...loud, bands: Array(64).fill(0), waveform: Array(64).fill(0) };
  // Paused, the frames carry silence; `tell` plays a change of the store's state.
  const playback = { playing: true, listeners: new Set<() => void>() };
  const store = {
    frame: () => (playback.playing ? loud : quiet),
    snapshot: () => ({ playing: playback.playing }),
    subscribe: (l: () => void) => { playback.listeners.add(l); return () => void playback.listeners.delete(l); },
  } as unknown as ControllerStore;
  const tell = () => playback.listeners.forEach((l) => l());
  const run = (now: number) => { const f = frames.shift(); f?.(now); };
  const make = (suspended = () => false) => createSignalLoop({
    store, suspended, motion: () => true, policy: () => ({ renderer: "auto", quality: "balanced" }),
    raf: (cb) => { frames.push(cb); return frames.length; }, caf: () => undefined,
  });
  // A paint starts with the still background copied in (or filled) over the whole canvas.
  const paints = (c: HTMLCanvasElement) =>
    (contexts.get(c)?.calls ?? []).filter((x) => x.startsWith("fillRect(0,0") || x.startsWith("drawImage(·,0,0")).length;

  it("draws uncovered canvases each paced frame, skips covered ones, keeps held ones still", () => {
    const loop = make();
    const a = document.createElement("canvas");
    const b = document.createElement("canvas");
    const c = document.createElement("canvas");
    loop.add(a, { tool: "pulse", mode: 0, held: false, covered: false });
    loop.add(b, { tool: "garden", mode: 0, held: false, covered: true });
    const held = loop.add(c, { tool: "pulse", mode: 1, held: false, covered: false });
    run(0);
    held.update({ tool: "pulse", mode: 1, held: true, covered: false });
    for (let t = 40; t <= 400; t += 40) run(t);
    expect(paints(a)).toBeGreaterThan(5);
    expect(paints(b)).toBe(0);
    // The hold itself redraws once from the kept levels, then nothing.
    expect(paints(c)).toBe(2);
    loop.stop();
    const painted = paints(a);
    run(440);
    expect(paints(a)).toBe(painted);
    expect(frames).toHaveLength(0);
  });

  it("paused, it asks for no frames once every canvas shows the silence; playing again wakes it", () => {
    const loop = make();
    const a = document.createElement("canvas");
    loop.add(a, { tool: "pulse", mode: 0, held: false, covered: false });
    for (let t = 0; t <= 400; t += 40) run(t);
    playback.playing = false;
    tell();
    for (let t = 440; t <= 3000 && frames.length; t += 40) run(t);
    expect(frames, "frames asked for at rest").toHaveLength(0);
    const rested = paints(a);
    playback.playing = true;
    tell();
    for (let t = 3040; t <= 3400; t += 40) run(t);
    expect(paints(a) - rested, "paints after playing again").toBeGreaterThan(5);
    loop.stop();
    expect(playback.listeners.size, "listening after stop").toBe(0);
  });

  it("stops asking for frames while suspended and starts again when forced", () => {
    let suspended = false;
    const loop = make(() => suspended);
    const a = document.createElement("canvas");
    loop.add(a, { tool: "garden", mode: 2, held: false, covered: false });
    run(0);
    suspended = true;
    run(40);
    expect(frames).toHaveLength(0);
    const before = paints(a);
    suspended = false;
    loop.force();
    run(80);
    expect(paints(a)).toBe(before + 1);
  });

  it("follows the motion setting: 30 frames a second with motion, 5 once it is switched off", () => {
    resetExperienceForTests();
    const loop = createSignalLoop({
      store, policy: () => ({ renderer: "auto", quality: "high" }),
      raf: (cb) => { frames.push(cb); return frames.length; }, caf: () => undefined,
    });
    const a = document.createElement("canvas");
    loop.add(a, { tool: "pulse", mode: 0, held: false, covered: false });
    const count = (from: number) => { const before = paints(a); for (let t = from; t < from + 1000; t += 1000 / 60) run(t); return paints(a) - before; };
    expect(count(0)).toBeGreaterThanOrEqual(29);
    saveExperience({ ...currentExperience(), motion: { ...currentExperience().motion, enabled: false } });
    expect(count(1000)).toBeLessThanOrEqual(6);
    loop.stop();
    resetExperienceForTests();
  });
});
