import { describe, expect, it } from "vitest";
import { addProfile, BarGlow, kernelOf, measureFill, measureKernel, snapEdge, type GlowBar, type GlowKernel } from "./barGlow";
import type { Preset } from "../presets";
import { emptyReaction } from "../reaction";
import { canvasMemo, paintCanvas, type Draw } from "./canvas";
import { gaussianTaps, type Surface, type Surfaces } from "./glow";

const kernel = (blur = 4.5, snap = { x: 0, y: 0 }) => kernelOf(gaussianTaps(blur), blur, snap);

/** The blur of [lo, hi] at a pixel the long way: each pixel's coverage times its tap. */
function direct(k: GlowKernel, lo: number, hi: number, p: number): number {
  let sum = 0;
  for (let q = Math.floor(lo) - 1; q <= Math.ceil(hi) + 1; q += 1) {
    const cover = Math.max(0, Math.min(hi, q + 1) - Math.max(lo, q));
    const d = p - q;
    if (Math.abs(d) <= k.r) sum += cover * k.taps[d + k.r];
  }
  return sum;
}

describe("bar glow profile", () => {
  it.each([
    [10, 30], [10.25, 29.6], [3.4, 3.9], [7, 8], [0.5, 2.5], [12.99, 13.01],
  ])("the blur of [%s, %s] is each pixel's coverage times its tap", (lo, hi) => {
    const k = kernel();
    const out = new Float64Array(60);
    addProfile(k, lo, hi, -10, 60, out);
    for (let i = 0; i < 60; i += 1) expect(out[i]).toBeCloseTo(direct(k, lo, hi, i - 10), 12);
  });

  it("adds to what is there, at an offset, and leaves the rest alone", () => {
    const k = kernel();
    const out = new Float64Array(40).fill(0.5);
    addProfile(k, 5, 9, 0, 20, out, 10);
    expect(out[9]).toBe(0.5);
    expect(out[30]).toBe(0.5);
    expect(out[10 + 7]).toBeCloseTo(0.5 + direct(k, 5, 9, 7), 12);
    // An empty or reversed span adds nothing.
    const before = [...out];
    addProfile(k, 9, 9, 0, 20, out);
    addProfile(k, 9, 5, 0, 20, out);
    expect([...out]).toEqual(before);
  });

  it.each([[3.1, 0, 3.1], [3.1, 4, 3], [3.2, 4, 3.25], [3.6, 4, 3.5], [3.9, 4, 4]])("edge %s snapped to 1/%s lies at %s", (v, q, at) => {
    expect(snapEdge(v, q)).toBe(at);
  });
});

/** A canvas picture context: createImageData, putImageData and clearRect (device pixels) on one RGBA array of the canvas's size. */
function picture(width: number, height: number) {
  const data = new Uint8ClampedArray(width * height * 4);
  const puts: number[][] = [];
  const ctx = {
    clearRect: (x: number, y: number, w: number, h: number) => {
      for (let r = Math.max(0, y); r < Math.min(height, y + h); r += 1) data.fill(0, 4 * (r * width + Math.max(0, x)), 4 * (r * width + Math.min(width, x + w)));
    },
    createImageData: (w: number, h: number) => ({ width: w, height: h, data: new Uint8ClampedArray(w * h * 4) }),
    putImageData: (img: ImageData, dx: number, dy: number, x: number, y: number, w: number, h: number) => {
      puts.push([dx, dy, x, y, w, h]);
      for (let r = y; r < y + h; r += 1) for (let c = x; c < x + w; c += 1) for (let ch = 0; ch < 4; ch += 1) {
        data[4 * (r * width + c) + ch] = img.data[4 * (r * width + c) + ch];
      }
    },
  } as unknown as Draw;
  return { ctx, data, puts };
}

