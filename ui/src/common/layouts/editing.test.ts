import { describe, expect, test } from "vitest";
import { BUILT_IN_PRESETS, type Preset } from "../presets";
import {
  CLASSIC_LAYOUTS, EXCHANGE_TEXT, GALLERY, LAYOUT_FILE_MAX, clampRect, effectivePreset, emptyHistory, exportLayouts,
  importLayouts, moveRect, normalise, record, redo, reorder, resizeRect, timelineWidth, travel, undo,
  type Arrangement, type Layout,
} from ".";

const mine = (name: string, over: Partial<Layout> = {}): Layout => normalise({ ...GALLERY, name, ...over });
const file = (layouts: unknown, extra: Record<string, unknown> = {}) =>
  JSON.stringify({ format: "quorvane/player-layouts", version: 11, layouts, ...extra });

describe("exchange file", () => {
  test("export and import round trip, with names made unique against built-ins, the library and earlier imports", () => {
    const out = exportLayouts([mine("Night"), mine("Cinema", { textScale: 0.9 })]);
    expect(out.ok).toBe(true);
    const text = (out as { value: string }).value;
    expect(text).toContain('\n  "format": "quorvane/player-layouts"');
    const back = importLayouts(text, [mine("Night")]);
    expect(back.ok && back.value.added.map((l) => l.name)).toEqual(["Night (1)", "Cinema (1)"]);
    expect(back.ok && back.value.library.map((l) => l.name)).toEqual(["Night", "Night (1)", "Cinema (1)"]);
    expect(back.ok && back.value.added[1].textScale).toBe(0.9);
  });

  test("a large export drops the indentation before refusing", () => {
    const heavy = (n: number) => mine(`Heavy ${n}`, { design: { ...GALLERY.design, fontLabel: "x".repeat(80) } });
    const list = Array.from({ length: 30 }, (_, i) => heavy(i));
    const out = exportLayouts(list);
    expect(out.ok).toBe(true);
    expect((out as { value: string }).value.length).toBeLessThanOrEqual(LAYOUT_FILE_MAX);
    expect(exportLayouts([mine("A"), mine("a")])).toEqual({ ok: false, error: EXCHANGE_TEXT.invalidLibrary });
  });

  test.each([
    ["too large", " ".repeat(LAYOUT_FILE_MAX + 1), EXCHANGE_TEXT.tooLarge],
    ["not JSON", "{", EXCHANGE_TEXT.notJson],
    ["not an object", "[1]", EXCHANGE_TEXT.notObject],
    ["the wrong format", file([GALLERY], { format: "quorvane/visualizer-presets" }), EXCHANGE_TEXT.unsupported],
    ["a version from the future", file([GALLERY], { version: 12 }), EXCHANGE_TEXT.unsupported],
    ["an empty list", file([]), EXCHANGE_TEXT.unsupported],
    ["an invalid layout", file([{ ...GALLERY, textScale: 9 }]), EXCHANGE_TEXT.unsupported],
    ["a prototype key deep inside", file([{ ...GALLERY, design: { constructor: { polluted: true } } }]), EXCHANGE_TEXT.unsupported],
    ["a __proto__ key", `{"format":"quorvane/player-layouts","version":11,"layouts":[{"__proto__":{}}]}`, EXCHANGE_TEXT.unsupported],
    ["more than the library holds", file(Array.from({ length: 2 }, (_, i) => mine(`N${i}`))), EXCHANGE_TEXT.full],
  ])("refuses %s", (_name, text, error) => {
    const library = Array.from({ length: 29 }, (_, i) => mine(`Kept ${i}`));
    const result = importLayouts(text, library);
    expect(result).toEqual({ ok: false, error });
  });
});

