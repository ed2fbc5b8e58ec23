import { act } from "react";
import { createRoot } from "react-dom/client";
import { afterEach, describe, expect, it } from "vitest";
import { createPreviewStore } from "../controller";
import { STYLES, type Preset, type Style } from "../presets";
import { emptyReaction } from "../reaction";
import { canvasMemo, fadeStrips, paintCanvas, type Draw } from "./canvas";
import { bars } from "./geometry";
import { paintScene, SceneState, sceneRecord } from "./scenePaint";
import { SignalSampler } from "./loop";
import { accessibleName, badgePicture, effectivePreset, Visualizer } from "./Visualizer";

/** A 2D context that records calls (with their arguments and the composite operation then) and property writes. */
function recorder() {
  const calls: string[] = [];
  const log: Array<{ call: string; args: number[]; op: string }> = [];
  const props: Record<string, unknown[]> = {};
  const gradient = { addColorStop: () => undefined };
  let op = "source-over";
  const ops: string[] = [];
  const ctx = new Proxy({} as Record<string, unknown>, {
    get(_t, key: string) {
      if (key === "createLinearGradient" || key === "createRadialGradient") return () => gradient;
      if (key === "save") return () => { calls.push(key); ops.push(op); };
      if (key === "restore") return () => { calls.push(key); op = ops.pop() ?? op; };
      return (...args: unknown[]) => { calls.push(key); log.push({ call: key, args: args as number[], op }); };
    },
    set(_t, key: string, value) {
      if (key === "globalCompositeOperation") op = value as string;
      (props[key] ??= []).push(value);
      return true;
    },
  });
  return { ctx: ctx as unknown as Draw, calls, props, log };
}

const preset = (style: Style, extra: Partial<Preset> = {}): Preset =>
  ({ name: "Test", style, color: "#ff0000", intensity: 1, smoothing: 0.5, glow: 0.5, ...extra });
const input = (p: Preset, hollow = false) => ({
  preset: p, w: 300, h: 200, bands: new Array(64).fill(0.5), waveform: new Array(64).fill(0.1), energy: 0.5,
  reaction: { ...emptyReaction(), energy: 0.5 }, colours: { color: "#ff0000", color2: "#0000ff", gradient: 0.5, burst: 0 },
  time: 0, reduced: false, hollow,
});

