// A meter canvas for tests: a recording context on a real canvas element at
// pixel ratio 2, and the same for every layer canvas the code makes.
import { vi } from "vitest";
import { recordingContext } from "./tools";

export type Box = [number, number, number, number];
type Recording = ReturnType<typeof recordingContext>;

/**
 * The context of a `w` × `h` canvas at pixel ratio 2 with its transform and saves; text measures 0.6 of its size a
 * letter across and reaches half its size up and down. `extend` adds what a test notes: `main` tells the canvas's
 * own context from a layer's, `device` maps a box in CSS pixels through the current transform.
 */
export function canvasAt(w: number, h: number,
  extend: (ctx: Recording, main: boolean, device: (x: number, y: number, bw: number, bh: number) => Box, el: HTMLCanvasElement) => object) {
  const make = (el: HTMLCanvasElement, main: boolean) => {
    const ctx = recordingContext();
    let m = { a: 2, b: 0, c: 0, d: 2, e: 0, f: 0 };
    const saved: (typeof m)[] = [];
    const device = (x: number, y: number, bw: number, bh: number): Box => [m.a * x + m.e, m.d * y + m.f, m.a * bw, m.d * bh];
    Object.assign(ctx, {
      canvas: el,
      getTransform: () => m,
      setTransform: (a: number, b: number, c: number, d: number, e: number, f: number) => { m = { a, b, c, d, e, f }; },
      save: () => { saved.push(m); },
      restore: () => { m = saved.pop() ?? m; },
      measureText: (text: string) => {
        const size = Number(/(\d+)px/.exec(ctx.font)?.[1] ?? 10);
        const side = 0.3 * size * [...text].length;
        return { actualBoundingBoxLeft: side, actualBoundingBoxRight: side, actualBoundingBoxAscent: size / 2, actualBoundingBoxDescent: size / 2 };
      },
    });
    return Object.assign(ctx, extend(ctx, main, device, el));
  };
  vi.spyOn(HTMLCanvasElement.prototype, "getContext").mockImplementation(function (this: HTMLCanvasElement) {
    return make(this, false) as unknown as CanvasRenderingContext2D;
  });
  const el = document.createElement("canvas");
  el.width = w * 2;
  el.height = h * 2;
  return make(el, true);
}