describe("part geometry", () => {
  test.each([
    ["inside the scene", { x: 95, y: 95, width: 10, height: 10 }, { x: 90, y: 90, width: 10, height: 10 }],
    ["minimum size", { x: -4, y: 2, width: 3, height: 1 }, { x: 0, y: 2, width: 8, height: 5 }],
    ["too wide", { x: 10, y: 10, width: 140, height: 50 }, { x: 0, y: 10, width: 100, height: 50 }],
  ])("clamp %s", (_name, input, output) => {
    expect(clampRect(input)).toEqual(output);
  });

  const at = { x: 10, y: 20, width: 30, height: 30 };
  test.each([
    ["a snapped move rounds to the 2% grid", moveRect(at, 0.3, 1.4, true), { x: 10, y: 22, width: 30, height: 30 }],
    ["a free move rounds to 0.1", moveRect(at, 0.33, 0, false), { x: 10.3, y: 20, width: 30, height: 30 }],
    ["a move is clamped last", moveRect(at, 80, 0, true), { x: 70, y: 20, width: 30, height: 30 }],
    ["a resize stops at the edge", resizeRect(at, 90, 0, false), { x: 10, y: 20, width: 90, height: 30 }],
    ["a zero delta keeps an off-grid value", resizeRect({ ...at, width: 30.5 }, 0, 3, true), { x: 10, y: 20, width: 30.5, height: 34 }],
  ])("%s", (_name, got, want) => {
    expect(got).toEqual(want);
  });

  test("pointer travel under a pixel is no travel", () => {
    expect(travel(0.5, -0.9, { width: 1000, height: 500 })).toEqual({ dx: 0, dy: 0 });
    expect(travel(10, -5, { width: 1000, height: 500 })).toEqual({ dx: 1, dy: -1 });
  });

  test("reordering skips locked parts and the ends", () => {
    const a: Arrangement = { id: "layout", layers: { type: { locked: true } } };
    expect(reorder(a, "artwork", 1)).toBeNull();
    expect(reorder(a, "artwork", -1)).toBeNull();
    expect(reorder(a, "visualizer", 1)?.order).toEqual(["artwork", "type", "playback", "visualizer"]);
    expect(reorder({ id: "layout", layers: {} }, "playback", 1)).toBeNull();
  });

  test.each([
    ["fill", 40, 100],
    ["fixed", 40, 80],
    ["duration", 150, 40],
    ["duration", 0, 80],
    ["duration", 20, 20],
    ["duration", 3000, 100],
  ] as const)("timeline width %s for a %d s track", (mode, seconds, want) => {
    expect(timelineWidth(mode, 80, 300, seconds)).toBe(want);
  });
});

describe("undo history", () => {
  const same = (a: number, b: number) => a === b;

  test("continuous edits with one key join within 600 ms; an unchanged state is not recorded", () => {
    let h = emptyHistory<number>();
    h = record(h, 1, 2, same, "slider", 1000);
    h = record(h, 2, 3, same, "slider", 1500);
    h = record(h, 3, 3, same, "slider", 1600);
    expect(h.past).toEqual([1]);
    h = record(h, 3, 4, same, "slider", 2200);
    expect(h.past).toEqual([1, 3]);
    const back = undo(h, 4)!;
    expect(back.state).toBe(3);
    const again = redo(back.history, back.state)!;
    expect(again.state).toBe(4);
    expect(record(back.history, 3, 9, same).future).toEqual([]);
  });

  test("at most 50 earlier states are kept", () => {
    let h = emptyHistory<number>();
    for (let i = 0; i < 60; i += 1) h = record(h, i, i + 1, same);
    expect(h.past).toHaveLength(50);
    expect(h.past[0]).toBe(10);
  });
});

describe("effective visualizer look", () => {
  const active: Preset = { ...BUILT_IN_PRESETS[5], tuning: { gain: 2 }, scene: { detail: 0.1, motion: 0.1, depth: 0.1, atmosphere: 0.1 } };
  const pulse = CLASSIC_LAYOUTS.find((l) => l.name === "Orbit room")!;

  test("a linked layout follows the studio; a snapshot keeps its own", () => {
    expect(effectivePreset(GALLERY, active)).toBe(active);
    const snap = { ...BUILT_IN_PRESETS[3], name: "Mine" };
    const layout = normalise({ ...GALLERY, design: { ...GALLERY.design, visualizerPreset: snap, visualizerSnapshot: true } });
    expect(effectivePreset(layout, active).name).toBe("Mine");
  });

  test("a built-in room follows the studio's tuning and scene but keeps its name, style and any change made to it", () => {
    const untouched = effectivePreset(pulse, active);
    expect(untouched).toMatchObject({ name: "Orbit spectrum", style: "orbit", tuning: { gain: 2 }, scene: { detail: 0.1 } });
    const own = pulse.design.visualizerPreset!;
    const edited = normalise({
      ...pulse, design: { ...pulse.design, visualizerPreset: { ...own, glow: 0.9, tuning: { ...own.tuning, gain: 0.5 } } },
    });
    expect(effectivePreset(edited, active)).toMatchObject({ glow: 0.9, tuning: { gain: 0.5 }, scene: { detail: 0.1 } });
    // Under another name the stored look is used as it is.
    expect(effectivePreset({ ...edited, name: "My orbit" }, active)).toEqual(edited.design.visualizerPreset);
  });
});
