import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { pulseAt } from "../../common/motion/stepped";
import { placement, stripCanvas, type StripDrawing } from "./stripCanvas";
import { LAG_MS, pixelSpans, rise, STRIP_DRAWINGS, STRIP_PULSE } from "./stripDrawings";

/** A 2D context that keeps each fill and stroke with the alpha it was made at. */
function recorder() {
  const marks: Array<{ op: "fill" | "stroke" | "text"; alpha: number; style: string }> = [];
  const state = { globalAlpha: 1, fillStyle: "", strokeStyle: "", getTransform: () => new DOMMatrix() };
  const ops = { fill: "fill", stroke: "stroke", fillText: "text" } as const;
  const ctx = new Proxy(state, {
    get(target, key) {
      if (key in target) return target[key as keyof typeof target];
      if (key === "fill" || key === "stroke" || key === "fillText") {
        return () => marks.push({ op: ops[key], alpha: target.globalAlpha, style: key === "stroke" ? target.strokeStyle : target.fillStyle });
      }
      return () => undefined;
    },
    set(target, key, value) {
      (target as Record<string | symbol, unknown>)[key] = value;
      return true;
    },
  }) as unknown as CanvasRenderingContext2D;
  return { ctx, marks };
}

describe("strip placement", () => {
  it.each([
    // A whole 200 × 120 box on whole pixels: the viewBox fills it.
    { svg: [10, 300, 200, 120], ratio: 1, left: 10, width: 200, pixels: [200, 120], scale: 1, x: 0, y: 0 },
    // Half a pixel across: the canvas starts on the pixel before and the drawing half a pixel in.
    { svg: [10.5, 300, 200, 120], ratio: 1, left: 10, width: 201, pixels: [201, 120], scale: 1, x: 0.5, y: 0 },
    // Twice as dense: the bitmap doubles, the half pixel is a whole device pixel.
    { svg: [10.5, 300, 200, 120], ratio: 2, left: 10.5, width: 200, pixels: [400, 240], scale: 2, x: 0, y: 0 },
    // A narrower box fits the viewBox to its width and centres it from top to bottom, as "xMidYMid meet".
    { svg: [0, 300, 150, 120], ratio: 1, left: 0, width: 150, pixels: [150, 120], scale: 0.75, x: 0, y: 15 },
  ])("puts the viewBox where the SVG shows it ($svg at $ratio)", ({ svg, ratio, left, width, pixels, scale, x, y }) => {
    const [l, t, w, h] = svg;
    const p = placement({ left: 0, top: 280, width: 240, height: 120 }, { left: l, top: t, width: w, height: h }, ratio);
    expect(p).toMatchObject({ left, top: 20, width, pixelsW: pixels[0], pixelsH: pixels[1], scale, x, y });
    expect(p.clip).toEqual([l * ratio - Math.floor(l * ratio), 0, w * ratio, h * ratio]);
  });

  it("covers only the bounds the drawing reaches, on whole device pixels, and keeps the viewBox where it was", () => {
    const p = placement({ left: 0, top: 280, width: 240, height: 120 }, { left: 10.5, top: 300, width: 200, height: 120 }, 1,
      [49.2, 27, 102, 66]);
    expect(p).toMatchObject({ left: 59, top: 20 + 27, width: 103, height: 66, x: 10.5 - 59, y: -27 });
  });
});

describe("strip drawings", () => {
  it.each([
    // Thin lines pulse from the place of their 0.55; the strip's 0.8 is taken into each piece.
    { theme: "modern", pieces: 10, op: "stroke", rest: 0.55 * 0.8, scale: 0.8 },
    // Keys are filled with the colour at 30 %.
    { theme: "retro", pieces: 22, op: "fill", rest: 0.3 * 0.8, scale: 0.3 * 0.8 },
    // Hearts and stars are the strip's text.
    { theme: "myspace", pieces: 12, op: "text", rest: 0.8, scale: 0.8 },
  ] as const)("$theme: each piece in the pulse, its lag ahead, and still at rest", ({ theme, pieces, op, rest, scale }) => {
    const drawing = STRIP_DRAWINGS[theme]!;
    const still = recorder();
    drawing.draw(still.ctx, null, { ink: "rgb(1, 2, 3)", font: (px) => `${px}px serif` });
    expect(still.marks).toHaveLength(pieces);
    expect(still.marks.every((m) => m.op === op && m.style === "rgb(1, 2, 3)")).toBe(true);
    for (const m of still.marks) expect(m.alpha).toBeCloseTo(rest, 6);
    const moving = recorder();
    drawing.draw(moving.ctx, 500, { ink: "red", font: (px) => `${px}px serif` });
    moving.marks.forEach((m, i) => expect(m.alpha).toBeCloseTo(pulseAt(STRIP_PULSE, 500 + LAG_MS * i) * scale, 6));
    // Its pieces, copied in at their opacity, take the very opacity each stroke or fill is drawn at.
    const copied = drawing.pieces!;
    expect(copied.count).toBe(pieces);
    still.marks.forEach((m, i) => expect(copied.alpha(null, i)).toBe(m.alpha));
    moving.marks.forEach((m, i) => expect(copied.alpha(500, i)).toBe(m.alpha));
  });
});

