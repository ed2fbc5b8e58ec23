import { describe, expect, it } from "vitest";
import type { Draw } from "./canvas";
import type { Surfaces } from "./glow";
import { SEGMENT } from "./scene";
import { HELD_SEGMENTS, sceneMemo, strokeScene, type SceneFrame } from "./scenePaint";
import { canvasMemo } from "./canvas";

/** A context that notes which segment (by its first point) each stroke or dot draws, and what it copies. */
function pen() {
  const drawn: string[] = [];
  const copies: unknown[] = [];
  const made = { count: 0 };
  let at = "";
  const ctx = new Proxy({} as Record<string, unknown>, {
    get(_t, key: string) {
      if (key === "createLinearGradient") return () => ({ addColorStop: () => undefined });
      return (...args: unknown[]) => {
        if (key === "moveTo" || key === "arc") at = `${(args[0] as number).toFixed(3)},${(args[1] as number).toFixed(3)}`;
        if (key === "stroke" || key === "fill") { drawn.push(at); made.count += 1; }
        if (key === "clearRect" && args[0] === 0 && args[1] === 0) drawn.length = 0;
        if (key === "drawImage") copies.push(args[0]);
      };
    },
    set: () => true,
  });
  return { ctx: ctx as unknown as Draw, drawn, copies, made };
}

/** A frame of `n` segments; segment i starts at a point of its own, moved by `shift` from `from` on. */
function frame(n: number, from = n, shift = 0, colour = "#ff0000"): SceneFrame {
  const seg = new Float32Array(n * SEGMENT);
  for (let i = 0; i < n; i += 1) {
    const d = i >= from ? shift : 0;
    seg.set([-0.9 + i * 0.002 + d, 0.1, -0.9 + i * 0.002 + d, i % 5 === 0 ? 0.1 : 0.3, 0.002, 0.5, (i % 3) / 2, 0.5], i * SEGMENT);
  }
  return { segments: seg, count: n, center: 0.16, colour: { color: colour, color2: "#0000ff", gradient: 0.5, burst: 0 }, attrs: {} };
}

describe("scene strokes held from frame to frame", () => {
  // Each step: the frame, how many leading segments it copies from what is kept, and whether it drew them there first.
  const steps: Array<[string, SceneFrame, number, boolean]> = [
    ["the first frame draws everything", frame(200), 0, false],
    ["the same frame a second time copies all of it", frame(200), 200, true],
    ["and a third time, drawing nothing anew", frame(200), 200, false],
    ["a change after the first 120 keeps those", frame(200, 120, 0.01), 120, true],
    ["the next frame with the same 120 copies them", frame(210, 120, 0.02), 120, false],
    ["a change inside what is kept keeps what it shares with the last frame", frame(210, 60, 0.03), 60, true],
    ["and copies those from then on", frame(210, 60, 0.04), 60, false],
    ["a change near the start draws it all", frame(210, 10, 0.05), 0, false],
    ["a run too short to keep is drawn", frame(210, HELD_SEGMENTS - 1, 0.06), 0, false],
    ["and again", frame(210, HELD_SEGMENTS - 1, 0.07), 0, false],
    ["other colours draw everything", frame(210, 210, 0, "#00ff00"), 0, false],
    ["and are kept from then on", frame(210, 210, 0, "#00ff00"), 210, true],
  ];
  it("puts on the canvas every segment of each frame, in order, drawing again only what changed", () => {
    const main = pen();
    const layer = pen();
    const surfaces: Surfaces = { ratio: 1, get: () => ({ ctx: layer.ctx, source: layer as unknown as CanvasImageSource }) };
    const memo = sceneMemo(canvasMemo());
    for (const [what, f, held, fresh] of steps) {
      main.drawn.length = 0;
      main.copies.length = 0;
      const before = layer.made.count;
      strokeScene(main.ctx, f, 0.5, 400, 200, 1, memo, surfaces);
      const all = pen();
      strokeScene(all.ctx, f, 0.5, 400, 200);
      // What the canvas shows: the copy (when made) under the strokes drawn on it.
      const shown = [...(main.copies.length ? layer.drawn : []), ...main.drawn];
      expect(shown, what).toEqual(all.drawn);
      expect(main.copies.length ? layer.drawn.length : 0, what).toBe(held);
      expect(layer.made.count - before, `${what}: drawn into what is kept`).toBe(fresh ? held : 0);
    }
  });

  it("without scratch canvases draws every segment on the canvas", () => {
    const main = pen();
    const memo = sceneMemo(canvasMemo());
    for (let k = 0; k < 3; k += 1) strokeScene(main.ctx, frame(100), 0.5, 400, 200, 1, memo);
    expect(main.copies).toEqual([]);
  });
});
