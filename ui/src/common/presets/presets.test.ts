import { beforeEach, describe, expect, it } from "vitest";
import { memoryBackedLayer, type StorageLayer } from "../storage/layer";
import { DOCUMENT_CHANGED } from "../storage/validated";
import { freshStorage } from "../storage/testing";
import {
  BUILT_IN_PRESETS, FILE_TOO_LARGE, FILE_UNSUPPORTED, LIBRARY_FULL, LIBRARY_INVALID, STUDIO_KEY, drawsArtwork,
  DEFAULT_TUNING, exportPresets, haloOf, importPresets, isPreset, mergePresets, miniVariant, readLibrary, saveLibrary, styleName, tuningOf,
  type Preset,
} from "./index";

const look = (name: string, extra: Partial<Preset> = {}): Preset =>
  ({ name, style: "neon", color: "#112233", intensity: 1, smoothing: 0.5, glow: 0.5, ...extra });

describe("preset record", () => {
  it("answers a part over its defaults, the same object while the preset's part is the same one", () => {
    const p = look("a", { tuning: { gain: 1.4 } });
    const t = tuningOf(p);
    expect(t).toEqual({ ...DEFAULT_TUNING, gain: 1.4 });
    expect(tuningOf(p)).toBe(t);
    expect(tuningOf({ ...p })).toBe(t);
    // An edit makes a new part: the answer follows it.
    expect(tuningOf({ ...p, tuning: { ...p.tuning, gain: 0.8 } }).gain).toBe(0.8);
    expect(tuningOf(look("b"))).toEqual(DEFAULT_TUNING);
    expect(haloOf(look("c", { halo: { flare: 0.2 } })).flare).toBe(0.2);
  });

  it("holds 29 valid built-ins with unique names, the scene tail filled in", () => {
    expect(BUILT_IN_PRESETS).toHaveLength(29);
    expect(BUILT_IN_PRESETS.every(isPreset)).toBe(true);
    expect(new Set(BUILT_IN_PRESETS.map((p) => p.name.toLowerCase())).size).toBe(29);
    const water = BUILT_IN_PRESETS.find((p) => p.name === "Water ripples")!;
    expect(water.tuning).toMatchObject({ bass: 0.1, treble: 0.1, attack: 20, release: 200, color2: "#cdbbf2", gradient: 1 });
    expect(water.colorFlow).toEqual({ source: "artwork", mode: "bass" });
    expect(styleName("bunny-radio")).toBe("Mibbin radio");
  });

  it.each([
    ["a blank name", { name: "   " }],
    ["a 49-character name", { name: "x".repeat(49) }],
    ["an unknown style", { style: "laser" }],
    ["a short colour", { color: "#fff" }],
    ["intensity above 1.4", { intensity: 1.5 }],
    ["a non-finite glow", { glow: Number.NaN }],
    ["tuning release below 30", { tuning: { release: 20 } }],
    ["a colour flow of one colour", { colorFlow: { colors: ["#ffffff"] } }],
    ["a halo flare above 1.5", { halo: { flare: 2 } }],
    ["a water record out of range", { water: { sensitivity: 3, decay: 2, spread: 1, impact: 1, focus: "all" } }],
  ] as [string, Record<string, unknown>][])("refuses %s", (_, change) => {
    expect(isPreset({ ...look("A"), ...change })).toBe(false);
  });

  it("tolerates unknown fields and drops them on normalisation", () => {
    const merged = mergePresets([{ ...look("A"), extra: 1, tuning: { gain: 2 } }]);
    expect(merged.ok && merged.value[0]).toEqual({ ...look("A"), tuning: { gain: 2, floor: 0, bass: 0, treble: 0,
      attack: 30, release: 180, scale: 1, stroke: 1, rotation: 0, color2: "#b494ff", gradient: 0 } });
  });

  it("draws the artwork for halo-like styles with an artwork centre", () => {
    expect(drawsArtwork(look("A", { style: "halo" }))).toBe(true);
    expect(drawsArtwork(look("A", { style: "halo", halo: { center: "none" } }))).toBe(false);
    expect(drawsArtwork(look("A", { style: "bunny-radio", halo: { center: "bunny" } }))).toBe(true);
    expect(drawsArtwork(look("A", { style: "neon" }))).toBe(false);
  });
});

