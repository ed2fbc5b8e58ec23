import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { createPreviewStore } from "../controller";
import { BUILT_IN_PRESETS, type Preset } from "../presets";
import type { RenderPolicy } from "../render";
import { WINDOW_HIDDEN_ATTRIBUTE, WINDOW_RESTORED_EVENT } from "../render";
import { startRecording } from "./loop";
import { FALLBACK_DESCRIPTION, RECOVERY_MS, Visualizer } from "./Visualizer";
import { manualFrames, type ManualFrames } from "../testing/frames";
import { setBridge } from "../../shell/bridge";
import { scriptedBridge } from "../../shell/scripted";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

/** A WebGL2 context that answers every call, counts draws and can fail a shader. */
function fakeGl(opts: { compile?: boolean } = {}) {
  const calls = { draws: 0, instanced: 0, deleted: 0 };
  const gl = new Proxy({} as Record<string, unknown>, {
    get(_t, key: string) {
      if (key === "NO_ERROR") return 0;
      if (/^[A-Z_0-9]+$/.test(key)) return 1;
      if (key.startsWith("create")) return () => ({ key });
      if (key.startsWith("delete")) return () => { calls.deleted += 1; };
      if (key === "getShaderParameter") return () => opts.compile ?? true;
      if (key === "getProgramParameter") return () => true;
      if (key === "getShaderInfoLog") return () => "ERROR: 0:1: nope";
      if (key === "getError") return () => 0;
      if (key === "isContextLost") return () => false;
      if (key === "getUniformLocation") return () => ({});
      if (key === "drawArrays") return () => { calls.draws += 1; };
      if (key === "drawArraysInstanced") return () => { calls.instanced += 1; };
      return () => undefined;
    },
  });
  return { gl, calls };
}

const ctx2d = () => {
  const gradient = { addColorStop: () => undefined };
  return new Proxy({}, {
    get: (_t, k) => (k === "createLinearGradient" || k === "createRadialGradient" ? () => gradient : () => undefined),
    set: () => true,
  });
};

const look = (style: Preset["style"]): Preset => BUILT_IN_PRESETS.find((p) => p.style === style)!;
const auto: RenderPolicy = { renderer: "auto", quality: "balanced" };

