import { describe, expect, it } from "vitest";
import { BUILT_IN_PRESETS, builtInPreset, type Preset } from "../../common/presets";
import {
  TEXT, differenceSummary, libraryCards, pickPreset, removePreset, resetTarget, restorePreset, saveDraft, updatesSelected,
  type StudioState,
} from "./operations";

const look = (name: string, extra: Partial<Preset> = {}): Preset =>
  ({ name, style: "spectrum", color: "#123456", intensity: 1, smoothing: 0.4, glow: 0.2, ...extra });
const state = (over: Partial<StudioState> = {}): StudioState =>
  ({ draft: look("Draft"), name: "Mine", selected: null, custom: [], ...over });
const thirty = Array.from({ length: 30 }, (_, i) => look(`Saved ${i}`));

describe("saving the draft", () => {
  it.each([
    ["an empty name", state({ name: "   " }), TEXT.enterName, true],
    ["a name over 48 characters", state({ name: "x".repeat(49) }), TEXT.tooLong, true],
    ["a built-in name in another case", state({ name: " console " }), TEXT.unique, true],
    ["another saved look's name", state({ name: "ALPHA", custom: [look("Alpha"), look("Beta")], selected: "Beta" }), TEXT.unique, true],
    ["a new name into a full library", state({ name: "New", custom: thirty }), TEXT.full, false],
  ])("refuses %s", (_, input, error, nameError) => {
    expect(saveDraft(input)).toEqual({ ok: false, error, nameError });
  });

  it("puts a new look first, trimmed, as a copy of the draft", () => {
    const draft = look("Draft", { tuning: { gain: 2 } });
    const outcome = saveDraft(state({ draft, name: "  Night  ", custom: [look("Old")] }));
    expect(outcome.ok && outcome.library.map((p) => p.name)).toEqual(["Night", "Old"]);
    if (!outcome.ok) return;
    expect(outcome.saved).toMatchObject({ name: "Night", tuning: { gain: 2 } });
    expect(outcome.saved.tuning).not.toBe(draft.tuning);
  });

  it("updates the selected look in place, even with a full library", () => {
    const custom = thirty.map((p, i) => (i === 7 ? look("Seven") : p));
    const input = state({ draft: look("x", { glow: 0.9 }), name: "seven", selected: "Seven", custom });
    expect(updatesSelected(input)).toBe(true);
    const outcome = saveDraft(input);
    expect(outcome.ok && outcome.library.length).toBe(30);
    expect(outcome.ok && outcome.library[7]).toMatchObject({ name: "seven", glow: 0.9 });
  });
});

describe("picking a look", () => {
  const draft = look("Draft", { color: "#abcdef", smoothing: 0.9, tuning: { gain: 2.5 } });

  it("loads a copy of a saved look under a copy name", () => {
    const saved = look("A".repeat(48), { style: "halo" });
    const picked = pickPreset(draft, { preset: saved, saved: true });
    expect(picked).toMatchObject({ name: `Copy of ${"A".repeat(40)}`, selected: saved.name, message: TEXT.loaded });
    expect(picked.draft).toEqual(saved);
    expect(picked.draft).not.toBe(saved);
  });

  it("keeps the draft's colours and signal for focal and atmosphere looks, taking only what it lacks", () => {
    const picked = pickPreset(draft, { preset: builtInPreset("Orbit spectrum")!, saved: false });
    expect(picked.message).toBe(TEXT.kept);
    expect(picked.name).toBe("My Orbit spectrum");
    expect(picked.selected).toBeNull();
    expect(picked.draft).toMatchObject({ name: "Orbit spectrum", style: "orbit", color: "#abcdef", smoothing: 0.9, tuning: { gain: 2.5 } });
    expect(picked.draft.halo).toEqual({ center: "artwork", rim: "palette", particles: 0.15, flare: 1 });
    expect(picked.draft.colorFlow).toBeUndefined();
    const classic = pickPreset(draft, { preset: builtInPreset("Classic pulse")!, saved: false });
    expect(classic.draft.halo?.rim).toBe("palette");
  });

  it.each(["Album glow", "After hours", "Water ripples"])("replaces the draft with %s", (name) => {
    const picked = pickPreset(draft, { preset: builtInPreset(name)!, saved: false });
    expect(picked.draft).toEqual(builtInPreset(name));
    expect(picked.message).toBe("");
  });
});