/** The glow the long way: the bars' coverage on every pixel (beyond the canvas too), blurred across and then down. */
function blurred(k: GlowKernel, bars: readonly GlowBar[], width: number, height: number): Float64Array {
  const m = k.r + 8;
  const w = width + 2 * m; const h = height + 2 * m;
  const mask = new Float64Array(w * h);
  for (const bar of bars) for (let y = 0; y < h; y += 1) for (let x = 0; x < w; x += 1) {
    const cx = Math.max(0, Math.min(bar.x1, x - m + 1) - Math.max(bar.x0, x - m));
    let cy = 0;
    for (let s = 0; s < bar.spans.length; s += 2) cy += Math.max(0, Math.min(bar.spans[s + 1], y - m + 1) - Math.max(bar.spans[s], y - m));
    mask[y * w + x] += cx * cy;
  }
  const pass = (from: Float64Array, across: boolean) => {
    const to = new Float64Array(w * h);
    for (let y = 0; y < h; y += 1) for (let x = 0; x < w; x += 1) {
      let sum = 0;
      for (let d = -k.r; d <= k.r; d += 1) {
        const qx = across ? x - d : x; const qy = across ? y : y - d;
        if (qx >= 0 && qx < w && qy >= 0 && qy < h) sum += from[qy * w + qx] * k.taps[d + k.r];
      }
      to[y * w + x] = sum;
    }
    return to;
  };
  const all = pass(pass(mask, true), false);
  const out = new Float64Array(width * height);
  for (let y = 0; y < height; y += 1) for (let x = 0; x < width; x += 1) out[y * width + x] = all[(y + m) * w + x + m];
  return out;
}

describe("bar glow picture", () => {
  const W = 90; const H = 60;
  // Bars close enough that their glows overlap, one cut at the canvas's edge, a segmented one and a sliver.
  const frames: GlowBar[][] = [
    [{ x0: 5.3, x1: 12.9, spans: [8.25, 34] }, { x0: 17.1, x1: 24.7, spans: [20.5, 34] }, { x0: 29, x1: 36.5, spans: [33.75, 34] },
      { x0: 41.2, x1: 48.8, spans: [10, 13.5, 16, 19.5, 22, 25.5] }, { x0: 84.4, x1: 92, spans: [-3, 30.25] }],
    [{ x0: 5.3, x1: 12.9, spans: [25, 34] }, { x0: 60.6, x1: 61.4, spans: [2.5, 37.75] }],
  ];
  const box = { x: 0, y: 0, w: W, h: H };

  it("is the sum of the bars' own blurs, frame after frame, in the glow's colour", () => {
    const k = kernel(4.5);
    const { ctx, data } = picture(W, H);
    const glow = new BarGlow();
    for (const bars of frames) {
      expect(glow.paint(ctx, W, H, box, bars, k, "#ffb878")).toBe(true);
      const want = blurred(k, bars, W, H);
      for (let i = 0; i < W * H; i += 1) {
        expect(Math.abs(data[4 * i + 3] - Math.round(Math.min(1, want[i]) * 255))).toBeLessThanOrEqual(1);
        if (data[4 * i + 3] > 0) expect([...data.subarray(4 * i, 4 * i + 3)]).toEqual([0xff, 0xb8, 0x78]);
      }
    }
  });

  it("writes only its box", () => {
    const k = kernel(6);
    const { ctx, data, puts } = picture(W, H);
    new BarGlow().paint(ctx, W, H, { x: 10, y: 5, w: 30, h: 20 }, frames[0], k, "#ffffff");
    expect(puts).toEqual([[0, 0, 10, 5, 30, 20]]);
    const want = blurred(k, frames[0], W, H);
    for (let y = 0; y < H; y += 1) for (let x = 0; x < W; x += 1) {
      const inside = x >= 10 && x < 40 && y >= 5 && y < 25;
      const got = data[4 * (y * W + x) + 3];
      if (inside) expect(Math.abs(got - Math.round(Math.min(1, want[y * W + x]) * 255))).toBeLessThanOrEqual(1);
      else expect(got).toBe(0);
    }
  });

  it("with the bars and the edge fade, is the glow under each bar's uncovered share, faded towards the edges", () => {
    const k = kernel(4.5);
    const fade = { x: 0.08, y: 0.12 };
    const glow = picture(W, H);
    new BarGlow().paint(glow.ctx, W, H, box, frames[0], k, "#ffb878");
    const whole = picture(W, H);
    new BarGlow().paint(whole.ctx, W, H, box, frames[0], k, "#ffb878", undefined, { fill: frames[0], fade });
    // A fill over the glow, then masks opaque at the border and clear from 8% of the width (12% of the height) in.
    const kept = (i: number, n: number, edge: number) => {
      const t = (i + 0.5) / n;
      return 1 - Math.max(0, Math.min(1, t < edge ? 1 - t / edge : t > 1 - edge ? (t - 1 + edge) / edge : 0));
    };
    for (let y = 0; y < H; y += 1) for (let x = 0; x < W; x += 1) {
      let cover = 0;
      for (const bar of frames[0]) for (let s = 0; s < bar.spans.length; s += 2) {
        cover += Math.max(0, Math.min(bar.x1, x + 1) - Math.max(bar.x0, x)) * Math.max(0, Math.min(bar.spans[s + 1], y + 1) - Math.max(bar.spans[s], y));
      }
      // The slivers a fill rounds off or up.
      if (cover > 0 && (cover * 255 < 8 || cover * 255 > 247)) continue;
      const g = glow.data[4 * (y * W + x) + 3];
      const want = (g + (255 - g) * cover) * kept(x, W, fade.x) * kept(y, H, fade.y);
      expect(Math.abs(whole.data[4 * (y * W + x) + 3] - want)).toBeLessThanOrEqual(2);
    }
    // A bar's inside is the colour itself, and the border column all but clear.
    expect([...whole.data.subarray(4 * (20 * W + 9), 4 * (20 * W + 9) + 4)]).toEqual([0xff, 0xb8, 0x78, 255]);
    for (let y = 0; y < H; y += 1) expect(whole.data[4 * (y * W + W - 1) + 3]).toBeLessThanOrEqual(20);
  });

  it("answers false when the canvas gives no picture buffer, and puts nothing for an empty box", () => {
    const none = { createImageData: () => null, putImageData: () => { throw new Error("put"); } } as unknown as Draw;
    expect(new BarGlow().paint(none, W, H, box, frames[0], kernel(), "#ffffff")).toBe(false);
    const { ctx, puts } = picture(W, H);
    expect(new BarGlow().paint(ctx, W, H, { x: 3, y: 3, w: 0, h: 10 }, frames[0], kernel(), "#ffffff")).toBe(true);
    expect(puts).toEqual([]);
  });
});