describe("renderer choice, context loss and the hidden window", () => {
  let frames: ManualFrames;
  let root: Root;
  let host: HTMLDivElement;
  const step = (ms: number) => frames.step(ms);
  const mount = async (preset: Preset, policy = auto) => {
    await act(async () => { root.render(<Visualizer preset={preset} store={createPreviewStore()} renderPolicy={policy} />); });
    step(100);
    return host.querySelector("canvas")!;
  };
  const contexts = (webgl2: unknown, twoD: unknown = ctx2d()) => {
    vi.spyOn(HTMLCanvasElement.prototype, "getContext").mockImplementation(((type: string) => (type === "webgl2" ? webgl2 : twoD)) as never);
  };

  beforeEach(() => {
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    frames = manualFrames();
    vi.spyOn(HTMLElement.prototype, "clientWidth", "get").mockReturnValue(320);
    vi.spyOn(HTMLElement.prototype, "clientHeight", "get").mockReturnValue(180);
    host = document.createElement("div");
    document.body.append(host);
    root = createRoot(host);
  });
  afterEach(async () => {
    await act(async () => root.unmount());
    host.remove();
    document.documentElement.removeAttribute(WINDOW_HIDDEN_ATTRIBUTE);
    vi.useRealTimers();
    vi.restoreAllMocks();
    vi.unstubAllGlobals();
    setBridge(null);
  });

  it.each([
    ["a classic look", "spectrum", "draws"],
    ["a centrepiece", "orbit", "draws"],
    ["a scene", "listening-post", "instanced"],
  ] as const)("%s draws on the GPU when it can", async (_name, style, counter) => {
    const { gl, calls } = fakeGl();
    contexts(gl);
    const canvas = await mount(look(style));
    expect(canvas.dataset.renderer).toBe("webgl2");
    expect(calls[counter]).toBeGreaterThan(0);
    expect(canvas.getAttribute("aria-description")).toBeNull();
  });

  it.each([
    ["spectrum", "auto", "canvas2d"],
    ["listening-post", "auto", "canvas2d"],
    ["spectrum", "gpu", "webgl2"],
    ["listening-post", "gpu", "webgl2"],
  ] as const)("without a GPU %s on renderer %s draws with %s", async (style, renderer, drawnBy) => {
    setBridge(scriptedBridge("main", true));
    contexts(fakeGl().gl);
    const canvas = await mount(look(style), { renderer, quality: "balanced" });
    expect(canvas.dataset.renderer).toBe(drawnBy);
    expect(canvas.getAttribute("aria-description")).toBeNull();
  });

  it.each([
    ["no WebGL2", () => null],
    ["a shader that does not compile", () => fakeGl({ compile: false }).gl],
  ])("%s falls back to the canvas with the fallback mark", async (_name, make) => {
    contexts(make());
    const canvas = await mount(look("halo"));
    step(100);
    const shown = host.querySelector("canvas")!;
    expect(shown.dataset.renderer).toBe("canvas2d");
    expect(shown.getAttribute("aria-description")).toBe(FALLBACK_DESCRIPTION);
    expect(canvas).toBeDefined();
  });

  it("a lost context shows recovering, stops painting, and comes back when restored in time", async () => {
    const { gl, calls } = fakeGl();
    contexts(gl);
    const canvas = await mount(look("neon"));
    await act(async () => { canvas.dispatchEvent(new Event("webglcontextlost", { cancelable: true })); });
    expect(canvas.dataset.renderer).toBe("recovering");
    const before = calls.draws;
    step(1000);
    expect(calls.draws).toBe(before);
    expect(frames.pending()).toBe(0);
    // The second of frames above ran the timers for a second too.
    await act(async () => { vi.advanceTimersByTime(RECOVERY_MS - 1100); canvas.dispatchEvent(new Event("webglcontextrestored")); });
    step(100);
    expect(canvas.dataset.renderer).toBe("webgl2");
    expect(calls.draws).toBeGreaterThan(before);
    await act(async () => { vi.advanceTimersByTime(RECOVERY_MS); });
    expect(host.querySelector("canvas")).toBe(canvas);
  });

  it("a context that stays lost is replaced by a live canvas renderer, never left dead", async () => {
    const { gl } = fakeGl();
    contexts(gl);
    const canvas = await mount(look("neon"));
    await act(async () => { canvas.dispatchEvent(new Event("webglcontextlost", { cancelable: true })); });
    await act(async () => { vi.advanceTimersByTime(RECOVERY_MS); });
    step(100);
    const shown = host.querySelector("canvas")!;
    expect(shown).not.toBe(canvas);
    expect(shown.dataset.renderer).toBe("canvas2d");
    expect(shown.getAttribute("aria-description")).toBe(FALLBACK_DESCRIPTION);
  });

  it("paints nothing and asks for no frames while the window is hidden; showing it paints at once", async () => {
    const { gl } = fakeGl();
    contexts(gl);
    const canvas = await mount(look("spectrum"));
    document.documentElement.setAttribute(WINDOW_HIDDEN_ATTRIBUTE, "");
    step(100);
    const hidden = startRecording(canvas);
    step(2000);
    expect(hidden()).toHaveLength(0);
    expect(frames.pending()).toBe(0);
    const shown = startRecording(canvas);
    document.documentElement.removeAttribute(WINDOW_HIDDEN_ATTRIBUTE);
    document.dispatchEvent(new Event(WINDOW_RESTORED_EVENT));
    step(10);
    expect(shown()).toHaveLength(1);
  });

  it.each([["the GPU", auto], ["the canvas", { renderer: "canvas", quality: "high" } as RenderPolicy]])(
    "reduced motion lowers %s to 5 frames a second", async (_name, policy) => {
      vi.stubGlobal("matchMedia", (q: string) => ({ matches: q.includes("reduce"), media: q, addEventListener: () => undefined,
        removeEventListener: () => undefined, addListener: () => undefined, removeListener: () => undefined }));
      contexts(fakeGl().gl);
      const canvas = await mount(look("neon"), policy);
      const stop = startRecording(canvas);
      step(2000);
      const n = stop().length;
      expect(n).toBeGreaterThanOrEqual(9);
      expect(n).toBeLessThanOrEqual(11);
    });

  it("a scene without any drawing context fails quietly instead of throwing", async () => {
    contexts(null, null);
    const canvas = await mount(look("tape-lab"), { renderer: "canvas", quality: "balanced" });
    step(500);
    expect(canvas.dataset.renderer).toBeUndefined();
  });
});
