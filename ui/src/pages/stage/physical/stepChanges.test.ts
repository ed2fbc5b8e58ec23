import { describe, expect, it } from "vitest";
import { changedArea, changedBetween, type Area } from "./stepChanges";

/** A w × h bitmap, transparent but for the given pixels' values (RGBA). */
const bitmap = (w: number, h: number, set: [number, number, number[]][] = []) => {
  const data = new Uint8ClampedArray(w * h * 4);
  for (const [x, y, rgba] of set) data.set(rgba, (y * w + x) * 4);
  return data;
};

describe("what differs between two step pictures", () => {
  it.each<[string, [number, number, number[]][], Area | null]>([
    ["nothing", [], null],
    // Only the coverage of an edge pixel changes: it still counts.
    ["one pixel's alpha", [[3, 1, [0, 0, 0, 7]]], { x0: 3, y0: 1, x1: 4, y1: 2 }],
    ["two pixels far apart", [[0, 3, [9, 0, 0, 255]], [4, 0, [0, 0, 9, 255]]], { x0: 0, y0: 0, x1: 5, y1: 4 }],
  ])("%s", (_, set, want) => {
    expect(changedArea(bitmap(5, 4), bitmap(5, 4, set), 5, 4)).toEqual(want);
  });
});

describe("what differs between steps farther apart", () => {
  // Step k differs from step k - 1 only at column k.
  const changes: (Area | null)[] = Array.from({ length: 8 }, (_, k) => ({ x0: k, y0: 0, x1: k + 1, y1: 1 }));
  it.each<[string, number, number, Area | null]>([
    ["the next step", 2, 3, { x0: 3, y0: 0, x1: 4, y1: 1 }],
    ["two steps on, over the end of the turn", 7, 1, { x0: 0, y0: 0, x1: 2, y1: 1 }],
    // The shorter way round: back from 1 to 6 passes steps 7 and 0 on the way.
    ["a step back, the shorter way round", 1, 6, { x0: 0, y0: 0, x1: 8, y1: 1 }],
    ["the same step", 4, 4, null],
  ])("%s", (_, from, to, want) => {
    expect(changedBetween(changes, from, to)).toEqual(want);
  });

  it("takes a step that changed nothing as nothing", () => {
    expect(changedBetween([null, null, { x0: 1, y0: 1, x1: 2, y1: 2 }, null], 0, 1)).toBeNull();
  });
});
