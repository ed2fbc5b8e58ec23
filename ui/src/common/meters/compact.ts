// The compact painter: the meters of "modern" and "y2k".
import type { ThemeId } from "../theme/themes";
import type { Ink } from "./ink";
import { TRACE_POINTS } from "./engine";
import { blit, layer, masked, stencil, type Rows } from "./layers";
import { meterFrame, strands, type Backdrop, type Column, type MeterContext, type MeterFill, type MeterTools } from "./tools";

export type Painter = (ctx: MeterContext, w: number, h: number, skin: ThemeId, variant: number, levels: ArrayLike<number>,
  waveform: ArrayLike<number>, phase: number, pulse: number, ink: Ink | null, play?: unknown) => void;

const alpha = (hex: string, a: number) => `${hex}${Math.round(Math.min(1, Math.max(0, a)) * 255).toString(16).padStart(2, "0")}`;

/** "Album wave" columns: one per 6 px, between 24 and 128. */
export const albumColumns = (w: number) => Math.max(24, Math.min(128, Math.floor(w / 6)));

/** Half-height of an "Album wave" bar at position p (0..1). */
export const albumHalf = (h: number, p: number, peak: number, signal: number) =>
  0.43 * h * Math.sin(Math.PI * p) ** 0.45 * (0.35 * peak + 0.65 * Math.abs(signal));

/** Top of a "Frequency skyline" bar; bars end at 82 % of the height. */
export const skylineTop = (h: number, peak: number) => h * (0.8 - 0.68 * peak);

/** "Record halo" ring radius and spoke length. */
export const haloRing = (s: number, bass: number) => s * (0.23 + 0.054 * bass);
export const haloSpoke = (s: number, level: number) => s * (0.016 + 0.18 * level);

/** "Liquid crystal" lit segments of 10: up to nine times the peak. */
export const crystalLit = (peak: number) => Math.max(0, Math.min(10, Math.round(9 * peak)));

/** "Chromatic sweep" ribbon half-width as a fraction of the height. */
export const sweepHalf = (signal: number, level: number) => 0.14 * signal + 0.012 + 0.165 * level;

function roundBar(ctx: MeterContext, x: number, y: number, w: number, h: number, r: number) {
  const rr = Math.max(0, Math.min(r, w / 2, h / 2));
  ctx.beginPath();
  ctx.moveTo(x + rr, y);
  ctx.lineTo(x + w - rr, y);
  ctx.quadraticCurveTo(x + w, y, x + w, y + rr);
  ctx.lineTo(x + w, y + h);
  ctx.lineTo(x, y + h);
  ctx.lineTo(x, y + rr);
  ctx.quadraticCurveTo(x, y, x + rr, y);
  ctx.closePath();
  ctx.fill();
}

/** The "modern" backdrop: a soft vertical wash over the background. */
const MODERN_BACKDROP: Backdrop = {
  key: "modern",
  paint(t) {
    const [bg, a, , d] = t.ink;
    t.box(0, 0, t.w, t.h, t.vertical(alpha(d, 0.09), bg, alpha(a, 0.09)));
  },
};

/** Half-heights of this frame's "Album wave" bars and the rows they and their caps reach, worked out once a frame. */
const waveHalves = new Float32Array(128);
let waveOf: { t: MeterTools; rows: Rows } | null = null;

function waveRows(t: MeterTools): Rows {
  if (waveOf?.t === t) return waveOf.rows;
  const n = albumColumns(t.w);
  let reach = 0;
  t.columns(n, (c) => {
    const p = (c.i + 0.5) / n;
    waveHalves[c.i] = albumHalf(t.h, p, c.peak, t.signal(p));
    reach = Math.max(reach, waveHalves[c.i]);
  });
  // Caps stand on the bars' tops; the centre line lies inside.
  const cap = (t.w / n) * 0.61 / 2;
  const rows = { top: t.cy - reach - cap - 1, bottom: t.cy + Math.max(reach, t.pen) + 1 };
  waveOf = { t, rows };
  return rows;
}

/** Where the last frame on each canvas drew over its backdrop, for the meters that lay it again only there. */
const drawnRows = new WeakMap<object, Rows>();

/** The rows to lay the backdrop again over: those the last frame (under the same backdrop) or this one draws on. */
export function againOver(main: object, now: Rows, held: boolean): Rows[] | null {
  const was = drawnRows.get(main);
  drawnRows.set(main, now);
  return held && was ? [{ top: Math.min(was.top, now.top), bottom: Math.max(was.bottom, now.bottom) }] : null;
}

