// The painters of the skins other than "modern" and "y2k", and the pure
// choices (faces, glyphs, segments) they draw from.
import { mix } from "../media/colour";
import { againOver, paintCompact, type Painter } from "./compact";
import { TRACE_POINTS } from "./engine";
import type { PlacedGlyph } from "./glyphs";
import { beatPhase, strikePose, type StrikePose } from "./play/beat";
import { LagoonPlay } from "./play/lagoon/lagoon";
import { lagoonBackdrop, paintLagoon } from "./play/lagoon/scene";
import { paintSky } from "./play/orbital/paint";
import { SkyPlay } from "./play/orbital/sky";
import { BASE_INK } from "./ink";
import { myspaceFrame } from "./myspace";
import { canvasCleared, fillRows, frameCorners, type LayerContext, type Rows } from "./layers";
import { meterFrame, peakOf, type Backdrop, type Column, type MeterContext, type MeterTools } from "./tools";
import { vuFrame } from "./vu";

export { HEART_ROWS, heartPixel, starFill } from "./myspace";
export { needleAngle } from "./vu";

/** A canvas under 80 px high draws the reduced versions. */
export const isSmall = (h: number) => h < 80;

export interface CatPlay { petted?: number; visits?: number; hover?: { cat: number; left: boolean } }

export const CAT_COLOURS = (a: string) => ["#91e6f0", a, "#ffe3a0"];
const PETTED = [["(^.^)", "(u.u)", "(=w=)"], ["(o.O)", "(O_O)", "(x.x)"], ["(*.*)", "(^w^)", "(owo)"]];
const LOUD = ["(=O=)", "(^O^)", "(*o*)"];
const ARMS = [["づ♬╮", "づ♩┘"], ["╱U U╲", "╰u u╯"], ["づ*✧*", "づ·✧·"]];
const ARM_AT = [0.5, 0.55, 0.48];
const SAYS = [["prrr", "<3", "zzz"], ["mrr?", "bop!", "..."], ["chirp", "mew", "!?!"]];
export const CAT_LABELS = ["BASS", "MID", "HIGH"];

/** Loudness of a cat from its column peak and the pulse. */
export const catLoudness = (peak: number, pulse: number) => Math.min(1, 0.85 * peak + 0.4 * pulse);

/** The face of cat i (0..2). */
export function catFace(i: number, y: number, play: CatPlay = {}): string {
  if (play.petted === i) return PETTED[i][(play.visits ?? 0) % 3];
  if (play.hover?.cat === i) return play.hover.left ? "(<.<)" : "(>.>)";
  if (y > 0.66) return LOUD[i];
  return y > 0.27 ? "(o.o)" : "(-.-)";
}

export const catArms = (i: number, y: number) => ARMS[i][y > ARM_AT[i] ? 0 : 1];
export const catSays = (i: number, visits: number) => (visits > 0 && visits % 9 === 0 ? "9 lives" : SAYS[i][visits % 3]);

/** A rising note for a band level: none below 0.07. */
export const noteGlyph = (level: number) => (level > 0.58 ? (level > 0.79 ? "♫" : "♪") : level > 0.07 ? "." : "");

/** Glyph size of a cat. */
export const catSize = (columnWidth: number, h: number) => Math.min(columnWidth / 5.9, (isSmall(h) ? 0.17 : 0.13) * h, 72);

/** "Terminal spectrum" grid: 10..36 columns (one per 11 px) and 3..14 rows (one per 13 px). */
export function terminalGrid(w: number, h: number): { cols: number; rows: number; gw: number; gh: number } {
  const [gw, gh] = isSmall(h) ? [w, h] : [w * 0.72, h * 0.63];
  return {
    gw, gh,
    cols: Math.max(10, Math.min(36, Math.floor(gw / 11))),
    rows: Math.max(3, Math.min(14, Math.floor(gh / 13))),
  };
}
export const terminalGlyph = (row: number, rows: number) => ["=", "+", "#", "@"][Math.min(3, Math.floor((row / rows) * 4))];
export const starGlyph = (level: number) => (level > 0.58 ? "*" : level > 0.22 ? "+" : ".");

