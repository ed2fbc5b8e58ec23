import { describe, expect, it } from "vitest";
import { BUILT_IN_PRESETS, builtInPreset, isSceneStyle, STYLES, type Preset } from "../presets";
import { bars, centreGeometry, haloRing, level, neonLines, particles, readRow, segments, waveLine } from "./geometry";
import { hsvHex } from "../reaction";
import { drawingOf, rimColour } from "./canvas";
import { buildScene, centreRadius, clampAspect, SEGMENT, SegmentBuffer } from "./scene";

const hsv = (h: number) => hsvHex(h, 85, 95);
const flat = (v: number) => new Array(64).fill(v);
const ramp = Array.from({ length: 64 }, (_, i) => i / 63);
const react = { energy: 0.5, pulse: 0, bass: 0.5, mid: 0.5, high: 0.5 };

describe("classic layouts", () => {
  it("places 48 bars with the documented pitch and band mapping", () => {
    const list = bars(ramp, 480, 200, 1, false);
    expect(list).toHaveLength(48);
    const pitch = (0.88 * 480) / 48;
    expect(list[0].x).toBeCloseTo(0.06 * 480 + 0.18 * pitch);
    expect(list[0].width).toBeCloseTo(0.64 * pitch);
    expect(list[47].height).toBeCloseTo(1 * 200 * 0.68);
    expect(list[47].y + list[47].height).toBeCloseTo(0.88 * 200);
    expect(list[0].height).toBe(1); // silent bar keeps a 1 px floor
  });
  it("centres mirrored bars on the middle", () => {
    const b = bars(flat(0.5), 480, 200, 1, true)[10];
    expect(b.height).toBeCloseTo(0.5 * 200 * 0.72);
    expect(b.y + b.height / 2).toBeCloseTo(100);
  });
  it("cuts segmented blocks at the bar top", () => {
    const bar = { x: 0, y: 50, width: 4, height: 30 };
    const blocks = segments(bar, 280); // step 10, block 8
    expect(blocks.map(([, hh]) => hh)).toEqual([8, 8, 8]);
    expect(blocks[0][0] + blocks[0][1]).toBe(80);
    expect(Math.min(...blocks.map(([y]) => y))).toBeGreaterThanOrEqual(50);
  });
  it("draws four neon lines of 161 points offset per line", () => {
    const lines = neonLines(flat(0), 100, 100, 1, 0);
    expect(lines.map((l) => l.length)).toEqual([322, 322, 322, 322]);
    expect(lines[3][1]).toBeCloseTo(50 + 0.013 * 100 * 3);
  });
  it("maps waveform values to height", () => {
    const pts = waveLine(flat(1), 630, 100, 1);
    expect(pts[126]).toBeCloseTo(630);
    expect(pts[1]).toBeCloseTo(50 - 36);
  });
});

describe("style dispatch", () => {
  it.each([
    ["neon", "neon"], ["halo", "halo"], ["spectrum", "bars"], ["mirrored", "bars"], ["capsule", "bars"],
    ["segmented", "bars"], ["ambient", "ambient"], ["waveform", "waveform"], ["orbit", "centre"],
    ["silk", "centre"], ["prism-frame", "centre"], ["stereo-bloom", "centre"],
  ] as const)("%s draws as %s", (style, kind) => {
    expect(drawingOf(style)).toBe(kind);
  });
});

describe("rim colour", () => {
  it.each([
    [true, 0, "#2458f2"], [true, 1, hsv(283)], [false, 0, "#ff0000"], [false, 4, "#0000ff"], [false, 2, "#800080"],
  ] as const)("rainbow %s layer %i", (rainbow, m, want) => {
    expect(rimColour(rainbow, m, "#ff0000", "#0000ff")).toBe(want);
  });
});