describe("canvas painter", () => {
  const classic = STYLES.filter((s) => ["neon", "halo", "spectrum", "mirrored", "capsule", "segmented", "ambient", "waveform",
    "orbit", "silk", "prism-frame", "stereo-bloom"].includes(s));
  it.each(classic)("%s paints something and balances save/restore", (style) => {
    const r = recorder();
    paintCanvas(r.ctx, input(preset(style)));
    expect(r.calls.filter((c) => c === "save").length).toBe(r.calls.filter((c) => c === "restore").length);
    expect(r.calls.some((c) => c === "stroke" || c === "fill" || c === "fillRect")).toBe(true);
  });
  it.each([
    ["spectrum", "rect", 48], ["mirrored", "rect", 48], ["capsule", "roundRect", 48], ["orbit", "lineTo", 96],
  ] as const)("%s issues %s %i times", (style, call, n) => {
    const r = recorder();
    paintCanvas(r.ctx, input(preset(style, { halo: { particles: 0 } })));
    expect(r.calls.filter((c) => c === call).length).toBe(n);
  });
  // A shadowed fill per bar made the canvas blur 48 times a frame.
  it.each(["spectrum", "mirrored", "capsule", "segmented"] as const)("%s fills its bars with one shadowed fill", (style) => {
    const r = recorder();
    paintCanvas(r.ctx, input(preset(style)));
    expect(r.calls.filter((c) => c === "fill").length).toBe(1);
    expect(r.props.shadowBlur?.[0]).toBeGreaterThan(0);
  });
  it("edge-fades the classic styles but not the centrepieces", () => {
    const faded = (style: Style) => {
      const r = recorder();
      paintCanvas(r.ctx, input(preset(style)));
      return r.log.filter((c) => c.call === "fillRect" && c.op === "destination-out").length;
    };
    expect(faded("spectrum")).toBeGreaterThan(0);
    expect(faded("neon")).toBe(4);
    expect(faded("orbit")).toBe(0);
  });
  it.each([
    ["the whole canvas", { x: 0, y: 0, w: 668, h: 96 }, [
      [0, 0, 54, 96, "x"], [614, 0, 54, 96, "x"], [0, 0, 668, 12, "y"], [0, 84, 668, 12, "y"]]],
    ["a low box inside the sides", { x: 100, y: 40, w: 500, h: 50 }, [[100, 84, 500, 6, "y"]]],
    ["a box clear of every edge", { x: 100, y: 20, w: 400, h: 50 }, []],
    ["a box at the left edge", { x: 10, y: 20, w: 100, h: 50 }, [[10, 20, 44, 50, "x"]]],
  ] as const)("fade strips for %s", (_name, box, want) => {
    const got = fadeStrips({ x: 0, y: 0, w: 668, h: 96 }, 0.08, 0.12, box).map((s) => [s.x, s.y, s.w, s.h, s.mask]);
    expect(got).toEqual(want);
  });
  // A frame that clears less than the last one drew leaves a ghost of it behind.
  it.each([
    ["spectrum", 1, 1], ["mirrored", 1, 1.5], ["capsule", 1.3, 1], ["segmented", 0.6, 2],
  ] as const)("%s at scale %s and ratio %s clears all the last frame drew", (style, scale, ratio) => {
    const memo = canvasMemo();
    const loud = { ...input(preset(style, { tuning: { scale } })), bands: new Array(64).fill(1) };
    const quiet = { ...loud, bands: new Array(64).fill(0.05) };
    const surfaces = { ratio, get: () => null };
    const first = recorder();
    paintCanvas(first.ctx, loud, surfaces, memo);
    expect(first.log.find((c) => c.call === "clearRect")?.args).toEqual([0, 0, 300 * ratio, 200 * ratio]);
    const box = memo.box!;
    for (const b of bars(loud.bands, 300, 200, 1, style === "mirrored")) {
      const x = (150 + (b.x - 150) * scale) * ratio;
      const y = (100 + (b.y - 100) * scale) * ratio;
      // Within the canvas: what lies past its edges is not drawn.
      expect(Math.max(0, x)).toBeGreaterThanOrEqual(box.x);
      expect(Math.max(0, y)).toBeGreaterThanOrEqual(box.y);
      expect(Math.min(300 * ratio, x + b.width * scale * ratio)).toBeLessThanOrEqual(box.x + box.w);
      expect(Math.min(200 * ratio, y + b.height * scale * ratio)).toBeLessThanOrEqual(box.y + box.h);
    }
    const second = recorder();
    paintCanvas(second.ctx, quiet, surfaces, memo);
    expect(second.log.find((c) => c.call === "clearRect")?.args).toEqual([box.x, box.y, box.w, box.h]);
    expect(memo.box!.h).toBeLessThan(box.h);
  });
  it("a waveform clears where its last line ran, and its box holds the line and its width", () => {
    const memo = canvasMemo();
    const tall = { ...input(preset("waveform", { tuning: { scale: 1.3, stroke: 4 } })), waveform: Array.from({ length: 64 }, (_, i) => (i % 2 ? 0.9 : -0.9)) };
    const flat = { ...tall, waveform: new Array(64).fill(0) };
    paintCanvas(recorder().ctx, tall, undefined, memo);
    const box = memo.box!;
    expect(box.y).toBeLessThanOrEqual(Math.max(0, 100 - 0.9 * 0.36 * 200 * 1.3 - 3 * 1.3));
    const second = recorder();
    paintCanvas(second.ctx, flat, undefined, memo);
    expect(second.log.find((c) => c.call === "clearRect")?.args).toEqual([box.x, box.y, box.w, box.h]);
    expect(memo.box!.h).toBeLessThan(box.h);
  });
  it("halo fills a solid disc, or cuts it out for a hollow centre", () => {
    const solid = recorder();
    paintCanvas(solid.ctx, input(preset("halo")));
    expect(solid.props.fillStyle).toContain("#101217");
    expect(solid.props.fillStyle).toContain("#f4f5fa");
    const hollow = recorder();
    const out = paintCanvas(hollow.ctx, input(preset("halo", { halo: { center: "none" } }), true));
    expect(hollow.props.globalCompositeOperation).toContain("destination-out");
    expect(hollow.props.fillStyle).not.toContain("#f4f5fa");
    expect(out.disc).toBeGreaterThan(0);
  });
  it("rainbow rims use the hue ladder", () => {
    const r = recorder();
    paintCanvas(r.ctx, input(preset("halo", { halo: { rim: "rainbow" } })));
    expect(r.props.fillStyle).toContain("#2458f2");
  });
  it("neon draws the first line opaque and the rest faint", () => {
    const r = recorder();
    paintCanvas(r.ctx, input(preset("neon")));
    expect(r.props.globalAlpha?.slice(0, 4)).toEqual([1, 0.14, 0.14, 0.14]);
  });
});

