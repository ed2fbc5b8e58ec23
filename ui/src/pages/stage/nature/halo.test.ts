import { describe, expect, it } from "vitest";
import { BREATH_MS, haloShadow, haloSwell } from "./halo";

describe("the moon's halo", () => {
  it("swells from the faint glow to the bright one and back, easing in and out each way", () => {
    expect(haloShadow(haloSwell(0))).toBe("0 0 2px rgba(255, 243, 250, 0.2), 0 0 0px rgba(255, 180, 216, 0)");
    expect(haloShadow(haloSwell(BREATH_MS))).toBe("0 0 10px rgba(255, 243, 250, 0.8), 0 0 22px rgba(255, 180, 216, 0.4)");
    expect(haloSwell(BREATH_MS / 2)).toBeCloseTo(0.5, 6);
    expect(haloSwell(400)).toBeLessThan(0.05);
    expect(haloSwell(2 * BREATH_MS - 800)).toBeCloseTo(haloSwell(800), 9);
    expect(haloSwell(2 * BREATH_MS + 800)).toBeCloseTo(haloSwell(800), 9);
  });

  it("holds the blurs to a few radii while the colours move on", () => {
    const blurs = new Set<string>();
    const shadows = new Set<string>();
    for (let t = 0; t < 3 * BREATH_MS; t += 17) {
      const s = haloShadow(haloSwell(t));
      shadows.add(s);
      blurs.add(s.replace(/rgba\([^)]*\)/g, ""));
    }
    // 2 to 10 px in quarters with 0 to 22 px in whole pixels, both swelling together.
    expect(blurs.size).toBeLessThanOrEqual(33 + 23);
    expect(shadows.size).toBeGreaterThan(3 * blurs.size);
    // A radius is never more than half a step from where the keyframes put it.
    const [near, far] = [...haloShadow(0.3).matchAll(/0 0 ([\d.]+)px/g)].map((m) => Number(m[1]));
    expect(Math.abs(near - 4.4)).toBeLessThanOrEqual(0.125);
    expect(Math.abs(far - 6.6)).toBeLessThanOrEqual(0.5);
  });
});
