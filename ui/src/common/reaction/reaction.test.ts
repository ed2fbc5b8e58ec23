import { describe, expect, it } from "vitest";
import { DEFAULT_WATER } from "../storage/experience";
import type { Preset } from "../presets";
import {
  BeatDetector, ColourMotion, EnergyClock, OnsetDetector, PaletteCycler, RippleField, SpectralHistory, WaterEngine,
  bandLevels, emptyReaction, hash, mixHex, releaseSmoothing, rippleHeight, type Reaction,
} from "./index";

const N = 32;
const quiet = () => new Array<number>(N).fill(0.05);
const kick = () => quiet().map((v, i) => (i < 10 ? 0.9 : v));

/** Frames every 20 ms with a kick every `every` frames; answers the frames on which a beat fired. */
function run(detector: BeatDetector, frames: number, every: number, repeats = 1): number[] {
  const beats: number[] = [];
  for (let f = 0; f < frames; f += 1) {
    const bands = f % every === every - 1 ? kick() : quiet();
    for (let r = 0; r < repeats; r += 1) {
      if (detector.sample(bands, f * 20 + r * 5, f * 20).beat) beats.push(f);
    }
  }
  return beats;
}

describe("band levels", () => {
  it("splits at ceil(0.28 n) and ceil(0.7 n) and clamps", () => {
    const bands = [2, 0, 0, 0, 0, 0, 0, 0, 0, 0]; // low group: bands 0..2
    const levels = bandLevels(bands);
    expect(levels.bass).toBeCloseTo(Math.sqrt(1 / 3));
    expect(levels.mid).toBe(0);
    expect(levels.energy).toBeCloseTo(levels.bass / 3);
  });

  it("hash is stable and in 0..1", () => {
    expect(hash(5)).toBe(hash(5));
    for (const t of [-3, 0, 1, 12.5, 1e4]) {
      expect(hash(t)).toBeGreaterThanOrEqual(0);
      expect(hash(t)).toBeLessThan(1);
    }
  });

  it("release smoothing rises fast and falls with the release time", () => {
    const v = [0, 1];
    releaseSmoothing(v, [1, 0], 35, 350);
    expect(v[0]).toBeCloseTo(1 - Math.exp(-1));
    expect(v[1]).toBeCloseTo(Math.exp(-0.1));
    const big = [0];
    releaseSmoothing(big, [1], 10_000, 350);
    expect(big[0]).toBeCloseTo(1 - Math.exp(-120 / 35));
  });
});

describe("beat detector", () => {
  it("fires on kicks after warming up, and counts them", () => {
    const detector = new BeatDetector();
    const beats = run(detector, 100, 25);
    expect(beats).toEqual([24, 49, 74, 99]);
  });

  it("counts a frame drawn several times once", () => {
    expect(run(new BeatDetector(), 100, 25, 3)).toEqual([24, 49, 74, 99]);
  });

  it("never fires on silence, and keeps 190 ms between beats", () => {
    const silent = new BeatDetector();
    for (let f = 0; f < 200; f += 1) expect(silent.sample(f % 2 ? new Array(N).fill(0) : new Array(N).fill(0.01), f * 20, f * 20).beat).toBe(false);
    // A kick every other frame (40 ms apart) can fire at most every 10 frames.
    const beats = run(new BeatDetector(), 100, 2);
    for (let i = 1; i < beats.length; i += 1) expect((beats[i] - beats[i - 1]) * 20).toBeGreaterThanOrEqual(190);
  });

  it("decays pulse between frames", () => {
    const detector = new BeatDetector();
    const before = detector.sample(kick(), 0, 0).pulse; // no beat on the first frame
    run(detector, 24, 25);
    const beat = detector.sample(kick(), 24 * 20, 24 * 20);
    expect(before).toBe(0);
    expect(beat.beat).toBe(true);
    const pulse = beat.pulse;
    // The step is capped at 150 ms, so a long stall does not wipe the pulse at once.
    expect(detector.sample(quiet(), 24 * 20 + 400, 24 * 20).pulse).toBeCloseTo(pulse * Math.exp(-0.15 / 0.17));
  });
});