describe("scene painter", () => {
  it.each(["water", "phosphor", "listening-post", "tape-lab"] as const)("%s reports its primitives", (style) => {
    const r = recorder();
    const sampler = new SignalSampler();
    const p = preset(style);
    const frame = { source: "spotify", timestamp: 1, bands: new Array(64).fill(0.5), waveform: new Array(64).fill(0.1) };
    const s = sampler.sample(() => frame, 0, false, p, {});
    const out = paintScene(r.ctx, new SceneState(), sampler, s, { preset: p, palette: ["#112233", "#445566"], w: 320, h: 180, paused: false, reduced: false });
    expect(Number(out.scenePrimitives)).toBeGreaterThan(0);
    expect(out.onset === "hit" || out.onset === "settling").toBe(true);
    expect(style !== "water" || out.waterDrops !== undefined).toBe(true);
  });
  it.each([["efficient", 0.62], ["balanced", 0.82], ["high", 1]] as const)("%s quality scales detail by %s", (quality, k) => {
    expect(sceneRecord({ ...preset("water", { scene: { detail: 0.5 } }), quality }).detail).toBeCloseTo(0.5 * k);
  });
});

describe("visualizer choices", () => {
  it("names the canvas after the style and the audio source", () => {
    expect(accessibleName(preset("orbit"), "live")).toBe("Orbit spectrum visualizer using Spotify audio");
    expect(accessibleName(preset("neon"), "simulation")).toBe("Neon wave visualizer using simulated audio");
  });
  it.each([
    ["halo", "artwork", "/art.png", "/art.png"], ["orbit", "artwork", undefined, "/artwork/empty.svg"],
    ["orbit", "bunny", "/art.png", "/brand/mibbin.png"], ["silk", "palette", "/art.png", null], ["neon", "artwork", "/a", null],
  ] as const)("%s with centre %s shows %s", (style, center, art, want) => {
    expect(badgePicture(preset(style, { halo: { center } }), art)).toBe(want);
  });
  it("a hollow centre forces a palette rim and artwork colours without bursts", () => {
    const p = effectivePreset(preset("halo", { halo: { center: "none", rim: "rainbow" }, colorFlow: { burst: "rainbow" } }),
      { renderer: "auto", quality: "high" }, false);
    expect(p.halo?.rim).toBe("palette");
    expect(p.colorFlow?.source).toBe("artwork");
    expect(p.colorFlow?.burst).toBe("off");
  });
  it("compact forces the efficient budget", () => {
    expect(effectivePreset(preset("neon"), { renderer: "canvas", quality: "high" }, true).quality).toBe("efficient");
  });
});

describe("Visualizer component", () => {
  let host: HTMLDivElement | null = null;
  afterEach(() => { host?.remove(); host = null; });
  it("renders the shell with its attributes and the badge", async () => {
    (globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;
    host = document.createElement("div");
    document.body.append(host);
    const root = createRoot(host);
    const store = createPreviewStore();
    await act(async () => {
      root.render(<Visualizer preset={preset("orbit")} store={store} paused renderPolicy={{ renderer: "canvas", quality: "high" }} />);
    });
    const shell = host.querySelector(".visualizer-shell") as HTMLElement;
    expect(shell.dataset).toMatchObject({ paused: "true", suspended: "false", quality: "high", renderPolicy: "canvas", centerpiece: "orbit" });
    const canvas = host.querySelector("canvas.visualizer")!;
    expect(canvas.getAttribute("role")).toBe("img");
    expect(canvas.getAttribute("aria-label")).toBe("Orbit spectrum visualizer using simulated audio");
    expect(host.querySelector(".halo-badge")?.getAttribute("aria-hidden")).toBe("true");
    await act(async () => { root.render(<Visualizer preset={preset("spectrum")} store={store} />); });
    expect(host.querySelector(".halo-badge")).toBeNull();
    expect((host.querySelector(".visualizer-shell") as HTMLElement).dataset.centerpiece).toBeUndefined();
    await act(async () => { root.unmount(); });
  });
});