describe("centrepiece geometry", () => {
  const input = { intensity: 1, scale: 1, stroke: 1, flare: 1, energy: 0, bass: 0, pulse: 0, time: 0, reduced: false };
  it.each([
    ["orbit", 0.245, (0.465 - 0.004) / 0.44],
    ["prism-frame", 0.235, (0.465 - 0.004) / 0.43],
    ["stereo-bloom", 0.205, (0.465 - 0.004) / 0.44],
  ] as const)("%s base and fit", (style, base, fit) => {
    const g = centreGeometry(flat(0), { ...input, style });
    expect(g.fit).toBeCloseTo(Math.min(1, fit));
    expect(g.center).toBeCloseTo(base * g.fit);
    expect(g.rows).toHaveLength(5);
    expect(g.rows[0]).toHaveLength(256);
  });
  it("orbit rays grow with the band at their height", () => {
    const quiet = centreGeometry(flat(0), { ...input, style: "orbit" });
    const loud = centreGeometry(flat(1), { ...input, style: "orbit" });
    expect(quiet.rows[0][0]).toBeCloseTo(quiet.center + 0.028 * quiet.fit);
    expect(loud.rows[0][0]).toBeCloseTo(loud.center + (0.028 + 0.105) * loud.fit);
  });
  it("stereo-bloom wings close at both ends", () => {
    const g = centreGeometry(flat(1), { ...input, style: "stereo-bloom" });
    expect(g.rows[2][0]).toBeCloseTo(0);
    expect(g.rows[2][255]).toBeCloseTo(0, 5);
    expect(g.rows[2][128]).toBeGreaterThan(0.02);
  });
  it("reduced motion freezes silk's phase", () => {
    const a = centreGeometry(flat(0.5), { ...input, style: "silk", energy: 0.5, time: 1000, reduced: true });
    const b = centreGeometry(flat(0.5), { ...input, style: "silk", energy: 0.5, time: 0 });
    expect(Array.from(a.rows[1])).toEqual(Array.from(b.rows[1]));
  });
  it("non-finite bands do not leak NaN", () => {
    const g = centreGeometry([NaN, Infinity, 0.5], { ...input, style: "prism-frame" });
    expect(g.rows.every((r) => r.every(Number.isFinite))).toBe(true);
  });
  it("level applies the five-tap kernel", () => {
    expect(level(flat(1), 0.5)).toBeCloseTo(1);
    const spike = flat(0); spike[32] = 1;
    expect(level(spike, 32 / 63)).toBeCloseTo(3 / 9);
  });
  it("rows read back wrapping or clamped", () => {
    const row = [0, 1, 2, 3];
    expect(readRow(row, 0.875, true)).toBeCloseTo(1.5);
    expect(readRow(row, 1.5, false)).toBe(3);
    expect(readRow(row, -0.25, true)).toBeCloseTo(3);
  });
});

describe("halo ring and particles", () => {
  it("keeps the ring inside the view and above the disc", () => {
    const { radii, disc } = haloRing(flat(1), { intensity: 1.4, scale: 1.3, stroke: 4, flare: 1.5, energy: 1, bass: 1, pulse: 1 });
    expect(Math.max(...radii)).toBeLessThan(0.5);
    expect(Math.min(...radii)).toBeGreaterThan(disc);
  });
  it("puts the low bands at the bottom of the ring", () => {
    const low = flat(0); low[0] = 1; low[1] = 1; low[2] = 1;
    const { radii } = haloRing(low, { intensity: 1, scale: 1, stroke: 1, flare: 1, energy: 0, bass: 0, pulse: 0 });
    expect(radii[64]).toBeGreaterThan(radii[192]);
  });
  it.each([[0, 0], [0.5, 32], [1, 64]])("density %s gives %i particles", (d, n) => {
    expect(particles(d, 0, 0, 0, 1)).toHaveLength(n);
  });
  it("particles stay in -1..1 after long drift", () => {
    for (const q of particles(1, 1, 1, 1e7, 0.5)) {
      expect(Math.abs(q.x)).toBeLessThanOrEqual(1);
      expect(Math.abs(q.y)).toBeLessThanOrEqual(1);
    }
  });
});