/** Glyph size of a "Star pulse" ray. */
const starSize = (s: number) => Math.min(Math.max(6, s * 0.06), s * 0.12);

function ascii(t: MeterTools, variant: number, phase: number, pulse: number, play: CatPlay) {
  const { w, h, ink: [, a, b] } = t;
  const small = isSmall(h);
  if (variant === 0) {
    t.columns(3, (c) => {
      const y = catLoudness(c.peak, pulse);
      const u = catSize(c.w, h);
      const j = small ? 0.77 : [0.68, 0.55, 0.7][c.i];
      const lift = (small ? y * 0.25 : y * 0.105) * h + (play.petted === c.i ? 0.22 * u : 0);
      const top = j * h - lift;
      const colour = CAT_COLOURS(a)[c.i];
      t.glyph("/\\_/\\", c.x, top - u, u, colour);
      t.glyph(catFace(c.i, y, play), c.x, top, u, colour);
      if (play.petted === c.i) t.glyph(catSays(c.i, play.visits ?? 0), c.x, top - 2.2 * u, u * 0.8, b);
      if (small) return;
      t.glyph(catArms(c.i, y), c.x, top + u, u, colour);
      t.glyph(c.i === 1 ? "~─┴───┴─~" : "~·┴───┴·~", c.x, top + 2 * u, u, a);
      t.glyph(CAT_LABELS[c.i], c.x, h - u, u * 0.8, b);
      for (let k = 0; k < 12; k += 1) {
        const note = noteGlyph(t.levels[c.i * 12 + k] ?? 0);
        if (note) t.glyph(note, c.x - c.w * 0.4 + (k / 11) * c.w * 0.8, top - u * (2 + ((phase * 2 + k * 0.37) % 2)), u * 0.7, b);
      }
    });
    return;
  }
  if (variant === 1) {
    const g = terminalGrid(w, h);
    const x0 = (w - g.gw) / 2;
    const y0 = (h + g.gh) / 2;
    const cw = g.gw / g.cols;
    const rh = g.gh / g.rows;
    // A column's glyphs go together: a column of the same height looks the same wherever it stands, so each
    // height is laid out once a frame and copied to every column that has it.
    const heights = new Map<number, (x: number) => void>();
    for (let c = 0; c < g.cols; c += 1) {
      const n = Math.round(t.peak(c, g.cols) * g.rows);
      if (n <= 0) continue;
      let draw = heights.get(n);
      if (!draw) {
        const column: PlacedGlyph[] = [];
        for (let r = 0; r < n; r += 1) column.push({ text: terminalGlyph(r, g.rows), x: 0, y: y0 - (r + 0.5) * rh, colour: r === n - 1 ? b : a });
        draw = t.column(column, rh);
        heights.set(n, draw);
      }
      draw(x0 + (c + 0.5) * cw);
    }
  } else {
    for (let i = 0; i < 36; i += 1) {
      const angle = (i / 36) * Math.PI * 2 + phase * 0.2;
      const lv = t.levels[i] ?? 0;
      for (let ring = 0; ring < 4; ring += 1) {
        const r = (0.11 + 0.039 * ring + lv * (0.06 + 0.054 * ring) + pulse * 0.05) * t.s;
        t.glyph(starGlyph(lv), t.cx + Math.cos(angle) * r, t.cy + Math.sin(angle) * r, starSize(t.s), ring === 3 ? b : a);
      }
    }
    t.glyph(t.bass > 0.5 ? "!!" : "<>", t.cx, t.cy, t.s * 0.1, b);
  }
  if (play.petted !== undefined) {
    const box = ["(=^.^=)", "<:3 )~", "(=o.o=)"][play.petted] ?? "";
    t.glyph(`[${box}]`, ((play.petted + 0.5) / 3) * w, h * 0.5, Math.min(Math.max(8, h * 0.12), h * 0.2), b);
  }
}