/**
 * A probe canvas that shadows as a canvas does with a given kernel: coverage across in proportion, down sampled at
 * `rows` points a pixel (0: in proportion), read back as 8-bit alpha. Only the half-plane of the probe is modelled.
 */
function probe(k: GlowKernel, rows: number, readable = true) {
  let offset = { x: 0, y: 0 };
  let shape: number[] = [];
  let shown: Float64Array = new Float64Array(0);
  let size = 0;
  const pen = new Proxy({} as Record<string, unknown>, {
    get(_t, name: string) {
      if (name === "rect") return (x: number, y: number, w: number, h: number) => shape.push(x, y, w, h);
      if (name === "beginPath") return () => { shape = []; };
      if (name === "clearRect") return (_x: number, _y: number, w: number) => { size = w; shown = new Float64Array(size * size); offset = { x: 0, y: 0 }; };
      if (name === "fill") return () => {
        // The first rectangle is the half-plane; its near edge, moved by the shadow's offset, lands in the probe.
        const [x, y] = shape;
        const across = offset.x !== 0;
        const edge = across ? x + offset.x : y + offset.y;
        const snapped = across ? edge : rows > 0 ? Math.round(edge * rows) / rows : edge;
        for (let i = 0; i < size; i += 1) {
          const v = direct(k, snapped, snapped + 200, i);
          for (let j = 0; j < size; j += 1) shown[across ? j * size + i : i * size + j] = v;
        }
      };
      if (name === "getImageData") return (x: number, y: number, w: number, h: number) => {
        if (!readable) return undefined;
        const data = new Uint8ClampedArray(4 * w * h);
        for (let r = 0; r < h; r += 1) for (let c = 0; c < w; c += 1) data[4 * (r * w + c) + 3] = Math.round(shown[(y + r) * size + x + c] * 255);
        return { data };
      };
      return () => undefined;
    },
    set(_t, name: string, value) {
      if (name === "shadowOffsetX") offset = { ...offset, x: value as number };
      if (name === "shadowOffsetY") offset = { ...offset, y: value as number };
      return true;
    },
  });
  return { ctx: pen as unknown as Draw, source: {} as CanvasImageSource };
}