/** "Album wave" lays its backdrop again only over the rows its last frame or this one draws on. */
const waveBackdrop = (main: MeterContext): Backdrop => ({
  ...MODERN_BACKDROP,
  key: "modern:wave",
  areas: (_key, held, t) => againOver(main, waveRows(t), held),
});

/** Where "Record halo" draws: around the centre, out to the tips of the longest spokes. */
const haloBox = (w: number, h: number): Required<Rows> => {
  const s = Math.min(w, h);
  const reach = haloRing(s, 1) + haloSpoke(s, 1) + Math.max(1, 0.012 * s) + 2;
  return { left: w / 2 - reach, right: w / 2 + reach, top: h / 2 - reach, bottom: h / 2 + reach };
};

/** "Record halo" lays again only its own square while the canvas holds its last frame: the rest stays as laid. */
const haloBackdrop = (w: number, h: number): Backdrop => ({
  ...MODERN_BACKDROP,
  key: "modern:halo",
  areas: (_key, held) => (held ? [haloBox(w, h)] : null),
});

function modern(t: MeterTools, variant: number, pulse: number) {
  const { ctx, w, h, ink: [bg, a, b, d] } = t;
  // The bars and spokes share one gradient across the width, laid once over their solid mask.
  const across = (c: MeterContext) => {
    const g = c.createLinearGradient(0, 0, w, 0);
    g.addColorStop(0, alpha(b, 0.53));
    g.addColorStop(0.5, alpha(a, 0.53));
    g.addColorStop(1, alpha(d, 0.53));
    return g;
  };
  const key = `${a}${b}${d}`;
  if (variant === 0) {
    const n = albumColumns(w);
    const rows = waveRows(t);
    const half = (c: Column) => waveHalves[c.i];
    // The bars' mask is laid and copied only over their rows: the gradient is laid solid there and the copy
    // takes its 53 %.
    const bars = (m: MeterContext) => {
      m.fillStyle = "#ffffff";
      t.columns(n, (c) => {
        const bw = c.w * 0.61;
        const hh = half(c);
        m.fillRect(c.x - bw / 2, t.cy - hh, bw, hh * 2);
      });
    };
    const solid = (c: MeterContext) => {
      const g = c.createLinearGradient(0, 0, w, 0);
      g.addColorStop(0, b);
      g.addColorStop(0.5, a);
      g.addColorStop(1, d);
      c.fillStyle = g;
      c.fillRect(0, 0, w, h);
    };
    if (!stencil(ctx, w, h, "wave", key, solid, bars, rows, 0.53)) {
      ctx.fillStyle = across(ctx);
      t.columns(n, (c) => {
        const bw = c.w * 0.61;
        const hh = half(c);
        ctx.fillRect(c.x - bw / 2, t.cy - hh, bw, hh * 2);
      });
    }
    // One path for all caps: a fill per cap costs more than the rows they share.
    ctx.beginPath();
    t.columns(n, (c) => {
      const r = (c.w * 0.61) / 2;
      const y = t.cy - half(c);
      ctx.moveTo(c.x + r, y);
      ctx.arc(c.x, y, r, 0, Math.PI * 2);
    });
    ctx.fillStyle = b;
    ctx.fill();
    t.line(0, t.cy, w, t.cy, b, t.pen, 0.53);
  } else if (variant === 1) {
    const bottom = 0.82 * h;
    masked(ctx, w, h, "bars", key, across, (m, paint) => {
      m.fillStyle = paint;
      t.columns(36, (c) => {
        const top = skylineTop(h, c.peak);
        const bw = c.w * 0.66;
        roundBar(m, c.x - bw / 2, top, bw, Math.max(0, bottom - top), Math.min(c.w / 3, 0.03 * h));
      });
    });
    t.columns(36, (c) => {
      const top = skylineTop(h, c.peak);
      const bw = c.w * 0.66;
      t.circle(c.x, top - bw * 0.6, bw * 0.28, b);
      t.box(c.x - bw / 2, bottom + 1, bw, (bottom - top) * 0.2, a, 0.2);
    });
  } else {
    const ring = haloRing(t.s, t.bass);
    // Spokes at full reach are painted once; each frame keeps the part inside the ring of their tips.
    const spoke = (i: number) => {
      const angle = (i / 96) * Math.PI * 2 - Math.PI / 2;
      return [Math.cos(angle), Math.sin(angle), ring + haloSpoke(t.s, t.level(i / 95))];
    };
    const spokes = (c: MeterContext, from: number, reach: (i: number) => number) => {
      c.strokeStyle = across(c);
      c.lineWidth = t.pen;
      c.beginPath();
      for (let i = 0; i < 96; i += 1) {
        const [cos, sin] = spoke(i);
        c.moveTo(t.cx + cos * from, t.cy + sin * from);
        c.lineTo(t.cx + cos * reach(i), t.cy + sin * reach(i));
      }
      c.stroke();
    };
    const drawn = stencil(ctx, w, h, "spokes", key, (c) => spokes(c, haloRing(t.s, 0), () => haloRing(t.s, 1) + haloSpoke(t.s, 1)),
      (m) => {
        // Each spoke's end is a chord square to it, as its stroke would end.
        const side = (0.45 * Math.PI * 2) / 96;
        m.beginPath();
        for (let i = 0; i < 96; i += 1) {
          const angle = (i / 96) * Math.PI * 2 - Math.PI / 2;
          const far = spoke(i)[2] / Math.cos(side);
          for (const a of [angle - side, angle + side]) {
            if (i === 0 && a < angle) m.moveTo(t.cx + Math.cos(a) * far, t.cy + Math.sin(a) * far);
            else m.lineTo(t.cx + Math.cos(a) * far, t.cy + Math.sin(a) * far);
          }
        }
        m.closePath();
        m.moveTo(t.cx + ring, t.cy);
        m.arc(t.cx, t.cy, ring, 0, Math.PI * 2, true);
        m.fillStyle = "#ffffff";
        m.fill();
      }, undefined, 1, haloBox(w, h));
    if (!drawn) spokes(ctx, ring, (i) => spoke(i)[2]);
    const tips: number[] = [];
    for (let i = 0; i < 96; i += 3) {
      const angle = (i / 96) * Math.PI * 2 - Math.PI / 2;
      const reach = ring + haloSpoke(t.s, t.level(i / 95));
      tips.push(t.cx + Math.cos(angle) * reach, t.cy + Math.sin(angle) * reach, t.pen);
    }
    t.discs(tips, b);
    t.circle(t.cx, t.cy, ring, alpha(b, 0.53), true);
    t.circle(t.cx, t.cy, t.s * 0.065 * (1 + pulse), a);
    t.circle(t.cx, t.cy, t.s * 0.024, bg);
  }
}

