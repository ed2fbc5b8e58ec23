import { describe, expect, it } from "vitest";
import { cubicBezier, Follower } from "./follow";

describe("cubicBezier", () => {
  it.each([
    // [x1, y1, x2, y2, x, y]
    [0, 0, 1, 1, 0.3, 0.3],
    [0.25, 0.1, 0.25, 1, 0.5, 0.8024033],
    [0.42, 0, 1, 1, 0.5, 0.3153568],
    [0.3, 0.06, 0.2, 1, 0, 0],
    [0.3, 0.06, 0.2, 1, 1, 1],
  ])("cubic-bezier(%f, %f, %f, %f) at %f is %f", (x1, y1, x2, y2, x, y) => {
    expect(cubicBezier(x1, y1, x2, y2)(x)).toBeCloseTo(y, 5);
  });

  it("holds where the curve is flat in time", () => {
    const ease = cubicBezier(0, 1, 0, 1);
    const samples = Array.from({ length: 11 }, (_, i) => ease(i / 10));
    expect(samples.every((v, i) => i === 0 || v >= samples[i - 1])).toBe(true);
    expect(samples.every((v) => v >= 0 && v <= 1)).toBe(true);
  });
});

describe("Follower", () => {
  const linear = (x: number) => x;

  it("runs a transition from where it is to each new target", () => {
    const f = new Follower(100, linear);
    expect(f.set(1, 0)).toBe(0);
    expect(f.value(50)).toBeCloseTo(0.5);
    // Set again mid-flight: a full new transition from 0.5.
    expect(f.set(2, 50)).toBeCloseTo(0.5);
    expect(f.value(100)).toBeCloseTo(1.25);
    expect(f.moving(149)).toBe(true);
    expect(f.value(150)).toBe(2);
    expect(f.moving(150)).toBe(false);
  });

  it("keeps its transition when the same target comes again", () => {
    const f = new Follower(100, linear);
    f.set(1, 0);
    f.set(1, 40);
    expect(f.value(50)).toBeCloseTo(0.5);
  });

  it("goes back where it came from in the part of the time it had travelled", () => {
    const f = new Follower(100, linear);
    f.set(1, 0);
    f.set(0, 50);
    expect(f.value(75)).toBeCloseTo(0.25);
    expect(f.value(100)).toBe(0);
    expect(f.moving(100)).toBe(false);
  });

  it("stops where it stands when the target is its value", () => {
    const f = new Follower(100, linear);
    f.set(1, 0);
    f.set(0.5, 50);
    expect(f.moving(51)).toBe(false);
    expect(f.value(80)).toBe(0.5);
  });

  it("settles at once", () => {
    const f = new Follower(100, linear);
    f.set(1, 0);
    f.settle(0.2);
    expect(f.moving(10)).toBe(false);
    expect(f.value(10)).toBe(0.2);
  });
});
