// The sidebar strips drawn on a canvas: the same pieces, places and pulses as
// the SVG drawings they replace, in the viewBox's units. Where the strip holds
// nothing else, a drawing takes in the strip's opacity of 0.8 itself, so no
// layer is blended for the whole strip at each step.
import { range } from "../../common/art/range";
import { cubicBezier } from "../../common/motion/follow";
import { DECOR_FPS, pulseAt, type Pulse } from "../../common/motion/stepped";
import type { ThemeId } from "../../common/theme";
import type { Bounds, Pieces, StripDrawing } from "./stripCanvas";

/** How far each piece of a drawing runs ahead of the one before it. */
export const LAG_MS = 710;
/** The strip's opacity, over every piece. */
export const STRIP_OPACITY = 0.8;
/**
 * Steps a second of the strips that only pulse (3.2 s fades of thin lines and glyphs): fewer than the moving ones
 * need.
 */
export const PULSE_STRIP_FPS = 8;
/** The pulse of those strips' pieces, as the keyframes "0%, 100% 0.35; 50% 1" over 3.2 s ease-in-out. */
export const STRIP_PULSE: Pulse = { low: 0.35, high: 1, period: 3200 };
/** A thin line's opacity at rest. */
const LINE_OPACITY = 0.55;

/** Piece `i`'s opacity, `time` ms into the pulse, which takes the place of its opacity at rest (`rest`). */
const pulsed = (time: number | null, i: number, rest: number) =>
  (time === null ? rest : pulseAt(STRIP_PULSE, time + LAG_MS * i));

/**
 * WebKit draws a shape that has an opacity of its own (a circle, an ellipse, a line, a plain rectangle) clipped to
 * its box without antialiasing, which cuts the fringe of its edges at the box: only the pixels whose centres lie in
 * the box show. There the drawings cut the same, so each strip keeps the pixels its SVG had.
 */
export const CUTS_FRINGE = typeof navigator !== "undefined" && /AppleWebKit/.test(navigator.userAgent)
  && !/Chrome\//.test(navigator.userAgent);

/** Row by row, the first and last device pixel whose centre lies inside the convex quad `corners`. */
export function pixelSpans(corners: ReadonlyArray<readonly [number, number]>): Array<[row: number, first: number, last: number]> {
  const ys = corners.map((c) => c[1]);
  const spans: Array<[number, number, number]> = [];
  for (let row = Math.ceil(Math.min(...ys) - 0.5); row <= Math.floor(Math.max(...ys) - 0.5); row += 1) {
    const cy = row + 0.5;
    let lo = Infinity;
    let hi = -Infinity;
    corners.forEach(([ax, ay], k) => {
      const [bx, by] = corners[(k + 1) % corners.length];
      if ((ay - cy) * (by - cy) > 0) return;
      const xs = ay === by ? [ax, bx] : [ax + ((cy - ay) / (by - ay)) * (bx - ax)];
      lo = Math.min(lo, ...xs);
      hi = Math.max(hi, ...xs);
    });
    const first = Math.ceil(lo - 0.5);
    const last = Math.floor(hi - 0.5);
    if (last >= first) spans.push([row, first, last]);
  }
  return spans;
}

/** Clips to the device pixels whose centres lie in the box (x, y, w, h), in the current transform's units. */
export function cutFringe(ctx: CanvasRenderingContext2D, x: number, y: number, w: number, h: number) {
  if (!CUTS_FRINGE) return;
  const m = ctx.getTransform();
  const corners = ([[x, y], [x + w, y], [x + w, y + h], [x, y + h]] as const)
    .map(([u, v]) => [m.a * u + m.c * v + m.e, m.b * u + m.d * v + m.f] as const);
  ctx.save();
  ctx.setTransform(1, 0, 0, 1, 0, 0);
  ctx.beginPath();
  for (const [row, first, last] of pixelSpans(corners)) ctx.rect(first, row, last - first + 1, 1);
  ctx.restore();
  ctx.clip();
}

