import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { backdrop, cutFrameCorners, drawnOverCorners, masked, roundCorners, stencil } from "./layers";
import { recordingContext, type MeterContext } from "./tools";

type Recorded = ReturnType<typeof recordingContext> & { canvas?: HTMLCanvasElement; globalCompositeOperation: string };

/** A recording context that draws into a real canvas element and can copy bitmaps. */
function contextFor(canvas: HTMLCanvasElement): Recorded {
  const ctx = recordingContext() as Recorded;
  ctx.canvas = canvas;
  ctx.globalCompositeOperation = "source-over";
  // The transform is kept as a canvas keeps it: drawn at a pixel ratio of 2 until set otherwise.
  let m = { a: 2, b: 0, c: 0, d: 2, e: 0, f: 0 };
  const saved: (typeof m)[] = [];
  const { save, restore } = ctx;
  return Object.assign(ctx, {
    getTransform: () => m,
    setTransform: (...t: number[]) => {
      ctx.calls.push(["setTransform", ...t]);
      m = { a: t[0], b: t[1], c: t[2], d: t[3], e: t[4], f: t[5] };
    },
    save: () => { saved.push(m); save.call(ctx); },
    restore: () => { m = saved.pop() ?? m; restore.call(ctx); },
    clip: () => { ctx.calls.push(["clip"]); },
    drawImage(image: unknown, ...at: number[]) { ctx.calls.push(["drawImage", image, ctx.globalCompositeOperation, ...at]); },
  });
}

