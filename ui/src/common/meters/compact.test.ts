import { describe, expect, it } from "vitest";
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
