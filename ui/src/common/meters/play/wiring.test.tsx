import { act } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { ControllerStore } from "../../controller/types";
import { save } from "../../lagoon/daylight";
import { freshStorage } from "../../storage/testing";
import { mount as mountNode, type Mounted } from "../../testing/root";
import { createMeter, PLAY_AWAKE_MS } from "../meter";
import { recordingContext } from "../tools";
import { createPlay, playTexts } from ".";

const loud = { source: "spotify", timestamp: 0, bands: new Array(36).fill(0.5), waveform: new Array(96).fill(0.1) };
const playback = { playing: true };
const quiet = { ...loud, bands: new Array(36).fill(0), waveform: new Array(96).fill(0) };
// Paused, the frames carry silence.
const store = { frame: () => (playback.playing ? loud : quiet), snapshot: () => playback, subscribe: () => () => undefined } as unknown as ControllerStore;

function pointer(type: string, x: number, y: number, extra: Record<string, unknown> = {}) {
  const e = new MouseEvent(type, { bubbles: true, cancelable: true, clientX: x, clientY: y, button: 0, ...extra });
  Object.defineProperty(e, "pointerId", { value: 1 });
  return e;
}

describe("interactive meter wiring", () => {
  let view: Mounted;
  beforeEach(() => {
    freshStorage();
    vi.useFakeTimers();
    vi.spyOn(HTMLCanvasElement.prototype, "getContext").mockImplementation(
      () => ({ ...recordingContext(), setTransform() {} }) as unknown as CanvasRenderingContext2D);
    vi.spyOn(HTMLElement.prototype, "clientWidth", "get").mockReturnValue(300);
    vi.spyOn(HTMLElement.prototype, "clientHeight", "get").mockReturnValue(150);
    vi.spyOn(HTMLElement.prototype, "getBoundingClientRect").mockReturnValue({ left: 0, top: 0, width: 300, height: 150 } as DOMRect);
  });
  afterEach(() => {
    view.unmount();
    document.body.innerHTML = "";
    vi.restoreAllMocks();
    vi.useRealTimers();
  });

  function mount(skin: "ascii" | "orbital" | "retro" | "aero", interactive = true, freeze = false) {
    const painter = vi.fn();
    const Meter = createMeter(painter as never, { playFor: createPlay, play: playTexts });
    view = mountNode(<Meter skin={skin} store={store} interactive={interactive} freeze={freeze} />);
    act(() => { vi.advanceTimersByTime(100); });
    return { canvas: view.host.querySelector("canvas")!, painter, last: () => painter.mock.calls.at(-1)![10] as Record<string, unknown> };
  }

  it("a press on the ascii meter pets the cat under it, the painter sees it, and a double-click resets", () => {
    const { canvas, last } = mount("ascii");
    expect(canvas.getAttribute("role")).toBe("application");
    expect(canvas.tabIndex).toBe(0);
    expect(canvas.getAttribute("aria-label")).toBe(
      "Cat choir audio visualizer, Pet a frequency cat. Drag or use arrows and Enter. Delete or double-click to reset. Visual only.");
    act(() => { canvas.dispatchEvent(pointer("pointerdown", 250, 75)); vi.advanceTimersByTime(50); });
    expect(last()).toMatchObject({ petted: 2, visits: 1, pressed: true });
    act(() => { canvas.dispatchEvent(pointer("pointerup", 250, 75)); vi.advanceTimersByTime(1300); });
    expect(last().petted).toBeUndefined();
    act(() => { canvas.dispatchEvent(pointer("pointerdown", 20, 75)); canvas.dispatchEvent(pointer("pointerup", 20, 75)); });
    act(() => { canvas.dispatchEvent(new MouseEvent("dblclick", { bubbles: true })); vi.advanceTimersByTime(50); });
    expect(last()).toMatchObject({ point: undefined, petted: undefined });
  });

  it("arrow keys move the point and are consumed; keys with Control pass by", () => {
    const { canvas, last } = mount("ascii");
    const right = new KeyboardEvent("keydown", { key: "ArrowRight", bubbles: true, cancelable: true });
    act(() => { canvas.dispatchEvent(right); vi.advanceTimersByTime(50); });
    expect(right.defaultPrevented).toBe(true);
    expect((last().point as { x: number }).x).toBeCloseTo(0.5 + 1 / 16, 6);
    const held = new KeyboardEvent("keydown", { key: "ArrowRight", ctrlKey: true, bubbles: true, cancelable: true });
    act(() => { canvas.dispatchEvent(held); });
    expect(held.defaultPrevented).toBe(false);
  });

  it("the orbital meter says how to reset the galaxy and ignores double-clicks", () => {
    const { canvas, last } = mount("orbital");
    expect(canvas.getAttribute("aria-label")).toMatch(/Enter cycles objects\. Delete to reset the galaxy\.$/);
    const sky = last() as unknown as { tilt: number };
    act(() => { canvas.dispatchEvent(new KeyboardEvent("keydown", { key: "]", bubbles: true })); vi.advanceTimersByTime(50); });
    expect(sky.tilt).toBeCloseTo(-0.24, 6);
    act(() => { canvas.dispatchEvent(new MouseEvent("dblclick", { bubbles: true })); vi.advanceTimersByTime(50); });
    expect(sky.tilt).toBeCloseTo(-0.24, 6);
  });

  it("a frozen lagoon takes a light chosen elsewhere at once, in one frame", () => {
    const { painter, last } = mount("aero", true, true);
    const before = painter.mock.calls.length;
    act(() => { save(1); vi.advanceTimersByTime(200); });
    expect(painter.mock.calls.length).toBe(before + 1);
    expect((last() as unknown as { sky: { phase: number } }).sky.phase).toBe(1);
  });

  it.each(["aero", "orbital"] as const)("%s: with the music paused the play settles and asks for no frames; a touch wakes it for a while", (skin) => {
    playback.playing = false;
    const raf = vi.spyOn(window, "requestAnimationFrame");
    try {
      const { canvas, painter } = mount(skin);
      act(() => { vi.advanceTimersByTime(3000); });
      const settled = raf.mock.calls.length;
      act(() => { vi.advanceTimersByTime(2000); });
      expect(raf.mock.calls.length, "frames asked for while settled").toBe(settled);

      const painted = painter.mock.calls.length;
      act(() => { canvas.dispatchEvent(pointer("pointerdown", 150, 120)); canvas.dispatchEvent(pointer("pointerup", 150, 120)); });
      act(() => { vi.advanceTimersByTime(1000); });
      expect(painter.mock.calls.length - painted, "paints after a touch").toBeGreaterThan(5);
      act(() => { vi.advanceTimersByTime(PLAY_AWAKE_MS + 5000); });
      const again = raf.mock.calls.length;
      act(() => { vi.advanceTimersByTime(2000); });
      expect(raf.mock.calls.length, "frames asked for once it settled again").toBe(again);
    } finally {
      playback.playing = true;
    }
  });

  it("a meter without play, or not interactive, stays an image and takes no input", () => {
    expect(mount("retro").canvas.getAttribute("role")).toBe("img");
    view.unmount();
    const { canvas, last } = mount("ascii", false);
    expect(canvas.getAttribute("role")).toBe("img");
    act(() => { canvas.dispatchEvent(pointer("pointerdown", 250, 75)); vi.advanceTimersByTime(50); });
    expect(last().petted).toBeUndefined();
  });
});
