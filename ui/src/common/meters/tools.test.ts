import { describe, expect, it } from "vitest";
import { recordingContext, strands } from "./tools";

/** The sub-paths a recording holds, each as its points. */
function paths(calls: [string, ...unknown[]][]): number[][][] {
  const out: number[][][] = [];
  for (const [name, x, y] of calls) {
    if (name === "moveTo") out.push([[x as number, y as number]]);
    else if (name === "lineTo") out[out.length - 1].push([x as number, y as number]);
  }
  return out;
}

describe("strands", () => {
  it.each([
    // A flat line is covered from above and below; an upright one from either side.
    { line: "flat", xs: [0, 50, 100], ys: [10, 10, 10], width: 2.2, across: 1 as const },
    { line: "upright", xs: [5, 5, 5], ys: [0, 40, 80], width: 1.5, across: 0 as const },
  ])("cover a $line line $width px wide with 1 px strands that reach its edges", ({ xs, ys, width, across }) => {
    const ctx = recordingContext();
    expect(strands(ctx, xs, ys, 3, width)).toBe(1);
    const found = paths(ctx.calls);
    expect(found.length).toBeGreaterThan(1);
    const shifts = found.map((p) => p[1][across] - (across ? ys[1] : xs[1]));
    // The outermost strands' 1 px reach the wide line's edges; none lies further apart than the seam limit.
    expect(Math.min(...shifts) - 0.5).toBeCloseTo(-width / 2, 6);
    expect(Math.max(...shifts) + 0.5).toBeCloseTo(width / 2, 6);
    const sorted = [...shifts].sort((a, b) => a - b);
    for (let i = 1; i < sorted.length; i += 1) expect(sorted[i] - sorted[i - 1]).toBeLessThanOrEqual(0.6 + 1e-9);
    // The other coordinate stays on the line.
    for (const p of found) expect(p.map((q) => q[1 - across])).toEqual(across ? xs : ys);
  });

  it("reach as far up and down a sloping line as the wide line does", () => {
    const ctx = recordingContext();
    strands(ctx, [0, 20, 40], [0, 10, 20], 3, 2);
    // Each strand covers 1 px up and down; the wide line reaches 1 / cos of the slope further than across.
    const cos = 20 / Math.hypot(20, 10);
    const reach = paths(ctx.calls).map(([, [x, y]]) => Math.abs(y - x / 2) + 0.5);
    expect(Math.max(...reach)).toBeCloseTo(1 / cos, 6);
  });

  it.each([
    { width: 1, stroke: 1 },
    { width: 0.5, stroke: 1 },
    { width: 6, stroke: 6 },
  ])("add a $width px line whole, to be stroked at $stroke px", ({ width, stroke }) => {
    const ctx = recordingContext();
    expect(strands(ctx, [0, 10], [3, 3], 2, width)).toBe(stroke);
    expect(paths(ctx.calls)).toEqual([[[0, 3], [10, 3]]]);
  });

  it("close every strand of a closed line", () => {
    const ctx = recordingContext();
    strands(ctx, [0, 10, 10, 0], [0, 0, 10, 10], 4, 2, true);
    const moves = ctx.calls.filter(([n]) => n === "moveTo").length;
    expect(moves).toBeGreaterThan(1);
    expect(ctx.calls.filter(([n]) => n === "closePath").length).toBe(moves);
  });
});