/** Default: ten wave lines, each "M0 y C50 y-12 70 y+12 100 y S150 y-12 200 y", thin lines that pulse. */
const waves = pulsingPieces({
  fps: PULSE_STRIP_FPS,
  // Each wave reaches 9 units over its line and 3.5 under it.
  bounds: [0, 12, 200, 91],
  count: 10,
  alpha: (time, i) => pulsed(time, i, LINE_OPACITY) * STRIP_OPACITY,
  // Its own reach (9 units over its line, 4.6 under), half the line and more than a pixel of smoothing.
  rows: (i) => [24 + i * 8 - 11, 19],
  setup(ctx, { ink }) {
    ctx.strokeStyle = ink;
    ctx.lineWidth = 1.2;
  },
  piece(ctx, i) {
    const y = 24 + i * 8;
    ctx.beginPath();
    ctx.moveTo(0, y);
    ctx.bezierCurveTo(50, y - 12, 70, y + 12, 100, y);
    // The S command's first control point mirrors the last one through the joint.
    ctx.bezierCurveTo(130, y - 12, 150, y - 12, 200, y);
    ctx.stroke();
  },
});

/**
 * A drawing of pieces that only pulse: each drawn by `piece` (after `setup`) at its opacity `alpha`; the strip
 * draws each piece once and copies it in at that opacity at each step.
 */
function pulsingPieces(d: Omit<StripDrawing, "draw" | "pieces"> & Pieces): StripDrawing {
  const { fps, bounds, count, alpha, rows, setup, piece } = d;
  return {
    fps,
    bounds,
    draw(ctx, time, look) {
      setup(ctx, look);
      for (const i of range(count)) {
        ctx.globalAlpha = alpha(time, i);
        piece(ctx, i, look);
      }
    },
    pieces: { count, alpha, rows, setup, piece },
  };
}

/** A rectangle with corners of radius r, as SVG's rx = ry = r. */
function roundedRect(ctx: CanvasRenderingContext2D, x: number, y: number, w: number, h: number, r: number) {
  ctx.moveTo(x + r, y);
  ctx.arcTo(x + w, y, x + w, y + h, r);
  ctx.arcTo(x + w, y + h, x, y + h, r);
  ctx.arcTo(x, y + h, x, y, r);
  ctx.arcTo(x, y, x + w, y, r);
  ctx.closePath();
}

/** Retro: 22 keys, filled with the colour at 30 %, each pulsing. */
const keys = pulsingPieces({
  fps: PULSE_STRIP_FPS,
  bounds: [3, 43, 194, 34],
  count: 22,
  alpha: (time, i) => 0.3 * pulsed(time, i, 1) * STRIP_OPACITY,
  rows: () => [43, 34],
  setup(ctx, { ink }) {
    ctx.fillStyle = ink;
  },
  piece(ctx, i) {
    ctx.beginPath();
    roundedRect(ctx, 4 + i * 8.8, 44, 7, 32, 1.5);
    ctx.fill();
  },
});

/** Takes `opacity` over everything drawn so far, as the opacity of one layer holding it. */
function layerOpacity(ctx: CanvasRenderingContext2D, opacity: number) {
  ctx.save();
  ctx.setTransform(1, 0, 0, 1, 0, 0);
  ctx.globalCompositeOperation = "destination-in";
  ctx.globalAlpha = opacity;
  ctx.fillStyle = "#000";
  ctx.fillRect(0, 0, ctx.canvas.width, ctx.canvas.height);
  ctx.restore();
}

/** A part of a drawing that never moves: drawn once for a canvas, a place and a look, then copied. */
function stillPart(): (ctx: CanvasRenderingContext2D, look: string, draw: (layer: CanvasRenderingContext2D) => void) => void {
  let kept: HTMLCanvasElement | null = null;
  let shown = "";
  return (ctx, look, draw) => {
    const m = ctx.getTransform();
    const key = `${look} ${ctx.canvas.width} ${ctx.canvas.height} ${m.a} ${m.b} ${m.e} ${m.f}`;
    kept ??= document.createElement("canvas");
    const layer = kept.getContext("2d");
    if (!layer) return;
    if (key !== shown) {
      kept.width = ctx.canvas.width;
      kept.height = ctx.canvas.height;
      layer.setTransform(m);
      draw(layer);
      shown = key;
    }
    ctx.save();
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    ctx.drawImage(kept, 0, 0);
    ctx.restore();
  };
}

let scratch: HTMLCanvasElement | null = null;