describe("onset detector and ripples", () => {
  it("fires on a low rise, and forgets the old bands after a gap over a second", () => {
    const onsets = new OnsetDetector();
    let hits = 0;
    for (let f = 0; f < 60; f += 1) {
      const r = onsets.sample(f === 50 ? kick() : quiet(), f * 40, f * 40, DEFAULT_WATER);
      if (r.beat) {
        hits += 1;
        expect(r.band).toBe(0);
      }
    }
    expect(hits).toBe(1);
    // After a 1.5 s gap the same rise has nothing to compare with.
    const gap = onsets.sample(kick(), 59 * 40 + 1500, 59 * 40 + 1500, DEFAULT_WATER);
    expect(gap.beat).toBe(false);
  });

  it.each([
    ["all", true],
    ["bass", false],
  ] as const)("a high-band rise with focus %s fires: %s", (focus, fires) => {
    const onsets = new OnsetDetector();
    const water = { ...DEFAULT_WATER, focus };
    const hat = () => quiet().map((v, i) => (i >= 24 ? 0.8 : v));
    let hit: Reaction | null = null;
    for (let f = 0; f < 60; f += 1) {
      const r = onsets.sample(f === 50 ? hat() : quiet(), f * 40, f * 40, water);
      if (r.beat) hit = { ...r };
    }
    expect(hit !== null).toBe(fires);
    if (hit) expect(hit).toMatchObject({ band: 2 });
    if (hit) expect(hit.strength).toBeLessThanOrEqual(0.5);
  });

  it("three beats within 90 ms make one ripple; old ones decay and at most six are kept", () => {
    const field = new RippleField();
    const beat = (count: number): Reaction => ({ ...emptyReaction(), beat: true, count, strength: 0.8 });
    field.sample(beat(1), 0, 0, false);
    field.sample(beat(2), 30, 30, false);
    expect(field.sample(beat(3), 60, 60, false)).toHaveLength(1);
    for (let i = 0; i < 10; i += 1) field.sample(beat(4 + i), 200 + i * 100, 200 + i * 100, false);
    const ripples = field.sample(emptyReaction(), 1200, 1200, false);
    expect(ripples).toHaveLength(6);
    expect(ripples.every((r) => r.x >= -0.475 && r.x <= 0.475 && r.strength >= 0.25 && r.strength <= 1)).toBe(true);
    let t = 1200;
    while (t < 4000) field.sample(emptyReaction(), (t += 100), t, false);
    expect(field.sample(emptyReaction(), t + 100, t + 100, false)).toHaveLength(0);
  });

  it("the water engine is nothing while inactive and starts afresh when switched on", () => {
    const engine = new WaterEngine();
    expect(engine.sample(false, quiet(), 0, 0, false)).toBeNull();
    const on = engine.sample(true, quiet(), 10, 10, false);
    expect(on?.reaction.count).toBe(0);
    expect(on?.ripples).toHaveLength(0);
  });

  it("a ripple raises a ring that fades with age", () => {
    const ring = (age: number) => [{ x: 0, y: 0, age, strength: 1 }];
    const radius = (age: number) => 0.014 + 0.43 * age;
    const near = Math.abs(rippleHeight(radius(0.5) + 0.006, 0, 0, ring(0.5), 0));
    expect(near).toBeGreaterThan(0.005);
    expect(Math.abs(rippleHeight(radius(2.2), 0, 0, ring(2.2), 0))).toBeLessThan(1e-3);
    expect(Math.abs(rippleHeight(0.3, 0.2, 5, [], 1))).toBeLessThanOrEqual(0.004);
  });
});

