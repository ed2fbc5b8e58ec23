import { beforeEach, describe, expect, test } from "vitest";
import { memoryBackedLayer } from "../storage/layer";
import { oneOf } from "../storage/checks";
import { SCENES, SCENE_IDS, orientationOf, partOf, sceneById, sceneForSkin, validInstrument } from "./catalogue";
import { sceneKey, stageKey } from "./keys";

describe("scene catalogue", () => {
  test("twelve scenes in order, each starting with the fixed full-size environment, every box inside the scene and above its minimum", () => {
    expect(SCENE_IDS).toEqual(["modern", "aero", "orbital", "ascii", "cyberpunk", "anime", "retro", "stack", "y2k", "risograph", "myspace", "xp"]);
    for (const scene of SCENES) {
      const [env, ...rest] = scene.parts;
      expect(env).toMatchObject({ id: "environment", fixed: true, wide: { x: 0, y: 0, width: 100, height: 100 } });
      expect(env.portrait).toEqual(env.wide);
      for (const p of rest) {
        for (const b of [p.wide, p.portrait]) {
          expect(b.x + b.width, `${scene.id}.${p.id}`).toBeLessThanOrEqual(100);
          expect(b.y + b.height, `${scene.id}.${p.id}`).toBeLessThanOrEqual(100);
          expect(b.width).toBeGreaterThanOrEqual(p.min.width);
          expect(b.height).toBeGreaterThanOrEqual(p.min.height);
        }
      }
    }
    expect(partOf(sceneById("modern")!, "playback")!.min).toEqual({ width: 22, height: 8 });
    expect(partOf(sceneById("modern")!, "type")!.min).toEqual({ width: 8, height: 5 });
  });

  test.each([
    ["retro", 0, "retro"], ["retro", 1, "stack"], ["aero", 1, "aero"], ["modern", 0, "modern"],
  ] as const)("skin %s with instrument %i uses scene %s", (skin, index, id) => {
    expect(sceneForSkin(skin, index)!.id).toBe(id);
  });

  test("unknown ids give no scene; instrument indexes must be integers inside the list", () => {
    for (const id of ["", "Modern", "__proto__", "toString", 3, null]) expect(sceneById(id)).toBeNull();
    const cyber = sceneById("cyberpunk")!;
    expect(cyber.instruments).toEqual(["Crosscurrent", "Skyline", "Telegraph"]);
    expect([0, 1, 2].every((i) => validInstrument(cyber, i))).toBe(true);
    for (const bad of [-1, 3, 1.5, NaN, "1", null]) expect(validInstrument(cyber, bad)).toBe(false);
    expect(validInstrument(sceneById("anime")!, 0)).toBe(false);
  });

  test("portrait below 0.95 of the height", () => {
    expect(orientationOf(94, 100)).toBe("portrait");
    expect(orientationOf(95, 100)).toBe("wide");
  });
});

describe("room and scene keys", () => {
  const PLACES = ["Coast", "Glasshouse", "Clock tower"] as const;
  const isPlace = (v: unknown): v is (typeof PLACES)[number] => oneOf(v, PLACES);
  let layer: ReturnType<typeof memoryBackedLayer>;
  beforeEach(() => {
    localStorage.clear();
    layer = memoryBackedLayer();
  });

  test("the scene key inserts scene. after the prefix; other keys are refused", () => {
    expect(sceneKey("qrv2.ascii.place")).toBe("qrv2.scene.ascii.place");
    expect(sceneKey("qrv2.instrument.retro")).toBe("qrv2.scene.instrument.retro");
    expect(() => sceneKey("plink.lagoon.v1")).toThrow();
    expect(() => sceneKey("qrv2.scene.ascii.place")).toThrow();
  });

  test("the scene key starts from the room's value once, then the two are independent", () => {
    layer.write("qrv2.ascii.place", JSON.stringify("Glasshouse"));
    expect(stageKey("qrv2.ascii.place", false, "Coast", isPlace, layer)).toBe("qrv2.ascii.place");
    const key = stageKey("qrv2.ascii.place", true, "Coast", isPlace, layer);
    expect(layer.read(key)).toBe(JSON.stringify("Glasshouse"));
    layer.write(key, JSON.stringify("Clock tower"));
    layer.write("qrv2.ascii.place", JSON.stringify("Coast"));
    stageKey("qrv2.ascii.place", true, "Coast", isPlace, layer);
    expect(layer.read(key)).toBe(JSON.stringify("Clock tower"));
    expect(layer.read("qrv2.ascii.place")).toBe(JSON.stringify("Coast"));
  });

  test("an invalid room value seeds the default", () => {
    layer.write("qrv2.ascii.place", JSON.stringify("Atlantis"));
    const key = stageKey("qrv2.ascii.place", true, "Coast", isPlace, layer);
    expect(layer.read(key)).toBe(JSON.stringify("Coast"));
  });
});