/** Focus point of the "cyberpunk" and "anime" scenes, kept inside 12..88 % × 20..80 %. */
export function focusPoint(point?: { x: number; y: number } | null): { x: number; y: number } {
  const p = point ?? { x: 0.58, y: 0.46 };
  return { x: Math.min(0.88, Math.max(0.12, p.x)), y: Math.min(0.8, Math.max(0.2, p.y)) };
}

/** The "Crosscurrent" sky: dark, with a glow around the focus; it changes only when the focus moves. */
const crossSky = (play: { point?: { x: number; y: number } }): Backdrop => {
  const f = focusPoint(play.point);
  return {
    key: `cyberpunk:${f.x}:${f.y}`,
    paint(t) {
      const { ctx, w, h } = t;
      const fx = f.x * w;
      const fy = f.y * h;
      t.box(0, 0, w, h, "#0b0918");
      const glow = ctx.createRadialGradient(fx, fy, 0, fx, fy, Math.max(w, h) * 0.7);
      glow.addColorStop(0, "#ff8253");
      glow.addColorStop(0.45, "#ac255e");
      glow.addColorStop(1, "#0b0918");
      t.box(0, 0, w, h, glow);
    },
  };
};

function cyberpunk(t: MeterTools, phase: number, play: { point?: { x: number; y: number }; pressed?: boolean }) {
  const { ctx, w, h } = t;
  const f = focusPoint(play.point);
  const fx = f.x * w;
  const fy = f.y * h;
  t.circle(fx, fy, t.s * (0.26 + 0.08 * t.peak(0, 1)), "#cbff35");
  // The blocks of a row lie apart, so each row's blocks, edges and lights are drawn a kind at a time.
  ([[42, "#843057"], [30, "#43153b"], [18, "#0b0918"]] as const).forEach(([n, colour], row) => {
    const tops: number[] = [];
    t.columns(n, (c) => {
      const near = 1 - Math.min(1, Math.abs(c.x - fx) / w);
      tops.push(h * (0.12 + 0.1 * row + 0.3 * c.peak) * (0.5 + 0.5 * near));
    });
    ctx.fillStyle = colour;
    t.columns(n, (c) => ctx.fillRect(c.x - c.w / 2, h - tops[c.i], c.w * 0.9, tops[c.i]));
    ctx.beginPath();
    t.columns(n, (c) => {
      ctx.moveTo(c.x - c.w / 2, h - tops[c.i]);
      ctx.lineTo(c.x + c.w * 0.4, h - tops[c.i]);
    });
    ctx.strokeStyle = "#ff4a25";
    ctx.lineWidth = 1;
    ctx.stroke();
    ctx.fillStyle = "#cbff35";
    t.columns(n, (c) => {
      const lights = Math.round(c.peak * 4);
      for (let k = 0; k < lights; k += 1) ctx.fillRect(c.x - 1, h - tops[c.i] + 4 + k * 6, 2, 2);
    });
  });
  for (let i = 0; i < 6; i += 1) {
    const colour = i % 2 ? "#ff4a25" : "#cbff35";
    const ex = ((i + 0.5) / 6) * w * 1.6 - w * 0.3;
    ctx.strokeStyle = colour;
    ctx.lineWidth = 1 + 3 * t.peak(i, 6);
    ctx.beginPath();
    ctx.moveTo(fx, fy);
    ctx.quadraticCurveTo((fx + ex) / 2, h, ex, h * 1.1);
    ctx.stroke();
    const k = (phase * 0.5 + i / 6) % 1;
    t.circle(fx + (ex - fx) * k, fy + (h * 1.1 - fy) * k * k, 2, "#ffffff");
  }
  for (let r = 1; r <= 3; r += 1) t.circle(fx, fy, t.s * (0.3 + 0.1 * r), "#cbff35", true, 1);
  t.circle(fx, fy, play.pressed ? 6 : 3, "#ffffff");
}