/**
 * Draws a piece whose opacity is that of a layer (its fill and stroke blended once, together), its box
 * (x, y, w, h) cut as WebKit cuts it.
 */
function inLayer(ctx: CanvasRenderingContext2D, opacity: number, box: [number, number, number, number],
  draw: (layer: CanvasRenderingContext2D) => void) {
  scratch ??= document.createElement("canvas");
  if (scratch.width !== ctx.canvas.width) scratch.width = ctx.canvas.width;
  if (scratch.height !== ctx.canvas.height) scratch.height = ctx.canvas.height;
  const layer = scratch.getContext("2d");
  if (!layer) return;
  layer.setTransform(1, 0, 0, 1, 0, 0);
  layer.clearRect(0, 0, scratch.width, scratch.height);
  layer.setTransform(ctx.getTransform());
  draw(layer);
  ctx.save();
  if (opacity < 1) cutFringe(ctx, ...box);
  ctx.setTransform(1, 0, 0, 1, 0, 0);
  ctx.globalAlpha = opacity;
  ctx.drawImage(scratch, 0, 0);
  ctx.restore();
}

/** Where a looping animation of `period` ms is, 0 to 1, for piece `i` at `time`. */
const loop = (time: number, i: number, period: number) => ((((time + LAG_MS * i) % period) + period) % period) / period;

/** A thin line (the strip's 1.2 wide stroke at its 0.55) along `path`, whose box is (x, y, w, h). */
function thinLine(ctx: CanvasRenderingContext2D, ink: string, box: [number, number, number, number], path: () => void) {
  const [x, y, w, h] = box;
  ctx.save();
  cutFringe(ctx, x - 0.6, y - 0.6, w + 1.2, h + 1.2);
  ctx.beginPath();
  path();
  ctx.globalAlpha = LINE_OPACITY;
  ctx.strokeStyle = ink;
  ctx.lineWidth = 1.2;
  ctx.stroke();
  ctx.restore();
}

// The orbit path "M53 60 a47 12.5 0 1 0 94 0 a47 12.5 0 1 0 -94 0" (left, under, right, over) and the length
// along it at each of its samples: a dot is placed by the share of the length, as offset-distance does.
const ORBIT_SAMPLES = 720;
const orbitPoint = (u: number): [number, number] => [100 - 47 * Math.cos(u), 60 + 12.5 * Math.sin(u)];
const ORBIT_LENGTHS = (() => {
  const at = [0];
  let [x, y] = orbitPoint(0);
  for (let k = 1; k <= ORBIT_SAMPLES; k += 1) {
    const [nx, ny] = orbitPoint((2 * Math.PI * k) / ORBIT_SAMPLES);
    at.push(at[k - 1] + Math.hypot(nx - x, ny - y));
    [x, y] = [nx, ny];
  }
  return at;
})();

/** The point `share` (0 to 1) of the orbit's length along it. */
export function orbitAt(share: number): [number, number] {
  const total = ORBIT_LENGTHS[ORBIT_SAMPLES];
  const want = share * total;
  let lo = 0;
  let hi = ORBIT_SAMPLES;
  while (hi - lo > 1) {
    const mid = (lo + hi) >> 1;
    if (ORBIT_LENGTHS[mid] <= want) lo = mid;
    else hi = mid;
  }
  const span = ORBIT_LENGTHS[hi] - ORBIT_LENGTHS[lo];
  const u = ((lo + (span > 0 ? (want - ORBIT_LENGTHS[lo]) / span : 0)) * 2 * Math.PI) / ORBIT_SAMPLES;
  return orbitPoint(u);
}

const ORBIT_TILTS = [-34, -7, 20];
/** A turn of the orbit dots, in 71 steps. */
const ORBIT_MS = 5600;
const ORBIT_STEPS = 71;
const orbitStep = (time: number, i: number) => Math.floor(loop(time, i, ORBIT_MS) * ORBIT_STEPS);

/** Turns the context about the orbits' centre to plane `i`. */
function tiltTo(ctx: CanvasRenderingContext2D, i: number) {
  ctx.translate(100, 60);
  ctx.rotate((ORBIT_TILTS[i] * Math.PI) / 180);
  ctx.translate(-100, -60);
}

