import { act } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { ControllerStore } from "../controller/types";
import { mount as mountNode, type Mounted } from "../testing/root";
import { betweenMeterFrames } from "./between";
import { holdsFrame } from "./layers";
import { createMeter } from "./meter";
import type { Play } from "./play";
import { recordingContext } from "./tools";

const loud = { source: "s", timestamp: 0, bands: new Array(36).fill(0.5), waveform: new Array(96).fill(0.1) };
const quiet = { source: "s", timestamp: 0, bands: new Array(36).fill(0), waveform: new Array(96).fill(0) };

/** A store whose frame and playing flag the test sets; `tell` plays a change of its state. */
function fakeStore(frame: () => typeof loud) {
  const listeners = new Set<() => void>();
  const fake = {
    playing: true,
    frame,
    snapshot: () => ({ playing: fake.playing }),
    subscribe: (l: () => void) => { listeners.add(l); return () => void listeners.delete(l); },
    tell: () => listeners.forEach((l) => l()),
  };
  return fake;
}

describe("meter frame loop", () => {
  let view: Mounted;
  let frame = loud;
  const fake = fakeStore(() => frame);
  const store = fake as unknown as ControllerStore;

  beforeEach(() => {
    vi.useFakeTimers();
    frame = loud;
    fake.playing = true;
    vi.spyOn(HTMLCanvasElement.prototype, "getContext").mockImplementation(
      () => ({ ...recordingContext(), setTransform() {} }) as unknown as CanvasRenderingContext2D);
    vi.spyOn(HTMLElement.prototype, "clientWidth", "get").mockReturnValue(200);
    vi.spyOn(HTMLElement.prototype, "clientHeight", "get").mockReturnValue(50);
  });
  afterEach(() => {
    view.unmount();
    document.body.innerHTML = "";
    vi.restoreAllMocks();
    vi.useRealTimers();
    delete (window as { matchMedia?: unknown }).matchMedia;
  });

  function mount(painter: ReturnType<typeof vi.fn>, props: Record<string, unknown> = {}) {
    const Meter = createMeter(painter as never);
    view = mountNode(<Meter skin="xp" store={store} {...props} />);
    return view.host.querySelector("canvas")!;
  }

  it("paints with motion at the quality's rate and marks the painted size", () => {
    const painter = vi.fn();
    const canvas = mount(painter);
    act(() => { vi.advanceTimersByTime(1000); });
    expect(painter.mock.calls.length).toBeGreaterThan(20);
    expect(canvas.dataset.painted).toBe("200x50");
    const phases = painter.mock.calls.map((c) => c[7] as number);
    expect(phases[phases.length - 1]).toBeGreaterThan(phases[0]);
  });

  it("with reduced motion still updates at about 5 frames a second, without phase or pulse", () => {
    (window as { matchMedia?: unknown }).matchMedia = () => ({ matches: true, addEventListener() {}, removeEventListener() {} });
    const painter = vi.fn();
    mount(painter);
    act(() => { vi.advanceTimersByTime(2000); });
    expect(painter.mock.calls.length).toBeGreaterThanOrEqual(9);
    expect(painter.mock.calls.length).toBeLessThanOrEqual(12);
    expect(painter.mock.calls.every((c) => c[7] === 0 && c[8] === 0)).toBe(true);
  });

  it("stops painting once silent", () => {
    const painter = vi.fn();
    mount(painter);
    act(() => { vi.advanceTimersByTime(300); });
    frame = quiet;
    act(() => { vi.advanceTimersByTime(300); });
    const count = painter.mock.calls.length;
    const lastLevels = painter.mock.calls[count - 1][5] as Float32Array;
    expect(Math.max(...lastLevels)).toBe(0);
    act(() => { vi.advanceTimersByTime(1000); });
    expect(painter.mock.calls.length).toBe(count);
  });

  it("silent while playing it keeps listening; paused it stops asking for frames until the store changes", () => {
    const painter = vi.fn();
    const raf = vi.spyOn(window, "requestAnimationFrame");
    mount(painter);
    frame = quiet;
    act(() => { vi.advanceTimersByTime(1000); });
    const asked = raf.mock.calls.length;
    act(() => { vi.advanceTimersByTime(1000); });
    expect(raf.mock.calls.length - asked, "frames asked for in a silent second while playing").toBeGreaterThan(20);

    fake.playing = false;
    act(() => { fake.tell(); vi.advanceTimersByTime(1000); });
    const rested = raf.mock.calls.length;
    act(() => { vi.advanceTimersByTime(2000); });
    expect(raf.mock.calls.length, "frames asked for while paused and settled").toBe(rested);

    fake.playing = true;
    frame = loud;
    const painted = painter.mock.calls.length;
    act(() => { fake.tell(); vi.advanceTimersByTime(500); });
    expect(painter.mock.calls.length - painted, "paints after playing again").toBeGreaterThan(5);
  });

  it("asks for no display frames between its own unless a step waits for one", () => {
    const painter = vi.fn();
    const raf = vi.spyOn(window, "requestAnimationFrame");
    mount(painter);
    act(() => { vi.advanceTimersByTime(1000); });
    const [asked, painted] = [raf.mock.calls.length, painter.mock.calls.length];
    act(() => { vi.advanceTimersByTime(1000); });
    const paints = painter.mock.calls.length - painted;
    expect(paints, "paints in a second").toBeGreaterThan(25);
    expect(raf.mock.calls.length - asked, "display frames asked for in that second").toBeLessThanOrEqual(paints + 1);

    // A step waiting wakes it for the next display frame, one without a meter frame.
    const paintsWhenRan: number[] = [];
    act(() => { betweenMeterFrames(() => paintsWhenRan.push(painter.mock.calls.length)); });
    const before = painter.mock.calls.length;
    act(() => { vi.advanceTimersByTime(40); });
    expect(paintsWhenRan).toHaveLength(1);
    expect(paintsWhenRan[0] - before, "meter frames before the step").toBeLessThanOrEqual(1);
  });

  it("gives its attachments the frames it draws and those between while they move, tells them when it rests and when it goes", () => {
    const attach = Object.assign(vi.fn(() => fake.playing), { between: vi.fn(), rest: vi.fn(), stop: vi.fn() });
    const Meter = createMeter(vi.fn() as never, { attachFor: () => attach });
    view = mountNode(<Meter skin="xp" store={store} />);
    act(() => { vi.advanceTimersByTime(500); });
    expect(attach.mock.calls.length).toBeGreaterThan(10);
    expect(attach.between.mock.calls.length).toBeGreaterThan(10);
    expect(attach.rest).not.toHaveBeenCalled();
    frame = quiet;
    fake.playing = false;
    act(() => { fake.tell(); vi.advanceTimersByTime(1000); });
    expect(attach.rest).toHaveBeenCalled();
    expect(attach.stop).not.toHaveBeenCalled();
    view.unmount();
    expect(attach.stop).toHaveBeenCalledTimes(1);
    view = mountNode(<i />);
  });

  it("a frozen meter draws once and stops", () => {
    const painter = vi.fn();
    mount(painter, { freeze: true });
    act(() => { vi.advanceTimersByTime(1000); });
    expect(painter).toHaveBeenCalledTimes(1);
  });

  it("draws nothing while suspended in a hidden main window", () => {
    document.documentElement.setAttribute("data-window-hidden", "");
    const painter = vi.fn();
    mount(painter, { suspended: true });
    act(() => { vi.advanceTimersByTime(1000); });
    expect(painter).not.toHaveBeenCalled();
    document.documentElement.removeAttribute("data-window-hidden");
    act(() => { document.dispatchEvent(new Event("plinkard:main-restored")); vi.advanceTimersByTime(500); });
    expect(painter).toHaveBeenCalledTimes(1);
  });

  it("lays the whole canvas again in the frame after one the play drew over", () => {
    vi.spyOn(HTMLCanvasElement.prototype, "getContext").mockImplementation(function (this: HTMLCanvasElement) {
      return { ...recordingContext(), canvas: this, setTransform() {}, getTransform: () => ({ a: 1, b: 0, c: 0, d: 1, e: 0, f: 0 }),
        drawImage() {} } as unknown as CanvasRenderingContext2D;
    });
    let cursor = false;
    const play = {
      view: {}, resize() {}, update: () => true, overlay: () => cursor, hover() {}, showCursor() {}, touch() {}, release() {},
      key: () => false, reset() {}, cursor: () => "default", resetsOnDoubleClick: true,
    } as unknown as Play;
    // Per painted frame: whether the canvas still held the last frame, and whether the play drew over this one.
    const frames: [boolean, boolean][] = [];
    const painter = vi.fn((ctx: never, w: number, h: number) => { frames.push([holdsFrame(ctx, w, h, "frame"), cursor]); });
    const Meter = createMeter(painter as never, { playFor: () => play });
    view = mountNode(<Meter skin="ascii" store={store} />);
    for (const on of [false, true, false]) {
      cursor = on;
      act(() => { vi.advanceTimersByTime(200); });
    }
    expect(frames.length).toBeGreaterThan(12);
    expect(frames[0][0]).toBe(false);
    frames.slice(1).forEach(([held], i) => expect(held).toBe(!frames[i][1]));
  });
});

