import { describe, expect, it } from "vitest";
import { STYLES, type Preset, type Style } from "../presets";
import { emptyReaction } from "../reaction";
import { centreGeometry } from "./geometry";
import { ScenePainterGL } from "./gpuScene";
import { glowReach, passArea, ShaderPainter } from "./shader";
import { RING_SIDES, styleFragment } from "./shaderProgram";

/** A WebGL2 context that records every call with its arguments; shader sources can be made to fail. */
function recordingGl(opts: { failIf?: RegExp; lost?: () => boolean } = {}) {
  const calls: Array<[string, unknown[]]> = [];
  const sources = new Map<object, string>();
  let id = 0;
  const gl: Record<string, unknown> = new Proxy({}, {
    get(_t, key: string) {
      if (key === "NO_ERROR") return 0;
      if (/^[A-Z_0-9]+$/.test(key)) return key;
      return (...args: unknown[]) => {
        calls.push([key, args]);
        if (key.startsWith("create")) return { kind: key, id: (id += 1) };
        if (key === "shaderSource") sources.set(args[0] as object, args[1] as string);
        if (key === "getShaderParameter") return !(opts.failIf?.test(sources.get(args[0] as object) ?? "") ?? false);
        if (key === "getProgramParameter") return true;
        if (key === "getShaderInfoLog") return "ERROR: 0:1: nope";
        if (key === "getError") return 0;
        if (key === "isContextLost") return opts.lost?.() ?? false;
        if (key === "getUniformLocation") return { uniform: args[1] };
        return undefined;
      };
    },
  });
  const canvas = { width: 0, height: 0, getContext: () => gl } as unknown as HTMLCanvasElement;
  const named = (name: string) => calls.filter(([k]) => k === name).map(([, a]) => a);
  return { canvas, calls, named, reset: () => calls.splice(0) };
}

const preset = (style: Style, extra: Partial<Preset> = {}): Preset =>
  ({ name: "Test", style, color: "#ff0000", intensity: 1, smoothing: 0.5, glow: 0.5, ...extra });
const input = (p: Preset, time = 0) => ({
  preset: p, w: 300, h: 200, bands: new Array(64).fill(0.5), waveform: new Array(64).fill(0.1), energy: 0.5,
  reaction: { ...emptyReaction(), energy: 0.5 }, colours: { color: "#ff0000", color2: "#0000ff", gradient: 0.5, burst: 0 },
  time, reduced: false, hollow: false,
});
const px = { width: 300, height: 200, ratio: 1 };
const none = { particles: 0 } as Preset["halo"];

