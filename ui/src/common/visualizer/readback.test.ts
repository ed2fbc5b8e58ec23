import { describe, expect, it } from "vitest";
import { BoxCopy, unpremultiplyTable, type Premultiply } from "./readback";

// Ways a 2D canvas may round a straight channel into a premultiplied one.
const ROUNDINGS: Array<[string, Premultiply]> = [
  ["nearest", (u, a) => Math.round((u * a) / 255)],
  ["up", (u, a) => Math.floor((u * a + 254) / 255)],
  ["down", (u, a) => Math.floor((u * a) / 255)],
  ["by 256ths", (u, a) => { const x = u * a + 128; return (x + (x >> 8)) >> 8; }],
];

describe("the straight values putImageData is given", () => {
  it.each(ROUNDINGS)("are stored back as every premultiplied value, rounding %s", (_name, stored) => {
    const table = unpremultiplyTable(stored);
    expect(table).not.toBeNull();
    for (let a = 0; a < 256; a += 1) {
      for (let p = 0; p <= a; p += 1) expect(stored(table![a * 256 + p], a)).toBe(p);
    }
  });

  it("are not offered when the canvas cannot store some premultiplied value, or stores one past its alpha", () => {
    // Odd values under half alpha are never stored.
    expect(unpremultiplyTable((u, a) => { const p = Math.round((u * a) / 255); return a === 128 ? p & ~1 : p; })).toBeNull();
    expect(unpremultiplyTable((u, a) => Math.min(255, Math.round((u * a) / 255) + 1))).toBeNull();
  });
});

describe("a box copied from the GL drawing", () => {
  // A 4 x 3 drawing, rows top-down; GL holds them bottom-up. Pixels are [r, g, b, a], premultiplied.
  const W = 4, H = 3;
  const pixel = (x: number, y: number) => {
    const a = [0, 255, 128, 51][(x + y) % 4];
    return [Math.min(a, 10 * x + y), Math.min(a, 20 + y), Math.min(a, x), a];
  };
  const gl = {
    RGBA: 1, UNSIGNED_BYTE: 2,
    readPixels(x: number, y: number, w: number, h: number, _f: number, _t: number, out: Uint8Array) {
      // Row `y` counted from the bottom of the drawing.
      for (let r = 0; r < h; r += 1) for (let c = 0; c < w; c += 1) out.set(pixel(x + c, H - 1 - (y + r)), (r * w + c) * 4);
    },
  } as unknown as WebGL2RenderingContext;
  const table = unpremultiplyTable(ROUNDINGS[0][1])!;

  it("puts the box's straight pixels in place, rows the right way up, and leaves the rest of the image alone", () => {
    const puts: unknown[][] = [];
    const image = { width: W, height: H, data: new Uint8ClampedArray(W * H * 4).fill(7) };
    const shown = { createImageData: () => image, putImageData: (...a: unknown[]) => puts.push(a) } as unknown as CanvasRenderingContext2D;
    const box = { x: 1, y: 1, w: 3, h: 2 };
    new BoxCopy(shown, table).copy(gl, box, W, H);
    expect(puts).toEqual([[image, 0, 0, 1, 1, 3, 2]]);
    for (let y = 0; y < H; y += 1) {
      for (let x = 0; x < W; x += 1) {
        const got = [...image.data.subarray((y * W + x) * 4, (y * W + x) * 4 + 4)];
        const inside = x >= box.x && y >= box.y;
        if (!inside) expect(got).toEqual([7, 7, 7, 7]);
        else {
          const [r, g, b, a] = pixel(x, y);
          // What the canvas stores for what was put: the premultiplied pixel GL drew.
          const back = got.slice(0, 3).map((u) => ROUNDINGS[0][1](u, a));
          expect([...back, got[3]]).toEqual(a === 0 ? [0, 0, 0, 0] : [r, g, b, a]);
        }
      }
    }
  });

  it("reads nothing for an empty box", () => {
    const calls: string[] = [];
    const shown = { createImageData: () => calls.push("image"), putImageData: () => calls.push("put") } as unknown as CanvasRenderingContext2D;
    new BoxCopy(shown, table).copy({ ...gl, readPixels: () => calls.push("read") } as unknown as WebGL2RenderingContext, { x: 0, y: 0, w: 0, h: 3 }, W, H);
    expect(calls).toEqual([]);
  });
});
