import { describe, expect, it } from "vitest";
import { syntheticFrame } from "../controller/preview";
import type { Frame } from "../controller/types";
import { contrastColour } from "../theme/finish";
import { luminance } from "../media/colour";
import {
  MeterEnvelope, PeakFollower, TraceProcessor, bitmapSize, drawLevels, isSilent, meterRate, sampleAt, stepLevels,
} from "./engine";
import { AMBER_INK, BASE_INK, coverInk, meterInk } from "./ink";
import { MeterState, usesEnvelope } from "./state";
import { peakOf } from "./tools";

const filled = (n: number, v: number) => new Array<number>(n).fill(v);

describe("level maths", () => {
  it("moves toward the square root of the band with 32 ms rising and 170 ms falling", () => {
    const levels = new Float32Array(36);
    stepLevels(levels, filled(64, 0.25), 32);
    expect(levels[0]).toBeCloseTo(0.5 * (1 - Math.exp(-1)), 5);
    const falling = new Float32Array(36).fill(1);
    stepLevels(falling, filled(64, 0), 170);
    expect(falling[10]).toBeCloseTo(Math.exp(-1), 5);
  });

  it("samples bands at a fraction", () => {
    expect(sampleAt([0, 1], 0.5)).toBeCloseTo(0.5);
    expect(sampleAt([0, 1, 0], 1)).toBe(0);
    expect(sampleAt([], 0.3)).toBe(0);
  });

  it.each([
    [0, [0, 11, 12, 23, 24, 35].map(() => 0.5)],
    [1, [0.5, 0.5, 0, 0, 0, 0]],
    [2, [0, 0, 0.5, 0.5, 0, 0]],
    [3, [0, 0, 0, 0, 0.5, 0.5]],
  ])("band %d keeps only its third", (band, want) => {
    const out = new Float32Array(36);
    drawLevels(out, filled(36, 0.25), 2, band);
    expect([0, 11, 12, 23, 24, 35].map((i) => out[i])).toEqual(want);
  });

  it("caps the gain at 1", () => {
    const out = new Float32Array(36);
    drawLevels(out, filled(36, 0.8), 3, 0);
    expect(out[5]).toBe(1);
  });

  it.each([
    [[0, 0.004], [0.005, -0.005], true],
    [[0.006], [], false],
    [[0], [-0.02], false],
  ])("silence of %j / %j is %s", (levels, wave, want) => {
    expect(isSilent(levels, wave)).toBe(want);
  });

  it("envelope ceilings decay to no less than 0.065 and rise to the third's peak", () => {
    const env = new MeterEnvelope();
    for (let i = 0; i < 200; i += 1) env.step(filled(36, 0), 100);
    expect(Array.from(env.ceilings)).toEqual([0.065, 0.065, 0.065].map((v) => Math.fround(v)));
    const loud = filled(36, 0);
    loud[30] = 0.8;
    env.step(loud, 16);
    expect(env.ceilings[2]).toBeCloseTo(0.8);
    expect(env.ceilings[0]).toBeCloseTo(0.065);
    // Drawn level moves toward ((0.8 - 0.001) / 0.8)^0.72 with τ 18 ms.
    expect(env.out[30]).toBeCloseTo(((0.799 / 0.8) ** 0.72) * (1 - Math.exp(-16 / 18)), 4);
  });

  it("trace processor clears on silence and resets its peak to 0.08", () => {
    const t = new TraceProcessor();
    t.step(filled(96, 0.5), filled(36, 0.5), 16, false);
    expect(t.peak).toBe(0.5);
    expect(t.trace[80]).toBeGreaterThan(0);
    t.step(filled(96, 0), filled(36, 0), 16, true);
    expect(t.peak).toBe(0.08);
    expect(Math.max(...t.trace)).toBe(0);
  });

  it("trace settles at 0.54 of the peak", () => {
    const t = new TraceProcessor();
    for (let i = 0; i < 50; i += 1) t.step(filled(96, 0.5), filled(36, 0.5), 100, false);
    expect(t.trace[80]).toBeCloseTo(0.54, 3);
    expect(t.levels[10]).toBeCloseTo(0.5, 3);
  });

  it("peak follower scales by min(36, 0.84 / p)", () => {
    const f = new PeakFollower();
    expect(f.step(filled(8, 0), 16)).toBe(36);
    expect(f.step(filled(8, 0.42), 16)).toBeCloseTo(2);
  });

  it("bitmap is limited by the device, the resolution and the pixel budget", () => {
    expect(bitmapSize(400, 100, 2, { dpr: 1.5, pixels: 2_000_000 })).toEqual({ width: 600, height: 150, ratio: 1.5 });
    expect(bitmapSize(2000, 1000, 2, { dpr: 1, pixels: 1_000_000 }).width).toBe(1414);
    expect(bitmapSize(0, 0, 1, { dpr: 1, pixels: 1 })).toMatchObject({ width: 1, height: 1 });
  });

  it.each([["efficient", 0, true, 24], ["balanced", 0, true, 30], ["high", 45, true, 45], ["high", 0, false, 5]] as const)(
    "%s with cap %d and motion %s runs at %d", (q, cap, motion, want) => {
      expect(meterRate(q, cap, motion)).toBe(want);
    });

  it("peak(i, n) is the highest level in its group", () => {
    const l = filled(36, 0);
    l[6] = 0.9;
    l[7] = 0.2;
    expect(peakOf(l, 0, 5)).toBe(0.9);
    expect(peakOf(l, 1, 5)).toBeCloseTo(0.2);
  });
});

