import { describe, expect, test } from "vitest";
import { gridStyle, gridTemplate, orientationOf, type GridInput } from "./grid";

const grid = (over: Partial<GridInput>) => {
  const g = gridTemplate({ layout: "gallery", artwork: true, visualizer: true, portrait: false, playback: true, ...over });
  return [g.areas.map((r) => r.join(" ")).join(" / "), g.rows.join(" "), g.columns.join(" ")];
};

describe("grid templates", () => {
  test.each([
    ["gallery", {}, "art copy / visual visual / playback playback", "1fr .28fr auto", ".9fr 1.1fr"],
    ["an unknown layout uses gallery", { layout: "nonsense" }, "art copy / visual visual / playback playback", "1fr .28fr auto", ".9fr 1.1fr"],
    ["sleeve", { layout: "sleeve" }, "art visual / copy visual / playback playback", "1.15fr .9fr auto", "1fr 1fr"],
    ["minimal", { layout: "minimal" }, "art / copy / visual / playback", "1fr .8fr .2fr auto", "1fr"],
    ["without artwork", { layout: "sleeve", artwork: false }, "copy / visual / playback", "1fr .65fr auto", "1fr"],
    ["minimal without visualizer", { layout: "minimal", visualizer: false }, "art / copy / playback", "1fr .8fr auto", "1fr"],
    ["without visualizer", { layout: "cinema", visualizer: false }, "art copy / playback playback", "1fr auto", ".9fr 1.1fr"],
    ["neither artwork nor visualizer", { artwork: false, visualizer: false }, "copy / playback", "1fr auto", "1fr"],
    ["portrait with artwork", { layout: "horizon", portrait: true }, "art / copy / visual / playback", "1fr .65fr .28fr auto", "1fr"],
    ["portrait without visualizer", { portrait: true, visualizer: false }, "art / copy / playback", "1fr .65fr auto", "1fr"],
    ["portrait without artwork keeps the wide rule", { portrait: true, artwork: false }, "copy / visual / playback", "1fr .65fr auto", "1fr"],
    ["no playback part drops the last row", { layout: "broadcast", playback: false }, "art copy / visual visual", ".65fr 1fr", ".18fr 1fr"],
  ])("%s", (_name, over, areas, rows, columns) => {
    expect(grid(over)).toEqual([areas, rows, columns]);
  });

  test("row sizes other than auto are wrapped in minmax", () => {
    const style = gridStyle(gridTemplate({ layout: "spotlight", artwork: true, visualizer: true, portrait: false, playback: true }));
    expect(style).toEqual({
      gridTemplateAreas: '"copy art" "visual visual" "playback playback"',
      gridTemplateRows: "minmax(0, 1fr) minmax(0, .65fr) auto",
      gridTemplateColumns: "1fr .18fr",
    });
  });

  test("portrait is narrower than 0.95 of the height", () => {
    expect(orientationOf(949, 1000)).toBe("portrait");
    expect(orientationOf(950, 1000)).toBe("wide");
  });
});
