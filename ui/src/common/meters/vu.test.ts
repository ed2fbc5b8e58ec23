import { afterEach, describe, expect, it, vi } from "vitest";
import { paintTheme } from "./painters";
import { canvasAt, type Box } from "./testing";

/** The VU meters on a canvas at pixel ratio 2, noting in device pixels what is copied in and drawn over. */
function deck(w: number, h: number) {
  const copies: Box[] = [];
  const needles: Box[] = [];
  const labels: Box[] = [];
  let from: [number, number] = [0, 0];
  let to: [number, number] = [0, 0];
  const ctx = canvasAt(w, h, (c, main, _device, el) => ({
    moveTo: (x: number, y: number) => { from = [x, y]; },
    lineTo: (x: number, y: number) => { to = [x, y]; },
    stroke() {
      // The needles are the strokes wider than the 1 px ticks.
      if (!main || c.lineWidth <= 1) return;
      const half = c.lineWidth / 2 + 1;
      needles.push([2 * (Math.min(from[0], to[0]) - half), 2 * (Math.min(from[1], to[1]) - half),
        2 * (Math.abs(to[0] - from[0]) + 2 * half), 2 * (Math.abs(to[1] - from[1]) + 2 * half)]);
    },
    drawImage(image: HTMLCanvasElement, ...a: number[]) {
      if (!main) return;
      const whole = image.width === el.width && image.height === el.height;
      if (a.length === 8) copies.push([a[4], a[5], a[6], a[7]]);
      else (whole ? copies : labels).push([a[0], a[1], image.width, image.height]);
    },
  }));
  /** One frame from the two halves' levels: what it copied, how many needles and labels it drew. */
  const frame = (left: number, right: number, size: [number, number] = [w, h]) => {
    for (const list of [copies, needles, labels]) list.length = 0;
    const levels = [...new Array<number>(18).fill(left), ...new Array<number>(18).fill(right)];
    paintTheme(ctx, size[0], size[1], "retro", 0, levels, [], 1, 0, null, {});
    return { copies: [...copies], needles: [...needles], labels: [...labels] };
  };
  return { frame };
}

const inside = (b: Box, areas: Box[]) =>
  areas.some((a) => b[0] >= a[0] && b[1] >= a[1] && b[0] + b[2] <= a[0] + a[2] && b[1] + b[3] <= a[1] + a[3]);

describe("VU meters on a canvas that holds the last frame", () => {
  afterEach(() => { vi.restoreAllMocks(); });

  it("lays the whole face and draws both needles and labels on a first frame and a new size", () => {
    const { frame } = deck(460, 180);
    const first = frame(0.3, 0.6);
    expect(first.copies).toEqual([[0, 0, 920, 360]]);
    expect([first.needles.length, first.labels.length]).toEqual([2, 2]);
    expect(frame(0.3, 0.6)).toEqual({ copies: [], needles: [], labels: [] });
    const resized = frame(0.3, 0.6, [400, 180]);
    expect(resized.copies).toEqual([[0, 0, 920, 360]]);
    expect([resized.needles.length, resized.labels.length]).toEqual([2, 2]);
  });

  it.each([
    ["the left needle moves", 460, 180, [0.3, 0.6], [0.4, 0.6], 1, 0],
    ["the right needle moves", 460, 180, [0.3, 0.6], [0.3, 0.9], 1, 0],
    ["both move", 460, 180, [0.3, 0.6], [0.8, 0.1], 2, 0],
    // On a wide canvas the upright needle crosses its label, which is drawn over it again.
    ["a needle comes up under its label", 1016, 180, [0.1, 0.6], [0.5, 0.6], 1, 1],
    ["a needle leaves its label", 1016, 180, [0.5, 0.6], [0.9, 0.6], 1, 1],
  ] as const)("when %s, lays again and draws only the boxes it touches", (_name, w, h, was, now, moved, labels) => {
    const { frame } = deck(w, h);
    const first = frame(was[0], was[1]);
    expect(frame(was[0], was[1])).toEqual({ copies: [], needles: [], labels: [] });
    const next = frame(now[0], now[1]);
    expect([next.needles.length, next.labels.length]).toEqual([moved, labels]);
    expect(next.copies.every((c) => c.every(Number.isInteger))).toBe(true);
    // What it draws lies in what it laid again, and so do the needles it takes away.
    const gone = first.needles.filter((_, i) => was[i] !== now[i]);
    for (const b of [...next.needles, ...next.labels, ...gone]) expect(inside(b, next.copies)).toBe(true);
    expect(next.copies.reduce((n, c) => n + c[2] * c[3], 0)).toBeLessThan(w * h * 4 * 0.5);
  });
});
