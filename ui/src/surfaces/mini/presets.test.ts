import { beforeEach, describe, expect, test } from "vitest";
import { freshStorage } from "../../common/storage/testing";
import { BUILT_IN_PRESETS, customPresets, drawsArtwork, isPreset, miniVariant, type Preset } from "./presets";

const base: Preset = { name: "Mine", style: "neon", color: "#112233", intensity: 1, smoothing: 0.5, glow: 0.5 };

describe("preset check", () => {
  test("the 29 built-ins are valid and uniquely named", () => {
    expect(BUILT_IN_PRESETS).toHaveLength(29);
    expect(BUILT_IN_PRESETS.every(isPreset)).toBe(true);
    expect(new Set(BUILT_IN_PRESETS.map((p) => p.name.toLowerCase())).size).toBe(29);
  });

  test.each([
    ["a blank name", { name: "   " }],
    ["a name of 49 characters", { name: "x".repeat(49) }],
    ["an unknown style", { style: "lava" }],
    ["a short colour", { color: "#123" }],
    ["intensity out of range", { intensity: 1.5 }],
    ["a NaN glow", { glow: Number.NaN }],
    ["an unknown quality", { quality: "ultra" }],
    ["tuning out of range", { tuning: { attack: 2 } }],
    ["a colour flow with one colour", { colorFlow: { colors: ["#ffffff"] } }],
    ["a halo with an unknown centre", { halo: { center: "moon" } }],
  ])("refuses %s", (_name, patch) => {
    expect(isPreset({ ...base, ...patch })).toBe(false);
  });

  test("tolerates unknown extra fields", () => {
    expect(isPreset({ ...base, favourite: true })).toBe(true);
  });
});

describe("mini variant and artwork centre", () => {
  test("a halo-like look gets artwork colours, no burst and a palette rim", () => {
    const halo = BUILT_IN_PRESETS.find((p) => p.name === "Classic pulse")!;
    expect(miniVariant({ ...halo, quality: "high", colorFlow: { burst: "rainbow", mode: "bass" } })).toMatchObject({
      quality: "efficient", colorFlow: { source: "artwork", burst: "off", mode: "bass" }, halo: { rim: "palette", center: "artwork" },
    });
    const plain = miniVariant(base);
    expect(plain.colorFlow).toEqual({ source: "artwork" });
    expect(plain.halo).toBeUndefined();
  });

  test.each([
    ["a halo with the default centre", { style: "halo" }, true],
    ["a halo around the palette", { style: "halo", halo: { center: "palette" } }, false],
    ["a bar style", { style: "spectrum" }, false],
    ["the radio with its character", { style: "bunny-radio", halo: { center: "bunny" } }, true],
  ] as const)("%s draws the artwork: %s", (_name, patch, expected) => {
    expect(drawsArtwork({ ...base, ...patch } as Preset)).toBe(expected);
  });
});

describe("custom library", () => {
  beforeEach(freshStorage);

  test("a damaged v10 falls back to the newest older version with looks; names never collide", () => {
    localStorage.setItem("qrv2.studio.v10", "not json");
    localStorage.setItem("qrv2.studio.v9", JSON.stringify([{ ...base, name: "Console" }, { ...base, name: "console" }, { bad: true }]));
    expect(customPresets().map((p) => p.name)).toEqual(["Console (1)", "console (2)"]);
  });

  test("an empty v10 array means no custom looks, older versions are not read", () => {
    localStorage.setItem("qrv2.studio.v10", "[]");
    localStorage.setItem("qrv2.studio.v9", JSON.stringify([base]));
    expect(customPresets()).toEqual([]);
  });
});
