import { beforeEach, describe, expect, it } from "vitest";
import { anyUnsaved } from "../../../shell/storage";
import { freshStorage, refuseWrites } from "../../storage/testing";
import { SKY_KEY, SKY_TEXTS, initialSky, readSky, toMap, validMap } from "./orbital/galaxy";
import { bandedTexture, sphere } from "./orbital/paint";
import { SkyPlay, WIPE_CONFIRM } from "./orbital/sky";

beforeEach(freshStorage);

const map = () => toMap(initialSky().objects, -0.32);
const sky = () => {
  const play = new SkyPlay();
  play.resize(400, 200);
  return play;
};
function inCompose(play: SkyPlay) {
  const tool = document.createElement("div");
  tool.dataset.skyTool = "compose";
  const status = document.createElement("p");
  status.className = "sky-status";
  const canvas = document.createElement("canvas");
  tool.append(canvas, status);
  document.body.append(tool);
  const stop = play.observePreferences(canvas, () => undefined);
  return { canvas, status, stop: () => { stop(); tool.remove(); } };
}

describe("stored sky map", () => {
  const star = { x: 0.5, y: 0.5, r: 0, linked: false, moon: false, ring: false, yaw: 0, pitch: 0 };
  it.each([
    ["19 objects", () => ({ ...map(), objects: [...map().objects, ...Array.from({ length: 10 }, () => star)] })],
    ["a linked planet", () => { const m = map(); m.objects[1].linked = true; return m; }],
    ["a pitch of 1.5", () => { const m = map(); m.objects[0].pitch = 1.5; return m; }],
    ["a tilt past 0.76", () => ({ ...map(), tilt: 0.8 })],
    ["an original planet resized", () => { const m = map(); m.objects[2].r = 0.056; return m; }],
    ["a star with a moon", () => { const m = map(); m.objects[4].moon = true; return m; }],
    ["seven planets", () => ({ ...map(), objects: [...map().objects, ...Array.from({ length: 4 }, () => ({ ...star, r: 0.056 }))] })],
    ["an x outside the sky", () => { const m = map(); m.objects[5].x = 1.2; return m; }],
  ])("with %s is ignored whole and the initial sky shows", (_name, make) => {
    expect(validMap(make())).toBe(false);
    localStorage.setItem(SKY_KEY, JSON.stringify(make()));
    const read = readSky();
    expect(read.stored).toBe(false);
    expect(read.objects).toEqual(initialSky().objects);
  });

  it("a valid map is used", () => {
    const m = map();
    m.objects[3].x = 0.11;
    m.tilt = 0.5;
    localStorage.setItem(SKY_KEY, JSON.stringify(m));
    expect(readSky()).toMatchObject({ stored: true, tilt: 0.5 });
    expect(readSky().objects[3].x).toBe(0.11);
  });
});

describe("composing the sky", () => {
  it("answers each refused edit with its text and describes the sky otherwise", () => {
    const play = sky();
    const tool = inCompose(play);
    expect(play.edit("remove", 0)).toBe(SKY_TEXTS.object);
    play.selected = 1;
    expect(play.edit("remove", 0)).toBe(SKY_TEXTS.original);
    expect(tool.status.textContent).toBe(SKY_TEXTS.original);
    play.selected = 4;
    expect(play.edit("moon", 0)).toBe(SKY_TEXTS.planet);
    expect(play.edit("planet", 0)).toBe("4 planets · 5 stars");
    expect(play.edit("ring", 0)).toBe("4 planets · 5 stars");
    expect(play.objects[4]).toMatchObject({ r: 0.056, ring: true, linked: false });
    expect(play.edit("star", 0)).toBe(SKY_TEXTS.star);
    for (const i of [5, 6, 7]) { play.selected = i; play.edit("planet", 0); }
    play.selected = 8;
    expect(play.edit("planet", 0)).toBe(SKY_TEXTS.planets);
    tool.stop();
  });

  it("adds linked stars on open sky until the sky is full", () => {
    const play = sky();
    const tool = inCompose(play);
    expect(play.edit("insert", 0, { x: 0.69, y: 0.46 })).toBe(SKY_TEXTS.onObject);
    for (let i = play.objects.length; i < 18; i += 1) play.edit("insert", 0);
    expect(play.objects).toHaveLength(18);
    expect(play.objects[17].linked).toBe(true);
    expect(play.edit("insert", 0)).toBe(SKY_TEXTS.full);
    tool.stop();
  });

  it("a press on empty sky in compose inserts a star; a cancelled move takes it away again", () => {
    const play = sky();
    const tool = inCompose(play);
    play.touch({ x: 0.5, y: 0.9, time: 0, press: true });
    expect(play.objects).toHaveLength(10);
    play.touch({ x: 0.55, y: 0.85, time: 20, press: false });
    play.release(30, true);
    expect(play.objects).toHaveLength(9);
    tool.stop();
  });

  it("edits are unsaved work while observed, until saved; a failed save says so", () => {
    const play = sky();
    const tool = inCompose(play);
    play.key("]", 0, false);
    expect(anyUnsaved()).toBe(true);
    tool.canvas.dispatchEvent(new CustomEvent("save-sky"));
    expect(tool.status.textContent).toBe(SKY_TEXTS.saved);
    expect(anyUnsaved()).toBe(false);
    expect(JSON.parse(localStorage.getItem(SKY_KEY)!).tilt).toBeCloseTo(-0.24, 6);
    const restore = refuseWrites();
    play.key("]", 0, false);
    expect(play.save(0)).toBe(false);
    expect(tool.status.textContent).toBe(SKY_TEXTS.notSaved);
    restore();
    tool.stop();
  });

  it("answers a selection request with the selected object", () => {
    const play = sky();
    const tool = inCompose(play);
    const heard: unknown[] = [];
    document.body.addEventListener("sky-selection", (e) => heard.push((e as CustomEvent).detail), { once: true });
    play.selected = 0;
    tool.canvas.dispatchEvent(new CustomEvent("request-sky-selection"));
    expect(heard[0]).toMatchObject({ planet: true, ring: true, removable: false, radius: 0.219 });
    tool.stop();
  });
});