describe("fringe cut", () => {
  it.each([
    // A 1.2 high line's box at 99.2 to 100.4: only row 99 has its centre inside; columns by their centres too.
    { corners: [[9.4, 99.2], [12.6, 99.2], [12.6, 100.4], [9.4, 100.4]], spans: [[99, 9, 12]] },
    // A box on whole pixels keeps them all.
    { corners: [[2, 3], [4, 3], [4, 5], [2, 5]], spans: [[3, 2, 3], [4, 2, 3]] },
    // A diamond: each row keeps the centres between its sides.
    { corners: [[12, 10], [14, 12], [12, 14], [10, 12]], spans: [[10, 11, 12], [11, 10, 13], [12, 10, 13], [13, 11, 12]] },
  ])("keeps the pixels whose centres lie in the box %#", ({ corners, spans }) => {
    expect(pixelSpans(corners as [number, number][])).toEqual(spans);
  });
});

describe("bubble rise", () => {
  // As the keyframes "from translateY(0) opacity 0; 15% opacity 0.9; to translateY(-110px) opacity 0" eased in:
  // the easing runs over each keyframe's stretch, so the opacity peaks at 15 % and the rise eases over the whole.
  it.each([
    { time: 0, dy: 0, opacity: 0 },
    { time: 960, dy: -4.02, opacity: 0.9 },
    { time: 3200, dy: -34.69, opacity: 0.697 },
    { time: 6399.9, dy: -110, opacity: 0 },
  ])("at $time ms", ({ time, dy, opacity }) => {
    const r = rise(time, 0);
    expect(r.dy).toBeCloseTo(dy, 1);
    expect(r.opacity).toBeCloseTo(opacity, 2);
    // Each bubble runs 0.71 s ahead of the one before it.
    const third = rise(time - LAG_MS * 2, 2);
    expect(third.dy).toBeCloseTo(r.dy, 6);
    expect(third.opacity).toBeCloseTo(r.opacity, 6);
  });
});