describe("meter state", () => {
  const sound = { source: "spotify", timestamp: 1, bands: filled(64, 0.4), waveform: filled(96, 0.2) };
  const quiet = { source: "spotify", timestamp: 2, bands: filled(64, 0), waveform: filled(96, 0) };

  it("a silent frame after sound draws once with zero levels, then stops", () => {
    const m = new MeterState("retro", 0);
    expect(m.advance(sound, 0, 16, { motion: true })).toBe(true);
    expect(m.drawn[3]).toBeGreaterThan(0);
    expect(m.advance(quiet, 16, 16, { motion: true })).toBe(true);
    expect(Math.max(...m.drawn)).toBe(0);
    expect(m.advance(quiet, 32, 16, { motion: true })).toBe(false);
    m.dirty = true;
    expect(m.advance(quiet, 48, 16, { motion: true })).toBe(true);
  });

  it("anime keeps painting for 420 ms after the last sound", () => {
    const m = new MeterState("anime", 0);
    m.advance(sound, 0, 16, { motion: true });
    m.advance(quiet, 100, 16, { motion: true });
    expect(m.advance(quiet, 400, 16, { motion: true })).toBe(true);
    expect(m.advance(quiet, 421, 16, { motion: true })).toBe(false);
  });

  it("without motion the phase stays and there is no pulse", () => {
    const m = new MeterState("modern", 0);
    for (let i = 0; i < 20; i += 1) m.advance({ ...sound, bands: filled(64, i % 2 ? 0.9 : 0.05), timestamp: i }, i * 200, 200, { motion: false });
    expect(m.phase).toBe(0);
    expect(m.pulse).toBe(0);
    expect(m.drawn[0]).toBeGreaterThan(0);
  });

  it("phase advances by dt × 0.001 × speed, dt at most 100 ms", () => {
    const m = new MeterState("xp", 0);
    m.advance(sound, 0, 50, { motion: true, speed: 2 });
    m.advance(sound, 500, 500, { motion: true, speed: 2 });
    expect(m.phase).toBeCloseTo(0.3);
  });

  it.each(["modern", "ascii", "anime"] as const)("%s pulses on the preview's beats, fed as the store hands frames", (skin) => {
    const m = new MeterState(skin, 0);
    let top = 0;
    // The store hands out the same frame object until the next one arrives: 60 paints over 30 frames a second.
    for (let i = 0; i < 240; i += 1) {
      const frame: Frame = syntheticFrame(Math.floor(i / 2) / 30, 1, true);
      m.advance(frame, i * (1000 / 60), 1000 / 60, { motion: true });
      top = Math.max(top, m.pulse);
    }
    expect(top).toBeGreaterThan(0.3);
  });

  it("a frame repeated under the same timestamp is one beat sample, not many", () => {
    const m = new MeterState("modern", 0);
    const frame = syntheticFrame(0.5, 1, true);
    for (let i = 0; i < 30; i += 1) m.advance(frame, i * 16, 16, { motion: true });
    expect(m.pulse).toBe(0);
  });

  it.each([
    ["modern", 0, true], ["ascii", 2, true], ["myspace", 0, false], ["myspace", 1, true], ["anime", 0, true], ["xp", 0, false],
  ] as const)("%s meter %d uses the envelope: %s", (skin, v, want) => {
    expect(usesEnvelope(skin, v)).toBe(want);
  });
});

describe("meter ink", () => {
  it("modern takes cover ink unless neutral", () => {
    expect(meterInk("modern", { neutral: true })).toBeNull();
    expect(coverInk([])).toEqual(["#1d2125", "#ccd9e4", "#ffffff", "#c5d3e1"]);
    expect(meterInk("modern", { palette: ["nope", "#ff0000", "#00ff00"] })).toEqual(["#230f11", "#ff4242", "#ffffff", "#29ff29"]);
  });

  it("y2k is amber only with the amber lens", () => {
    expect(meterInk("y2k", { lens: "amber" })).toBe(AMBER_INK);
    expect(meterInk("y2k", { lens: "ice" })).toBeNull();
  });

  it("low light gives the dim sets; signature, aero and orbital keep them", () => {
    const signature = { variant: "signature", primary: "#000000", secondary: "#000000", lens: "ice" } as const;
    expect(meterInk("retro", { lowLight: true, finish: signature })?.[0]).toBe("#030c11");
    expect(meterInk("ascii", { lowLight: true, finish: signature })?.[0]).toBe("#302018");
    expect(meterInk("aero", { finish: { ...signature, variant: "custom" } })).toBeNull();
    expect(meterInk("ascii", { finish: signature })).toBeNull();
  });

  it("a custom finish colours a and d, readable against the skin", () => {
    const finish = { variant: "custom", primary: "#202020", secondary: "#ffff00", lens: "ice" } as const;
    const cyber = meterInk("cyberpunk", { finish })!;
    expect(cyber[0]).toBe(BASE_INK.cyberpunk[0]);
    expect(cyber[2]).toBe(BASE_INK.cyberpunk[2]);
    expect(cyber[1]).toBe(contrastColour("#202020", false));
    expect(luminance(cyber[1])).toBeGreaterThanOrEqual(0.39);
    const space = meterInk("myspace", { finish })!;
    expect(luminance(space[3])).toBeLessThanOrEqual(0.115);
    const riso = meterInk("risograph", { finish, lowLight: true })!;
    expect(riso[0]).toBe("#302018");
    expect(luminance(riso[3])).toBeGreaterThanOrEqual(0.39);
  });
});