const INK = "#151831";
const CREAM = "#fff3d8";
const RED = "#fd462c";

function poly(ctx: MeterTools["ctx"], points: readonly (readonly [number, number])[], fill: string) {
  ctx.fillStyle = fill;
  ctx.beginPath();
  points.forEach(([x, y], i) => (i === 0 ? ctx.moveTo(x, y) : ctx.lineTo(x, y)));
  ctx.closePath();
  ctx.fill();
}

/** The flat-polygon figure at the focus: a swordsman who winds up, strikes and recovers. */
function figure(t: MeterTools, x: number, y: number, r: number, pose: StrikePose, phase: number) {
  const { ctx } = t;
  const u = r * 0.95;
  const lean = 0.18 * pose.swing;
  if (pose.streaks) {
    for (let i = 0; i < 7; i += 1) {
      const sy = y - u * 0.7 + (i / 6) * u * 1.4;
      t.line(x - u * (2.4 + (i % 3) * 0.4), sy, x - u * 0.9, sy, INK, Math.max(1, u * 0.025), 0.55);
    }
  }
  ctx.save();
  ctx.translate(x, y);
  ctx.scale(pose.stretch, 1);
  const hip: [number, number] = [lean * u * 0.5, u * 0.22];
  const neck: [number, number] = [lean * u * 2.2, -u * 0.42];
  poly(ctx, [[hip[0] - u * 0.1, hip[1]], [-u * 0.46, u * 0.92], [-u * 0.3, u * 0.92], [hip[0] + u * 0.02, hip[1] + u * 0.2]], INK);
  poly(ctx, [[hip[0] + u * 0.06, hip[1]], [u * 0.5, u * 0.9], [u * 0.34, u * 0.94], [hip[0] - u * 0.04, hip[1] + u * 0.22]], INK);
  poly(ctx, [[hip[0] - u * 0.16, hip[1]], [hip[0] + u * 0.16, hip[1]], [neck[0] + u * 0.2, neck[1]], [neck[0] - u * 0.18, neck[1] + u * 0.04]], INK);
  const flap = Math.sin(phase * 9) * u * 0.06;
  poly(ctx, [[neck[0] - u * 0.05, neck[1] - u * 0.02], [neck[0] - u * (0.7 + 0.3 * Math.max(0, pose.swing)), neck[1] + flap],
    [neck[0] - u * 0.62, neck[1] + u * 0.14 + flap], [neck[0] + u * 0.08, neck[1] + u * 0.1]], "#e59598");
  const head: [number, number] = [neck[0] + u * 0.05, neck[1] - u * 0.17];
  poly(ctx, Array.from({ length: 6 }, (_, k) => {
    const a = (k / 6) * Math.PI * 2;
    return [head[0] + Math.cos(a) * u * 0.15, head[1] + Math.sin(a) * u * 0.15] as const;
  }), INK);
  // The arm swings from raised behind (wound up) to level in front (struck).
  const angle = -Math.PI * 0.5 - 0.9 * Math.max(0, -pose.swing) + 1.45 * Math.max(0, pose.swing) + 0.35 * (1 - Math.abs(pose.swing));
  const shoulder: [number, number] = [neck[0], neck[1] + u * 0.06];
  const hand: [number, number] = [shoulder[0] + Math.cos(angle) * u * 0.42, shoulder[1] + Math.sin(angle) * u * 0.42];
  const nx = -Math.sin(angle) * u * 0.05;
  const ny = Math.cos(angle) * u * 0.05;
  poly(ctx, [[shoulder[0] + nx, shoulder[1] + ny], [hand[0] + nx, hand[1] + ny], [hand[0] - nx, hand[1] - ny], [shoulder[0] - nx, shoulder[1] - ny]], INK);
  const tip: [number, number] = [hand[0] + Math.cos(angle) * u * 1.05, hand[1] + Math.sin(angle) * u * 1.05];
  poly(ctx, [[hand[0] + nx * 0.6, hand[1] + ny * 0.6], [tip[0], tip[1]], [hand[0] - nx * 0.6, hand[1] - ny * 0.6]], CREAM);
  ctx.strokeStyle = INK;
  ctx.lineWidth = Math.max(1, u * 0.02);
  ctx.stroke();
  ctx.restore();
}