describe("sky play", () => {
  it("double-click never resets; Delete resets, and a saved sky only on a second press", () => {
    const play = sky();
    expect(play.resetsOnDoubleClick).toBe(false);
    play.key("]", 0, false);
    expect(play.save(0)).toBe(true);
    expect(play.stored).toBe(true);
    expect(play.key("Delete", 10, false)).toBe(true);
    expect(play.status).toBe(WIPE_CONFIRM);
    expect(localStorage.getItem(SKY_KEY)).not.toBeNull();
    play.key("Delete", 20, false);
    expect(localStorage.getItem(SKY_KEY)).toBeNull();
    expect(play.tilt).toBe(-0.32);
    play.key("]", 30, false);
    play.key("Delete", 40, false);
    expect(play.tilt).toBe(-0.32);
  });

  it("the relay light runs on a jump in the low levels, never without motion", () => {
    const quiet = new Float32Array(36);
    const loud = new Float32Array(36).fill(0.8);
    const still = sky();
    still.update(0, false, quiet, 0);
    still.update(100, false, loud, 0);
    expect(still.relay(150)).toBe(-1);
    const moving = sky();
    moving.update(0, true, quiet, 0);
    moving.update(100, true, loud, 0);
    expect(moving.relay(200)).toBeGreaterThan(0);
    expect(moving.relay(900)).toBe(-1);
  });

  it("a flick on open sky launches a comet; tapping a star changes its link", () => {
    const play = sky();
    play.touch({ x: 0.3, y: 0.9, time: 0, press: true });
    play.touch({ x: 0.4, y: 0.8, time: 50, press: false });
    play.release(60, false);
    expect(play.comets).toHaveLength(1);
    expect(play.comets[0].vx).toBeCloseTo(0.2, 5);
    const star = play.objects[6];
    play.touch({ x: star.x, y: star.y, time: 100, press: true });
    play.release(120, false);
    expect(star.linked).toBe(true);
  });

  it("W, A, S and D turn the selected planet within its pitch limit", () => {
    const play = sky();
    play.selected = 1;
    for (let i = 0; i < 20; i += 1) play.key("w", i, false);
    play.key("a", 30, false);
    expect(play.objects[1].pitch).toBe(1.45);
    expect(play.objects[1].yaw).toBeCloseTo(1.9 - 0.26, 6);
  });

  it("the largest planet is at most 14.7 % of the width", () => {
    const play = new SkyPlay();
    play.resize(200, 400);
    expect(play.radius(play.objects[0])).toBeCloseTo(29.4, 6);
  });
});

describe("planet surfaces", () => {
  it("a sphere drawn over an earlier one of the same size is the sphere drawn afresh", () => {
    const texture = bandedTexture(1);
    const fresh = sphere(texture, 24, 0.4, 0.1);
    expect(sphere(texture, 24, 0.4, 0.1, sphere(texture, 24, 2.1, -0.6))).toEqual(fresh);
    expect(fresh[3]).toBe(0); // a corner, outside the disc
  });
});