describe("strip canvas", () => {
  let strip: HTMLDivElement;
  let svg: SVGSVGElement;
  let canvas: HTMLCanvasElement;
  let drawn: Array<number | null>;
  let frames: Array<() => void>;
  let timers: Array<() => void>;
  const drawing: StripDrawing = { fps: 8, draw: (_ctx, time) => drawn.push(time) };
  const host = {
    now: () => 0,
    later: (cb: () => void) => timers.push(cb),
    cancel: () => { timers = []; },
    frame: (cb: () => void) => frames.push(cb),
    cancelFrame: () => { frames = []; },
  };
  const flush = () => { for (const f of frames.splice(0)) f(); };

  beforeEach(() => {
    drawn = [];
    frames = [];
    timers = [];
    document.documentElement.setAttribute("data-motion", "on");
    strip = document.createElement("div");
    svg = document.createElementNS("http://www.w3.org/2000/svg", "svg");
    canvas = document.createElement("canvas");
    strip.append(svg, canvas);
    document.body.append(strip);
    vi.spyOn(HTMLCanvasElement.prototype, "getContext").mockReturnValue(recorder().ctx);
    vi.spyOn(svg, "getClientRects").mockReturnValue([{}] as unknown as DOMRectList);
    vi.spyOn(svg, "getBoundingClientRect").mockReturnValue({ left: 0, top: 0, width: 200, height: 120 } as DOMRect);
  });
  afterEach(() => {
    strip.remove();
    document.documentElement.removeAttribute("data-motion");
    vi.restoreAllMocks();
  });

  it("steps while it may move, drawing in the host's frames, and stops", () => {
    const stop = stripCanvas(strip, svg, canvas, drawing, false, { host, look: () => ({ ink: "red", font: () => "" }) });
    expect(drawn).toEqual([0]);
    flush();
    expect(drawn).toEqual([0, 0]);
    expect(timers).toHaveLength(1);
    expect([canvas.width, canvas.height]).toEqual([200, 120]);
    stop();
    expect(timers).toHaveLength(0);
  });

  it("draws once at rest while paused or without motion, asks for nothing more, and moves when motion returns", async () => {
    const stop = stripCanvas(strip, svg, canvas, drawing, true, { host, look: () => ({ ink: "red", font: () => "" }) });
    flush();
    expect(drawn).toEqual([null, null]);
    expect(timers).toHaveLength(0);
    stop();
    drawn = [];
    document.documentElement.setAttribute("data-motion", "off");
    const again = stripCanvas(strip, svg, canvas, drawing, false, { host, look: () => ({ ink: "red", font: () => "" }) });
    flush();
    expect(drawn.every((t) => t === null)).toBe(true);
    expect(timers).toHaveLength(0);
    document.documentElement.setAttribute("data-motion", "on");
    await Promise.resolve();
    flush();
    expect(drawn.at(-1)).toBe(0);
    expect(timers).toHaveLength(1);
    again();
  });

  it("draws each step of a repeating drawing once, copies it when it comes round, and draws anew for a new look", async () => {
    let clock = 0;
    const copied: unknown[] = [];
    const ctx = new Proxy({}, {
      get: (_t, key) => (key === "drawImage" ? (image: unknown) => copied.push(image) : () => undefined),
      set: () => true,
    });
    vi.spyOn(HTMLCanvasElement.prototype, "getContext").mockReturnValue(ctx as CanvasRenderingContext2D);
    // Two pictures, a step each 125 ms.
    const turn: StripDrawing = { fps: 8, shows: (t) => String(Math.floor(t / 125) % 2), repeats: true, draw: (_c, t) => drawn.push(t) };
    const clocked = { ...host, now: () => clock };
    const step = (t: number) => { clock = t; for (const f of timers.splice(0)) f(); flush(); };
    const stop = stripCanvas(strip, svg, canvas, turn, false, { host: clocked, look: () => ({ ink: "red", font: () => "" }) });
    flush();
    step(125);
    step(250);
    step(375);
    // Steps 0 and 1 drawn and kept (the strip's canvas copied into a picture); 2 and 3 show those pictures.
    expect(drawn).toEqual([0, 125]);
    expect(copied.slice(0, 2)).toEqual([canvas, canvas]);
    expect(copied.slice(2)).toHaveLength(2);
    expect(new Set([canvas, ...copied.slice(2)]).size).toBe(3);
    // A new colour above the strip: the pictures are drawn again.
    document.documentElement.setAttribute("data-accent", "blue");
    await Promise.resolve();
    step(500);
    expect(drawn).toEqual([0, 125, 500]);
    document.documentElement.removeAttribute("data-accent");
    stop();
  });

  it("draws each piece once on a canvas of its own and copies the rows it reaches in at its opacity", () => {
    const sprites: unknown[] = [];
    const log: string[] = [];
    const copies: Array<{ alpha: number; from: number; args: number[] }> = [];
    const main = { globalAlpha: 1, setTransform() {}, clearRect() {}, drawImage(src: unknown, ...args: number[]) {
      copies.push({ alpha: main.globalAlpha, from: sprites.indexOf(src), args });
    } };
    vi.spyOn(HTMLCanvasElement.prototype, "getContext").mockImplementation(function (this: HTMLCanvasElement) {
      if (this === canvas) return main as unknown as CanvasRenderingContext2D;
      if (!sprites.includes(this)) sprites.push(this);
      return { beginPath() {}, rect() {}, clip() {}, setTransform() {} } as unknown as CanvasRenderingContext2D;
    });
    const pieced: StripDrawing = {
      fps: 8,
      draw: () => log.push("strokes"),
      pieces: {
        count: 3,
        // The middle piece is out of sight at this step.
        alpha: (time, i) => (time === null ? 0.5 : [0.1, 0, 0.3][i]),
        rows: (i) => [10 * i, 10],
        setup: () => log.push("setup"),
        piece: (_ctx, i) => log.push(`piece ${i}`),
      },
    };
    const stop = stripCanvas(strip, svg, canvas, pieced, false, { host, look: () => ({ ink: "red", font: () => "" }) });
    flush();
    expect(log).toEqual(["setup", "piece 0", "setup", "piece 1", "setup", "piece 2"]);
    // Two steps, each copying the two pieces in sight, from their own canvases, row for row.
    expect(copies).toEqual([0, 1].flatMap(() => [
      { alpha: 0.1, from: 0, args: [0, 0, 200, 10, 0, 0, 200, 10] },
      { alpha: 0.3, from: 2, args: [0, 20, 200, 10, 0, 20, 200, 10] },
    ]));
    expect(main.globalAlpha).toBe(1);
    stop();
  });

  it("draws nothing and asks for nothing while the strip is hidden", () => {
    vi.spyOn(svg, "getClientRects").mockReturnValue([] as unknown as DOMRectList);
    const stop = stripCanvas(strip, svg, canvas, drawing, false, { host, look: () => ({ ink: "red", font: () => "" }) });
    flush();
    expect(drawn).toEqual([]);
    expect(frames.length + timers.length).toBe(0);
    stop();
  });
});