describe("removing and restoring", () => {
  const custom = [look("One"), look("Two"), look("Three")];

  it("renames the draft when the selected look goes, and the field when it held that name", () => {
    const removal = removePreset(state({ custom, selected: "Two", name: "Two", draft: look("Two") }), 1)!;
    expect(removal.library.map((p) => p.name)).toEqual(["One", "Three"]);
    expect(removal).toMatchObject({ name: "Copy of Two", selected: null, index: 1 });
    expect(removal.draft.name).toBe("Copy of Two");
    const other = removePreset(state({ custom, selected: "Two", name: "Typed" }), 1)!;
    expect(other.name).toBe("Typed");
  });

  it("keeps the draft when another look goes", () => {
    const input = state({ custom, selected: "One" });
    const removal = removePreset(input, 2)!;
    expect(removal.draft).toBe(input.draft);
    expect(removal.selected).toBe("One");
  });

  it("restores at the old place only while the name is free and the library has room", () => {
    expect(restorePreset([look("One"), look("Three")], look("Two"), 1)?.map((p) => p.name)).toEqual(["One", "Two", "Three"]);
    expect(restorePreset([look("one"), look("Three")], look("One"), 0)).toBeNull();
    expect(restorePreset(thirty, look("Two"), 1)).toBeNull();
  });
});

describe("the library list", () => {
  it("lists saved looks first, then scenes, centrepieces and the rest of the built-ins", () => {
    const cards = libraryCards([look("Mine")], "all", "");
    expect(cards.length).toBe(30);
    expect(cards[0]).toMatchObject({ saved: true });
    const styles = cards.slice(1).map((c) => c.preset.style);
    expect(styles.slice(0, 9)).toEqual(["particle-tide", "iris-drift", "bunny-radio", "signal-observatory", "listening-post",
      "tape-lab", "afterdeck", "water", "phosphor"]);
    expect(styles.slice(9, 13)).toEqual(["orbit", "silk", "prism-frame", "stereo-bloom"]);
    expect(cards[14].preset.name).toBe("Neon current");
  });

  it.each([
    ["saved", "", ["Mine"]],
    ["all", "RADAR", ["Listening post"]],
    ["all", "album frame", ["Prism frame"]],
    ["atmosphere", "tape", ["Tape lab"]],
    ["focal", "neon", []],
  ] as const)("filters %s by %j", (collection, search, names) => {
    expect(libraryCards([look("Mine")], collection, search).map((c) => c.preset.name)).toEqual(names);
  });
});

describe("reset and difference", () => {
  it("resets to the selected saved look, else the built-in of the draft's name, its style, or the first", () => {
    const saved = look("Saved one", { glow: 0.7 });
    expect(resetTarget(look("x"), [saved], "Saved one")).toEqual(saved);
    expect(resetTarget(look("console", { style: "neon" }), [], null)).toEqual(builtInPreset("Console"));
    expect(resetTarget(look("Mine", { style: "waveform" }), [], null).name).toBe("Oscilloscope");
    expect(resetTarget({ ...look("Mine"), style: "spectrum" }, [], null).name).toBe("After hours");
    expect(BUILT_IN_PRESETS[0].name).toBe("Neon current");
  });

  it.each([
    [{}, "Same settings"],
    [{ tuning: { gain: 1, color2: "#b494ff" } }, "Same settings"],
    [{ style: "halo" as const }, "Changed style"],
    [{ tuning: { attack: 50 } }, "Changed signal"],
    [{ water: { focus: "bass" as const, sensitivity: 1, impact: 1, decay: 2, spread: 1 } }, "Changed signal"],
    [{ tuning: { gradient: 0.5 }, glow: 0.9 }, "Changed color, shape"],
    [{ style: "halo" as const, smoothing: 0.1, color: "#ffffff", halo: { rim: "rainbow" as const } }, "Changed style, signal, color, shape"],
  ])("summarises %j", (change, text) => {
    expect(differenceSummary(look("A"), look("A", change))).toBe(text);
  });
});
