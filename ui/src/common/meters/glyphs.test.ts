import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { drawGlyph } from "./glyphs";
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

  it("writes text straight onto a context without a canvas, or with a gradient colour", () => {
    const ctx = recordingContext();
    drawGlyph(ctx, "★", 5, 6, 9.6, "#123456");
    expect(ctx.calls).toEqual([["fillText", "★", 5, 6, "#123456"]]);
    expect(ctx.font).toBe("bold 10px monospace");
    const gradient = main.createLinearGradient(0, 0, 1, 0);
    drawGlyph(main, "x", 5, 6, 10, gradient);
    expect(main.calls.filter((c) => c[0] === "fillText")).toHaveLength(1);
  });
});
