import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { drawGlyph, drawGlyphs, glyphColumn } from "./glyphs";
import { recordingContext } from "./tools";

describe("meter glyphs", () => {
  const sprites: ReturnType<typeof recordingContext>[] = [];
  let main: ReturnType<typeof recordingContext>;

  beforeEach(() => {
    sprites.length = 0;
    vi.spyOn(HTMLCanvasElement.prototype, "getContext").mockImplementation(() => {
      const c = Object.assign(recordingContext(), {
        setTransform() {},
        measureText: () => ({ actualBoundingBoxLeft: 4, actualBoundingBoxRight: 4, actualBoundingBoxAscent: 5, actualBoundingBoxDescent: 5 }),
        drawImage(...args: unknown[]) { c.calls.push(["drawImage", ...args]); },
        // Every pixel of a glyph's bitmap inked.
        getImageData: (_x: number, _y: number, w: number, h: number) => ({ data: new Uint8ClampedArray(w * h * 4).fill(255) }),
      });
      sprites.push(c);
      return c as unknown as CanvasRenderingContext2D;
    });
    main = Object.assign(recordingContext(), {
      canvas: document.createElement("canvas"),
      getTransform: () => ({ a: 1, b: 0, c: 0, d: 1, e: 0, f: 0 }),
      setTransform() {},
      drawImage(...args: unknown[]) { main.calls.push(["drawImage", ...args]); },
    });
  });
  afterEach(() => { vi.restoreAllMocks(); });

  it("draws each text, size and colour once into a bitmap and copies it onto whole pixels", () => {
    drawGlyph(main, "(o.o)", 10.4, 20.6, 12, "#ff0000");
    drawGlyph(main, "(o.o)", 30, 40, 12, "#ff0000");
    drawGlyph(main, "(o.o)", 30, 40, 12, "#00ff00");
    drawGlyph(main, "(o.o)", 30, 40, 14, "#00ff00");
    expect(sprites).toHaveLength(3);
    expect(sprites[0].calls.filter((c) => c[0] === "fillText")).toEqual([["fillText", "(o.o)", 0, 0, "#ff0000"]]);
    expect(sprites[0].font).toBe("bold 12px monospace");
    const copies = main.calls.filter((c) => c[0] === "drawImage");
    // Five bitmap pixels left of the centre and six above it, counting the spare edge pixel.
    expect(copies.slice(0, 2).map((c) => c.slice(2))).toEqual([[10 - 5, 21 - 6], [30 - 5, 40 - 6]]);
    expect(main.calls.some((c) => c[0] === "fillText")).toBe(false);
  });

  // Each glyph's bitmap is 10 x 12 pixels, its centre 5 right and 6 down of its corner.
  const copies = () => main.calls.filter((c) => c[0] === "drawImage").map((c) => c.slice(2));

  it("copies a group of glyphs lying apart in one bitmap made once, onto the pixels of each glyph's own copy", () => {
    const column = (x: number) => [
      { text: "=", x, y: 40.4, colour: "#ff0000" }, { text: "+", x, y: 20.6, colour: "#ff0000" }, { text: "@", x, y: 3, colour: "#00ff00" },
    ];
    drawGlyphs(main, column(10.4), 12);
    drawGlyphs(main, column(30.6), 12);
    const groups = sprites.filter((c) => c.calls.some((k) => k[0] === "drawImage"));
    expect(groups, "one bitmap for both columns").toHaveLength(1);
    // Within it each glyph lies where its own copy would: the top-left glyph's corner at (0, 0).
    expect(groups[0].calls.filter((k) => k[0] === "drawImage").map((k) => k.slice(2))).toEqual([[0, 37], [0, 18], [0, 0]]);
    expect(copies()).toEqual([[10 - 5, 3 - 6], [31 - 5, 3 - 6]]);
  });

  it("draws glyphs that share inked pixels, or under a turned transform, one by one as single glyphs", () => {
    drawGlyphs(main, [{ text: "=", x: 10, y: 20, colour: "#ff0000" }, { text: "+", x: 10, y: 28, colour: "#ff0000" }], 12);
    expect(copies()).toEqual([[10 - 5, 20 - 6], [10 - 5, 28 - 6]]);
    const turned = Object.assign(main, { getTransform: () => ({ a: 0, b: 1, c: -1, d: 0, e: 0, f: 0 }) });
    drawGlyphs(turned, [{ text: "=", x: 1, y: 2, colour: "#ff0000" }, { text: "+", x: 1, y: 40, colour: "#ff0000" }], 12);
    expect(main.calls.filter((c) => c[0] === "fillText").map((c) => c.slice(1, 4))).toEqual([["=", 1, 2], ["+", 1, 40]]);
  });

  it("writes text straight onto a context without a canvas, or with a gradient colour", () => {
    const ctx = recordingContext();
    drawGlyph(ctx, "★", 5, 6, 9.6, "#123456");
    expect(ctx.calls).toEqual([["fillText", "★", 5, 6, "#123456"]]);
    expect(ctx.font).toBe("bold 10px monospace");
    const gradient = main.createLinearGradient(0, 0, 1, 0);
    drawGlyph(main, "x", 5, 6, 10, gradient);
    expect(main.calls.filter((c) => c[0] === "fillText")).toHaveLength(1);
  });
  it.each([
    ["glyphs lying apart", [["=", 40.4], ["+", 20.6], ["@", 3]]],
    ["glyphs sharing pixels", [["=", 20], ["+", 28]]],
    ["a single glyph", [["#", 7.5]]],
  ] as const)("a column of %s is copied at any x onto the pixels drawGlyphs copies it to", (_, rows) => {
    const at = (x: number) => rows.map(([text, y], i) => ({ text, x, y, colour: i === 0 ? "#00ff00" : "#ff0000" }));
    const xs = [0, 10.4, 10.6, 30.5, 99.49];
    for (const x of xs) drawGlyphs(main, at(x), 12);
    const expected = copies();
    const made = sprites.length;
    main.calls.length = 0;
    const draw = glyphColumn(main, at(0), 12);
    for (const x of xs) draw(x);
    expect(copies()).toEqual(expected);
    expect(sprites, "no bitmap made again").toHaveLength(made);
  });

  it("a column under a turned transform writes its text at each x", () => {
    const turned = Object.assign(main, { getTransform: () => ({ a: 0, b: 1, c: -1, d: 0, e: 0, f: 0 }) });
    const draw = glyphColumn(turned, [{ text: "=", x: 0, y: 2, colour: "#ff0000" }, { text: "+", x: 0, y: 40, colour: "#ff0000" }], 12);
    draw(5);
    draw(9);
    expect(main.calls.filter((c) => c[0] === "fillText").map((c) => c.slice(1, 4))).toEqual([["=", 5, 2], ["+", 5, 40], ["=", 9, 2], ["+", 9, 40]]);
  });
});
