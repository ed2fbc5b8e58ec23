import { describe, expect, it } from "vitest";
import { createPacer, resample, smoothFrame } from "./frame";
import { pixelRatio, plateBudget } from "./plate";
import { budget } from "./policy";

describe("resample", () => {
  it.each([
    [[0, 1], 3, 0, 1, [0, 0.5, 1]],
    [[0, 1, 0], 5, 0, 1, [0, 0.5, 1, 0.5, 0]],
    [[NaN, 2, Infinity], 3, 0, 1, [0, 1, 0]],
    [[], 4, -1, 1, [0, 0, 0, 0]],
    [[-3, 3], 2, -1, 1, [-1, 1]],
  ])("resample(%j, %d)", (values, n, lo, hi, expected) => {
    expect(resample(values, n, lo, hi)).toEqual(expected);
    // Into a painter's own list, whatever it held before and however long it was.
    const own = [9, 9, 9, 9, 9, 9, 9];
    expect(resample(values, n, lo, hi, own)).toBe(own);
    expect(own).toEqual(expected);
  });
});

describe("smoothFrame", () => {
  const full = { bands: new Array(64).fill(1), waveform: [] };

  it("rises by the attack coefficient and falls by the release one", () => {
    const levels = new Array(64).fill(0);
    smoothFrame(full, levels, 0, 30, undefined);
    expect(levels[0]).toBeCloseTo(1 - Math.exp(-30 / (30 * 0.7)));
    const up = levels[0];
    smoothFrame({ bands: [0] }, levels, 0, 30);
    expect(levels[0]).toBeCloseTo(up - up * (1 - Math.exp(-30 / (180 * 0.7))));
  });

  it("clamps a long step to 100 ms", () => {
    const a = new Array(64).fill(0);
    const b = new Array(64).fill(0);
    smoothFrame(full, a, 0.5, 500);
    smoothFrame(full, b, 0.5, 100);
    expect(a).toEqual(b);
  });

  it("applies floor, gain and bass tilt, and scales the waveform only for a gain other than 1", () => {
    const levels = new Array(64).fill(0);
    const out = smoothFrame({ bands: new Array(64).fill(0.5), waveform: [0.4, 0.4] }, levels, 0, 1e9,
      { floor: 0.5, gain: 2, bass: 1, attack: 1e-6 });
    expect(levels[0]).toBeCloseTo(0);
    const lifted = smoothFrame({ bands: new Array(64).fill(0.6), waveform: [0.4, 0.4] }, new Array(64).fill(0), 0, 100,
      { gain: 2, bass: 1, attack: 1e-6 });
    expect(lifted.bands[0]).toBeCloseTo(1);
    expect(lifted.bands[63]).toBeCloseTo(1);
    expect(lifted.waveform[0]).toBeCloseTo(0.8);
    expect(out.energy).toBeCloseTo(0);
    expect(smoothFrame({ waveform: [0.4] }, [], 0, 10).waveform[0]).toBeCloseTo(0.4);
  });

  it("answers the same into a sampler's own answer, frame after frame, as into a new one", () => {
    const frames = [
      { bands: new Array(64).fill(0.7), waveform: [0.5, -0.5, 0.25] },
      { bands: [0.1, 0.9], waveform: [] },
      { bands: new Array(64).fill(0.2), waveform: new Array(256).fill(-0.3) },
    ];
    const fresh = new Array(64).fill(0);
    const kept = new Array(64).fill(0);
    const own = { bands: kept, waveform: [], energy: 0 };
    for (const f of frames) {
      const want = smoothFrame(f, fresh, 0.4, 33, { gain: 1.5 });
      const got = smoothFrame(f, kept, 0.4, 33, { gain: 1.5 }, own);
      expect(got).toBe(own);
      expect({ ...got, bands: [...got.bands], waveform: [...got.waveform] }).toEqual(want);
    }
  });
});

describe("frame pacer", () => {
  it("paces at the rate and drops frames instead of bunching them", () => {
    const pacer = createPacer();
    const due = (now: number) => pacer.ready(now, 10);
    expect(due(0)).toBe(true);
    expect(due(50)).toBe(false);
    expect(due(99.8)).toBe(true);
    expect(due(1000)).toBe(true);
    expect(due(1001)).toBe(false);
    expect(due(1099)).toBe(false);
    expect(pacer.ready(1099, 20)).toBe(true);
  });
});

describe("plate sizing", () => {
  it("keeps a 1000 x 1000 canvas at ratio 2 within the balanced pixel budget", () => {
    const ratio = pixelRatio(1000, 1000, 2, budget({ quality: "balanced" }));
    expect(Math.round(1000 * ratio)).toBe(1414);
  });

  it.each([
    [{ renderer: "auto", quality: "efficient" } as const, true, 15],
    [{ renderer: "auto", quality: "high" } as const, false, 24],
    [{ renderer: "auto", quality: "high", cap: 10 } as const, false, 10],
    [{ renderer: "auto", quality: "balanced", cap: 0 } as const, false, 24],
  ])("plate budget of %j", (p, efficient, fps) => expect(plateBudget(p)).toMatchObject({ efficient, fps }));
});
