import { afterEach, describe, expect, it, vi } from "vitest";
import { albumColumns, albumHalf, crystalLit, haloRing, haloSpoke, paintCompact, skylineTop, sweepHalf } from "./compact";
import { AMBER_INK } from "./ink";
import { meterFrame, recordingContext } from "./tools";

const levels = (v: number) => new Array<number>(36).fill(v);

describe("compact painter maths", () => {
  it.each([[60, 24], [600, 100], [1200, 128]])("a %d px album wave has %d columns", (w, n) => {
    expect(albumColumns(w)).toBe(n);
  });

  it("album wave bars are 0.43 of the height at the middle and vanish at the edges", () => {
    expect(albumHalf(100, 0.5, 1, 1)).toBeCloseTo(43);
    expect(albumHalf(100, 0.5, 0, -1)).toBeCloseTo(43 * 0.65);
    expect(albumHalf(100, 0, 1, 1)).toBeCloseTo(0);
  });

  it.each([[0, 80], [1, 12], [0.5, 46]])("skyline peak %d tops at %d of 100", (peak, top) => {
    expect(skylineTop(100, peak)).toBeCloseTo(top);
  });

  it("record halo ring and spokes", () => {
    expect(haloRing(100, 1)).toBeCloseTo(28.4);
    expect(haloSpoke(100, 0.5)).toBeCloseTo(10.6);
  });

  it.each([[0, 0], [0.5, 5], [1, 9]])("liquid crystal peak %d lights %d segments", (peak, lit) => {
    expect(crystalLit(peak)).toBe(lit);
  });

  it("chromatic sweep half-width", () => {
    expect(sweepHalf(0, 0)).toBeCloseTo(0.012);
    expect(sweepHalf(1, 1)).toBeCloseTo(0.317);
  });
});

describe("frame tools", () => {
  it("clears ascii, skips orbital's background and fills the rest", () => {
    const a = recordingContext();
    meterFrame(a, 100, 50, "ascii", levels(0), [], null);
    expect(a.calls[0]).toEqual(["clearRect", 0, 0, 100, 50]);
    const o = recordingContext();
    meterFrame(o, 100, 50, "orbital", levels(0), [], null);
    expect(o.calls).toEqual([]);
    const x = recordingContext();
    meterFrame(x, 100, 50, "xp", levels(0), [], null);
    expect(x.calls[0]).toEqual(["fillRect", 0, 0, 100, 50, "#021605"]);
  });

  it("pen, signal and bass", () => {
    const t = meterFrame(recordingContext(), 400, 50, "retro", [0.1, 0.9, ...levels(0.2)], [0.5, 0.5], null);
    expect(t.s).toBe(50);
    expect(t.pen).toBe(1);
    expect(t.signal(0.3)).toBeCloseTo(Math.tanh(1));
    expect(t.bass).toBe(0.9);
    expect(meterFrame(recordingContext(), 400, 200, "retro", [], [], null).pen).toBeCloseTo(2.4);
  });
});

describe("paintCompact", () => {
  it.each([0, 1, 2])("modern meter %d draws within the canvas", (variant) => {
    const ctx = recordingContext();
    paintCompact(ctx, 300, 80, "modern", variant, levels(0.5), new Array(96).fill(0.1), 0, 0.5, null);
    expect(ctx.calls.length).toBeGreaterThan(20);
    for (const [name, ...args] of ctx.calls) {
      if (name === "fillRect" || name === "moveTo" || name === "lineTo") {
        expect(Number.isFinite(args[0] as number) && Number.isFinite(args[1] as number)).toBe(true);
      }
    }
  });

  it("album wave draws a gradient bar and a cap for each of its columns", () => {
    const ctx = recordingContext();
    paintCompact(ctx, 600, 80, "modern", 0, levels(0.5), new Array(96).fill(0.1), 0, 0.5, null);
    const bars = ctx.calls.filter((c) => c[0] === "fillRect" && typeof c[5] === "object" && (c[5] as { kind: string }).kind === "linear");
    // The backdrop's wash is one of them.
    expect(bars).toHaveLength(101);
    expect(ctx.calls.filter((c) => c[0] === "arc")).toHaveLength(100);
  });

  it("liquid crystal lights nine segments per column at full peak", () => {
    const ctx = recordingContext();
    paintCompact(ctx, 260, 100, "y2k", 0, levels(1), [], 0, 0, null);
    const segments = ctx.calls.filter((c) => c[0] === "fillRect" && c[5] === "#082947");
    // Every segment unlit under the backdrop, then nine lit over them in each column.
    expect(segments).toHaveLength(26 * 10 + 26 * 9);
  });

  it("disc changer uses the amber stops with the amber ink", () => {
    const ctx = recordingContext();
    paintCompact(ctx, 300, 100, "y2k", 1, levels(0.5), [], 1.2, 0, AMBER_INK);
    const conic = ctx.calls.filter((c) => c[0] === "conic");
    expect(conic).toHaveLength(3);
    expect(conic[0][1]).toBe(1.2);
  });
});

describe("chromatic sweep on a canvas that holds the last frame", () => {
  afterEach(() => { vi.restoreAllMocks(); });

  /** A context on a real canvas at pixel ratio 1 that notes the rows of each copy onto it and its own fills. */
  function canvasAt(w: number, h: number) {
    const copies: [number, number][] = [];
    const make = (el: HTMLCanvasElement, main: boolean) => Object.assign(recordingContext(), {
      canvas: el,
      getTransform: () => ({ a: 1, b: 0, c: 0, d: 1, e: 0, f: 0 }),
      setTransform: () => undefined,
      drawImage: (_image: unknown, ...at: number[]) => { if (main) copies.push(at.length > 2 ? [at[1], at[1] + at[3]] : [0, h]); },
    });
    vi.spyOn(HTMLCanvasElement.prototype, "getContext").mockImplementation(function (this: HTMLCanvasElement) {
      return make(this, false) as unknown as CanvasRenderingContext2D;
    });
    const el = document.createElement("canvas");
    el.width = w;
    el.height = h;
    return { ctx: make(el, true), copies };
  }

  it("lays the backdrop again only over the rows the last frame and this one draw, gloss included", () => {
    const { ctx, copies } = canvasAt(400, 200);
    const wave = (v: number) => new Array(96).fill(v);
    paintCompact(ctx, 400, 200, "y2k", 2, levels(1), wave(0.8), 0, 0, null);
    // Backdrop, ribbon and trace, each copied once; the first frame lays the whole backdrop.
    expect(copies).toHaveLength(3);
    expect(copies[0]).toEqual([0, 200]);
    const loud = copies.splice(0);
    paintCompact(ctx, 400, 200, "y2k", 2, levels(0), wave(0), 0, 0, null);
    const [under, ribbon, trace] = copies;
    for (const drawn of [...loud.slice(1), ribbon, trace]) {
      expect(under[0]).toBeLessThanOrEqual(drawn[0]);
      expect(under[1]).toBeGreaterThanOrEqual(drawn[1]);
    }
    expect(under[1] - under[0]).toBeLessThan(200);
    // The gloss is part of the backdrop and of the ribbon's picture: nothing is filled straight onto the canvas.
    expect(ctx.calls.filter((c) => c[0] === "fillRect")).toEqual([]);
  });
});
