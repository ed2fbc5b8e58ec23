import { describe, expect, test } from "vitest";
import { CLASSIC_LAYOUTS, GALLERY, normalise, type Layout } from "../../common/layouts";
import { BUILT_IN_PRESETS } from "../../common/presets";
import {
  STUDIO_TEXT, capturePositions, documentState, downloadName, duplicateName, layerStack, nameFieldFor, placePart, saveLayout,
  setLayerHidden, sourceOf,
} from "./editor";

const mine = (name: string, over: Partial<Layout> = {}): Layout => normalise({ ...GALLERY, name, ...over });
const active = BUILT_IN_PRESETS[0];

describe("saving", () => {
  test.each([
    ["a built-in name in any case", "  gallery ", [], STUDIO_TEXT.badName],
    ["a blank name", "   ", [], STUDIO_TEXT.badName],
    ["a name over 48 characters", "x".repeat(49), [], STUDIO_TEXT.badName],
    ["a 31st layout", "New one", Array.from({ length: 30 }, (_, i) => mine(`L${i}`)), STUDIO_TEXT.full],
    ["another layout's name", "Night", [mine("Night")], STUDIO_TEXT.taken],
  ])("refuses %s", (_name, wanted, library, error) => {
    expect(saveLayout(mine("Draft"), wanted, library, active)).toEqual({ ok: false, error });
  });

  test("saving over the draft's own name in another case replaces it at the end, even with a full library", () => {
    const library = [mine("Night", { textScale: 1.3 }), ...Array.from({ length: 29 }, (_, i) => mine(`L${i}`))];
    const result = saveLayout(mine("night", { textScale: 0.9 }), "NIGHT", library, active);
    expect(result.ok).toBe(true);
    if (!result.ok) return;
    expect(result.library).toHaveLength(30);
    expect(result.library.at(-1)).toMatchObject({ name: "NIGHT", textScale: 0.9 });
    expect(result.added).toBe(false);
  });

  test("a draft with its own look is saved with the resolved look embedded", () => {
    const orbit = CLASSIC_LAYOUTS.find((l) => l.name === "Orbit room")!;
    const studio = { ...BUILT_IN_PRESETS[0], tuning: { gain: 2.5 } };
    const result = saveLayout(orbit, "My orbit", [], studio);
    expect(result.ok && result.library[0].design.visualizerPreset?.tuning?.gain).toBe(2.5);
  });
});

describe("names and state", () => {
  test("duplicating counts past existing copies", () => {
    expect(duplicateName("Night", [mine("Night"), mine("Night copy")])).toBe("Night copy 2");
    expect(duplicateName("x".repeat(48), [])).toBe(`${"x".repeat(36)} copy`);
  });

  test("opening a built-in puts My in the name field; downloads keep only safe characters", () => {
    expect(nameFieldFor(CLASSIC_LAYOUTS[5])).toBe("My Cinema");
    expect(nameFieldFor(mine("Night"))).toBe("Night");
    expect(downloadName("Late night / Café ✓")).toBe("Late-night---Café--.player.json");
  });

  test.each([
    ["an untouched built-in", GALLERY, [], "", "Original"],
    ["an edited built-in", mine("Gallery", { textScale: 1.2 }), [], "", "Edited draft"],
    ["a saved layout as saved", mine("Night"), [mine("Night")], "", "Saved layout"],
    ["a new name", mine("Fresh"), [], "", "Edited draft"],
    ["anything when storage failed", GALLERY, [], "Storage unavailable.", "Session only"],
  ])("document state of %s", (_name, draft, library, message, state) => {
    expect(documentState(draft, library, message)).toBe(state);
  });

  test("the source is the named layout, else the built-in of the same grid or room", () => {
    expect(sourceOf(mine("Fresh", { layout: "cinema" }), [])?.name).toBe("Cinema");
    expect(sourceOf(mine("Night"), [mine("Night", { textScale: 1.1 })])?.textScale).toBe(1.1);
    const roomDraft = mine("My lagoon", { arrangement: { id: "aero", layers: {} } });
    expect(sourceOf(roomDraft, [])?.name).toBe("Glass lagoon");
  });
});

describe("layers and placement", () => {
  test("the stack runs front to back; hiding artwork switches it off instead of marking the layer", () => {
    expect(layerStack(GALLERY).map((l) => l.id)).toEqual(["playback", "visualizer", "type", "artwork"]);
    const hidden = setLayerHidden(GALLERY, "artwork", true);
    expect(hidden.showArtwork).toBe(false);
    expect(hidden.arrangement).toBeUndefined();
    expect(layerStack(setLayerHidden(GALLERY, "type", true)).find((l) => l.id === "type")?.hidden).toBe(true);
  });

  test("a room part is clamped by its own minimum; a locked part and the environment do not move", () => {
    const lagoon = mine("Lagoon", { arrangement: { id: "aero", layers: { type: { locked: true } } } });
    const placed = placePart(lagoon, "playback", { x: 90, y: 90, width: 5, height: 5 }, "wide");
    expect(placed.arrangement!.layers.playback).toEqual({ wide: { x: 70, y: 90, width: 30, height: 10 } });
    expect(placePart(lagoon, "type", { x: 0, y: 0, width: 50, height: 50 }, "wide")).toBe(lagoon);
    expect(placePart(lagoon, "environment", { x: 0, y: 0, width: 50, height: 50 }, "wide")).toBe(lagoon);
  });

  test("captured regions become free positions of the shown orientation", () => {
    const free = capturePositions(GALLERY, { artwork: { x: -2, y: 10, width: 40, height: 50 }, type: { x: 50, y: 10, width: 60, height: 20 } }, "portrait");
    expect(free.design.layoutMode).toBe("free");
    expect(free.design.positions.portrait.artwork).toEqual({ x: 0, y: 10, width: 40, height: 50 });
    expect(free.design.positions.portrait.type).toEqual({ x: 40, y: 10, width: 60, height: 20 });
    expect(free.design.positions.wide).toEqual(GALLERY.design.positions.wide);
  });
});
