// One frame's drawing tools: colours, background and the shapes every painter
// shares. Drawing goes through the small `MeterContext` so tests can record it.
import { BASE_INK, type Ink } from "./ink";
import { sampleAt, TRACE_POINTS } from "./engine";
import { clearGlyphs, drawGlyph, drawGlyphs, glyphColumn, glyphTransform, type PlacedGlyph } from "./glyphs";
import { backdrop, holdsFrame, type Matrix, type Rows } from "./layers";
import type { ThemeId } from "../theme/themes";

export type MeterGradient = { addColorStop(offset: number, colour: string): void };
export type MeterFill = string | MeterGradient;

/** The part of a 2D canvas context the meters use. */
export interface MeterContext {
  fillStyle: unknown;
  strokeStyle: unknown;
  lineWidth: number;
  globalAlpha: number;
  font: string;
  textAlign: string;
  textBaseline: string;
  lineCap: string;
  save(): void;
  restore(): void;
  beginPath(): void;
  closePath(): void;
  moveTo(x: number, y: number): void;
  lineTo(x: number, y: number): void;
  quadraticCurveTo(cx: number, cy: number, x: number, y: number): void;
  arc(x: number, y: number, r: number, start: number, end: number, ccw?: boolean): void;
  rect(x: number, y: number, w: number, h: number): void;
  fill(): void;
  stroke(): void;
  fillRect(x: number, y: number, w: number, h: number): void;
  clearRect(x: number, y: number, w: number, h: number): void;
  fillText(text: string, x: number, y: number): void;
  translate(x: number, y: number): void;
  rotate(a: number): void;
  scale(x: number, y: number): void;
  createLinearGradient(x0: number, y0: number, x1: number, y1: number): MeterGradient;
  createRadialGradient(x0: number, y0: number, r0: number, x1: number, y1: number, r1: number): MeterGradient;
  createConicGradient?(start: number, x: number, y: number): MeterGradient;
}

/** Largest value in the i-th of n equal groups of the levels. */
export function peakOf(levels: ArrayLike<number>, i: number, n: number): number {
  const len = levels.length;
  const from = Math.floor((i * len) / n);
  const to = Math.max(from + 1, Math.floor(((i + 1) * len) / n));
  let top = 0;
  for (let k = from; k < Math.min(len, to); k += 1) top = Math.max(top, levels[k] || 0);
  return top;
}

export interface Column { x: number; w: number; peak: number; i: number }

/** Strands closer than this leave no lighter seam between them. */
const STRAND_GAP = 0.6;
const MAX_STRAND_POINTS = 512;
const strandX = new Float64Array(MAX_STRAND_POINTS);
const strandY = new Float64Array(MAX_STRAND_POINTS);

/**
 * Adds the line through the first `n` points of xs, ys (closed when `closed`) to the path as 1 px strands
 * side by side that cover what a line `width` wide covers; answers the width to stroke the path at (1, or
 * `width` when the line was added whole: at 1 px or less, or past 4 px). WebKit's software canvas strokes a
 * 1 px line many times faster than a wider one, which it fills as an outline at a cost per bend. A 1 px
 * line covers one pixel across its main direction (up and down where it runs flatter than 45°, else
 * sideways), so each strand is moved along that direction by as far as the wide line reaches there.
 */
export function strands(ctx: MeterContext, xs: ArrayLike<number>, ys: ArrayLike<number>, n: number, width: number,
  closed = false): number {
  const whole = !(width > 1) || width > 4 || n < 2;
  const count = whole ? 1 : Math.ceil((width - 1) / STRAND_GAP) + 1;
  for (let k = 0; k < count; k += 1) {
    const share = count > 1 ? (2 * k) / (count - 1) - 1 : 0;
    for (let i = 0; i < n; i += 1) {
      let x = xs[i];
      let y = ys[i];
      if (count > 1) {
        const p = i > 0 ? i - 1 : closed ? n - 1 : 0;
        const q = i < n - 1 ? i + 1 : closed ? 0 : n - 1;
        const dx = xs[q] - xs[p];
        const dy = ys[q] - ys[p];
        const length = Math.hypot(dx, dy);
        if (length > 0) {
          // Along the normal; a 1 px line reaches `main` across itself at its own slope.
          const main = Math.max(Math.abs(dx), Math.abs(dy)) / length;
          const o = (share * (width - main)) / 2 / length;
          x -= dy * o;
          y += dx * o;
        }
      }
      if (i === 0) ctx.moveTo(x, y);
      else ctx.lineTo(x, y);
    }
    if (closed) ctx.closePath();
  }
  return whole ? Math.max(1, width) : 1;
}

