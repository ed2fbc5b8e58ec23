import { act } from "react";
import { createRoot } from "react-dom/client";
import { afterEach, describe, expect, it } from "vitest";
import { createPreviewStore } from "../controller";
import { STYLES, type Preset, type Style } from "../presets";
import { emptyReaction } from "../reaction";
import { paintCanvas, type Draw } from "./canvas";
import { paintScene, SceneState, sceneRecord } from "./scenePaint";
import { SignalSampler } from "./loop";
import { accessibleName, badgePicture, effectivePreset, Visualizer } from "./Visualizer";

/** A 2D context that records calls and property writes. */
function recorder() {
  const calls: string[] = [];
  const props: Record<string, unknown[]> = {};
  const gradient = { addColorStop: () => undefined };
  const ctx = new Proxy({} as Record<string, unknown>, {
    get(_t, key: string) {
      if (key === "createLinearGradient" || key === "createRadialGradient") return () => gradient;
      return (...args: unknown[]) => { calls.push(key); void args; };
    },
    set(_t, key: string, value) { (props[key] ??= []).push(value); return true; },
  });
  return { ctx: ctx as unknown as Draw, calls, props };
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
    const bars = recorder();
    paintCanvas(bars.ctx, input(preset("spectrum")));
    expect(bars.props.globalCompositeOperation).toContain("destination-in");
    const orbit = recorder();
    paintCanvas(orbit.ctx, input(preset("orbit")));
    expect(orbit.props.globalCompositeOperation ?? []).not.toContain("destination-in");
    expect(orbit.props.globalCompositeOperation).toContain("destination-out");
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