describe("merging", () => {
  it("numbers names that collide with built-ins or earlier entries, cutting long ones to 38", () => {
    const long = `Console${"x".repeat(41)}`;
    const merged = mergePresets([look(" Console "), look("console")], [look(long), look(long)]);
    expect(merged.ok && merged.value.map((p) => p.name)).toEqual([
      "Console (1)", "console (2)", long, `${long.slice(0, 38)} (1)`,
    ]);
  });

  it("measures and cuts names in characters, never splitting a surrogate pair", () => {
    // 37 letters then an emoji: cutting 38 UTF-16 units would leave half of it.
    const emoji = `${"a".repeat(37)}\u{1F430}${"b".repeat(10)}`;
    expect(isPreset(look(emoji))).toBe(true); // 48 characters, 49 code units
    expect(isPreset(look(`${emoji}c`))).toBe(false);
    const merged = mergePresets([look(emoji)], [look(emoji)]);
    expect(merged.ok && merged.value[1].name).toBe(`${"a".repeat(37)}\u{1F430} (1)`);
  });

  it("renames an old Bunny radio look, which then collides with the built-in", () => {
    const merged = mergePresets([], [look("Bunny radio", { style: "bunny-radio", halo: { center: "bunny" } })]);
    expect(merged.ok && merged.value[0].name).toBe("Mibbin radio (1)");
    expect(merged.ok && merged.value[0].halo?.center).toBe("artwork");
  });

  it("refuses more than 30 or any invalid entry", () => {
    const many = Array.from({ length: 31 }, (_, i) => look(`L${i}`));
    expect(mergePresets(many)).toEqual({ ok: false, error: LIBRARY_FULL });
    expect(mergePresets([look("A")], [{ name: "B" }])).toEqual({ ok: false, error: LIBRARY_FULL });
  });
});

describe("exchange file", () => {
  const file = (doc: unknown) => JSON.stringify(doc);

  it("round-trips an export and appends to the existing library", () => {
    const text = exportPresets([look("Mine", { colorFlow: { mode: "timed" } })]);
    expect(text).toContain('\n  "format": "quorvane/visualizer-presets"');
    const result = importPresets(text, [look("Old")]);
    expect(result.ok && result.value.map((p) => p.name)).toEqual(["Old", "Mine"]);
    expect(result.ok && result.value[1].colorFlow?.mode).toBe("timed");
  });

  it("reads the early keyed form", () => {
    const result = importPresets(file({ version: 1, presets: { Dawn: { ...look("ignored") } } }), []);
    expect(result.ok && result.value[0].name).toBe("Dawn");
  });

  it.each([
    ["version 11", { format: "quorvane/visualizer-presets", version: 11, presets: [look("A")] }],
    ["another format", { format: "other", version: 10, presets: [look("A")] }],
    ["an empty list", { format: "quorvane/visualizer-presets", version: 10, presets: [] }],
    ["one invalid entry", { format: "quorvane/visualizer-presets", version: 3, presets: [look("A"), { name: "B" }] }],
    ["a bare array", [look("A")]],
  ])("refuses %s", (_, doc) => {
    expect(importPresets(file(doc), [])).toEqual({ ok: false, error: FILE_UNSUPPORTED });
  });

  it("refuses large files and reports JSON syntax errors", () => {
    expect(importPresets(" ".repeat(262145), [])).toEqual({ ok: false, error: FILE_TOO_LARGE });
    const bad = importPresets("{nope", []);
    expect(bad.ok).toBe(false);
    expect(!bad.ok && bad.error).not.toBe(FILE_UNSUPPORTED);
    expect(!bad.ok && bad.syntax).toBe(true);
  });

  it("refuses an import that would overflow the library", () => {
    const existing = Array.from({ length: 30 }, (_, i) => look(`L${i}`));
    const text = exportPresets([look("One more")]);
    expect(importPresets(text, existing)).toEqual({ ok: false, error: LIBRARY_FULL });
  });
});