describe("shader renderer", () => {
  it("compiles each style's own program once, when the style is first drawn", () => {
    const r = recordingGl();
    const painter = new ShaderPainter(r.canvas);
    const fragments = () => r.named("shaderSource").map(([, src]) => src as string).filter((s) => s.includes("outColor = acc"));
    expect(fragments()).toEqual([]);
    painter.paint(input(preset("spectrum")), px);
    painter.paint(input(preset("spectrum")), px);
    painter.paint(input(preset("orbit", { halo: none })), px);
    painter.paint(input(preset("spectrum")), px);
    expect(fragments()).toEqual([styleFragment(STYLES.indexOf("spectrum")), styleFragment(STYLES.indexOf("orbit"))]);
  });

  it("sends only the uniforms that changed since the program's last draw", () => {
    const r = recordingGl();
    const painter = new ShaderPainter(r.canvas);
    painter.paint(input(preset("neon"), 1000), px);
    const first = r.named("uniform1f").length + r.named("uniform2f").length + r.named("uniform3f").length + r.named("uniform1i").length;
    expect(first).toBeGreaterThan(10);
    r.reset();
    painter.paint(input(preset("neon"), 1040), px);
    const sent = [...r.named("uniform1f"), ...r.named("uniform2f"), ...r.named("uniform3f"), ...r.named("uniform1i")];
    expect(sent.map(([at]) => (at as { uniform: string }).uniform)).toEqual(["u_time"]);
    // A program rebuilt after a lost context holds nothing: everything is sent again.
    painter.drop();
    painter.rebuild();
    r.reset();
    painter.paint(input(preset("neon"), 1040), px);
    expect(r.named("uniform1f").length + r.named("uniform2f").length + r.named("uniform3f").length + r.named("uniform1i").length).toBe(first);
  });

  it.each([
    ["spectrum", [0, 0, 0, 64, 1], 0],
    ["neon", [0, 0, 0, 64, 1], 0],
    ["waveform", [0, 0, 1, 64, 1], 256],
    ["halo", [0, 0, 0, 256, 1], 0],
    ["orbit", [0, 0, 2, 256, 5], 512],
    ["stereo-bloom", [0, 0, 2, 256, 5], 512],
  ] as const)("%s uploads only the audio rows it reads", (style, box, offset) => {
    const r = recordingGl();
    new ShaderPainter(r.canvas).paint(input(preset(style, { halo: none })), px);
    const [upload] = r.named("texSubImage2D");
    expect(upload.slice(1, 6)).toEqual(box);
    expect(upload[9]).toBe(offset);
    const data = upload[8] as Float32Array;
    expect(data.length - offset).toBeGreaterThanOrEqual(box[3] * box[4]);
    if (style === "waveform") expect(data[256]).toBeCloseTo(0.1);
    if (style === "spectrum") expect(data[63]).toBe(0.5);
  });

  it("blends only when particles are drawn under the style's pass", () => {
    const r = recordingGl();
    const painter = new ShaderPainter(r.canvas);
    painter.paint(input(preset("orbit", { halo: { center: "artwork", rim: "palette", particles: 1, flare: 1 } }), 5000), px);
    expect(r.named("drawArrays")).toEqual([["POINTS", 0, expect.any(Number)], ["TRIANGLE_STRIP", 0, 4 * (RING_SIDES + 1) + 2]]);
    expect(r.calls.some(([k, a]) => k === "enable" && a[0] === "BLEND")).toBe(true);
    r.reset();
    painter.paint(input(preset("spectrum")), px);
    expect(r.named("drawArrays")).toEqual([["TRIANGLES", 0, 6]]);
    expect(r.calls.some(([k, a]) => k === "disable" && a[0] === "BLEND")).toBe(true);
    // Every painted frame starts from a cleared buffer either way.
    expect(r.named("clear")).toHaveLength(1);
  });

  it("uploads a frame's data before it clears the buffer, in both GPU painters", () => {
    // Under llvmpipe an upload after the clear flushes the queued clear: one more rasteriser pass a frame.
    const before = (calls: Array<[string, unknown[]]>, upload: string) => {
      const at = (name: string) => calls.findIndex(([k]) => k === name);
      return at(upload) >= 0 && at(upload) < at("clear");
    };
    const r = recordingGl();
    new ShaderPainter(r.canvas).paint(input(preset("orbit", { halo: { center: "artwork", rim: "palette", particles: 1, flare: 1 } }), 5000), px);
    expect(before(r.calls, "texSubImage2D")).toBe(true);
    expect(before(r.calls, "bufferSubData")).toBe(true);
    const s = recordingGl();
    new ScenePainterGL(s.canvas).paint(new Float32Array(16), 2, { color: "#ff0000", color2: "#0000ff" }, 0.5, 300, 200, px);
    expect(before(s.calls, "bufferSubData")).toBe(true);
    expect(s.named("drawArraysInstanced")).toHaveLength(1);
  });

  it("a style whose program fails throws, so the visualizer falls back; a lost context compiles nothing", () => {
    const r = recordingGl({ failIf: /#define STYLE 8\n/ });
    const painter = new ShaderPainter(r.canvas);
    expect(() => painter.paint(input(preset("spectrum")), px)).not.toThrow();
    expect(() => painter.paint(input(preset("orbit", { halo: none })), px)).toThrow("ERROR: 0:1: nope");
    let lost = false;
    const l = recordingGl({ lost: () => lost });
    const quiet = new ShaderPainter(l.canvas);
    lost = true;
    l.reset();
    expect(quiet.paint(input(preset("spectrum")), px)).toEqual({});
    expect(l.named("createShader")).toEqual([]);
  });
});

describe("the area a style's pass covers", () => {
  // The fragment program's glow at a distance past a stroke, as an 8-bit channel would store it.
  const stored = (strength: number, radius: number, past: number) =>
    radius <= 0 ? 0 : Math.round(255 * strength * Math.exp(-Math.max(0, past) / Math.max(1, radius * 0.45)));
  const w = 380, h = 300, s = 300;

  it.each([
    ["orbit", 0.5, 0.0046], ["silk", 0.34 * 5, 0.0038 * 0.65], ["prism-frame", 0.34 * 5, 0.0038], ["stereo-bloom", 0.34 * 5, 0.0021],
  ] as const)("%s: nothing past the area's edge survives rounding, nothing inside the cut centre is covered", (style, strength, width) => {
    let split = 0;
    for (const glow of [0, 0.5, 1.5]) {
      for (const level of [0, 0.6, 1]) {
        const g = centreGeometry(new Array(64).fill(level), {
          style, intensity: 1.2, scale: 1, stroke: 1.4, flare: 1, energy: level, bass: level, pulse: level, time: 900, reduced: false,
        });
        const reach = Math.max(...(style === "orbit" ? [g.rows[0]] : g.rows).flatMap((row) => [...row].map(Math.abs)));
        const [inner, outer, high, end] = passArea({ style, w, h, stroke: 1.4, glow, pulse: level, hollow: false, disc: g.center, reach });
        const R = g.center * s;
        const stroke = (style === "orbit" ? Math.max(1, width * s * 1.4) : Math.max(0.6, width * s * 1.4)) / 2;
        expect(inner).toBeLessThanOrEqual(style === "stereo-bloom" ? R + 0.018 * s : R);
        const edge = style === "stereo-bloom" ? high : outer;
        expect(stored(strength, glow * s * 0.015, edge - reach * s - stroke)).toBe(0);
        // Orbit's faint circle lies in the rays' band or in a band of its own beyond it.
        const circle = R + 0.135 * s;
        if (style === "orbit") expect(outer > circle + 1 || (outer < high && high < circle - 1 && end > circle + 1)).toBe(true);
        if (style === "orbit" && high > 0) split += 1;
        if (style === "stereo-bloom") expect(outer).toBeGreaterThanOrEqual(s * 0.455);
      }
    }
    if (style === "orbit") expect(split).toBeGreaterThan(0);
  });

  it("orbit: the circle's band and the rays' band never overlap, however near the rays come", () => {
    let split = 0;
    for (let reach = 0.25; reach < 0.34; reach += 0.0005) {
      const [, rays, low, high] = passArea({ style: "orbit", w, h, stroke: 1.4, glow: 0.5, pulse: 0, hollow: false, disc: 0.2, reach });
      if (high === 0) continue;
      split += 1;
      // Polygons: corners past their outer circle, edges inside their inner one.
      expect(low * Math.cos(Math.PI / RING_SIDES) ** 2).toBeGreaterThan(rays);
    }
    expect(split).toBeGreaterThan(10);
  });

  it("halo: the outer rim's glow ends inside the area; a hollow centre is left out, a filled disc is not", () => {
    const base = { style: "halo", w, h, stroke: 1, glow: 1, pulse: 1, disc: 0.2, reach: 0.3 };
    const [inner, outer] = passArea({ ...base, hollow: true });
    expect(inner).toBeLessThan(0.2 * s);
    expect(inner).toBeGreaterThan(0.2 * s - 2);
    expect(stored(0.6, Math.min(22, 0.025 * s), outer - 0.3 * s - 4 * 0.0035 * 1.4 * s)).toBe(0);
    expect(passArea({ ...base, hollow: false })[0]).toBe(0);
  });

  const classic = (style: string, values: number[], extra: { glow?: number; scale?: number } = {}) =>
    passArea({ style, w: 600, h: 100, stroke: 1, glow: extra.glow ?? 0, pulse: 0, hollow: false, disc: 0, reach: 0, scale: extra.scale ?? 1, intensity: 1, values });
  const wave = Array.from({ length: 64 }, (_, i) => (i === 20 ? 0.9 : i === 40 ? -0.5 : 0));

  it.each([
    // style, values, [top, bottom] the drawing itself spans (CSS px, unscaled)
    ["spectrum", new Array(64).fill(0.5), [88 - 34, 88]],
    ["mirrored", new Array(64).fill(0.5), [50 - 18, 50 + 18]],
    ["waveform", wave, [50 - 0.9 * 36, 50 + 0.5 * 36]],
    ["neon", new Array(64).fill(0.5), [50 - 17, 50 + 17 + 3.9]],
  ] as const)("%s: the box holds the drawing and its glow, and shrinks with the scale", (style, values, [top, bottom]) => {
    const [, y0, , y1] = classic(style, [...values]);
    expect(y0).toBeLessThanOrEqual(top - 0.5);
    expect(y1).toBeGreaterThanOrEqual(bottom + 0.5);
    // No glow: the box hugs the drawing (a steep line gets more room above and below).
    expect(top - y0).toBeLessThan(style === "waveform" ? 12 : 5);
    const [, g0, , g1] = classic(style, [...values], { glow: 1.5 });
    const glowed = glowReach(27, 0.8);
    expect(y0 - g0).toBeGreaterThan(glowed * 0.9);
    expect(g1 - y1).toBeGreaterThan(glowed * 0.9);
    const [, s0, , s1] = classic(style, [...values], { scale: 0.6 });
    expect(s0).toBeCloseTo(50 + (y0 - 50) * 0.6);
    expect(s1).toBeCloseTo(50 + (y1 - 50) * 0.6);
  });

  it("bars' box spans the 48 bars across; ambient covers the whole canvas", () => {
    const [x0, , x1] = classic("spectrum", new Array(64).fill(0.2));
    const pitch = (0.88 * 600) / 48;
    expect(x0).toBeLessThanOrEqual(36 + 0.18 * pitch - 0.5);
    expect(x1).toBeGreaterThanOrEqual(36 + 47.18 * pitch + 0.64 * pitch + 0.5);
    expect(classic("ambient", [])).toEqual([0, 0, 0, 0]);
  });
});
