import { describe, expect, it } from "vitest";
import type { Preset, Style } from "../presets";
import { emptyReaction } from "../reaction";
import { paintCanvas, type Draw } from "./canvas";
import { gaussianTaps, NATIVE_BLUR, type Surfaces } from "./glow";

interface Call { ctx: string; name: string; args: unknown[]; state: Record<string, unknown> }

/** 2D contexts that log every call with the properties in force, all into one list. */
function contexts() {
  const log: Call[] = [];
  const make = (ctx: string) => {
    const state: Record<string, unknown> = { shadowBlur: 0, globalAlpha: 1, globalCompositeOperation: "source-over" };
    const saved: Array<Record<string, unknown>> = [];
    const gradient = { addColorStop: () => undefined };
    const pen = new Proxy({} as Record<string, unknown>, {
      get(_t, name: string) {
        if (name === "createLinearGradient" || name === "createRadialGradient") return () => gradient;
        return (...args: unknown[]) => {
          if (name === "save") saved.push({ ...state });
          if (name === "restore") Object.assign(state, saved.pop());
          if (name === "setTransform") state.transform = args;
          log.push({ ctx, name, args, state: { ...state } });
        };
      },
      set(_t, name: string, value) { state[name] = value; return true; },
    });
    return { ctx: pen as unknown as Draw, source: { ctx } as unknown as CanvasImageSource };
  };
  const layers = [make("layer"), make("across"), make("down")];
  const asked: Array<[number, number, number]> = [];
  const surfaces = (ratio: number): Surfaces => ({
    ratio,
    get(index, w, h) { asked.push([index, w, h]); return layers[index] ?? null; },
  });
  return { main: make("main").ctx, surfaces, log, asked };
}

const preset = (style: Style, extra: Partial<Preset> = {}): Preset =>
  ({ name: "Test", style, color: "#ff0000", intensity: 1, smoothing: 0.5, glow: 0.5, ...extra });
const input = (p: Preset, w: number, h: number) => ({
  preset: p, w, h, bands: new Array(64).fill(0.8), waveform: new Array(64).fill(0.1), energy: 0.8,
  reaction: { ...emptyReaction(), energy: 0.8, bass: 1, pulse: 1 },
  colours: { color: "#ff0000", color2: "#0000ff", gradient: 0.5, burst: 0 }, time: 0, reduced: false, hollow: false,
});
const CENTRES = ["orbit", "silk", "prism-frame", "stereo-bloom"] as const;