describe("colour motion", () => {
  const preset = (flow: Preset["colorFlow"]): Preset =>
    ({ name: "A", style: "neon", color: "#112233", intensity: 1, smoothing: 0.5, glow: 0.5, tuning: { color2: "#445566" }, colorFlow: flow });
  const six = ["#ff0000", "#00ff00", "#0000ff", "#ffff00", "#00ffff", "#ff00ff"];

  it("a static flow gives the first colour and the tuning's second colour", () => {
    const motion = new ColourMotion();
    expect(motion.sample(preset({ mode: "static" }), [], [], 0, false)).toMatchObject({ color: "#112233", color2: "#445566" });
  });

  it("six colours on a two-second timer cycle through all of them in 12 s", () => {
    const motion = new ColourMotion();
    const p = preset({ source: "custom", mode: "timed", colors: six, interval: 2, fade: 0.2 });
    const seen: string[] = [];
    for (let t = 0; t <= 12_300; t += 100) {
      const { color } = motion.sample(p, [], [], t, false);
      if (seen[seen.length - 1] !== color && six.includes(color)) seen.push(color);
    }
    expect(seen).toEqual([...six, six[0]]);
  });

  it("bass mode moves on strong beats only, respecting the cooldown, with a rainbow burst", () => {
    const motion = new ColourMotion();
    const p = preset({ source: "custom", mode: "bass", colors: ["#ff0000", "#0000ff"], cooldown: 1, fade: 0.2, burst: "rainbow" });
    const hit = (strength: number): Reaction => ({ ...emptyReaction(), beat: true, strength });
    for (let t = 0; t <= 300; t += 100) motion.sample(p, [], [], t, false);
    expect(motion.sample(p, [], [], 400, false, hit(0.1)).burst).toBe(0);
    const fired = motion.sample(p, [], [], 500, false, hit(0.9));
    let last = fired;
    for (let t = 600; t <= 900; t += 100) last = motion.sample(p, [], [], t, false, hit(0.9));
    expect(last.burst).toBeGreaterThan(0.5);
    for (let t = 1000; t <= 4000; t += 100) last = motion.sample(p, [], [], t, false);
    expect(last).toMatchObject({ color: "#0000ff", burst: 0 });
  });

  it("artwork colours are brightened toward the pale tint, and paused holds the first colour", () => {
    const motion = new ColourMotion();
    const p = preset({ source: "artwork", mode: "timed", interval: 2 });
    expect(motion.sample(p, ["#000000", "#ffffff"], [], 0, true).color).toBe("#343538");
  });
});

describe("palette cycler, history and clock", () => {
  it("rotates on a timer and blends the change over the fade", () => {
    const cycler = new PaletteCycler();
    const list = ["#ff0000", "#00ff00", "#0000ff"];
    expect(cycler.sample(list, null, 0, "timed", 0.5, 2, 0.5)).toEqual(list);
    cycler.sample(list, null, 2000, "timed", 0.5, 2, 0.5);
    expect(cycler.sample(list, null, 2600, "timed", 0.5, 2, 0.5)).toEqual(["#00ff00", "#0000ff", "#ff0000"]);
    expect(cycler.sample(list, null, 2700, "still", 0.5, 2, 0.5)).toEqual(["#00ff00", "#0000ff", "#ff0000"]);
  });

  it("the spectral history stores one row per new frame at least 55 ms apart, newest first", () => {
    const history = new SpectralHistory();
    history.sample([0, 1], 1, 0, false);
    history.sample([1, 1], 2, 30, false); // too soon
    history.sample([1, 1], 2, 60, false); // same frame
    const rows = history.sample([0.5, 0.5], 3, 60, false);
    expect(rows).toHaveLength(48);
    expect(rows[0][0]).toBeCloseTo(0.5);
    expect(rows[1][0]).toBe(0);
    expect(rows[1][31]).toBe(1);
    expect(rows[1][16]).toBeCloseTo(16 / 31);
    expect(history.sample([1, 1], 4, 200, true)[0][0]).toBeCloseTo(0.5);
  });

  it("the energy clock runs with the music and holds while paused", () => {
    const clock = new EnergyClock();
    clock.sample(0, 1, 1, false);
    expect(clock.sample(500, 1, 1, false)).toBe(100);
    expect(clock.sample(600, 0.5, 0, false)).toBeCloseTo(110);
    expect(clock.sample(700, 1, 1, true)).toBeCloseTo(110);
  });
});

describe("colour mixes", () => {
  it("answers each mix of a pair right as its weight moves and between other pairs", () => {
    const cases: [string, string, number, string][] = [
      ["#000000", "#ffffff", 0, "#000000"],
      ["#000000", "#ffffff", 0.5, "#808080"],
      ["#ff0000", "#0000ff", 0.5, "#800080"],
      ["#000000", "#ffffff", 0.5, "#808080"],
      ["#000000", "#ffffff", 1, "#ffffff"],
      ["#000000", "#ffffff", 2, "#ffffff"],
      ["#000000", "#ffffff", 0, "#000000"],
    ];
    for (const [a, b, t, hex] of cases) expect(mixHex(a, b, t), `${a} to ${b} at ${t}`).toBe(hex);
  });
});
