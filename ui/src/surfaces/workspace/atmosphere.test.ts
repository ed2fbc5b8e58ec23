import { describe, expect, test } from "vitest";
import { bandsOf, driveProperties, REST, step } from "./atmosphere";

const loud = new Array(36).fill(0.8);
const quiet = new Array(36).fill(0);

describe("the atmosphere drive", () => {
  test("bands split into bass, mid and high", () => {
    const bands = [...new Array(6).fill(0.9), ...new Array(18).fill(0.3), ...new Array(12).fill(0.6)];
    expect(bandsOf(bands)).toEqual({ bass: 0.9, mid: expect.closeTo(0.3), high: expect.closeTo(0.6) });
  });

  test("a field rises in tens of milliseconds and falls over about half a second", () => {
    let d = REST;
    for (let i = 0; i < 4; i++) d = step(d, loud, 0.05, 0.7);
    expect(d.bass).toBeGreaterThan(0.75);
    const peak = d.bass;
    d = step(d, quiet, 0.05, 0.7);
    expect(d.bass).toBeGreaterThan(peak * 0.85);
    for (let i = 0; i < 40; i++) d = step(d, quiet, 0.05, 0.7);
    expect(d.bass).toBeLessThan(0.05);
    expect(d.phase).toBeGreaterThan(0);
  });

  test("every value is scaled by the reactivity; none moves at rest", () => {
    const d = { bass: 0.8, mid: 0.4, high: 0.2, energy: 0.5, phase: 100, slow: 0 };
    expect(driveProperties(d, 0.5)).toEqual({
      "--music-energy": "0.250", "--music-bass": "0.400", "--music-mid": "0.200", "--music-high": "0.100", "--music-phase": "50.0deg",
    });
    expect(Object.values(driveProperties(REST, 1))).toEqual(["0.000", "0.000", "0.000", "0.000", "0.0deg"]);
  });
});