function anime(t: MeterTools, phase: number, play: { point?: { x: number; y: number }; since?: number }) {
  const { w, h } = t;
  const f = focusPoint(play.point);
  const fx = f.x * w;
  const fy = f.y * h + Math.sin(phase * 3) * h * 0.02;
  const stage = beatPhase(play.since ?? Infinity);
  t.box(0, 0, w, h, CREAM);
  const r = t.s * (0.18 + 0.14 * t.peak(0, 1));
  // The speed lines part as they leave the sun: one translucent path.
  const { ctx } = t;
  ctx.beginPath();
  for (let i = 0; i < 65; i += 1) {
    const angle = (i / 65) * Math.PI * 2;
    ctx.moveTo(fx + Math.cos(angle) * r * 1.2, fy + Math.sin(angle) * r * 1.2);
    ctx.lineTo(fx + Math.cos(angle) * w, fy + Math.sin(angle) * w);
  }
  ctx.globalAlpha = 0.35;
  ctx.strokeStyle = "#151831";
  ctx.lineWidth = stage === "contact" ? 2.5 : 1;
  ctx.stroke();
  ctx.globalAlpha = 1;
  t.circle(fx, fy, r, RED);
  figure(t, fx, fy + r * 0.15, r, strikePose(play.since ?? Infinity), phase);
  const petals: number[] = [];
  for (let i = 0; i < 22; i += 1) {
    petals.push(((i * 0.137 + phase * 0.05) % 1) * w, ((i * 0.291 + phase * 0.08) % 1) * h, Math.max(1.5, t.s * 0.012));
  }
  t.discs(petals, "#e59598");
}

/** Hi-fi stack lit segments of 13. */
export const ledLit = (level: number) => Math.max(0, Math.min(13, Math.round(level * 13)));

/** The LEDs lit in each column of the last hi-fi frame on a canvas. */
const hifiLit = new WeakMap<object, readonly number[]>();

/**
 * The hi-fi's LED columns. Over a frame the canvas still holds, only the LEDs that turn on or off are drawn again,
 * each over its background laid anew on whole device pixels, so that WebKit repaints only the box around them. Where
 * the gaps between LEDs are under two device pixels (a background laid so could touch a neighbour's edge), or the
 * background is not opaque, the frame is laid whole.
 */
function hifi(t: MeterTools, inked: boolean) {
  const { ctx, w, h, ink: [bg, a, , d] } = t;
  const back = inked ? bg : "#061113";
  const seg = (h * 0.9) / 13;
  const cw = w / 24;
  const scale = t.held ? deviceScale(ctx) : 0;
  const last = scale * Math.min(0.28 * seg, 0.24 * cw) >= 2 && /^#[0-9a-f]{6}$/i.test(back) ? hifiLit.get(ctx) : undefined;
  if (!last) t.box(0, 0, w, h, back);
  const lit: number[] = [];
  const leds: [number, number, string][] = [];
  t.columns(24, (c) => {
    const on = ledLit(c.peak);
    lit.push(on);
    for (let k = 0; k < 13; k += 1) {
      if (last && (k < on) === (k < last[c.i])) continue;
      const colour = k >= on ? (inked ? mix(bg, a, 0.14) : "#113132") : k >= 10 ? (inked ? d : "#ff7750") : inked ? a : "#6bf4e2";
      leds.push([c.x - c.w * 0.38, h * 0.95 - (k + 1) * seg, colour]);
    }
  });
  if (last) fillRows(ctx, leds.map(([x, y]) => ({ left: x, right: x + cw * 0.76, top: y, bottom: y + seg * 0.72 })), back);
  for (const [x, y, colour] of leds) t.box(x, y, cw * 0.76, seg * 0.72, colour);
  hifiLit.set(ctx, lit);
}

