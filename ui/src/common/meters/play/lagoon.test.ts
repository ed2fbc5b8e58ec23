import { beforeEach, describe, expect, it, vi } from "vitest";
import { DEFAULT_ROSTER, ROSTER_KEY, readRoster, saveRoster, AQUARIUM_EVENT } from "../../lagoon/roster";
import { LIGHT_KEY } from "../../lagoon/daylight";
import { freshStorage } from "../../storage/testing";
import { LagoonPlay } from "./lagoon/lagoon";
import { School, turnScale, turnVariant } from "./lagoon/school";
import { Sky, sunX, sunY } from "./lagoon/sky";
import { Water } from "./lagoon/water";

beforeEach(freshStorage);

const rows = (n: number) => Array.from({ length: n }, (_, i) => ({ id: `f${i}`, kind: "copper" }));

describe("lagoon roster", () => {
  it.each([
    ["eleven fish", rows(11)],
    ["a duplicate id", [{ id: "a", kind: "veil" }, { id: "a", kind: "copper" }]],
    ["an unknown kind", [{ id: "a", kind: "shark" }]],
    ["an id with capitals", [{ id: "Sun", kind: "copper" }]],
    ["not a list", { id: "a", kind: "copper" }],
  ])("%s yields the default school", (_name, stored) => {
    localStorage.setItem(ROSTER_KEY, JSON.stringify(stored));
    expect(readRoster()).toEqual(DEFAULT_ROSTER);
  });

  it("a valid roster is read, and saving tells every lagoon", () => {
    localStorage.setItem(ROSTER_KEY, JSON.stringify(rows(10)));
    expect(readRoster()).toHaveLength(10);
    const heard: unknown[] = [];
    window.addEventListener(AQUARIUM_EVENT, (e) => heard.push((e as CustomEvent).detail), { once: true });
    expect(saveRoster([{ id: "solo", kind: "veil" }], "solo")).toBe(true);
    expect(heard).toEqual([{ rows: [{ id: "solo", kind: "veil" }], identify: "solo" }]);
    expect(JSON.parse(localStorage.getItem(ROSTER_KEY)!)).toEqual([{ id: "solo", kind: "veil" }]);
  });
});

describe("fish turns", () => {
  it.each([[1, 0], [-1, 0], [0.6, 1], [0.3, 2], [0.1, 3], [0, 3]])("facing %d draws picture %d", (facing, variant) => {
    expect(turnVariant(facing)).toBe(variant);
  });
  it("a side view is drawn at full width, a head-on one at the narrow picture's width, never past 1.28", () => {
    expect(turnScale(1, 0)).toBeCloseTo(Math.hypot(0.255, 0.967), 5);
    expect(turnScale(0, 3)).toBeCloseTo(1, 5);
    expect(turnScale(0.6, 3)).toBe(1.28);
  });
});

describe("lagoon sky", () => {
  const water = new Water();
  it("a tap on the sun toggles day and night and saves it; a drag leaves and saves a partial light", () => {
    const saved: number[] = [];
    const sky = new Sky(0, (v) => saved.push(v));
    expect(sky.touch(sunX(0), sunY(0), true)).toBe(true);
    sky.release(false);
    expect(sky.target).toBe(1);
    sky.advance(0.05, false, water);
    expect(sky.phase).toBe(1);
    sky.touch(sunX(1), sunY(1), true);
    sky.touch(sunX(1) + 0.1, sunY(1), false);
    sky.release(false);
    expect(sky.target).toBeCloseTo(1 - 0.1 / 0.49, 4);
    expect(saved).toEqual([1, sky.target]);
  });

  it("a cancelled cloud drag goes back; a released cloud rains for five seconds", () => {
    const sky = new Sky(0, () => undefined);
    sky.touch(0.38, 0.188, true);
    sky.touch(0.6, 0.2, false);
    sky.release(true);
    expect(sky.cloud).toEqual({ x: 0.38, y: 0.188 });
    sky.touch(0.38, 0.188, true);
    sky.release(false);
    expect(sky.rain).toBe(5);
  });

  it("with motion the light moves at most 1.16 a second; without, it jumps", () => {
    const sky = new Sky(0, () => undefined);
    sky.action("sun");
    sky.advance(0.1, true, water);
    expect(sky.phase).toBeCloseTo(0.116, 5);
    sky.advance(0.1, false, water);
    expect(sky.phase).toBe(1);
  });
});

describe("lagoon water", () => {
  it("goes flat and sleeps 3.4 s after the last touch when nothing holds it", () => {
    const w = new Water();
    w.displace(0.5, 0.32, 0, 0.1, 0.1);
    let t = 0;
    for (; t < 3.3; t += 0.05) w.advance(0.05, true, t);
    expect(w.asleep).toBe(false);
    for (; t < 3.6; t += 0.05) w.advance(0.05, true, t);
    expect(w.asleep).toBe(true);
    expect(Math.max(...w.height.map(Math.abs))).toBe(0);
  });

  it("an anchor holds the surface down within its limits and keeps it awake", () => {
    const w = new Water();
    w.pull(0.5, 1);
    expect(w.anchor!.depth).toBe(0.145);
    for (let t = 0; t < 5; t += 0.05) w.advance(0.05, true, t);
    expect(w.asleep).toBe(false);
    expect(w.sample(0.5)).toBeGreaterThan(0.1);
    w.free();
    expect(w.anchor).toBeNull();
  });
});

