import { describe, expect, it } from "vitest";
import { BUILT_IN_LAYOUTS, builtInLayout, type Layout } from "../../common/layouts";
import { BUILT_IN_PRESETS, type Preset } from "../../common/presets";
import { OWN_INSTRUMENT, composeLayout, composedName, destinationGroups, hasVisualizer } from "./destination";

const pulse = builtInLayout("Pulse room")!;
const look = (name: string): Preset => ({ ...BUILT_IN_PRESETS[0], name });
const layout = (name: string, over: Partial<Layout> = {}): Layout => ({ ...structuredClone(pulse), name, ...over });
const instrumentOnly = layout("Deck", { arrangement: { id: "no-such-room", layers: {} } });

describe("composing a layout", () => {
  it("puts a copy of the look into the layout with its visualizer shown", () => {
    const draft = look("Night");
    const result = composeLayout(layout("Gallery view", { showVisualizer: false, visualizerColor: "theme" }), draft, []);
    expect(result.ok).toBe(true);
    if (!result.ok) return;
    expect(result.layout).toMatchObject({ name: "Night · Gallery view", showVisualizer: true, visualizerColor: "preset" });
    expect(result.layout.design).toMatchObject({ visualizerPreset: draft, visualizerSnapshot: true });
    expect(result.layout.design.visualizerPreset).not.toBe(draft);
    expect(result.layout.design.glowOverride).toBeUndefined();
  });

  it("refuses a layout whose environment draws its own instrument", () => {
    expect(hasVisualizer(instrumentOnly)).toBe(false);
    expect(composeLayout(instrumentOnly, look("Night"), [])).toEqual({ ok: false, error: OWN_INSTRUMENT });
  });

  it.each([
    ["a free name", "Night", "Pulse room", [], "Night · Pulse room"],
    ["27 characters of the look", "A".repeat(30), "Room", [], `${"A".repeat(27)} · Room`],
    ["a taken name, numbered within 48", "B".repeat(27), "C".repeat(30), [`${"B".repeat(27)} · ${"C".repeat(18)}`],
      `${"B".repeat(27)} · ${"C".repeat(16)} 2`],
    ["the next free number, ignoring case", "Night", "Room", ["night · room", "NIGHT · ROOM 2"], "Night · Room 3"],
  ])("names %s", (_, preset, destination, taken, expected) => {
    const name = composedName(look(preset), layout(destination), taken);
    expect(name).toBe(expected);
    expect(name.length).toBeLessThanOrEqual(48);
  });
});

describe("destination groups", () => {
  it("offers the full visualizer, the current layout, saved and universal layouts with a visualizer", () => {
    const groups = destinationGroups(layout("My draft"), [layout("Saved one"), instrumentOnly], []);
    expect(groups[0].options.map((o) => o.label)).toEqual(["Full visualizer", "Copy current layout · My draft"]);
    expect(groups[1]).toMatchObject({ label: "Copy saved layout", options: [{ label: "Saved one" }] });
    expect(groups[2].label).toBe("Universal layouts");
    expect(groups[2].options.every((o) => !o.layout.design.room)).toBe(true);
    expect(groups[2].options.length).toBeGreaterThan(0);
    expect(groups[2].options.length).toBeLessThanOrEqual(BUILT_IN_LAYOUTS.length);
  });

  it("leaves out a current layout this window cannot show", () => {
    const [head] = destinationGroups(layout("Deck", { arrangement: { id: "layout", layers: {} } }), [], []);
    expect(head.options[1]).toMatchObject({ label: "Copy current layout · Deck" });
    expect(destinationGroups(instrumentOnly, [], ["modern"])[0].options.map((o) => o.label)).toEqual(["Full visualizer"]);
  });
});