/** The device pixels to a CSS pixel of a context drawing on a canvas unturned (0 when not known). */
function deviceScale(ctx: MeterContext): number {
  const m = (ctx as LayerContext).getTransform?.();
  return m && m.b === 0 && m.c === 0 && m.a === m.d ? m.a : 0;
}

let stillLagoon: LagoonPlay | null = null;
let stillSky: SkyPlay | null = null;

const lagoonOf = (play: unknown) => (play instanceof LagoonPlay ? play : (stillLagoon ??= new LagoonPlay()));

function xp(t: MeterTools) {
  const { w, h, ink: [, , , d] } = t;
  for (let i = 1; i < 9; i += 1) t.line(0, (i / 9) * h, w, (i / 9) * h, "#125524", 1);
  t.trace((f) => h * (0.96 - 0.9 * t.level(f)), d);
}

/** Where "Grooves" draws: the record's square, the same every frame; null when it meets a rounded corner. */
function grooveSquare(t: MeterTools): Rows | null {
  const reach = 0.48 * t.h + 2;
  const r = frameCorners(t.ctx, t.w, t.h);
  const clear = t.cx - reach >= r || (t.cy - reach >= r && t.cy + reach <= t.h - r);
  return clear ? { left: t.cx - reach, right: t.cx + reach, top: t.cy - reach, bottom: t.cy + reach } : null;
}

/** Rows that reach into a rounded corner take all of it: a corner cut again only in part is cut unlike a whole one. */
function wholeCorners(t: MeterTools, rows: Rows): Rows {
  const r = frameCorners(t.ctx, t.w, t.h);
  return { top: rows.top < r ? 0 : rows.top, bottom: rows.bottom > t.h - r ? t.h : rows.bottom };
}

/** "Sunset": the height of trace `k` at `f` across; the first lies above the others everywhere. */
const sunsetY = (t: MeterTools, k: number, f: number) => t.h * (0.6 + 0.08 * k) - t.level(f) * t.h * 0.2 * (1 - k / 6);
const sunRadius = (t: MeterTools) => (0.26 + 0.22 * t.bass) * t.h;

/** The rows "Sunset" fills: from the top of its sun or of its first trace, down to the bottom. */
function sunsetRows(t: MeterTools): Rows {
  let top = t.h * 0.6 - sunRadius(t);
  for (let i = 0; i < TRACE_POINTS; i += 1) top = Math.min(top, sunsetY(t, 0, i / (TRACE_POINTS - 1)));
  return { top: top - 2, bottom: t.h };
}

const PRESS_COLUMNS = 14;
const pressRadius = (t: MeterTools, c: Column) => Math.min(c.w, t.h / 4) * 0.45 * (0.2 + 0.8 * c.peak);

/** The rows "Press run" dots: its four rows, out to its largest dot. */
function pressRows(t: MeterTools): Rows {
  let reach = 0;
  t.columns(PRESS_COLUMNS, (c) => { reach = Math.max(reach, pressRadius(t, c)); });
  return { top: t.h / 8 - reach - 2, bottom: (7 * t.h) / 8 + reach + 2 };
}

/**
 * The risograph's plain paper, laid again only where a meter draws so that WebKit shows again only that part of
 * the canvas. On a canvas that rounds its own corners (the listening studio's) "Grooves" lays it already cut, as
 * its record stays clear of them; "Sunset" fills down over them and "Press run" lays its dots' rows through them,
 * and paper laid cut again over its own cut edge would darken it: they have the corners cut once drawn.
 */
const risoPaper = (variant: number): Backdrop => ({
  key: `risograph:${variant}`,
  paint: () => undefined,
  overCorners: variant !== 0,
  areas: (_key, held, t) => {
    if (variant !== 0) return againOver(t.ctx, wholeCorners(t, variant === 1 ? sunsetRows(t) : pressRows(t)), held);
    const square = held ? grooveSquare(t) : null;
    return square ? [square] : null;
  },
});