export interface MeterTools {
  ctx: MeterContext;
  w: number;
  h: number;
  ink: Ink;
  s: number;
  cx: number;
  cy: number;
  pen: number;
  levels: ArrayLike<number>;
  /** The canvas still holds this painter's last frame at this size and in these colours (false: lay it all). */
  held: boolean;
  level(f: number): number;
  signal(f: number): number;
  peak(i: number, n: number): number;
  bass: number;
  box(x: number, y: number, w: number, h: number, fill: MeterFill, alpha?: number): void;
  line(x0: number, y0: number, x1: number, y1: number, stroke: MeterFill, width?: number, alpha?: number): void;
  circle(x: number, y: number, r: number, paint: MeterFill, stroke?: boolean, width?: number): void;
  /** Discs given as x, y, r triples, filled as one path (each draw call costs more than a small disc's pixels). */
  discs(xyr: ArrayLike<number>, paint: MeterFill): void;
  vertical(...colours: string[]): MeterGradient;
  trace(y: (f: number) => number, paint: MeterFill, filled?: boolean, width?: number): void;
  /** Adds a curve through `points` points across the width to the current path (a curve that bends only at
   * known fractions needs no more points than those: every (points - 1)-th of the width is one). */
  curve(y: (f: number) => number, points: number): void;
  /** `curve` for a line `width` wide, added as its strands (see `strands`); answers the width to stroke at. */
  wide(y: (f: number) => number, points: number, width: number): number;
  columns(n: number, draw: (c: Column) => void): void;
  /** Text at the frame's own transform (not inside a translate or scale). */
  glyph(text: string, x: number, y: number, size: number, colour: MeterFill): void;
  /** Glyphs of one size, as `glyph` draws them one after another (copied together where they lie apart). */
  glyphs(glyphs: readonly PlacedGlyph[], size: number): void;
  /** Glyphs of one size given at x = 0, drawn at any x as `glyphs` draws them there (laid out once). */
  column(glyphs: readonly PlacedGlyph[], size: number): (x: number) => void;
}

/**
 * What a painter lays over the background that changes only with its key, the colours and the size. With
 * `areas`, the painter may answer (for the backdrop's full key) the only parts of the canvas to lay again,
 * when it knows the rest still holds the same backdrop and nothing drawn over it; null lays all of it.
 */
export interface Backdrop {
  key: string;
  paint(t: MeterTools): void;
  /** `held`: the canvas still holds the last frame, laid under this backdrop at this size; `t`: this frame's tools. */
  areas?(key: string, held: boolean, t: MeterTools): readonly Rows[] | null;
  /** The painter draws over the canvas's corners: a canvas that rounds them has them cut from the whole frame. */
  overCorners?: boolean;
}

/**
 * Prepares a frame: picks colours, clears ("ascii", only where the last frame's glyphs lie when it may) or fills
 * (all but "orbital") and offers the tools. A backdrop is painted over the fill once and copied in on later frames.
 */
export function meterFrame(ctx: MeterContext, w: number, h: number, skin: ThemeId, levels: ArrayLike<number>,
  waveform: ArrayLike<number>, ink?: Ink | null, under?: Backdrop): MeterTools {
  const colours = ink ?? BASE_INK[skin];
  const tools = frameTools(ctx, w, h, colours, levels, waveform);
  const fill = (c: MeterContext) => {
    c.fillStyle = colours[0];
    c.fillRect(0, 0, w, h);
  };
  if (under && skin !== "orbital" && skin !== "ascii") {
    backdrop(ctx, w, h, `${under.key}:${colours.join()}`, (c) => {
      fill(c);
      under.paint(frameTools(c, w, h, colours, levels, waveform));
    }, under.areas && ((key, held) => under.areas!(key, held, tools)), under.overCorners);
  } else {
    const key = skin === "ascii" ? "ascii" : skin === "retro" ? `hifi${ink ? `:${colours.join()}` : ""}` : "";
    const held = holdsFrame(ctx, w, h, key);
    if (skin === "ascii") clearGlyphs(ctx, w, h, held);
    // The hi-fi lays its own background: over a frame it still holds, only under the LEDs that change.
    else if (skin === "retro") tools.held = held;
    else if (skin !== "orbital") fill(ctx);
  }
  return tools;
}

