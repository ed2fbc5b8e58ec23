import { act, useEffect } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { ControllerStore } from "../controller/types";
import { emptyFrame } from "../controller/types";
import { freshStorage, setDocumentVisible } from "../storage/testing";
import { resetExperienceForTests } from "../storage/experience";
import { useCanvasPlate, type PlatePaint } from "./plate";
import { POLICY_KEY, renderPolicy } from "./policy";
import { manualFrames, type ManualFrames } from "../testing/frames";
import { mount } from "../testing/root";

let frames: ManualFrames;
/** Runs animation frames every 1000/60 ms for the given time. */
const advance = (ms: number) => act(() => frames.step(ms, 1000 / 60));

function playerStore(playing: boolean): ControllerStore {
  return {
    mode: "simulation", snapshot: () => ({ playing }) as never, subscribe: () => () => undefined,
    initialize: async () => undefined, dispatch: async () => undefined, frame: () => emptyFrame(),
  };
}

function mountPlate(paused: boolean, playing: boolean, size = { w: 1000, h: 1000 }) {
  const paints: PlatePaint[] = [];
  const store = playerStore(playing);
  let canvas: HTMLCanvasElement | null = null;
  function Plate() {
    // A plate fills one frame object for each paint, so what a paint saw is copied.
    const { ref } = useCanvasPlate(paused, (f) => paints.push({ ...f }), undefined, store);
    useEffect(() => undefined, []);
    return <canvas ref={(el) => {
      if (el) {
        Object.defineProperty(el, "clientWidth", { configurable: true, get: () => size.w });
        Object.defineProperty(el, "clientHeight", { configurable: true, get: () => size.h });
        canvas = el;
      }
      ref(el);
    }} />;
  }
  const { unmount } = mount(<Plate />);
  return { paints, canvas: () => canvas!, unmount };
}

beforeEach(() => {
  freshStorage();
  resetExperienceForTests();
  renderPolicy.forget();
  // The plate sleeps on a timer between paced frames: the timers run with the frames.
  vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
  frames = manualFrames();
  vi.stubGlobal("devicePixelRatio", 2);
  vi.spyOn(HTMLCanvasElement.prototype, "getContext").mockImplementation(() => ({ setTransform: () => undefined }) as never);
  setDocumentVisible(true);
});
afterEach(() => { vi.useRealTimers(); vi.unstubAllGlobals(); vi.restoreAllMocks(); });

describe("canvas plate", () => {
  it("sizes within the pixel budget and paints at once with resize and dirty", () => {
    const plate = mountPlate(true, false);
    advance(20);
    expect(plate.canvas().width).toBe(1414);
    expect(plate.canvas().height).toBe(1414);
    expect(plate.paints).toHaveLength(1);
    expect(plate.paints[0]).toMatchObject({ w: 1000, h: 1000, resize: true, dirty: true, moving: false, dt: 0 });
    expect(plate.canvas().dataset.painted).toBe("true");
    advance(1000);
    expect(plate.paints).toHaveLength(1);
    plate.unmount();
  });

  it.each([
    ["balanced", '{"renderer":"auto","quality":"balanced"}', 24],
    ["efficient", '{"renderer":"auto","quality":"efficient"}', 15],
    ["a 10 fps cap", '{"renderer":"auto","quality":"high","cap":10}', 10],
  ])("while playing paces %s at its frame rate, asking for a display frame only for a paint", (_, stored, fps) => {
    localStorage.setItem(POLICY_KEY, stored);
    const raf = globalThis.requestAnimationFrame;
    let asked = 0;
    vi.stubGlobal("requestAnimationFrame", (cb: FrameRequestCallback) => { asked += 1; return raf(cb); });
    const plate = mountPlate(false, true);
    advance(20);
    const first = plate.paints.length;
    asked = 0;
    advance(1000);
    expect(Math.abs(plate.paints.length - first - fps)).toBeLessThanOrEqual(1);
    expect(asked).toBeLessThanOrEqual(fps + 1);
    expect(plate.paints.at(-1)).toMatchObject({ moving: true, dirty: false });
    plate.unmount();
  });

  it("schedules nothing while the document is hidden and repaints when it shows again", () => {
    const plate = mountPlate(false, true);
    advance(20);
    setDocumentVisible(false);
    const before = plate.paints.length;
    advance(500);
    expect(plate.paints.length - before).toBeLessThanOrEqual(1);
    expect(frames.pending()).toBe(0);
    const hidden = plate.paints.length;
    act(() => setDocumentVisible(true));
    advance(20);
    expect(plate.paints.length).toBeGreaterThan(hidden);
    expect(plate.paints[hidden].dirty).toBe(true);
    plate.unmount();
  });
});