function risograph(t: MeterTools, variant: number, phase: number) {
  const { h, ink: [bg, a, b, d] } = t;
  if (variant === 0) {
    const r = 0.48 * h;
    t.circle(t.cx, t.cy, r, a);
    for (let k = 0; k < 18; k += 1) t.circle(t.cx, t.cy, r * (0.35 + (0.62 * k) / 18), bg, true, 0.5 + 2 * t.level(k / 17));
    t.circle(t.cx, t.cy, r * 0.3, d);
    t.circle(t.cx, t.cy + Math.sin(phase) * 0.001, r * 0.04, bg);
  } else if (variant === 1) {
    t.circle(t.cx, h * 0.6, sunRadius(t), d);
    const colours = [b, a, d, b, a];
    for (let k = 0; k < 5; k += 1) t.trace((f) => sunsetY(t, k, f), colours[k], true);
  } else {
    // The dots lie apart: one path per colour.
    const colours = [b, d, a];
    const inks: number[][] = [[], [], []];
    t.columns(PRESS_COLUMNS, (c) => {
      for (let k = 0; k < 4; k += 1) inks[(c.i + k) % 3].push(c.x, ((k + 0.5) / 4) * h, pressRadius(t, c));
    });
    inks.forEach((dots, i) => t.discs(dots, colours[i]));
  }
}

function orbital(t: MeterTools, phase: number, play: unknown) {
  const sky = play instanceof SkyPlay ? play : (stillSky ??= new SkyPlay());
  if (!(play instanceof SkyPlay)) sky.resize(t.w, t.h);
  paintSky(t, sky, phase, sky.time, sky.surfaces);
}

/** Play state a skin painter may read (filled by the interactive play). */
export interface MeterPlay extends CatPlay {
  point?: { x: number; y: number };
  pressed?: boolean;
  /** ms since the last "anime" beat */
  since?: number;
}

/** Draws one frame of any skin's meter in CSS pixels. */
export const paintTheme: Painter = (ctx, w, h, skin, variant, levels, waveform, phase, pulse, ink, play) => {
  if (skin === "modern" || skin === "y2k") {
    // Drawn without a frame's record: a painter that draws only what changed must lay its next frame whole.
    const canvas = (ctx as LayerContext).canvas;
    if (canvas) canvasCleared(canvas);
    paintCompact(ctx, w, h, skin, variant, levels, waveform, phase, pulse, ink);
    return;
  }
  const p = (play ?? {}) as MeterPlay;
  const lagoon = skin === "aero" ? lagoonBackdrop(lagoonOf(play), play instanceof LagoonPlay, w, h, variant, phase, peakOf(levels, 0, 5)) : null;
  const vu = skin === "retro" && variant === 0 ? vuFrame((ctx as { canvas?: object }).canvas, w, h, levels, ink !== null) : null;
  const under = lagoon ? lagoon.backdrop : vu ? vu.backdrop : skin === "cyberpunk" ? crossSky(p) : skin === "risograph" ? risoPaper(variant) : undefined;
  const own = skin === "myspace" ? myspaceFrame((ctx as { canvas?: object }).canvas, w, h, variant, levels, ink ?? BASE_INK.myspace) : null;
  const t = meterFrame(ctx, w, h, skin, levels, waveform, ink, own?.backdrop ?? under);
  switch (skin) {
    case "ascii": ascii(t, variant, phase, pulse, p); break;
    case "cyberpunk": cyberpunk(t, phase, p); break;
    case "anime": anime(t, phase, p); break;
    case "retro": if (vu) vu.draw(t); else hifi(t, ink !== null); break;
    case "aero": { const own = lagoonOf(play); paintLagoon(t, variant, phase, own, own.time, lagoon?.cloud); break; }
    case "myspace": own!.draw(t); break;
    case "xp": xp(t); break;
    case "risograph": risograph(t, variant, phase); break;
    case "orbital": orbital(t, phase, play); break;
  }
};