describe("centrepiece glow", () => {
  // 380 px square: blur 2.85, built from copies; 800 px: blur 6, WebKit's own shadow.
  it.each(CENTRES.flatMap((style) => [[style, 380], [style, 800]] as const))(
    "%s at %i px strokes into one layer and composites it once with the glow",
    (style, size) => {
      const { main, surfaces, log } = contexts();
      const blur = 0.5 * size * 0.015;
      paintCanvas(main, input(preset(style, { halo: { particles: 0 } }), size, size), surfaces(1));
      const strokes = log.filter((c) => c.name === "stroke" || c.name === "fill");
      expect(strokes.filter((c) => c.ctx === "main").map((c) => c.name)).toEqual(["fill"]); // the centre cut only
      expect(strokes.filter((c) => c.ctx === "layer").every((c) => c.state.shadowBlur === 0)).toBe(true);
      const composite = log.filter((c) => c.ctx === "main" && c.name === "drawImage");
      const cut = log.findIndex((c) => c.ctx === "main" && c.state.globalCompositeOperation === "destination-out");
      expect(log.indexOf(composite[composite.length - 1])).toBeLessThan(cut);
      if (blur >= NATIVE_BLUR) {
        expect(composite).toHaveLength(1);
        expect(composite[0].state.shadowBlur).toBe(blur);
      } else {
        expect(composite.map((c) => (c.args[0] as { ctx: string }).ctx)).toEqual(["down", "layer"]);
        expect(composite.every((c) => c.state.shadowBlur === 0)).toBe(true);
        const copies = log.filter((c) => c.ctx === "across" && c.name === "drawImage");
        expect(copies.length).toBe(gaussianTaps(blur).length);
        expect(copies.every((c) => c.state.globalCompositeOperation === "lighter")).toBe(true);
      }
    },
  );

  it("without a glow no layer is made and nothing is composited", () => {
    const { main, surfaces, log, asked } = contexts();
    paintCanvas(main, input(preset("orbit", { glow: 0, halo: { particles: 0 } }), 380, 380), surfaces(1));
    expect(asked).toEqual([]);
    expect(log.filter((c) => c.ctx === "main" && c.name === "stroke")).toHaveLength(96 + 2);
  });

  // Anything drawn outside the layer would be lost: the largest, strongest looks on strips, columns and squares.
  const extreme = { intensity: 1.4, glow: 1, halo: { flare: 1.5, particles: 0 }, tuning: { stroke: 4, scale: 1.3 } } as Partial<Preset>;
  it.each(CENTRES.flatMap((style) => [[style, 668, 96, 1], [style, 96, 668, 1.5], [style, 420, 420, 1.5]] as const))(
    "%s on %ix%i at ratio %s stays inside its layer",
    (style, w, h, ratio) => {
      const { main, surfaces, log, asked } = contexts();
      paintCanvas(main, input(preset(style, extreme), w, h), surfaces(ratio));
      const [, bw, bh] = asked[0];
      expect(bw).toBeLessThanOrEqual(Math.round(w * ratio));
      expect(bh).toBeLessThanOrEqual(Math.round(h * ratio));
      let drawn = 0;
      for (const c of log.filter((k) => k.ctx === "layer" && ["moveTo", "lineTo", "arc"].includes(k.name))) {
        const [a, , , , e, f] = c.state.transform as number[];
        const [x, y, r = 0] = c.args as number[];
        const half = Number(c.state.lineWidth ?? 0) / 2 + r;
        expect(a * (x - half) + e).toBeGreaterThanOrEqual(-0.5);
        expect(a * (y - half) + f).toBeGreaterThanOrEqual(-0.5);
        expect(a * (x + half) + e).toBeLessThanOrEqual(bw + 0.5);
        expect(a * (y + half) + f).toBeLessThanOrEqual(bh + 0.5);
        drawn += 1;
      }
      expect(drawn).toBeGreaterThan(0);
    },
  );

  // The glow is worked on every pixel of the layer: it is cut to what the frame reaches, and still holds the glow.
  it.each(CENTRES)("%s's layer follows the drawing's reach and leaves room for the glow", (style) => {
    const sizes = [0.1, 0.9].map((level) => {
      const { main, surfaces, log, asked } = contexts();
      const blur = 0.5 * 800 * 0.015;
      paintCanvas(main, { ...input(preset(style, { halo: { particles: 0 } }), 800, 800), bands: new Array(64).fill(level) }, surfaces(1));
      const [, bw, bh] = asked[0];
      for (const c of log.filter((k) => k.ctx === "layer" && ["moveTo", "lineTo"].includes(k.name))) {
        const [, , , , e, f] = c.state.transform as number[];
        const [x, y] = c.args as number[];
        const room = Number(c.state.lineWidth ?? 0) / 2 + 1.5 * blur;
        expect(x + e).toBeGreaterThanOrEqual(room);
        expect(y + f).toBeGreaterThanOrEqual(room);
        expect(x + e).toBeLessThanOrEqual(bw - room);
        expect(y + f).toBeLessThanOrEqual(bh - room);
      }
      return bw * bh;
    });
    expect(sizes[0]).toBeLessThan(sizes[1]);
    expect(sizes[1]).toBeLessThan((800 * 1.1) ** 2);
  });

  // A shadow blurred by under 4 px costs the canvas several milliseconds on a strip of bars.
  it.each([
    ["spectrum", 0.1, "fill", true], ["mirrored", 0.2, "fill", true], ["spectrum", 0.25, "fill", false],
    ["capsule", 0, "fill", false], ["waveform", 0.15, "stroke", true], ["waveform", 0.5, "stroke", false],
  ] as const)("%s with glow %s draws its %s on a layer glowing by copies: %s", (style, glow, call, layered) => {
    const { main, surfaces, log } = contexts();
    paintCanvas(main, input(preset(style, { glow }), 668, 96), surfaces(1));
    const drawn = log.filter((c) => c.name === call);
    expect(drawn).toHaveLength(1);
    expect(drawn[0].ctx).toBe(layered ? "layer" : "main");
    expect(drawn[0].state.shadowBlur).toBe(layered ? 0 : glow * 18);
    const composite = log.filter((c) => c.ctx === "main" && c.name === "drawImage");
    expect(composite.map((c) => (c.args[0] as { ctx: string }).ctx)).toEqual(layered ? ["down", "layer"] : []);
    if (layered) expect(log.filter((c) => c.ctx === "across" && c.name === "drawImage")).toHaveLength(gaussianTaps(glow * 18).length);
  });

  it.each([[0.5, 1], [0, 0]] as const)("neon with glow %s strokes its lines on a layer and composites %i glow", (glow, layers) => {
    const { main, surfaces, log } = contexts();
    paintCanvas(main, input(preset("neon", { glow }), 668, 96), surfaces(1));
    const strokes = log.filter((c) => c.name === "stroke");
    expect(strokes).toHaveLength(4);
    expect(strokes.every((c) => c.ctx === (layers ? "layer" : "main"))).toBe(true);
    if (layers) expect(strokes.every((c) => c.state.shadowBlur === 0)).toBe(true);
    const composite = log.filter((c) => c.ctx === "main" && c.name === "drawImage");
    expect(composite).toHaveLength(layers);
    if (layers) expect(composite[0].state.shadowBlur).toBe(glow * 18);
  });

  it.each([1, 2.85, 3.9])("the copies for blur %s weigh like a shadow's Gaussian (sigma = blur / 2)", (blur) => {
    const taps = gaussianTaps(blur);
    const r = (taps.length - 1) / 2;
    expect(taps.reduce((a, b) => a + b, 0)).toBeCloseTo(1, 9);
    const variance = taps.reduce((sum, v, k) => sum + v * (k - r) ** 2, 0);
    expect(Math.sqrt(variance)).toBeCloseTo(blur / 2, 1);
  });
});