describe("fish school", () => {
  const water = new Water();
  it("without motion crumbs vanish five times faster and no fish eats", () => {
    const school = new School(DEFAULT_ROSTER);
    const f = school.fish[0];
    school.feed(f.x, f.y);
    for (let i = 0; i < 16; i += 1) school.advance(0.1, false, i * 100, water);
    expect(school.crumbs.every((c) => c.life <= 0)).toBe(true);
    expect(school.fish.every((fish) => fish.treats === 0)).toBe(true);
  });

  it("with motion a fish finds a crumb in front of it and eats", () => {
    const school = new School([{ id: "a", kind: "copper" }]);
    const f = school.fish[0];
    school.feed(f.x + 0.05, f.y);
    for (let i = 0; i < 200 && f.treats === 0; i += 1) school.advance(0.05, true, i * 50, water);
    expect(f.treats).toBe(1);
    expect(f.appetite).toBeGreaterThan(0);
  });

  it("reconcile keeps fish of the same id and kind and shows the identified one still", () => {
    const school = new School(DEFAULT_ROSTER);
    school.fish[0].x = 0.9;
    school.reconcile([{ id: "sun", kind: "copper" }, { id: "new", kind: "veil" }], "new");
    expect(school.fish[0].x).toBe(0.9);
    expect(school.fish[1]).toMatchObject({ id: "new", x: 0.27, y: 0.54, facing: 1 });
    expect(school.selected).toBe(1);
    school.reconcile([{ id: "sun", kind: "veil" }], null);
    expect(school.fish[0].x).not.toBe(0.9);
  });

  it("a tap on a fish sows a seed beside it; a drag throws it", () => {
    const school = new School([{ id: "a", kind: "copper" }]);
    const f = school.fish[0];
    school.grab(0, f.x, f.y, 100, 100, 0);
    school.drop(false, 103, 102);
    expect(school.seeds.filter((s) => s.life > 0)).toHaveLength(1);
    school.grab(0, f.x, f.y, 100, 100, 0);
    school.drag(f.x + 0.1, f.y, 50, water);
    school.drop(false, 160, 100);
    expect(f.thrown).toBeGreaterThan(0);
  });
});

describe("lagoon play", () => {
  it("keys feed, rain and call birds; the lagoon follows the light saved elsewhere", () => {
    const play = new LagoonPlay(0, DEFAULT_ROSTER.slice(), () => 0.5);
    play.resize(400, 200);
    const stop = play.observePreferences(document.createElement("canvas"), vi.fn());
    expect(play.key("f", 0, false)).toBe(true);
    const crumbs = play.school.crumbs.filter((c) => c.life > 0);
    expect(crumbs.map((c) => c.x)).toEqual([0.475, 0.5, 0.525]);
    expect(crumbs[0].y).toBe(0.4);
    play.key("r", 0, false);
    play.key("B", 0, false);
    expect(play.sky.rain).toBe(5);
    expect(play.sky.flock).toBe(8);
    expect(play.resetsOnDoubleClick).toBe(false);
    localStorage.setItem(LIGHT_KEY, "0.8");
    window.dispatchEvent(new StorageEvent("storage", { key: LIGHT_KEY, storageArea: localStorage }));
    expect(play.sky.target).toBe(0.8);
    stop();
  });

  it("a press in the sky holds the sun; a press on open water up high pulls the surface", () => {
    const play = new LagoonPlay(0, [], () => 0.5);
    play.resize(400, 200);
    play.touch({ x: sunX(0), y: sunY(0), time: 0, press: true });
    expect(play.skyHeld).toBe(true);
    play.release(10, false);
    expect(play.sky.target).toBe(1);
    play.touch({ x: 0.5, y: 0.4, time: 20, press: true });
    play.touch({ x: 0.5, y: 0.5, time: 40, press: false });
    expect(play.water.anchor?.depth).toBeCloseTo(0.056, 5);
    play.release(60, false);
    expect(play.water.anchor).toBeNull();
  });
});

describe("feeding from the scope", () => {
  it("with the Feed switch on, a tap on open water drops crumbs there and a double-click does not reset", () => {
    const scope = document.createElement("div");
    scope.dataset.feeding = "true";
    const canvas = document.createElement("canvas");
    scope.append(canvas);
    document.body.append(scope);
    const play = new LagoonPlay(0, [], () => 0.5);
    play.resize(400, 200);
    const stop = play.observePreferences(canvas, () => undefined);
    expect(play.resetsOnDoubleClick).toBe(false);
    play.touch({ x: 0.6, y: 0.7, time: 0, press: true });
    play.release(10, false);
    expect(play.school.crumbs.filter((c) => c.life > 0)).toHaveLength(3);
    expect(play.water.asleep).toBe(true);
    scope.dataset.feeding = "false";
    play.school.crumbs.forEach((c) => { c.life = 0; });
    expect(play.resetsOnDoubleClick).toBe(true);
    stop();
    scope.remove();
  });
});
