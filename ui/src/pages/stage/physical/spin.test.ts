import { describe, expect, it } from "vitest";
import { SPIN_STEPS, SpinClock, stepAt } from "./spin";

const PERIOD = 1800;
const STEP = PERIOD / SPIN_STEPS;

describe("record spin clock", () => {
  it("turns at its rate and eases to a new one without a jump", () => {
    const c = new SpinClock(100, 1, 0);
    expect(c.at(500)).toBeCloseTo(600);
    c.ease(500, 0, 200);
    // At the start of the ease nothing moves; the rate falls as c(2 - c) of the way.
    expect(c.at(500)).toBeCloseTo(600);
    expect(c.rateAt(600)).toBeCloseTo(0.25);
    expect(c.easing(600)).toBe(true);
    // Slowing from 1 to 0 over 200 ms covers a third of it.
    expect(c.at(700)).toBeCloseTo(600 + 200 / 3);
    expect(c.at(5000)).toBeCloseTo(600 + 200 / 3);
    expect(c.easing(700)).toBe(false);
    expect(c.untilStep(700, PERIOD)).toBe(Number.POSITIVE_INFINITY);
  });

  it("follows the same path through an ease as small steps of the rate would", () => {
    const c = new SpinClock(0, 0, 0);
    c.ease(0, 1, 290);
    let time = 0;
    for (let t = 0; t < 1000; t += 0.5) time += c.rateAt(t + 0.25) * 0.5;
    expect(c.at(1000)).toBeCloseTo(time, 1);
  });

  it("is still at once when held, and knows when its next step comes once settled", () => {
    const c = new SpinClock(0, 1, 0);
    c.ease(0, 1, 0);
    expect(c.untilStep(10, PERIOD)).toBeCloseTo(STEP - 10);
    expect(stepAt(c.at(10), PERIOD)).toBe(0);
    expect(stepAt(c.at(STEP + 1), PERIOD)).toBe(1);
    c.ease(50, 0, 0);
    expect(c.at(900)).toBeCloseTo(50);
    expect(c.rateAt(900)).toBe(0);
  });
});
