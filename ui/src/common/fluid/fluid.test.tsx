import { act } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { artworkUsers, takeArtwork } from "./artwork";
import { FixedClock, PointerPath, fluidSizes } from "./clock";
import { FluidCurrent } from "./FluidCurrent";
import { manualFrames } from "../testing/frames";
import { mount } from "../testing/root";

describe("fixed-step clock", () => {
  it.each([
    ["a long frame simulates at most 0.15 s", 0.3, 1, 9],
    ["one 60 Hz frame is one step", 1 / 60, 1, 1],
    ["double speed doubles the steps", 0.05, 2, 6],
    ["a negative or broken dt does nothing", -1, 1, 0],
  ])("%s", (_name, dt, speed, steps) => {
    expect(new FixedClock().advance(dt, speed).steps).toBe(steps);
  });

  it("carries the remainder as the blend toward the next step", () => {
    const c = new FixedClock();
    const a = c.advance(0.025, 1); // 1.5 steps
    expect(a.steps).toBe(1);
    expect(a.blend).toBeCloseTo(0.5, 5);
    expect(c.advance(0.0084, 1).steps).toBe(1);
  });
});

describe("pointer path", () => {
  it("extends a straight stroke, starts a new one on a turn, and keeps six", () => {
    const p = new PointerPath();
    p.move(0.1, 0.1); p.move(0.2, 0.1); p.move(0.3, 0.1);
    expect(p.segments).toEqual([{ x0: 0.1, y0: 0.1, x1: 0.3, y1: 0.1 }]);
    p.move(0.3, 0.4);
    expect(p.segments).toHaveLength(2);
    for (let i = 0; i < 10; i += 1) p.move(0.3 + (i % 2) * 0.1, 0.5 + i * 0.05);
    expect(p.segments).toHaveLength(6);
  });

  it("a resting pointer makes no ripples, and a stroke ends when the pointer leaves", () => {
    const p = new PointerPath();
    p.move(0.5, 0.5); p.move(0.5, 0.5);
    expect(p.segments).toHaveLength(0);
    p.end();
    p.move(0.6, 0.6);
    expect(p.segments).toHaveLength(0);
  });

  it("shares a stroke evenly over a frame's steps, y flipped", () => {
    const p = new PointerPath();
    p.move(0, 0); p.move(1, 0.5);
    expect(p.share(1, 2)[0]).toEqual({ x0: 0.5, y0: 0.75, x1: 1, y1: 0.5 });
  });
});

describe("sizes", () => {
  it("keeps the canvas in the pixel budget and the grid on multiples of 16", () => {
    const s = fluidSizes(1920, 1080, 2, 1.5, 2_000_000);
    expect(s.canvas.width * s.canvas.height).toBeLessThanOrEqual(2_000_000 + 4000);
    expect(Math.max(s.grid.width, s.grid.height)).toBeLessThanOrEqual(768);
    expect(s.grid.width % 16).toBe(0);
    expect(fluidSizes(1, 1, 1, 1, 1_000_000).canvas).toEqual({ width: 2, height: 2 });
  });
});

describe("artwork cache", () => {
  it("two players showing the same cover share one load, dropped with its last user", () => {
    const a = takeArtwork("/artwork/tides.svg");
    const b = takeArtwork("/artwork/tides.svg");
    expect(a.ready).toBe(b.ready);
    expect(artworkUsers("/artwork/tides.svg")).toBe(2);
    a.release(); a.release();
    expect(artworkUsers("/artwork/tides.svg")).toBe(1);
    b.release();
    expect(artworkUsers("/artwork/tides.svg")).toBe(0);
  });
});

describe("the fluid element", () => {
  afterEach(() => { vi.restoreAllMocks(); vi.unstubAllGlobals(); });

  it("without the floating-point colour buffer shows the blobs and no drawn canvas", async () => {
    const gl = new Proxy({}, { get: (_t, k) => (k === "getExtension" ? () => null : () => undefined) });
    vi.spyOn(HTMLCanvasElement.prototype, "getContext").mockImplementation(() => gl as never);
    const frames = manualFrames();
    const { host, root, unmount } = mount();
    await act(async () => root.render(<FluidCurrent surface="player" theme={{ accent: "#336699" }} colors={["#112233", ""]} />));
    await act(async () => frames.run(100));
    const el = host.querySelector<HTMLElement>(".liquid-current.liquid-current-player.liquid-fluid")!;
    expect(el.hasAttribute("data-fluid-fallback")).toBe(true);
    expect(el.querySelectorAll(".liquid-blob")).toHaveLength(2);
    expect(el.style.getPropertyValue("--flow-b")).toBe("#336699");
    unmount();
  });
});