/** The orbit planes' reach: each tilted ellipse's box, a dot's radius and a fringe beyond. */
const ORBIT_BOUNDS: Bounds = (() => {
  const [w, h] = ORBIT_TILTS.map((t) => (t * Math.PI) / 180)
    .reduce(([mw, mh], a) => [Math.max(mw, Math.hypot(47 * Math.cos(a), 12.5 * Math.sin(a))),
      Math.max(mh, Math.hypot(47 * Math.sin(a), 12.5 * Math.cos(a)))], [0, 0]);
  const reach = 3 + 2;
  return [100 - w - reach, 60 - h - reach, 2 * (w + reach), 2 * (h + reach)];
})();

const orbitLines = stillPart();

/**
 * Y2K and Cosmic: three tilted orbit planes, a dot stepping round each. The planes never move: they are drawn
 * once and copied under the dots (a dot and a line are the same colour, so which lies over the other shows
 * the same).
 */
const orbits: StripDrawing = {
  fps: DECOR_FPS,
  bounds: ORBIT_BOUNDS,
  shows: (time) => ORBIT_TILTS.map((_, i) => orbitStep(time, i)).join(),
  draw(ctx, time, { ink }) {
    orbitLines(ctx, ink, (layer) => ORBIT_TILTS.forEach((_, i) => {
      layer.save();
      tiltTo(layer, i);
      thinLine(layer, ink, [53, 47.5, 94, 25], () => layer.ellipse(100, 60, 47, 12.5, 0, 0, 2 * Math.PI));
      layer.restore();
    }));
    ctx.fillStyle = ink;
    ORBIT_TILTS.forEach((_, i) => {
      ctx.save();
      tiltTo(ctx, i);
      const [x, y] = orbitAt(time === null ? 0 : orbitStep(time, i) / ORBIT_STEPS);
      ctx.beginPath();
      ctx.arc(x, y, 3, 0, 2 * Math.PI);
      ctx.fill();
      ctx.restore();
    });
    layerOpacity(ctx, STRIP_OPACITY);
  },
};

const EASE_IN = cubicBezier(0.42, 0, 1, 1);
/** A bubble's rise: 6.4 s, eased in, up 110 units, its opacity from 0 to 0.9 at 15 % and back to 0. */
const RISE_MS = 6400;
export function rise(time: number, i: number): { dy: number; opacity: number } {
  const f = loop(time, i, RISE_MS);
  const opacity = f < 0.15 ? 0.9 * EASE_IN(f / 0.15) : 0.9 * (1 - EASE_IN((f - 0.15) / 0.85));
  return { dy: -110 * EASE_IN(f), opacity };
}

/**
 * Frutiger Aero: nine rising bubbles, filled with the colour at 25 % and ringed in it. The strip keeps its own
 * opacity here: it holds the edition art too, under the bubbles' path.
 */
const bubbles: StripDrawing = {
  fps: DECOR_FPS,
  draw(ctx, time, { ink }) {
    for (const i of range(9)) {
      const { dy, opacity } = time === null ? { dy: 0, opacity: 1 } : rise(time, i);
      const [x, y, r] = [18 + i * 20, 118 + dy, 3 + (i % 3) * 2];
      // The box takes in half the 0.8 wide ring.
      inLayer(ctx, opacity, [x - r - 0.4, y - r - 0.4, 2 * r + 0.8, 2 * r + 0.8], (layer) => {
        layer.beginPath();
        layer.arc(x, y, r, 0, 2 * Math.PI);
        layer.globalAlpha = 0.25;
        layer.fillStyle = ink;
        layer.fill();
        layer.globalAlpha = 1;
        layer.strokeStyle = ink;
        layer.lineWidth = 0.8;
        layer.stroke();
      });
    }
  },
};

/** A turn of the record, in 48 steps. */
const SPIN_MS = 4000;
const SPIN_STEPS = 48;
const spinStep = (time: number) => Math.floor(loop(time, 0, SPIN_MS) * SPIN_STEPS);