function frameTools(ctx: MeterContext, w: number, h: number, colours: Ink, levels: ArrayLike<number>,
  waveform: ArrayLike<number>): MeterTools {
  const s = Math.min(w, h);
  // Asked at the first glyph; painters write text only under the frame's own transform.
  let transform: Matrix | null | undefined;
  const level = (f: number) => sampleAt(levels, f);
  const peak = (i: number, n: number) => peakOf(levels, i, n);
  const tools: MeterTools = {
    ctx, w, h, ink: colours, s, cx: w / 2, cy: h / 2, pen: Math.max(1, 0.012 * s), levels, held: false,
    level,
    signal: (f) => Math.tanh(2 * sampleAt(waveform, f)),
    peak,
    bass: peak(0, 5),
    box(x, y, bw, bh, fill, alpha = 1) {
      ctx.globalAlpha = alpha;
      ctx.fillStyle = fill;
      ctx.fillRect(x, y, bw, bh);
      ctx.globalAlpha = 1;
    },
    line(x0, y0, x1, y1, stroke, width = tools.pen, alpha = 1) {
      ctx.globalAlpha = alpha;
      ctx.strokeStyle = stroke;
      ctx.lineWidth = width;
      ctx.beginPath();
      ctx.moveTo(x0, y0);
      ctx.lineTo(x1, y1);
      ctx.stroke();
      ctx.globalAlpha = 1;
    },
    circle(x, y, r, paint, stroke = false, width = tools.pen) {
      ctx.beginPath();
      ctx.arc(x, y, Math.max(0, r), 0, Math.PI * 2);
      if (stroke) { ctx.strokeStyle = paint; ctx.lineWidth = width; ctx.stroke(); }
      else { ctx.fillStyle = paint; ctx.fill(); }
    },
    discs(xyr, paint) {
      ctx.beginPath();
      for (let i = 0; i + 2 < xyr.length; i += 3) {
        const r = Math.max(0, xyr[i + 2]);
        ctx.moveTo(xyr[i] + r, xyr[i + 1]);
        ctx.arc(xyr[i], xyr[i + 1], r, 0, Math.PI * 2);
      }
      ctx.fillStyle = paint;
      ctx.fill();
    },
    vertical(...stops) {
      const g = ctx.createLinearGradient(0, 0, 0, h);
      stops.forEach((c, i) => g.addColorStop(stops.length > 1 ? i / (stops.length - 1) : 0, c));
      return g;
    },
    curve(y, points) {
      const last = Math.max(1, points - 1);
      ctx.moveTo(0, y(0));
      for (let i = 1; i <= last; i += 1) ctx.lineTo((i / last) * w, y(i / last));
    },
    wide(y, points, width) {
      const n = Math.min(MAX_STRAND_POINTS, Math.max(2, points));
      for (let i = 0; i < n; i += 1) {
        strandX[i] = (i / (n - 1)) * w;
        strandY[i] = y(i / (n - 1));
      }
      return strands(ctx, strandX, strandY, n, width);
    },
    trace(y, paint, filled = false, width = tools.pen) {
      ctx.beginPath();
      tools.curve(y, TRACE_POINTS);
      if (filled) {
        ctx.lineTo(w, h);
        ctx.lineTo(0, h);
        ctx.closePath();
        ctx.fillStyle = paint;
        ctx.fill();
      } else {
        ctx.strokeStyle = paint;
        ctx.lineWidth = width;
        ctx.stroke();
      }
    },
    columns(n, draw) {
      const cw = w / n;
      for (let i = 0; i < n; i += 1) draw({ x: (i + 0.5) * cw, w: cw, peak: peak(i, n), i });
    },
    glyph(text, x, y, size, colour) {
      if (transform === undefined) transform = glyphTransform(ctx);
      drawGlyph(ctx, text, x, y, size, colour, transform);
    },
    glyphs(glyphs, size) {
      if (transform === undefined) transform = glyphTransform(ctx);
      drawGlyphs(ctx, glyphs, size, transform);
    },
    column(glyphs, size) {
      if (transform === undefined) transform = glyphTransform(ctx);
      return glyphColumn(ctx, glyphs, size, transform);
    },
  };
  return tools;
}

/** Recording fake for tests and headless use: gradients are plain records. */
export function recordingContext(): MeterContext & { calls: [string, ...unknown[]][] } {
  const calls: [string, ...unknown[]][] = [];
  const gradient = (kind: string): MeterGradient & { stops: [number, string][]; kind: string } => {
    const g = { kind, stops: [] as [number, string][], addColorStop(o: number, c: string) { g.stops.push([o, c]); } };
    return g;
  };
  const rec = (name: string) => (...args: unknown[]) => { calls.push([name, ...args]); };
  return {
    calls,
    fillStyle: "#000000", strokeStyle: "#000000", lineWidth: 1, globalAlpha: 1, font: "", textAlign: "start",
    textBaseline: "alphabetic", lineCap: "butt",
    save: rec("save"), restore: rec("restore"), beginPath: rec("beginPath"), closePath: rec("closePath"),
    moveTo: rec("moveTo"), lineTo: rec("lineTo"), quadraticCurveTo: rec("quadraticCurveTo"), arc: rec("arc"), rect: rec("rect"),
    fill() { calls.push(["fill", this.fillStyle]); },
    stroke() { calls.push(["stroke", this.strokeStyle]); },
    fillRect(x, y, w, h) { calls.push(["fillRect", x, y, w, h, this.fillStyle]); },
    clearRect: rec("clearRect"),
    fillText(t, x, y) { calls.push(["fillText", t, x, y, this.fillStyle]); },
    translate: rec("translate"), rotate: rec("rotate"), scale: rec("scale"),
    createLinearGradient: (...a: number[]) => { calls.push(["linear", ...a]); return gradient("linear"); },
    createRadialGradient: (...a: number[]) => { calls.push(["radial", ...a]); return gradient("radial"); },
    createConicGradient: (...a: number[]) => { calls.push(["conic", ...a]); return gradient("conic"); },
  };
}