const ICE_DISC = ["b", "#93abcf", "#92fff5", "#fda4ec", "b", "#699acf", "b"];
const AMBER_DISC = ["b", "#d48227", "#fff198", "#f99983", "b", "#d39239", "b"];
const ICE_RIBBON = ["#64f8be", "#60faff", "#c3cfff", "#e788ff", "#fe97cf"];
const AMBER_RIBBON = ["#ff6846", "#ffd546", "#fffacc", "#ff984b", "#ff6361"];
/** The "Chromatic sweep" ribbon's half height at each of its points, and its outline (painters draw one frame at a time). */
const sweep = new Float32Array(161);
const outlineX = new Float32Array(322);
const outlineY = new Float32Array(322);
/**
 * The ribbon's mask is copied at this alpha over its fill at 0.18 / EDGE under its edge's 1 px strands laid
 * whole: where the edge covers a pixel by u that gives 0.18 + 0.738 u, as the fill at 0.18 under the edge
 * stroked at 0.9 does, and the strands cost a fraction of the wide stroke.
 */
const EDGE = 0.918;
/** The white trace over the ribbon. */
const traceX = new Float32Array(TRACE_POINTS);
const traceY = new Float32Array(TRACE_POINTS);

/** Segment k (of 10) of a "Liquid crystal" column, in colour a; at `alpha` when given, else in the current fill. */
function crystalSegment(t: MeterTools, c: Column, k: number, alpha?: number) {
  const seg = (t.h * 0.8) / 10;
  const y = t.h * 0.9 - (k + 1) * seg;
  if (alpha === undefined) t.ctx.fillRect(c.x - c.w * 0.36, y + seg * 0.12, c.w * 0.72, seg * 0.76);
  else t.box(c.x - c.w * 0.36, y + seg * 0.12, c.w * 0.72, seg * 0.76, t.ink[1], alpha);
}

/** The "Chromatic sweep" gloss: white at 8 % over the top 45 %. */
const GLOSS = 0.45;
function gloss(c: MeterContext, w: number, h: number) {
  c.globalAlpha = 0.08;
  c.fillStyle = "#ffffff";
  c.fillRect(0, 0, w, h * GLOSS);
  c.globalAlpha = 1;
}

/** Rows a "Liquid crystal" frame lights: from above its highest peak mark down past its lowest segments. */
function crystalRows(t: MeterTools): Rows {
  const seg = (t.h * 0.8) / 10;
  let top = t.h * 0.9;
  t.columns(26, (c) => { top = Math.min(top, t.h * 0.9 - 9 * c.peak * seg); });
  // A lit segment reaches at most 0.38 of a segment above its column's mark.
  return { top: top - seg / 2 - t.pen - 1, bottom: t.h * 0.9 + t.pen + 1 };
}

