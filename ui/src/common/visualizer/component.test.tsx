import { act } from "react";
import { createRoot } from "react-dom/client";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { createPreviewStore } from "../controller";
import type { Preset } from "../presets";
import type { RenderPolicy } from "../render";
import { paintedAt, startRecording } from "./loop";
import { Visualizer } from "./Visualizer";

const preset = (color: string): Preset => ({ name: "T", style: "spectrum", color, intensity: 1, smoothing: 0.5, glow: 0.5 });

describe("Visualizer frame loop in the page", () => {
  let frames: Array<(t: number) => void> = [];
  let clock = 0;
  const step = (ms: number) => {
    for (let t = 0; t < ms; t += 10) {
      clock += 10;
      const q = frames;
      frames = [];
      q.forEach((cb) => cb(clock));
    }
  };
  beforeEach(() => {
    (globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;
    frames = [];
    vi.stubGlobal("requestAnimationFrame", (cb: (t: number) => void) => { frames.push(cb); return frames.length; });
    vi.stubGlobal("cancelAnimationFrame", () => { frames = []; });
    const gradient = { addColorStop: () => undefined };
    const ctx = new Proxy({}, {
      get: (_t, k) => (k === "createLinearGradient" || k === "createRadialGradient" ? () => gradient : () => undefined),
      set: () => true,
    });
    vi.spyOn(HTMLCanvasElement.prototype, "getContext").mockImplementation(() => ctx as never);
    vi.spyOn(HTMLElement.prototype, "clientWidth", "get").mockReturnValue(320);
    vi.spyOn(HTMLElement.prototype, "clientHeight", "get").mockReturnValue(160);
  });
  afterEach(() => { vi.restoreAllMocks(); vi.unstubAllGlobals(); });

  it("paints while running, holds while paused, and repaints once for a colour change when frozen", async () => {
    const host = document.createElement("div");
    document.body.append(host);
    const root = createRoot(host);
    const store = createPreviewStore();
    const policy: RenderPolicy = { renderer: "canvas", quality: "balanced", cap: 20 };
    await act(async () => { root.render(<Visualizer preset={preset("#ff0000")} store={store} renderPolicy={policy} />); });
    const canvas = host.querySelector("canvas")!;
    const stop = startRecording(canvas);
    step(1000);
    const running = stop().length;
    expect(running).toBeGreaterThanOrEqual(18);
    expect(running).toBeLessThanOrEqual(22);
    expect(canvas.dataset.renderer).toBe("canvas2d");
    expect(paintedAt(canvas, 320, 160)).toBe(true);

    await act(async () => { root.render(<Visualizer preset={preset("#ff0000")} store={store} renderPolicy={policy} paused />); });
    step(100);
    const frozen = startRecording(canvas);
    step(1000);
    expect(frozen()).toHaveLength(0);

    const recolour = startRecording(canvas);
    await act(async () => { root.render(<Visualizer preset={preset("#00ff00")} store={store} renderPolicy={policy} paused />); });
    step(1000);
    expect(recolour()).toHaveLength(1);
    expect(canvas.dataset.color).toBe("#00ff00");

    const suspended = startRecording(canvas);
    await act(async () => { root.render(<Visualizer preset={preset("#00ff00")} store={store} renderPolicy={policy} suspended />); });
    step(1000);
    expect(suspended()).toHaveLength(0);
    await act(async () => { root.unmount(); });
    host.remove();
  });
});