describe("stored library", () => {
  let layer: StorageLayer;
  beforeEach(() => {
    freshStorage();
    layer = memoryBackedLayer();
  });

  it("reads nothing as an empty, undamaged library and saves over it", () => {
    const first = readLibrary(layer);
    expect(first).toEqual({ presets: [], revision: null, damaged: false });
    const saved = saveLibrary(layer, first, [look("Console")]);
    expect(saved.ok && saved.value.presets[0].name).toBe("Console (1)");
    expect(readLibrary(layer)).toMatchObject({ presets: [{ name: "Console (1)" }], damaged: false });
    expect(localStorage.getItem(`${STUDIO_KEY}.recovery`)).toBeNull();
  });

  it("reads a partly invalid document as damaged and keeps a recovery copy on the next save", () => {
    const text = JSON.stringify([look("A"), { name: "bad" }, look("B")]);
    localStorage.setItem(STUDIO_KEY, text);
    const read = readLibrary(layer);
    expect(read.presets.map((p) => p.name)).toEqual(["A", "B"]);
    expect(read).toMatchObject({ revision: text, damaged: true });
    expect(saveLibrary(layer, read, read.presets).ok).toBe(true);
    expect(localStorage.getItem(`${STUDIO_KEY}.recovery`)).toBe(text);
  });

  it("falls back from a broken current document to the newest older version with looks", () => {
    localStorage.setItem(STUDIO_KEY, "{broken");
    localStorage.setItem("qrv2.studio.v9", JSON.stringify([{ name: "bad" }]));
    localStorage.setItem("qrv2.studio.v7", JSON.stringify([look("Seven")]));
    localStorage.setItem("qrv2.studio.v3", JSON.stringify([look("Three")]));
    const read = readLibrary(layer);
    expect(read).toMatchObject({ presets: [{ name: "Seven" }], revision: "{broken", damaged: true });
    expect(saveLibrary(layer, read, read.presets).ok).toBe(true);
    expect(localStorage.getItem(`${STUDIO_KEY}.recovery`)).toBe("{broken");
  });

  it("an empty current array wins over older versions", () => {
    localStorage.setItem(STUDIO_KEY, "[]");
    localStorage.setItem("qrv2.studio.v9", JSON.stringify([look("Nine")]));
    expect(readLibrary(layer)).toEqual({ presets: [], revision: "[]", damaged: false });
  });

  it("refuses a save over a document another window changed, leaving it unchanged", () => {
    const read = readLibrary(layer);
    localStorage.setItem(STUDIO_KEY, JSON.stringify([look("Theirs")]));
    expect(saveLibrary(layer, read, [look("Mine")])).toEqual({ ok: false, error: DOCUMENT_CHANGED });
    expect(readLibrary(layer).presets[0].name).toBe("Theirs");
    expect(saveLibrary(layer, read, [{ name: "bad" }])).toEqual({ ok: false, error: LIBRARY_INVALID });
  });

  it("treats unreadable storage as an empty, undamaged library", () => {
    const broken: StorageLayer = { read: () => { throw new Error("denied"); }, held: () => false, write: () => false };
    expect(readLibrary(broken)).toEqual({ presets: [], revision: null, damaged: false });
  });
});

describe("mini variant", () => {
  it("uses artwork colours at efficient quality, and for halo-like styles no bursts and a palette rim", () => {
    const halo = miniVariant(look("H", { style: "halo", halo: { rim: "rainbow", flare: 1.2 }, colorFlow: { burst: "rainbow", mode: "bass" } }));
    expect(halo).toMatchObject({ quality: "efficient", colorFlow: { source: "artwork", burst: "off", mode: "bass" },
      halo: { rim: "palette", flare: 1.2, center: "artwork" } });
    const plain = miniVariant(look("N", { colorFlow: { burst: "rainbow" } }));
    expect(plain.colorFlow).toMatchObject({ source: "artwork", burst: "rainbow" });
    expect(plain.halo).toBeUndefined();
  });
});
