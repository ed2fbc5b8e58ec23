import { act, Profiler } from "react";
import { createRoot } from "react-dom/client";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { createPreviewStore } from "../controller";
import type { Preset } from "../presets";
import type { ControllerStore } from "../controller/types";
import type { RenderPolicy } from "../render";
import { paintedAt, startRecording } from "./loop";
import { SETTLE_MS, Visualizer } from "./Visualizer";
import { manualFrames, type ManualFrames } from "../testing/frames";
import { fakeStore } from "../timeline/testing";

const preset = (color: string): Preset => ({ name: "T", style: "spectrum", color, intensity: 1, smoothing: 0.5, glow: 0.5 });

describe("Visualizer frame loop in the page", () => {
  let frames: ManualFrames;
  const step = (ms: number) => frames.step(ms);
  beforeEach(() => {
    (globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;
    // The loop sleeps on a timer between paced frames: the timers run with the frames.
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    frames = manualFrames();
    const gradient = { addColorStop: () => undefined };
    const ctx = new Proxy({}, {
      get: (_t, k) => (k === "createLinearGradient" || k === "createRadialGradient" ? () => gradient : () => undefined),
      set: () => true,
    });
    vi.spyOn(HTMLCanvasElement.prototype, "getContext").mockImplementation(() => ctx as never);
    vi.spyOn(HTMLElement.prototype, "clientWidth", "get").mockReturnValue(320);
    vi.spyOn(HTMLElement.prototype, "clientHeight", "get").mockReturnValue(160);
  });
  afterEach(() => { vi.useRealTimers(); vi.restoreAllMocks(); vi.unstubAllGlobals(); });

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

  it.each([
    ["at its layout size", 320, 1, [320, 160]],
    ["scaled down in a preview, at its size on screen", 120, 1, [120, 60]],
    ["scaled down on a display of ratio 2", 120, 2, [240, 120]],
  ])("draws its backing store %s", async (_, shown, ratio, [width, height]) => {
    vi.stubGlobal("devicePixelRatio", ratio);
    const { canvas, unmount } = await mountShown(shown);
    expect([canvas.width, canvas.height]).toEqual([width, height]);
    expect(paintedAt(canvas, 320, 160)).toBe(true);
    await unmount();
  });

  it("follows a preview scaled anew without a resize of its own within a second", async () => {
    const { canvas, rect, unmount } = await mountShown(120);
    expect(canvas.width).toBe(120);
    rect.mockReturnValue({ width: 240, height: 120 } as DOMRect);
    step(1100);
    expect([canvas.width, canvas.height]).toEqual([240, 120]);
    await unmount();
  });

  /** A 320 x 160 visualizer shown `shown` px wide on screen, as a preview's scale would. */
  async function mountShown(shown: number) {
    const rect = vi.spyOn(HTMLElement.prototype, "getBoundingClientRect").mockReturnValue({ width: shown, height: shown / 2 } as DOMRect);
    const host = document.createElement("div");
    document.body.append(host);
    const root = createRoot(host);
    const policy: RenderPolicy = { renderer: "canvas", quality: "high" };
    await act(async () => { root.render(<Visualizer preset={preset("#ff0000")} store={createPreviewStore()} renderPolicy={policy} />); });
    step(100);
    const unmount = async () => {
      await act(async () => { root.unmount(); });
      host.remove();
    };
    return { canvas: host.querySelector("canvas")!, rect, unmount };
  }
});

describe("Visualizer over live playback", () => {
  let frames: ManualFrames;
  const step = (ms: number) => frames.step(ms);
  beforeEach(() => {
    (globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    frames = manualFrames();
    const ctx = new Proxy({}, {
      get: (_t, k) => (k === "createLinearGradient" || k === "createRadialGradient" ? () => ({ addColorStop: () => undefined }) : () => undefined),
      set: () => true,
    });
    vi.spyOn(HTMLCanvasElement.prototype, "getContext").mockImplementation(() => ctx as never);
    vi.spyOn(HTMLElement.prototype, "clientWidth", "get").mockReturnValue(320);
    vi.spyOn(HTMLElement.prototype, "clientHeight", "get").mockReturnValue(160);
  });
  afterEach(() => { vi.useRealTimers(); vi.restoreAllMocks(); vi.unstubAllGlobals(); });

  it("renders again for what it shows (playing, artwork), not for the position moving on each second", async () => {
    const store = fakeStore("live");
    store.state = { ...store.state, playing: true, artwork: "/a.png" };
    let renders = 0;
    const host = document.createElement("div");
    document.body.append(host);
    const root = createRoot(host);
    const policy: RenderPolicy = { renderer: "canvas", quality: "balanced" };
    await act(async () => {
      root.render(<Profiler id="v" onRender={() => { renders += 1; }}><Visualizer preset={preset("#ff0000")} store={store} renderPolicy={policy} /></Profiler>);
    });
    const after = renders;
    for (const seconds of [11, 12, 13]) await act(async () => { store.setPosition(seconds); });
    expect(renders).toBe(after);
    await act(async () => { store.set({ artwork: "/b.png" }); });
    expect(renders).toBeGreaterThan(after);
    const more = renders;
    await act(async () => { store.set({ playing: false }); });
    expect(renders).toBeGreaterThan(more);
    await act(async () => { root.unmount(); });
    host.remove();
  });

  it("keeps painting while the levels fall after a pause, then holds until playback resumes", async () => {
    const preview = createPreviewStore();
    let shown = { ...preview.snapshot(), playing: true };
    const listeners = new Set<() => void>();
    const store: ControllerStore = {
      mode: "live",
      snapshot: () => shown,
      subscribe: (l) => { listeners.add(l); return () => listeners.delete(l); },
      initialize: async () => undefined,
      dispatch: async () => undefined,
      frame: (now) => preview.frame(now),
    };
    const set = async (next: boolean) => {
      shown = { ...shown, playing: next };
      await act(async () => { for (const l of listeners) l(); });
    };
    const host = document.createElement("div");
    document.body.append(host);
    const root = createRoot(host);
    const policy: RenderPolicy = { renderer: "canvas", quality: "balanced", cap: 20 };
    await act(async () => { root.render(<Visualizer preset={preset("#ff0000")} store={store} renderPolicy={policy} />); });
    const canvas = host.querySelector("canvas")!;
    step(200);
    await set(false);
    const falling = startRecording(canvas);
    step(SETTLE_MS - 300);
    expect(falling().length).toBeGreaterThan(10);
    await act(async () => { vi.advanceTimersByTime(SETTLE_MS); });
    step(100);
    const held = startRecording(canvas);
    step(2000);
    expect(held()).toHaveLength(0);
    expect(host.querySelector(".visualizer-shell")?.getAttribute("data-paused")).toBe("false");
    await set(true);
    const again = startRecording(canvas);
    step(1000);
    expect(again().length).toBeGreaterThan(10);
    await act(async () => { root.unmount(); });
    host.remove();
  });
});
