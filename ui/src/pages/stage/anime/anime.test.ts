import { beforeEach, describe, expect, test } from "vitest";
import { memoryBackedLayer } from "../../../common/storage";
import { Director, ImpactEngine, POSE_OPACITY, inkColours, lighten, poseAt, printTitle, type BeatSample } from "./impact";
import { CALM_KEY, DRIFT, EFFECTS_KEY, IMPACT, readEffects, toggleEffect } from "./inkMode";
import { luminance } from "../../../common/media/colour";

const quiet: BeatSample = { energy: 0, beat: false, strength: 0, bass: 0, mid: 0, high: 0 };

describe("ink mode", () => {
  beforeEach(() => localStorage.clear());
  test.each([
    ["missing, calm 0: Impact Frame only", null, "0", IMPACT],
    ["missing, calm 1: Cinematic Edit", null, "1", DRIFT],
    ["invalid, no calm", "7", null, DRIFT],
    ["stored 3", "3", "0", 3],
    ["stored 0", "0", null, 0],
  ])("%s", (_, effects, calm, expected) => {
    const layer = memoryBackedLayer();
    if (effects !== null) layer.write(EFFECTS_KEY, effects);
    if (calm !== null) layer.write(CALM_KEY, calm);
    expect(readEffects(layer)).toBe(expected);
  });

  test("toggling XORs the bit and stores the result", () => {
    const layer = memoryBackedLayer();
    expect(toggleEffect(DRIFT, IMPACT, layer)[0]).toBe(3);
    expect(layer.read(EFFECTS_KEY)).toBe("3");
    expect(toggleEffect(3, DRIFT, layer)[0]).toBe(IMPACT);
  });
});

describe("impact print", () => {
  test.each([
    ["Night drive in the rain at", "NIGHT DRIVE IN…"],
    ["  short   title ", "SHORT TITLE"],
    ["", "♪"],
    ["Supercalifragilisticexpialidocious", "SUPERCALIFRAGILIST…"],
    ["Exactly nineteen ch", "EXACTLY NINETEEN CH"],
  ])("%j prints as %j", (title, printed) => {
    expect(printTitle(title)).toBe(printed);
  });

  test("colours are lightened to a luminance of at least 0.39; bad colours fall back to the signature", () => {
    expect(luminance(lighten("#202040", "#85ddff"))).toBeGreaterThanOrEqual(0.39);
    const [a, b] = inkColours({ variant: "custom", primary: "nope", secondary: "#ffffff" }, []);
    expect(a).toBe(lighten("#85ddff", "#85ddff"));
    expect(b).toBe("#ffffff");
  });

  test("poses by time since the strike: exposure 3 is full strength and 5 the faintest", () => {
    expect([0, 47, 48, 122, 123, 224, 225, 337, 338, 539, 540].map(poseAt)).toEqual([1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 0]);
    expect(POSE_OPACITY[3]).toBe(1);
    expect(Math.min(...POSE_OPACITY.slice(1))).toBe(POSE_OPACITY[5]);
  });

  test("without bands a strong beat strikes, and the next strike waits 950 ms", () => {
    const e = new ImpactEngine();
    const beat = (t: number) => e.step({ ...quiet, energy: 0.3, beat: true, strength: 0.8, bass: 0.5 }, null, t, 16, true, () => 0.5);
    beat(1000);
    expect(e.strike).toBe(1000);
    expect(e.cut).toBe("rupture");
    beat(1500);
    expect(e.strike).toBe(1000);
    beat(2000);
    expect(e.strike).toBe(2000);
    const off = new ImpactEngine();
    off.step({ ...quiet, energy: 0.3, beat: true, strength: 0.8 }, null, 1000, 16, false, () => 0.5);
    expect(off.pose(1010, false)).toBe(0);
  });

  test("regular strong beats make the director cut, flipping direction and choosing a new insert", () => {
    const d = new Director();
    let t = 0;
    for (let k = 0; k < 12; k += 1) {
      t += 500;
      d.step({ energy: 0.5, beat: true, strength: 0.9, bass: 0.2, mid: 0.6, high: 0.1 }, t, 500);
    }
    expect(d.lastCut).toBeGreaterThan(0);
    expect(d.insert).toBe("splice");
    expect(d.length).toBeCloseTo(860, 0);
    d.step(quiet, t + 1000, 16);
    expect(d.target).toBe(0);
  });
});