describe("scene geometry", () => {
  const scenes = STYLES.filter((s) => ["particle-tide", "iris-drift", "bunny-radio", "signal-observatory", "listening-post",
    "tape-lab", "afterdeck", "water", "phosphor"].includes(s));
  const history = Array.from({ length: 48 }, () => new Float32Array(32).fill(0.5));
  const preset = (style: Preset["style"], extra: Partial<Preset> = {}): Preset =>
    ({ ...builtInPreset(style as never) ?? { name: "t", color: "#ff0000", intensity: 1, smoothing: 0.5, glow: 0.5 }, style, ...extra } as Preset);
  it.each(scenes)("%s builds finite segments within bounds", (style) => {
    const r = buildScene({ preset: preset(style), bands: flat(0.6), waveform: flat(0.2), reaction: react, time: 1000, aspect: 1.6, history });
    expect(r.count).toBeGreaterThan(10);
    expect(r.count).toBeLessThan(8000);
    expect(r.segments.length).toBe(r.count * SEGMENT);
    expect(r.segments.every(Number.isFinite)).toBe(true);
  });
  it.each(scenes)("%s keeps its shape when paused", (style) => {
    const a = buildScene({ preset: preset(style), bands: flat(0.5), waveform: flat(0), reaction: react, time: 1000, paused: true, history });
    const b = buildScene({ preset: preset(style), bands: flat(0.5), waveform: flat(0), reaction: react, time: 9000, paused: true, history });
    expect(a.segments).toEqual(b.segments);
  });
  it.each(["particle-tide", "bunny-radio", "signal-observatory"] as const)("%s with no particles builds fewer pieces", (style) => {
    const halo = { particles: 0 };
    const none = buildScene({ preset: preset(style, { halo }), bands: flat(0.5), waveform: flat(0), reaction: react, time: 0 });
    const some = buildScene({ preset: preset(style, { halo: { particles: 1 }, scene: { atmosphere: 1 } }), bands: flat(0.5), waveform: flat(0), reaction: react, time: 0 });
    expect(none.count).toBeLessThan(some.count);
  });
  it("a silent frame still draws the radar and reels but no contacts", () => {
    const quiet = { energy: 0, pulse: 0, bass: 0, mid: 0, high: 0 };
    const radar = buildScene({ preset: preset("listening-post"), bands: flat(0), waveform: flat(0), reaction: quiet, time: 0 });
    const loud = buildScene({ preset: preset("listening-post"), bands: flat(0.8), waveform: flat(0), reaction: quiet, time: 0 });
    expect(radar.count).toBeGreaterThan(100);
    expect(loud.count).toBeGreaterThan(radar.count);
    const tape = buildScene({ preset: preset("tape-lab"), bands: flat(0), waveform: flat(0), reaction: quiet, time: 0 });
    expect(tape.count).toBeGreaterThan(50);
  });
  it.each([[10, 5], [0.1, 0.3], [undefined, 1], [NaN, 1], [2, 2]])("aspect %s is treated as %s", (a, want) => {
    expect(clampAspect(a)).toBe(want);
  });
  it.each([["iris-drift", 0.13], ["bunny-radio", 0.18], ["signal-observatory", 0.15], ["water", 0.16]] as const)(
    "%s centre radius", (style, base) => {
      expect(centreRadius(style, 1, 0)).toBeCloseTo(base * 0.94);
      expect(centreRadius(style, 2, 1)).toBeCloseTo(base * 0.94 * 1.07 * 1.04);
    });
});

describe("the free centre", () => {
  const loud = { energy: 1, pulse: 1, bass: 1, mid: 1, high: 1 };
  const full = Array.from({ length: 48 }, () => new Float32Array(32).fill(0.9));
  const wave = Array.from({ length: 64 }, (_, i) => Math.sin(i / 3));
  // Distance from the origin to the nearest point of a segment.
  const reach = (x1: number, y1: number, x2: number, y2: number) => {
    const dx = x2 - x1, dy = y2 - y1;
    const t = dx * dx + dy * dy < 1e-12 ? 0 : Math.max(0, Math.min(1, -(x1 * dx + y1 * dy) / (dx * dx + dy * dy)));
    return [x1 + dx * t, y1 + dy * t];
  };
  const scenePresets = BUILT_IN_PRESETS.filter((p) => isSceneStyle(p.style));

  it.each(scenePresets.map((p) => [p.name, p] as const))("%s draws nothing over the artwork", (_name, p) => {
    for (const [aspect, time] of [[1, 0], [1.8, 4321], [0.6, 98765]]) {
      const r = buildScene({ preset: p, bands: flat(1), waveform: wave, reaction: loud, time, aspect, history: full,
        ripples: [{ x: 0, y: 0, age: 0.05, strength: 1 }, { x: 0.1, y: -0.05, age: 0.4, strength: 0.8 }] });
      expect(r.count).toBeGreaterThan(0);
      for (let i = 0; i < r.count * SEGMENT; i += SEGMENT) {
        const s = r.segments;
        const [x, y] = reach(s[i], s[i + 1], s[i + 2], s[i + 3]);
        const limit = r.center + 2 * s[i + 4] - 1e-4;
        if (p.style === "particle-tide") expect(Math.max(Math.abs(x), Math.abs(y))).toBeGreaterThanOrEqual(limit);
        else expect(Math.hypot(x, y)).toBeGreaterThanOrEqual(limit);
      }
    }
  });

  it("a frame with non-finite bands or waveform draws nothing", () => {
    for (const [bands, waveform] of [[[0.5, NaN, 0.5], flat(0)], [flat(0.5), [0, Infinity]]]) {
      const r = buildScene({ preset: scenePresets[0], bands, waveform, reaction: loud, time: 0 });
      expect(r.count).toBe(0);
    }
  });

  it("reuses the renderer's segment store between frames", () => {
    const into = new SegmentBuffer();
    const a = buildScene({ preset: scenePresets[0], bands: flat(0.5), waveform: flat(0), reaction: loud, time: 0, into });
    const store = into.data;
    const b = buildScene({ preset: scenePresets[0], bands: flat(0.5), waveform: flat(0), reaction: loud, time: 0, into });
    expect(b.count).toBe(a.count);
    expect(into.data).toBe(store);
  });
});
