import { describe, expect, test } from "vitest";
import { ACT_MS, actSprites } from "./acts";
import { ShoreModel, TICK_MS } from "./shore";

const fixed = () => 0.5;
/** Ticks the model from `from` to `to` on the 80 ms grid. */
function run(m: ShoreModel, from: number, to: number, playing = true, bands: number[] | null = null) {
  let t = from;
  for (; t <= to; t += TICK_MS) m.tick(t, playing, bands);
  return t;
}

describe("shore model", () => {
  test("an idle act starts with the music; the next is scheduled after its length, 2200 ms and the random wait", () => {
    const m = new ShoreModel("Coast", { random: fixed });
    m.begin(0, true);
    expect(m.act?.name).toBe("pounce");
    expect(m.nextIdle).toBe(6200 + 2200 + 1150);
    run(m, 80, 6240);
    expect(m.act).toBeNull();
    run(m, 6320, 9600);
    expect(m.act?.name).toBe("nest");
  });

  test("a requested act waits while the running one fades for 400 ms, then starts", () => {
    const m = new ShoreModel("Coast", { random: fixed });
    m.begin(0, true);
    m.request("lantern", 1000);
    m.request("whale", 1040);
    expect(m.sprites(1200).every((s) => s.opacity < 1)).toBe(true);
    run(m, 1080, 1360);
    expect(m.act?.name).toBe("pounce");
    m.tick(1400, true, null);
    expect(m.act).toEqual({ name: "whale", start: 1400 });
  });

  test("when music stops mid-act the act finishes and the shore comes to rest", () => {
    const m = new ShoreModel("Coast", { random: fixed });
    m.begin(0, true);
    run(m, 80, 400, true, new Array(36).fill(0.5));
    expect(m.levels[0]).toBeGreaterThan(0);
    run(m, 480, 3000, false);
    expect(m.levels).toEqual([0, 0, 0]);
    expect(m.act?.name).toBe("pounce");
    run(m, 3080, 7000, false);
    expect(m.act).toBeNull();
    expect(m.sprites(7000)).toEqual([]);
  });

  test("band levels: thirds of the spectrum, held with 0.76 decay, capped at 1; shoals from 0.32", () => {
    const m = new ShoreModel("Coast", { random: fixed });
    const bands = [...new Array(12).fill(0.01), ...new Array(12).fill(0.04), ...new Array(12).fill(1)];
    m.tick(0, true, bands);
    expect(m.levels[0]).toBeCloseTo(0.17, 5);
    expect(m.levels[1]).toBeCloseTo(0.34, 5);
    expect(m.levels[2]).toBe(1);
    m.tick(80, true, new Array(36).fill(0));
    expect(m.levels[2]).toBeCloseTo(0.76, 5);
    expect(m.shoal(2)).toBeCloseTo(0.32 + 0.68 * 0.76, 5);
  });

  test.each([
    ["in order: the prize", [1, 2, 3], "silk"],
    ["another button between restarts the chain", [1, 0, 2, 3], "moths"],
    ["the chain's first button restarts it at 1", [1, 1, 2, 3], "silk"],
  ])("Glasshouse chain %s", (_, clicks, last) => {
    const m = new ShoreModel("Glasshouse", { random: fixed });
    let t = 0;
    for (const i of clicks) {
      m.click(i, t, true);
      t += 500;
      m.tick(t, true, null);
    }
    expect(m.act?.name ?? m.waiting).toBe(last);
  });

  test("while inactive, clicks toggle still pictures and start no act", () => {
    const m = new ShoreModel("Coast", { random: fixed });
    m.click(0, 0, false);
    m.click(1, 0, false);
    expect(m.act).toBeNull();
    expect(m.pictures(0, true, false).slice(0, 2)).toEqual(["(^ω^)", "(^v^)"]);
    m.click(0, 10, false);
    expect(m.pictures(10, true, false)[0]).toBe("(-.-)");
    const g = new ShoreModel("Clock tower", { random: fixed });
    for (const i of [1, 3, 0]) g.click(i, 0, false);
    expect(g.prizePicture(false)).toBe("<(^)╮♫");
  });

  test("Coast clicks: pets pounce, every fifth parades, after a post a kite; the boat alternates whale and post", () => {
    const m = new ShoreModel("Coast", { random: fixed });
    const started: string[] = [];
    let t = 0;
    const click = (i: number) => {
      m.click(i, t, true);
      t += 10_000;
      m.tick(t - 9000, true, null);
      started.push(m.act?.name ?? "");
      m.rest();
    };
    for (let k = 0; k < 5; k += 1) click(0);
    click(2);
    click(2);
    click(0);
    expect(started).toEqual(["pounce", "pounce", "pounce", "pounce", "parade", "whale", "post", "kite"]);
  });

  test("the boat drifts 0.00205 a tick and turns round at 0.45; the whale lifts it to at most 0.925", () => {
    const m = new ShoreModel("Coast", { random: fixed });
    m.tick(0, true, null);
    expect(m.boat).toBeCloseTo(0.88 - 0.00205, 6);
    for (let k = 0; k < 300; k += 1) m.tick(80 * k, true, null);
    expect(m.boat).toBeGreaterThanOrEqual(0.45);
    m.request("whale", 0);
    m.tick(100, true, null);
    expect(m.boat).toBeLessThanOrEqual(0.925);
    expect(m.boatLeft()).toBeCloseTo(m.boat * 90 + 5, 6);
  });

  test("the night train carries the third resident away with a smoothstep", () => {
    const m = new ShoreModel("Clock tower", { random: fixed });
    m.click(2, 0, true);
    expect(m.trainAway(0)).toBe(0);
    expect(m.trainAway(ACT_MS.train / 2)).toBeCloseTo(0.5, 6);
    expect(m.trainAway(ACT_MS.train / 4)).toBeCloseTo(0.15625, 6);
    expect(new ShoreModel("Coast").trainAway(100)).toBe(0);
  });

  test("a sprite fades over the last 400 ms before its end", () => {
    const c = { anchor: 0.5, heart: false };
    const len = ACT_MS.pounce;
    expect(actSprites("pounce", 0.5, c)[1].opacity).toBe(1);
    expect(actSprites("pounce", 1 - 200 / len, c)[1].opacity).toBeCloseTo(0.5, 5);
    expect(actSprites("pounce", 1, c)[1].opacity).toBe(0);
    expect(actSprites("pounce", 0.5, { anchor: 0.5, heart: true })[1].text).toBe("♥");
  });
});