describe("a canvas its mount does not size", () => {
  let view: Mounted;
  afterEach(() => {
    view.unmount();
    document.body.innerHTML = "";
    vi.restoreAllMocks();
    vi.useRealTimers();
  });

  it("keeps its first size instead of growing by the pixel ratio on every measure", () => {
    vi.useFakeTimers();
    Object.defineProperty(window, "devicePixelRatio", { value: 1.5, configurable: true });
    vi.spyOn(HTMLCanvasElement.prototype, "getContext").mockImplementation(
      () => ({ ...recordingContext(), setTransform() {} }) as unknown as CanvasRenderingContext2D);
    // Laid out like a canvas with no size of its own: its bitmap size, unless its style pins one.
    const css = (el: HTMLCanvasElement, dim: "width" | "height", fallback: number) =>
      el.style[dim] ? parseFloat(el.style[dim]) : el.hasAttribute(dim) ? Number(el.getAttribute(dim)) : fallback;
    vi.spyOn(HTMLElement.prototype, "clientWidth", "get").mockImplementation(function (this: HTMLElement) {
      return this instanceof HTMLCanvasElement ? css(this, "width", 300) : 0;
    });
    vi.spyOn(HTMLElement.prototype, "clientHeight", "get").mockImplementation(function (this: HTMLElement) {
      return this instanceof HTMLCanvasElement ? css(this, "height", 150) : 0;
    });
    const Meter = createMeter(vi.fn() as never);
    const store = fakeStore(() => loud) as unknown as ControllerStore;
    view = mountNode(<Meter skin="xp" store={store} />);
    act(() => { vi.advanceTimersByTime(1000); });
    const canvas = view.host.querySelector("canvas")!;
    expect(canvas.dataset.painted).toBe("300x150");
    expect(canvas.width).toBe(450);
    delete (window as { devicePixelRatio?: number }).devicePixelRatio;
  });
});