describe("meter layers", () => {
  const made: Recorded[] = [];
  let main: Recorded;

  beforeEach(() => {
    made.length = 0;
    vi.spyOn(HTMLCanvasElement.prototype, "getContext").mockImplementation(function (this: HTMLCanvasElement) {
      const ctx = contextFor(this);
      made.push(ctx);
      return ctx as unknown as CanvasRenderingContext2D;
    });
    const canvas = document.createElement("canvas");
    canvas.width = 200;
    canvas.height = 100;
    main = contextFor(canvas);
  });
  afterEach(() => { vi.restoreAllMocks(); });

  it("paints a backdrop once, copies it after, and paints again for a new key or size", () => {
    const paint = vi.fn((c: MeterContext) => c.fillRect(0, 0, 100, 50));
    backdrop(main, 100, 50, "a", paint);
    backdrop(main, 100, 50, "a", paint);
    expect(paint).toHaveBeenCalledTimes(1);
    // Drawn in CSS pixels on a bitmap of the canvas's size, then copied untransformed.
    expect(made[0].calls).toContainEqual(["setTransform", 2, 0, 0, 2, 0, 0]);
    expect(main.calls.filter((c) => c[0] === "drawImage")).toHaveLength(2);
    expect(main.calls.filter((c) => c[0] === "fillRect")).toHaveLength(0);

    backdrop(main, 100, 50, "b", paint);
    expect(paint).toHaveBeenCalledTimes(2);
    main.canvas!.width = 300;
    backdrop(main, 150, 50, "b", paint);
    expect(paint).toHaveBeenCalledTimes(3);
    expect(paint.mock.calls[2][0]).not.toBe(main);
  });

  it("copies an unchanged backdrop from a bitmap once made, and never a bitmap of an older paint", async () => {
    const pending: ((image: ImageBitmap) => void)[] = [];
    const bitmap = (name: string) => ({ name, close: vi.fn() }) as unknown as ImageBitmap;
    vi.stubGlobal("createImageBitmap", vi.fn(() => new Promise<ImageBitmap>((resolve) => pending.push(resolve))));
    const paint = (c: MeterContext) => c.fillRect(0, 0, 100, 50);
    const copied = () => main.calls.filter((c) => c[0] === "drawImage").map((c) => c[1]);
    backdrop(main, 100, 50, "a", paint);
    backdrop(main, 100, 50, "a", paint);
    // The first reuse asks for a bitmap; the canvas serves until it comes.
    expect(pending).toHaveLength(1);
    const first = bitmap("a");
    pending[0](first);
    await Promise.resolve();
    backdrop(main, 100, 50, "a", paint);
    expect(copied()[2]).toBe(first);
    expect(pending).toHaveLength(1);

    // A new paint drops the bitmap; one asked for before a further paint comes too late and is closed.
    backdrop(main, 100, 50, "b", paint);
    expect(first.close).toHaveBeenCalled();
    backdrop(main, 100, 50, "b", paint);
    backdrop(main, 100, 50, "c", paint);
    const late = bitmap("b");
    pending[1](late);
    await Promise.resolve();
    backdrop(main, 100, 50, "c", paint);
    expect(late.close).toHaveBeenCalled();
    expect(copied().slice(3).every((image) => image instanceof HTMLCanvasElement)).toBe(true);
    vi.unstubAllGlobals();
  });

  it("fills masked shapes with the gradient through the mask every frame", () => {
    const shapes = vi.fn((c: MeterContext, paint: unknown) => { c.fillStyle = paint; c.fillRect(1, 2, 3, 4); });
    const fill = vi.fn((c: MeterContext) => c.createLinearGradient(0, 0, 100, 0));
    masked(main, 100, 50, "bars", "k", fill, shapes);
    masked(main, 100, 50, "bars", "k", fill, shapes);
    expect(fill).toHaveBeenCalledTimes(1);
    expect(shapes).toHaveBeenCalledTimes(2);
    expect(shapes.mock.calls[0][1]).toBe("#ffffff");
    const mask = made.find((c) => c.calls.some((k) => k[0] === "fillRect" && k[5] === "#ffffff"))!;
    // The second frame starts on a cleared mask, and the gradient lands only where the shapes are.
    expect(mask.calls.filter((c) => c[0] === "clearRect")).toHaveLength(1);
    expect(mask.calls.filter((c) => c[0] === "drawImage").map((c) => c[2])).toEqual(["source-in", "source-in"]);
    expect(mask.globalCompositeOperation).toBe("source-over");
  });

  it("keeps a stencil with rows to that band: cleared, laid and copied only there", () => {
    const sheet = (c: MeterContext) => c.fillRect(0, 0, 100, 50);
    const cover = (c: MeterContext) => c.fillRect(0, 20, 100, 10);
    expect(stencil(main, 100, 50, "band", "k", sheet, cover, { top: 18.25, bottom: 31 })).toBe(true);
    expect(stencil(main, 100, 50, "band", "k", sheet, cover, { top: 18.25, bottom: 31 })).toBe(true);
    const mask = made.find((c) => c.calls.some((k) => k[0] === "fillRect" && k[2] === 20))!;
    expect(mask.calls.filter((c) => c[0] === "clearRect")).toEqual([["clearRect", 0, 18.25, 100, 12.75]]);
    // The picture is opaque there, so "source-atop" lays it without WebKit's pass over the whole bitmap.
    // Rows in bitmap pixels (twice the CSS ones), widened to whole rows: 36..62.
    const band = [0, 36, 200, 26, 0, 36, 200, 26];
    expect(mask.calls.filter((c) => c[0] === "drawImage").map((c) => [c[2], ...c.slice(3)])).toEqual([["source-atop", ...band], ["source-atop", ...band]]);
    expect(main.calls.filter((c) => c[0] === "drawImage").map((c) => c.slice(3))).toEqual([band, band]);
  });

  it("draws straight onto a context without a canvas", () => {
    const ctx = recordingContext();
    backdrop(ctx, 100, 50, "a", (c) => c.fillRect(0, 0, 100, 50));
    masked(ctx, 100, 50, "bars", "k", (c) => c.createLinearGradient(0, 0, 100, 0), (c, paint) => {
      c.fillStyle = paint;
      c.fillRect(1, 2, 3, 4);
    });
    const rects = ctx.calls.filter((c) => c[0] === "fillRect");
    expect(rects).toHaveLength(2);
    expect((rects[1][5] as { kind: string }).kind).toBe("linear");
  });

  it("a canvas that rounds its corners gets them cut from the backdrop, and cleared before each whole copy only", () => {
    roundCorners(main.canvas!, 8);
    const areas = vi.fn((_key: string, held: boolean) => (held ? [{ top: 10, bottom: 20 }] : null));
    backdrop(main, 100, 50, "a", (c) => c.fillRect(0, 0, 100, 50), areas);
    // Cut out of the layer once: the four corners outside their quarter circles.
    expect(made[0].calls.filter((c) => c[0] === "arc")).toHaveLength(4);
    // The whole copy first clears each 8 px corner (at the pixel ratio of 2) of the last frame.
    const clears = main.calls.filter((c) => c[0] === "clearRect").map((c) => c.slice(1));
    expect(clears).toEqual([[0, 0, 16, 16], [184, 0, 16, 16], [0, 84, 16, 16], [184, 84, 16, 16]]);

    // A frame held under the same backdrop lays only its areas and leaves the corners as they are.
    main.calls.length = 0;
    backdrop(main, 100, 50, "a", (c) => c.fillRect(0, 0, 100, 50), areas);
    expect(areas).toHaveBeenLastCalledWith("a", true);
    expect(main.calls.filter((c) => c[0] === "clearRect")).toHaveLength(0);

    // Without corners the backdrop is laid again whole, under another key.
    roundCorners(main.canvas!, 0);
    main.calls.length = 0;
    backdrop(main, 100, 50, "a", (c) => c.fillRect(0, 0, 100, 50), areas);
    expect(areas).toHaveBeenLastCalledWith("a", false);
    expect(main.calls.filter((c) => c[0] === "clearRect")).toHaveLength(0);
  });

  it("a frame drawn over its corners has them cut once drawn, each on its own, only where this frame laid again", () => {
    roundCorners(main.canvas!, 8);
    const cuts = () => main.calls.filter((c) => c[0] === "arc").map((c) => [c[1], c[2]]);
    const clips = () => main.calls.filter((c) => c[0] === "rect");
    let parts: { top: number; bottom: number; left?: number; right?: number }[] | null = null;
    const frame = () => {
      main.calls.length = 0;
      backdrop(main, 100, 50, "a", (c) => c.fillRect(0, 0, 100, 50), () => parts, true);
      cutFrameCorners(main, 100, 50);
    };
    frame();
    // The backdrop stays whole and every corner is cut from the frame, one fill each.
    expect(made[0].calls.filter((c) => c[0] === "arc")).toHaveLength(0);
    expect(cuts()).toEqual([[8, 8], [92, 8], [92, 42], [8, 42]]);
    expect(main.calls.filter((c) => c[0] === "fill")).toHaveLength(4);
    expect(clips()).toHaveLength(0);

    // Only the lower rows laid again: the top corners keep their cut, the lower ones are cut whole.
    parts = [{ top: 20, bottom: 50 }];
    frame();
    expect(cuts()).toEqual([[92, 42], [8, 42]]);
    expect(clips()).toHaveLength(0);

    // A part reaching into a corner's rows: that corner is cut inside the part's device pixels only.
    parts = [{ top: 4.5, bottom: 50 }];
    frame();
    expect(cuts()).toEqual([[8, 8], [92, 8], [92, 42], [8, 42]]);
    expect(clips().map((c) => c.slice(1))).toEqual([[0, 9, 200, 91], [0, 9, 200, 91]]);

    // Nothing is cut without a backdrop saying so, or without corners.
    main.calls.length = 0;
    cutFrameCorners(main, 100, 50);
    roundCorners(main.canvas!, 0);
    parts = null;
    frame();
    expect(cuts()).toHaveLength(0);
  });

  it("a frame drawn whole without a backdrop (the orbital sky) has all four corners cut, once, where it rounds them", () => {
    const cuts = () => main.calls.filter((c) => c[0] === "arc").map((c) => [c[1], c[2]]);
    drawnOverCorners(main);
    cutFrameCorners(main, 100, 50);
    expect(cuts()).toHaveLength(0);
    roundCorners(main.canvas!, 8);
    drawnOverCorners(main);
    cutFrameCorners(main, 100, 50);
    expect(cuts()).toEqual([[8, 8], [92, 8], [92, 42], [8, 42]]);
    main.calls.length = 0;
    cutFrameCorners(main, 100, 50);
    expect(cuts()).toHaveLength(0);
    roundCorners(main.canvas!, 0);
  });
});
