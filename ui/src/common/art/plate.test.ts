import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { SKIES } from "../theme";
import { PICTURE_H, cancelPlate, generator, makePlate, noise, skyPicture, starAttempts, stars, type Slicer } from "./plate";
import { installFakeCanvas } from "./testing";

function digest(bytes: Uint8ClampedArray): number {
  let h = 2166136261;
  for (let k = 0; k < bytes.length; k += 1) h = Math.imul(h ^ bytes[k], 16777619);
  return h >>> 0;
}

describe("sky picture", () => {
  it("follows the generator: the first draws of seed 824", () => {
    const g = generator();
    const first = g.next();
    expect(first).toBeCloseTo(((1664525 * 824 + 1013904223) % 2 ** 32) / 2 ** 32, 12);
  });

  it("noise is smooth and wraps every 256 units", () => {
    expect(noise(3.25, 7.5)).toBeCloseTo(noise(3.25 + 256, 7.5 - 512), 6);
    // Smoothstep interpolation: continuous across a cell edge.
    expect(Math.abs(noise(4 - 1e-6, 2.3) - noise(4, 2.3))).toBeLessThan(1e-4);
    for (const [x, y] of [[0.3, 0.7], [100.1, 9.9], [-5.5, 3.2]]) {
      const v = noise(x, y);
      expect(v).toBeGreaterThanOrEqual(0);
      expect(v).toBeLessThan(1);
    }
  });

  it("is the same picture every time for each sky, and differs between skies", () => {
    const seen = new Set<number>();
    for (const sky of SKIES) {
      const once = skyPicture(sky);
      expect(digest(skyPicture(sky))).toBe(digest(once));
      for (let k = 3; k < once.length; k += 4 * 997) expect(once[k]).toBe(255);
      seen.add(digest(once));
    }
    expect(seen.size).toBe(SKIES.length);
  });

  it("keeps the band bright and the corners dark for the orbit sky", () => {
    const px = skyPicture("orbit");
    const lum = (x: number, y: number) => { const at = (y * 640 + x) * 4; return px[at] + px[at + 1] + px[at + 2]; };
    // The orbit band runs from lower left (a ≈ 0.91) to upper right.
    let band = 0;
    let corner = 0;
    for (let x = 200; x < 300; x += 4) {
      const i = x / 640;
      band = Math.max(band, lum(x, Math.round((0.91 - 0.82 * i + 0.03 * Math.sin(8 * i)) * PICTURE_H)));
      corner = Math.max(corner, lum(x, 5));
    }
    expect(band).toBeGreaterThan(corner * 2);
  });
});

describe("stars", () => {
  const count = (sky: "orbit" | "polar", w: number) => [...stars(sky, w)];
  it.each([[1920, 34000], [960, 17000]])("a %i px canvas makes %i attempts", (w, n) => {
    expect(starAttempts(w)).toBe(n);
    expect(count("orbit", w)).toHaveLength(n);
  });

  it("skips the attempts outside the picture, keeps the rest inside, glows every 271st", () => {
    const all = count("orbit", 1920);
    const shown = all.filter((s) => s !== null);
    expect(shown.length).toBeLessThan(all.length);
    for (const s of shown) {
      expect(s.y).toBeGreaterThanOrEqual(0);
      expect(s.y).toBeLessThanOrEqual(1);
      expect(s.size).toBeGreaterThanOrEqual(0.25);
      expect(s.size).toBeLessThanOrEqual(1.2);
    }
    const glowing = all.map((s, k) => (s && s.glow ? k : -1)).filter((k) => k >= 0);
    expect(glowing.every((k) => k % 271 === 0)).toBe(true);
    expect(glowing.length).toBeGreaterThan(100);
  });

  it("polar stars are spread evenly, none are skipped", () => {
    expect(count("polar", 960).every((s) => s !== null)).toBe(true);
  });
});

describe("makePlate", () => {
  let queue: Array<() => void>;
  // A slicer that runs one step per turn, so tests see the slices.
  const stepwise: Slicer = (step, done) => {
    let stopped = false;
    const turn = () => { if (stopped) return; if (step()) queue.push(turn); else done(); };
    queue.push(turn);
    return () => { stopped = true; };
  };
  const drain = () => { let turns = 0; while (queue.length) { queue.shift()!(); turns += 1; } return turns; };
  let contexts: ReturnType<typeof installFakeCanvas>;

  beforeEach(() => { queue = []; contexts = installFakeCanvas(); });
  afterEach(() => vi.restoreAllMocks());

  const canvas = (w: number) => {
    const c = document.createElement("canvas");
    c.width = w;
    c.height = w / 2;
    return c;
  };

  it("works in many short slices and touches the canvas once, at the end", () => {
    const c = canvas(960);
    expect(makePlate("binary", c, { slicer: stepwise })).toBe(c);
    expect(contexts.get(c)?.calls ?? []).toHaveLength(0);
    const turns = drain();
    // 40 slices of picture rows and 12 of stars, at the least.
    expect(turns).toBeGreaterThan(50);
    expect(contexts.get(c)!.calls).toEqual(["drawImage(·,0,0)"]);
    expect(c.dataset.sky).toBe("binary");
  });

  it("draws the same star strokes for the same sky", () => {
    const scratches: HTMLCanvasElement[] = [];
    const scratch = (w: number, h: number) => { const s = canvas(w); s.height = h; scratches.push(s); return s; };
    makePlate("milky", canvas(960), { slicer: stepwise, scratch });
    drain();
    makePlate("milky", canvas(960), { slicer: stepwise, scratch });
    drain();
    const big = scratches.filter((s) => s.width === 960).map((s) => contexts.get(s)!.calls);
    expect(big).toHaveLength(2);
    expect(big[0].length).toBeGreaterThan(17000);
    expect(big[1]).toEqual(big[0]);
  });

  it("a cancelled plate never touches its canvas", () => {
    const c = canvas(960);
    const done = vi.fn();
    makePlate("orbit", c, { slicer: stepwise, onDone: done });
    queue.shift()!();
    cancelPlate(c);
    drain();
    expect(done).not.toHaveBeenCalled();
    expect(contexts.get(c)?.calls ?? []).toHaveLength(0);
  });

  it("a newer plate for the same canvas cancels the unfinished older one", () => {
    const c = canvas(960);
    const done = vi.fn();
    makePlate("dream", c, { slicer: stepwise, onDone: done });
    for (let k = 0; k < 5; k += 1) queue.shift()!();
    makePlate("eclipse", c, { slicer: stepwise, onDone: done });
    drain();
    expect(done).toHaveBeenCalledTimes(1);
    expect(c.dataset.sky).toBe("eclipse");
  });
});