describe("bar glow kernel measured on the canvas", () => {
  it.each([[4.5, 4], [9, 4], [18, 0]])("blur %s with rows sampled %s a pixel gives back the canvas's taps", (blur, rows) => {
    const truth = kernel(blur);
    const got = measureKernel(probe(truth, rows), blur);
    expect(got).not.toBeNull();
    expect(got?.snap).toEqual({ x: 0, y: rows });
    // The taps, read through 8-bit alpha, cut to those that count.
    const m = got as GlowKernel;
    for (let d = -truth.r; d <= truth.r; d += 1) {
      const tap = Math.abs(d) <= m.r ? m.taps[d + m.r] : 0;
      expect(Math.abs(tap - truth.taps[d + truth.r])).toBeLessThan(1.5 / 255);
    }
    expect(m.cumulative[m.cumulative.length - 1]).toBeCloseTo(1, 9);
  });

  it("is null when the canvas cannot be read back or covers cut rows in a way it does not model", () => {
    expect(measureKernel(probe(kernel(), 0, false), 4.5)).toBeNull();
    expect(measureKernel(probe(kernel(), 2), 4.5)).toBeNull();
  });
});

/** A 3 x 3 probe that fills as a canvas does: coverage across in proportion, down sampled at `rows` points a pixel. */
function fillProbe(rows: number, readable = true): Surface {
  let shape: number[] = [];
  let alpha = 0;
  const snap = (v: number) => (rows > 0 ? Math.round(v * rows) / rows : v);
  const pen = new Proxy({} as Record<string, unknown>, {
    get(_t, name: string) {
      if (name === "beginPath") return () => { shape = []; };
      if (name === "rect") return (x: number, y: number, w: number, h: number) => shape.push(x, y, w, h);
      if (name === "fill") return () => {
        const [x, y, w, h] = shape;
        const across = Math.max(0, Math.min(x + w, 2) - Math.max(x, 1));
        const down = Math.max(0, Math.min(snap(y + h), 2) - Math.max(snap(y), 1));
        alpha = Math.round(across * down * 255);
      };
      if (name === "getImageData") return () => (readable ? { data: new Uint8ClampedArray([255, 255, 255, alpha]) } : undefined);
      return () => undefined;
    },
    set: () => true,
  });
  return { ctx: pen as unknown as Draw, source: {} as CanvasImageSource };
}

describe("bar fill measured on the canvas", () => {
  it.each([[4, { x: 0, y: 4 }], [0, { x: 0, y: 0 }], [2, null]] as const)("rows sampled %s a pixel read back as %j", (rows, snap) => {
    expect(measureFill(fillProbe(rows))).toEqual(snap);
  });

  it("is null when the canvas cannot be read back", () => {
    expect(measureFill(fillProbe(4, false))).toBeNull();
  });
});