/**
 * The "y2k" backdrops: a glassy wash, and for "Chromatic sweep" a dark one under a faint grid. The sweep's
 * gloss lies over everything, so it is laid once with the backdrop and its ribbon's picture (a white veil over
 * what is drawn equals the veil over what lies under it and over what is drawn on it). Each frame lays the
 * backdrop again only where the last frame or this one draws (the rows of the crystal and the sweep, the squares
 * of the discs): WebKit shows again only the box around those.
 */
const y2kBackdrop = (main: MeterContext, variant: number, amber: boolean): Backdrop => ({
  key: `y2k:${variant}:${amber}`,
  paint(t) {
    const { w, h, ink: [bg] } = t;
    if (variant !== 2) {
      t.box(0, 0, w, h, amber ? t.vertical("#bd6711", bg, "#fff6ad", "#ee9c24") : t.vertical("#689dbe", bg, "#f5ffff", "#72c7ec"));
      // Every segment unlit; a frame lights its own over them.
      if (variant === 0) t.columns(26, (c) => { for (let k = 0; k < 10; k += 1) crystalSegment(t, c, k, 0.15); });
      return;
    }
    t.box(0, 0, w, h, amber ? t.vertical("#532309", "#290e10", "#642c05") : t.vertical("#123663", "#091831", "#134a61"));
    for (let i = 1; i < 15; i += 1) t.line((i / 15) * w, 0, (i / 15) * w, h, "#ffffff", 1, 0.06);
    for (let i = 1; i < 7; i += 1) t.line(0, (i / 7) * h, w, (i / 7) * h, "#ffffff", 1, 0.06);
    // Drawn straight onto the canvas, the frame lays the gloss last.
    if (t.ctx !== main) gloss(t.ctx, w, h);
  },
  areas: variant === 2 ? (_key, held, t) => againOver(main, sweepPoints(t), held)
    : variant === 0 ? (_key, held, t) => againOver(main, crystalRows(t), held)
    : (_key, held, t) => (held ? discSquares(t) : null),
});

/** The squares "Disc changer" draws in, the same every frame: its discs with their outlines. */
function discSquares(t: MeterTools): Rows[] {
  const squares: Rows[] = [];
  t.columns(3, (c) => {
    const reach = Math.min(0.43 * t.h, 0.46 * c.w) + t.pen + 1;
    squares.push({ left: c.x - reach, right: c.x + reach, top: t.cy - reach, bottom: t.cy + reach });
  });
  return squares;
}

/** Rows of the ribbon and of the trace, worked out once a frame. */
let pointsOf: { t: MeterTools; ribbon: Rows; trace: Rows; all: Rows } | null = null;

/**
 * Fills this frame's ribbon outline and trace points; answers the rows they reach. The corners of the ribbon's
 * edge reach at most the miter limit (10) times half the pen beyond its points.
 */
function sweepPoints(t: MeterTools): Rows {
  if (pointsOf?.t === t) return pointsOf.all;
  const { w, h, cy, pen } = t;
  let reach = 0;
  for (let i = 0; i <= 160; i += 1) {
    sweep[i] = sweepHalf(t.signal(i / 160), t.level(i / 160)) * h;
    reach = Math.max(reach, Math.abs(sweep[i]));
    outlineX[i] = outlineX[321 - i] = (i / 160) * w;
    outlineY[i] = cy - sweep[i];
    outlineY[321 - i] = cy + sweep[i];
  }
  let top = h;
  let bottom = 0;
  for (let i = 0; i < TRACE_POINTS; i += 1) {
    const f = i / (TRACE_POINTS - 1);
    traceX[i] = f * w;
    traceY[i] = cy - 0.14 * t.signal(f) * h;
    top = Math.min(top, traceY[i]);
    bottom = Math.max(bottom, traceY[i]);
  }
  const ribbon = { top: cy - reach - 5 * pen - 1, bottom: cy + reach + 5 * pen + 1 };
  const trace = { top: top - pen - 1, bottom: bottom + pen + 1 };
  const all = { top: Math.min(ribbon.top, trace.top), bottom: Math.max(ribbon.bottom, trace.bottom) };
  pointsOf = { t, ribbon, trace, all };
  return all;
}

