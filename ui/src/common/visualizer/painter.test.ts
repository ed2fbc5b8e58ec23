import { afterEach, describe, expect, it, vi } from "vitest";
import type { Preset } from "../presets";
import { emptyReaction } from "../reaction";
import { answeringGl } from "../testing/gl";
import { createPainter, drawingContext } from "./painter";

// The page's straight-alpha table, when a test gives it one (jsdom has no canvas to find it with).
const page = vi.hoisted(() => ({ table: null as Uint8Array | null }));
vi.mock("./readback", async (actual) => ({ ...(await actual<typeof import("./readback")>()), pageUnpremultiply: () => page.table }));

/** A WebGL2 context for each canvas that asks for one; a 2D context that records its clears and copies. */
function contexts() {
  const shown: Array<[string, unknown[]]> = [];
  const ctx = {
    clearRect: (...a: unknown[]) => shown.push(["clearRect", a]), drawImage: (...a: unknown[]) => shown.push(["drawImage", a]),
    putImageData: (...a: unknown[]) => shown.push(["putImageData", a]),
    createImageData: (w: number, h: number) => ({ width: w, height: h, data: new Uint8ClampedArray(w * h * 4) }),
  };
  const surfaces: HTMLCanvasElement[] = [];
  const gls = new Map<HTMLCanvasElement, unknown>();
  vi.spyOn(HTMLCanvasElement.prototype, "getContext").mockImplementation(function (this: HTMLCanvasElement, type: string) {
    if (type !== "webgl2") return ctx;
    surfaces.push(this);
    if (!gls.has(this)) gls.set(this, answeringGl());
    return gls.get(this);
  } as never);
  return { shown, surface: () => surfaces[surfaces.length - 1], glOf: (c: HTMLCanvasElement) => gls.get(c) };
}

const spectrum = { name: "t", style: "spectrum", color: "#ff0000", intensity: 1, smoothing: 0.5, glow: 0 } as Preset;
const input = (level: number) => ({
  preset: spectrum, w: 600, h: 100, bands: new Array(64).fill(level), waveform: new Array(64).fill(0), energy: level,
  reaction: emptyReaction(), colours: { color: "#ff0000", color2: "#0000ff", gradient: 0.5, burst: 0 },
  time: 0, reduced: false, hollow: false,
});
const px = { width: 600, height: 100, ratio: 1 };

describe("the shader renderer's shown canvas", () => {
  afterEach(() => {
    vi.restoreAllMocks();
    page.table = null;
  });

  it.each([
    ["spectrum", "putImageData"], ["neon", "putImageData"], ["waveform", "putImageData"],
    ["ambient", "drawImage"], ["halo", "drawImage"], ["orbit", "drawImage"],
  ] as const)("takes the box of %s by %s", (style, copy) => {
    page.table = new Uint8Array(65536);
    const c = contexts();
    const canvas = Object.assign(document.createElement("canvas"), { width: 600, height: 100 });
    const painter = createPainter("shader", false, canvas);
    painter.classic({ ...input(0.5), preset: { ...spectrum, style } }, px);
    expect(c.shown.map(([k]) => k)).toEqual(["clearRect", copy]);
  });

  it("takes only the box a frame drew from the GL canvas, after clearing what the last frame left", () => {
    const c = contexts();
    const canvas = Object.assign(document.createElement("canvas"), { width: 600, height: 100 });
    const painter = createPainter("shader", false, canvas);
    expect(c.surface()).not.toBe(canvas);
    painter.classic(input(0.5), px);
    // The first frame cannot know what the canvas held: all of it is cleared.
    expect(c.shown[0]).toEqual(["clearRect", [0, 0, 600, 100]]);
    const [, first] = c.shown[1];
    expect(first[0]).toBe(c.surface());
    const [x, y, w, h] = first.slice(1, 5) as number[];
    // Bars standing on 88 % of the height, half of 68 % tall, across 88 % of the width.
    expect(first.slice(5)).toEqual([x, y, w, h]);
    expect(y).toBeGreaterThan(45);
    expect(y + h).toBeLessThanOrEqual(92);
    expect(w).toBeLessThan(560);
    c.shown.splice(0);
    painter.classic(input(0.1), px);
    expect(c.shown[0]).toEqual(["clearRect", [x, y, w, h]]);
    expect(c.shown[1][1][2] as number).toBeGreaterThan(y);
    // A new size blanks the canvas: nothing is left to clear.
    c.shown.splice(0);
    painter.classic({ ...input(0.5), w: 300 }, { ...px, width: 300 });
    expect(c.shown.map(([k]) => k)).toEqual(["drawImage"]);
  });

  it("passes the GL context's loss and return on to the shown canvas, whose drawing context the diagnostics reach", () => {
    const c = contexts();
    const canvas = document.createElement("canvas");
    const painter = createPainter("shader", false, canvas);
    expect(drawingContext(canvas)).toBe(c.glOf(c.surface()));
    const heard: string[] = [];
    for (const type of ["webglcontextlost", "webglcontextrestored"]) canvas.addEventListener(type, (e) => heard.push(e.type));
    const lost = new Event("webglcontextlost", { cancelable: true });
    c.surface().dispatchEvent(lost);
    c.surface().dispatchEvent(new Event("webglcontextrestored"));
    expect(heard).toEqual(["webglcontextlost", "webglcontextrestored"]);
    // Kept from the default, so the context can come back.
    expect(lost.defaultPrevented).toBe(true);
    painter.dispose();
    c.surface().dispatchEvent(new Event("webglcontextlost", { cancelable: true }));
    expect(heard).toHaveLength(2);
  });
});