describe("bar styles glowing from script", () => {
  /** The main canvas: pictures as picture() keeps them, every other call logged with the shadow blur then. */
  function main(width: number, height: number) {
    const pic = picture(width, height);
    const log: Array<{ name: string; blur: number; args: unknown[] }> = [];
    let blur = 0;
    const ctx = new Proxy({} as Record<string, unknown>, {
      get(_t, name: string) {
        if (name === "createLinearGradient") return () => ({ addColorStop: () => undefined });
        const own = (pic.ctx as unknown as Record<string, (...a: unknown[]) => unknown>)[name];
        return (...args: unknown[]) => { log.push({ name, blur, args }); return own?.(...args); };
      },
      set(_t, name: string, value) { if (name === "shadowBlur") blur = value as number; return true; },
    });
    return { ctx: ctx as unknown as Draw, log, data: pic.data };
  }
  const preset = (style: Preset["style"], glow: number): Preset => ({ name: "Test", style, color: "#ffb878", intensity: 1, smoothing: 0.5, glow });
  const input = (p: Preset) => ({
    preset: p, w: 668, h: 96, bands: new Array(64).fill(0.6), waveform: new Array(64).fill(0), energy: 0.6,
    reaction: emptyReaction(), colours: { color: "#ffb878", color2: "#64d9ff", gradient: 0.5, burst: 0 }, time: 0,
    reduced: false, hollow: false,
  });
  const surfaces = (readable: boolean, fills = readable): Surfaces => {
    const probes: Surface[] = [];
    return {
      ratio: 1,
      get: (index, w) => (index !== 3 ? null : w === 3 ? (probes[1] ??= fillProbe(4, fills)) : (probes[0] ??= probe(kernel(4.5), 4, readable))),
    };
  };

  // Bars in the glow's own colour (no gradient) go into the glow's picture with the edge fade, where the canvas's
  // fill can be read; else the canvas fills and fades them.
  it.each([[true, true], [false, false]])("bars in the glow's colour on a canvas whose fill reads back (%s) are put whole: %s", (fills, whole) => {
    const { ctx, log, data } = main(668, 96);
    const solid = { ...input(preset("spectrum", 0.25)), colours: { color: "#ffb878", color2: "#64d9ff", gradient: 0, burst: 0 } };
    paintCanvas(ctx, solid, surfaces(true, fills), canvasMemo());
    expect(log.filter((c) => c.name === "putImageData")).toHaveLength(1);
    expect(log.filter((c) => c.name === "fill").length).toBe(whole ? 0 : 1);
    expect(log.filter((c) => c.name === "fillRect").length > 0).toBe(!whole);
    if (whole) {
      // A bar's middle is the colour itself; the canvas's border is clear.
      const mid = 4 * (70 * 668 + 334);
      const bar = [...data.subarray(mid - 40, mid + 40)].filter((_, i) => i % 4 === 3);
      expect(Math.max(...bar)).toBe(255);
      for (let y = 0; y < 96; y += 1) expect(data[4 * (y * 668) + 3]).toBeLessThanOrEqual(20);
    }
  });

  it.each([
    ["spectrum", 0.25, true, true], ["mirrored", 0.5, true, true], ["segmented", 0.25, true, true],
    ["capsule", 0.25, true, false], ["spectrum", 0.25, false, false], ["spectrum", 0, true, false],
  ] as const)("%s with glow %s on a readable canvas (%s) puts its glow from script: %s", (style, glow, readable, scripted) => {
    const { ctx, log, data } = main(668, 96);
    paintCanvas(ctx, input(preset(style, glow)), surfaces(readable), canvasMemo());
    const fills = log.filter((c) => c.name === "fill");
    expect(fills).toHaveLength(1);
    const put = log.findIndex((c) => c.name === "putImageData");
    if (scripted) {
      expect(fills[0].blur).toBe(0);
      expect(put).toBeGreaterThanOrEqual(0);
      expect(put).toBeLessThan(log.indexOf(fills[0]));
      expect(data.some((v, i) => i % 4 === 3 && v > 0)).toBe(true);
    } else {
      expect(fills[0].blur).toBe(glow * 18);
      expect(put).toBe(-1);
    }
  });

  // The glow replaces its box, so a frame clears only what the last one drew outside it: nothing of a louder frame
  // may stay behind, and the new box is not cleared before it is put.
  it.each([["spectrum", 1, 0.05], ["segmented", 0.9, 0.2], ["mirrored", 0.1, 0.8], ["spectrum", 0.3, 0.3]] as const)(
    "%s going from level %s to %s leaves the picture a blank canvas would show", (style, from, to) => {
      const frame = (level: number) => ({ ...input(preset(style, 0.25)), bands: new Array(64).fill(level) });
      const memo = canvasMemo();
      const { ctx, log, data } = main(668, 96);
      paintCanvas(ctx, frame(from), surfaces(true), memo);
      const first = memo.box!;
      log.length = 0;
      paintCanvas(ctx, frame(to), surfaces(true), memo);
      const fresh = main(668, 96);
      paintCanvas(fresh.ctx, frame(to), surfaces(true), canvasMemo());
      expect(data).toEqual(fresh.data);
      const put = log.findIndex((c) => c.name === "putImageData");
      const clears = log.slice(0, put).filter((c) => c.name === "clearRect").map((c) => c.args as number[]);
      const now = memo.box!;
      const inside = first.y >= now.y && first.y + first.h <= now.y + now.h && first.x >= now.x && first.x + first.w <= now.x + now.w;
      expect(clears.length > 0).toBe(!inside);
      for (const [x, y, w, h] of clears) expect(x >= now.x + now.w || x + w <= now.x || y >= now.y + now.h || y + h <= now.y).toBe(true);
    });
});