function y2k(t: MeterTools, variant: number, phase: number, amber: boolean) {
  const { ctx, w, h, ink: [, a, b, d] } = t;
  if (variant === 0) {
    const seg = (h * 0.8) / 10;
    ctx.fillStyle = a;
    t.columns(26, (c) => { for (let k = 0; k < crystalLit(c.peak); k += 1) crystalSegment(t, c, k); });
    // The peak marks lie apart: one path.
    ctx.beginPath();
    t.columns(26, (c) => {
      const py = h * 0.9 - 9 * c.peak * seg;
      ctx.moveTo(c.x - c.w * 0.4, py);
      ctx.lineTo(c.x + c.w * 0.4, py);
    });
    ctx.strokeStyle = d;
    ctx.lineWidth = t.pen;
    ctx.stroke();
  } else if (variant === 1) {
    t.columns(3, (c) => {
      const r = Math.min(0.43 * h, 0.46 * c.w);
      const stops = (amber ? AMBER_DISC : ICE_DISC).map((s) => (s === "b" ? b : s));
      const fill = ctx.createConicGradient ? ctx.createConicGradient(phase, c.x, t.cy) : ctx.createLinearGradient(c.x - r, 0, c.x + r, 0);
      stops.forEach((s, i) => fill.addColorStop(i / (stops.length - 1), s));
      t.circle(c.x, t.cy, r, fill);
      t.circle(c.x, t.cy, r, a, true);
      t.circle(c.x, t.cy, r * (0.24 + 0.7 * c.peak), d, true);
      t.circle(c.x, t.cy, r * 0.12, a);
    });
  } else {
    const ribbon = amber ? AMBER_RIBBON : ICE_RIBBON;
    const across = (c: MeterContext) => {
      const g = c.createLinearGradient(0, 0, w, 0);
      ribbon.forEach((colour, i) => g.addColorStop(i / (ribbon.length - 1), colour));
      return g;
    };
    sweepPoints(t);
    const { ribbon: rows, trace: lines } = pointsOf!;
    const outline = (c: MeterContext) => {
      c.beginPath();
      for (let i = 0; i < 322; i += 1) { if (i === 0) c.moveTo(outlineX[i], outlineY[i]); else c.lineTo(outlineX[i], outlineY[i]); }
      c.closePath();
    };
    const band = (c: MeterContext, fill: MeterFill) => {
      outline(c);
      c.globalAlpha = 0.18;
      c.fillStyle = fill;
      c.fill();
      c.globalAlpha = 0.9;
      c.strokeStyle = fill;
      c.lineWidth = t.pen;
      c.stroke();
      c.globalAlpha = 1;
    };
    const mask = (m: MeterContext) => {
      outline(m);
      m.globalAlpha = 0.18 / EDGE;
      m.fillStyle = "#ffffff";
      m.fill();
      m.globalAlpha = 1;
      m.beginPath();
      m.lineWidth = strands(m, outlineX, outlineY, 322, t.pen, true);
      m.strokeStyle = "#ffffff";
      m.stroke();
    };
    // Fill and edge share the gradient: both are drawn solid into a mask that the gradient fills once.
    const sheet = (c: MeterContext) => { c.fillStyle = across(c); c.fillRect(0, 0, w, h); gloss(c, w, h); };
    const layered = stencil(ctx, w, h, "sweep", `${amber}`, sheet, mask, rows, EDGE);
    if (!layered) band(ctx, across(ctx));
    // The trace's strands overlap, so they are laid whole on a layer of the trace's rows that is copied at 0.74.
    const trace = layer(ctx, w, h, "trace", "", (c) => {
      c.beginPath();
      c.lineWidth = strands(c, traceX, traceY, TRACE_POINTS, t.pen);
      c.strokeStyle = "#ffffff";
      c.stroke();
    }, true, lines);
    if (trace) blit(ctx, trace, lines, 0.74);
    else {
      ctx.globalAlpha = 0.74;
      t.trace((f) => t.cy - 0.14 * t.signal(f) * h, "#ffffff");
      ctx.globalAlpha = 1;
    }
    if (!layered) gloss(ctx, w, h);
  }
}

/** Draws one frame of a "modern" or "y2k" meter in CSS pixels. */
export const paintCompact: Painter = (ctx, w, h, skin, variant, levels, waveform, phase, pulse, ink) => {
  const amber = ink?.[0] === "#ffcc51";
  const under = skin === "y2k" ? y2kBackdrop(ctx, variant, amber)
    : variant === 2 ? haloBackdrop(w, h) : variant === 0 ? waveBackdrop(ctx) : MODERN_BACKDROP;
  const t = meterFrame(ctx, w, h, skin, levels, waveform, ink, under);
  if (skin === "y2k") y2k(t, variant, phase, amber);
  else modern(t, variant, pulse);
};