/** Vintage: a spinning record, its grooves thin lines round a label. */
const record: StripDrawing = {
  fps: DECOR_FPS,
  bounds: [49, 9, 102, 102],
  shows: (time) => String(spinStep(time)),
  repeats: true,
  draw(ctx, time, { ink }) {
    ctx.translate(100, 60);
    ctx.rotate(time === null ? 0 : (spinStep(time) / SPIN_STEPS) * 2 * Math.PI);
    ctx.translate(-100, -60);
    ctx.beginPath();
    ctx.arc(100, 60, 50, 0, 2 * Math.PI);
    ctx.fillStyle = "#0b0b0d";
    ctx.fill();
    for (const r of [42, 34, 26]) thinLine(ctx, ink, [100 - r, 60 - r, 2 * r, 2 * r], () => ctx.arc(100, 60, r, 0, 2 * Math.PI));
    ctx.globalAlpha = 1;
    ctx.beginPath();
    ctx.arc(100, 60, 14, 0, 2 * Math.PI);
    ctx.fillStyle = ink;
    ctx.fill();
    layerOpacity(ctx, STRIP_OPACITY);
  },
};

/** Anime: eight speed lines sliding left (40 units in 1.4 s) and ten small lights that pulse. */
const SPEED_MS = 1400;
const speed: StripDrawing = {
  fps: DECOR_FPS,
  draw(ctx, time, { ink }) {
    for (const i of range(8)) {
      const dx = time === null ? 0 : -40 * loop(time, i, SPEED_MS);
      const [x, y] = [-20 + i * 6 + dx, 10 + i * 13];
      thinLine(ctx, ink, [x, y, 220 + dx - x, 0], () => {
        ctx.moveTo(x, y);
        ctx.lineTo(220 + dx, y);
      });
    }
    ctx.fillStyle = ink;
    for (const i of range(10)) {
      const [x, y] = [14 + i * 19, 20 + ((i * 37) % 80)];
      const opacity = pulsed(time, i, 1);
      ctx.save();
      if (opacity < 1) cutFringe(ctx, x - 2.2, y - 2.2, 4.4, 4.4);
      ctx.globalAlpha = opacity;
      ctx.beginPath();
      ctx.arc(x, y, 2.2, 0, 2 * Math.PI);
      ctx.fill();
      ctx.restore();
    }
    layerOpacity(ctx, STRIP_OPACITY);
  },
};

/** XP: a dashed highlight (26 on, 180 off) passing along a line in 3.6 s, under the edition art. */
const WIND_MS = 3600;
const wind: StripDrawing = {
  fps: DECOR_FPS,
  bounds: [8, 97, 184, 6],
  draw(ctx, time, { ink }) {
    const line = () => {
      ctx.moveTo(10, 100);
      ctx.lineTo(190, 100);
    };
    thinLine(ctx, ink, [10, 100, 180, 0], line);
    ctx.beginPath();
    line();
    ctx.strokeStyle = ink;
    ctx.lineWidth = 3;
    ctx.setLineDash([26, 180]);
    ctx.lineDashOffset = time === null ? 0 : 206 * (1 - loop(time, 0, WIND_MS));
    ctx.stroke();
  },
};

/** Myspace: twelve hearts and stars on a sine line, in the strip's 12 px font, each pulsing. */
const hearts = pulsingPieces({
  fps: PULSE_STRIP_FPS,
  // Baselines from 34 to 86, with a 12 px glyph's rise above and fall below.
  bounds: [4, 16, 196, 80],
  count: 12,
  alpha: (time, i) => pulsed(time, i, 1) * STRIP_OPACITY,
  // A glyph's rise and fall around its baseline, more than a 12 px font reaches.
  rows: (i) => [60 + Math.sin(i / 1.9) * 26 - 16, 22],
  setup(ctx, { ink, font }) {
    ctx.fillStyle = ink;
    ctx.font = font(12);
  },
  piece(ctx, i) {
    ctx.fillText(i % 2 ? "★" : "♥", 8 + i * 16, 60 + Math.sin(i / 1.9) * 26);
  },
});

/** The themes whose strip is drawn on a canvas. */
export const STRIP_DRAWINGS: Partial<Record<ThemeId, StripDrawing>> = {
  modern: waves,
  retro: keys,
  aero: bubbles,
  myspace: hearts,
  y2k: orbits,
  orbital: orbits,
  risograph: record,
  anime: speed,
  xp: wind,
};
