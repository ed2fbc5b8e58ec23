// The 2D canvas painter of the classic, halo and centrepiece styles.
import { haloOf, tuningOf, type Preset } from "../presets";
import { hsvHex, mixHex, type ColourSample, type Reaction } from "../reaction";
import {
  bars, type Bar, centreGeometry, type CentreGeometry, haloRing, isCentreStyle, neonLines, particles, readRow, segments, squareCentre, waveLine,
} from "./geometry";
import { BarGlow, glowKernel, measureFill, measureKernel, plainColour, snapEdge, type GlowBar, type GlowKernel } from "./barGlow";
import { centreBox, drawGlowing, NATIVE_BLUR, openLayer, type Box, type Reach, type Surfaces } from "./glow";

/** The part of a 2D context the painters use; tests pass a recorder. */
export type Draw = Pick<CanvasRenderingContext2D,
  "save" | "restore" | "clearRect" | "translate" | "scale" | "beginPath" | "closePath" | "moveTo" | "lineTo" | "arc"
  | "rect" | "fill" | "stroke" | "fillRect" | "createLinearGradient" | "createRadialGradient" | "roundRect"
  | "fillStyle" | "strokeStyle" | "lineWidth" | "shadowColor" | "shadowBlur" | "globalAlpha" | "lineCap"
  | "globalCompositeOperation" | "lineJoin" | "setTransform" | "drawImage" | "shadowOffsetX" | "shadowOffsetY"
  | "getImageData" | "putImageData" | "createImageData">;

export interface PaintInput {
  preset: Preset;
  w: number;
  h: number;
  bands: ArrayLike<number>;
  waveform: ArrayLike<number>;
  energy: number;
  reaction: Reaction;
  colours: ColourSample;
  time: number;
  reduced: boolean;
  hollow: boolean;
}

/** What a paint tells the canvas attributes: the halo peak and the disc size in px. */
export interface PaintResult { haloPeak?: number; disc?: number }

/** Which drawing a style takes on the canvas. */
export function drawingOf(style: Preset["style"]): "centre" | "halo" | "bars" | "ambient" | "waveform" | "neon" {
  if (isCentreStyle(style)) return "centre";
  if (style === "halo") return "halo";
  if (style === "spectrum" || style === "mirrored" || style === "capsule" || style === "segmented") return "bars";
  if (style === "ambient" || style === "waveform") return style;
  return "neon";
}

const alphaHex = (v: number) => Math.round(Math.max(0, Math.min(255, v))).toString(16).padStart(2, "0");

function polyline(ctx: Draw, pts: ArrayLike<number>): void {
  ctx.beginPath();
  for (let i = 0; i + 1 < pts.length; i += 2) (i === 0 ? ctx.moveTo : ctx.lineTo).call(ctx, pts[i], pts[i + 1]);
}

/**
 * What a canvas painter keeps from frame to frame: the device-pixel box its last frame drew in (null: it may have
 * drawn anywhere) and the gradients it can use again. The page repaints whatever part of the canvas a frame touches,
 * so a frame clears and fades only where the drawing is.
 */
export interface CanvasMemo {
  box: Box | null;
  fill?: { key: string; style: CanvasGradient | string };
  hollow?: { key: string; style: CanvasGradient | string };
  /** The bars and lines of the last frame, refilled by the next instead of made anew. */
  bars?: Bar[];
  lines?: number[][];
  wave?: number[];
  fade?: { key: string; x: CanvasGradient; y: CanvasGradient };
  /** The bar glow's kernel for a blur (null: the canvas's shadow draws it), its buffers and its bars. */
  kernel?: { blur: number; k: GlowKernel | null };
  /** Where the canvas's fill lies a bar's cut edges (null: unknown, so the canvas fills them itself). */
  fillSnap?: { x: number; y: number } | null;
  fillBars?: GlowBar[];
  glow?: BarGlow;
  glowBars?: GlowBar[];
  /** The centrepiece's rows, refilled each frame. */
  centre?: CentreGeometry;
}

export const canvasMemo = (): CanvasMemo => ({ box: null });

/** The whole canvas in device pixels, sized as the painter sizes it. */
export function fullBox(w: number, h: number, ratio: number): Box {
  return { x: 0, y: 0, w: Math.max(1, Math.round(w * ratio)), h: Math.max(1, Math.round(h * ratio)) };
}

/** Clears a device-pixel box whatever the context's transform. */
function clearBox(ctx: Draw, box: Box): void {
  ctx.save();
  ctx.setTransform(1, 0, 0, 1, 0, 0);
  ctx.clearRect(box.x, box.y, box.w, box.h);
  ctx.restore();
}

/** Clears what `previous` holds outside `kept` (both device-pixel boxes): at most the four bands around their overlap. */
function clearOutside(ctx: Draw, previous: Box, kept: Box): void {
  const left = Math.max(previous.x, kept.x);
  const top = Math.max(previous.y, kept.y);
  const right = Math.min(previous.x + previous.w, kept.x + kept.w);
  const bottom = Math.min(previous.y + previous.h, kept.y + kept.h);
  if (right <= left || bottom <= top) {
    if (previous.w > 0 && previous.h > 0) clearBox(ctx, previous);
    return;
  }
  const bands: Box[] = [
    { x: previous.x, y: previous.y, w: previous.w, h: top - previous.y },
    { x: previous.x, y: bottom, w: previous.w, h: previous.y + previous.h - bottom },
    { x: previous.x, y: top, w: left - previous.x, h: bottom - top },
    { x: right, y: top, w: previous.x + previous.w - right, h: bottom - top },
  ];
  for (const band of bands) if (band.w > 0 && band.h > 0) clearBox(ctx, band);
}

/**
 * The device pixels a drawing inside [x0, x1] x [y0, y1] (CSS px, before the scale about the centre) can touch,
 * grown by `reach` device pixels, within the canvas.
 */
function contentBox(x0: number, x1: number, y0: number, y1: number, w: number, h: number, scale: number, reach: number,
  ratio: number): Box {
  const full = fullBox(w, h, ratio);
  if (!(x1 >= x0 && y1 >= y0)) return { x: 0, y: 0, w: 0, h: 0 };
  const sx = (v: number) => (w / 2 + (v - w / 2) * scale) * ratio;
  const sy = (v: number) => (h / 2 + (v - h / 2) * scale) * ratio;
  const left = Math.max(0, Math.floor(sx(x0) - reach));
  const top = Math.max(0, Math.floor(sy(y0) - reach));
  const right = Math.min(full.w, Math.ceil(sx(x1) + reach));
  const bottom = Math.min(full.h, Math.ceil(sy(y1) + reach));
  return { x: left, y: top, w: Math.max(0, right - left), h: Math.max(0, bottom - top) };
}

/**
 * The device pixels the bars can touch: their rectangles scaled about the centre, grown by the shadow's reach
 * (three sigmas of blur / 2, rounded up generously) and a pixel of smoothing, within the canvas.
 */
export function barsBox(list: readonly Bar[], w: number, h: number, scale: number, blur: number, ratio: number): Box {
  let x0 = Infinity; let x1 = -Infinity; let y0 = Infinity; let y1 = -Infinity;
  for (const b of list) {
    x0 = Math.min(x0, b.x); x1 = Math.max(x1, b.x + b.width);
    y0 = Math.min(y0, b.y); y1 = Math.max(y1, b.y + b.height);
  }
  return contentBox(x0, x1, y0, y1, w, h, scale, 2 * blur + 2, ratio);
}

/**
 * The device pixels a line through the points can touch: their extent scaled about the centre, grown by the
 * farthest a mitred join reaches (the default limit of 10 half line widths), the shadow's reach and a pixel.
 */
export function lineBox(pts: ArrayLike<number>, width: number, w: number, h: number, scale: number, blur: number,
  ratio: number): Box {
  let x0 = Infinity; let x1 = -Infinity; let y0 = Infinity; let y1 = -Infinity;
  for (let i = 0; i + 1 < pts.length; i += 2) {
    x0 = Math.min(x0, pts[i]); x1 = Math.max(x1, pts[i]);
    y0 = Math.min(y0, pts[i + 1]); y1 = Math.max(y1, pts[i + 1]);
  }
  return contentBox(x0, x1, y0, y1, w, h, scale, 5 * width * scale * ratio + 2 * blur + 2, ratio);
}

/** The fill of the classic styles: a left-to-right gradient, or the colour itself when both ends are one colour. */
function classicFill(ctx: Draw, w: number, from: string, to: string, memo?: CanvasMemo): CanvasGradient | string {
  return from === to ? from : leftToRight(ctx, w, from, to, memo, "fill");
}

/** A left-to-right gradient kept in the memo's slot, made again only when the width or its colours change. */
function leftToRight(ctx: Draw, w: number, from: string, to: string, memo: CanvasMemo | undefined, slot: "fill" | "hollow"): CanvasGradient {
  const key = `${w}:${from}:${to}`;
  const kept = memo?.[slot];
  if (kept?.key === key && typeof kept.style !== "string") return kept.style;
  const grad = ctx.createLinearGradient(0, 0, w, 0);
  grad.addColorStop(0, from);
  grad.addColorStop(1, to);
  if (memo) memo[slot] = { key, style: grad };
  return grad;
}

/**
 * Paints one frame; `surfaces` (scratch canvases) let the centrepieces composite their glow once, and `memo` lets
 * the bar styles clear and fade only the part of the canvas they draw in.
 */
export function paintCanvas(ctx: Draw, p: PaintInput, surfaces?: Surfaces, memo?: CanvasMemo): PaintResult {
  const { w, h, preset, colours } = p;
  const tuning = tuningOf(preset);
  const kind = drawingOf(preset.style);
  const second = mixHex(colours.color, colours.color2, colours.gradient);
  const ratio = surfaces?.ratio ?? 1;
  const full = fullBox(w, h, ratio);
  const previous = memo?.box ?? full;
  // The bars clear once they know where they draw.
  if (kind !== "bars") clearBox(ctx, previous);
  let drawn = full;
  let faded = false;
  ctx.save();
  if (kind !== "centre" && kind !== "halo") {
    ctx.translate(w / 2, h / 2);
    ctx.scale(tuning.scale, tuning.scale);
    ctx.translate(-w / 2, -h / 2);
  }
  const fill = classicFill(ctx, w, colours.color, second, memo);
  ctx.fillStyle = fill;
  ctx.strokeStyle = fill;
  ctx.shadowColor = colours.color;
  ctx.shadowBlur = preset.glow * 18;
  ctx.lineWidth = 1.5 * tuning.stroke;
  const t = p.reduced ? 0 : p.time;
  let result: PaintResult = {};

  if (kind === "centre") result = paintCentre(ctx, p, second, t, surfaces, memo);
  else if (kind === "halo") result = paintHalo(ctx, p, t, memo);
  else if (kind === "bars") {
    // One path and one fill: the canvas blurs a shadowed fill once, where a fill per bar blurs 48 times.
    const list = bars(p.bands, w, h, preset.intensity, preset.style === "mirrored", memo ? (memo.bars ??= []) : undefined);
    drawn = barsBox(list, w, h, tuning.scale, preset.glow * 18, ratio);
    const shape = (pen: Draw) => {
      pen.beginPath();
      for (const b of list) {
        if (preset.style === "capsule") pen.roundRect(b.x, b.y, b.width, b.height, Math.min(b.width / 2, b.height / 2));
        else if (preset.style === "segmented") for (const [y, hh] of segments(b, h)) pen.rect(b.x, y, b.width, hh);
        else pen.rect(b.x, b.y, b.width, b.height);
      }
      pen.fill();
    };
    // A glow from script replaces every pixel of its box, so only what the last frame drew outside it is cleared.
    // Bars in the glow's own colour go into its picture with the edge fade: one copy of pixels, where a fill and
    // four fades each cost the canvas about as much again.
    const whole = fill === colours.color;
    const scripted = barGlow(ctx, p, list, drawn, full, surfaces, memo, () => clearOutside(ctx, previous, drawn), whole);
    if (scripted) {
      faded = scripted === "whole";
      if (!faded) {
        ctx.shadowBlur = 0;
        shape(ctx);
      }
    } else {
      clearBox(ctx, previous);
      glowing(ctx, surfaces, drawn, p, fill, shape);
    }
  } else if (kind === "ambient") {
    const a = Math.min(1, Math.max(0, p.energy * preset.intensity));
    const g = ctx.createRadialGradient(w / 2, h / 2, 0, w / 2, h / 2, Math.max(w, h) / 2);
    g.addColorStop(0, colours.color + alphaHex(Math.round(a * 180)));
    g.addColorStop(0.5, second + alphaHex(Math.round(a * 80)));
    g.addColorStop(1, colours.color2 + "00");
    ctx.fillStyle = g;
    ctx.fillRect(0, 0, w, h);
  } else if (kind === "waveform") {
    const pts = waveLine(p.waveform, w, h, preset.intensity, memo ? (memo.wave ??= []) : undefined);
    drawn = lineBox(pts, 1.5 * tuning.stroke, w, h, tuning.scale, preset.glow * 18, ratio);
    glowing(ctx, surfaces, drawn, p, fill, (pen) => {
      polyline(pen, pts);
      pen.stroke();
    });
  } else {
    // The four lines go to a layer unshadowed and reach the canvas with one glow: a shadowed stroke each blurs four times.
    const blur = preset.glow * 18;
    const box = blur > 0 && surfaces ? { x: 0, y: 0, w: Math.max(1, Math.round(w * surfaces.ratio)), h: Math.max(1, Math.round(h * surfaces.ratio)) } : null;
    const layer = box && surfaces ? openLayer(surfaces, box) : null;
    const pen = layer ? layer.ctx : ctx;
    if (layer) {
      pen.translate(w / 2, h / 2);
      pen.scale(tuning.scale, tuning.scale);
      pen.translate(-w / 2, -h / 2);
      pen.strokeStyle = fill;
    }
    const lines = neonLines(p.bands, w, h, preset.intensity, t, memo ? (memo.lines ??= []) : undefined);
    for (let a = 0; a < lines.length; a += 1) {
      pen.globalAlpha = a === 0 ? 1 : 0.14;
      pen.lineWidth = a === 0 ? 1.5 * tuning.stroke : tuning.stroke;
      polyline(pen, lines[a]);
      pen.stroke();
    }
    pen.globalAlpha = 1;
    if (layer && box && surfaces) {
      pen.restore();
      drawGlowing(ctx, layer, surfaces, box, blur, colours.color);
    }
  }
  ctx.restore();
  if (kind !== "centre" && kind !== "halo" && !faded) edgeFade(ctx, w, h, FADE.x, FADE.y, ratio, drawn, memo);
  if (memo) memo.box = drawn;
  return result;
}

/**
 * Draws a classic shape under the preset's glow. A glow the canvas blurs slowly (under NATIVE_BLUR: tens of times
 * slower than a wider one) is drawn as the centrepieces' is: the shape on a layer the size of `box`, composited with
 * a glow made of copies; any other on the canvas with its own shadow, already set.
 */
function glowing(ctx: Draw, surfaces: Surfaces | undefined, box: Box, p: PaintInput, fill: CanvasGradient | string,
  shape: (pen: Draw) => void): void {
  const blur = p.preset.glow * 18;
  const layer = blur > 0 && blur < NATIVE_BLUR && surfaces && box.w > 0 && box.h > 0 ? openLayer(surfaces, box) : null;
  if (!layer || !surfaces) {
    shape(ctx);
    return;
  }
  const { scale, stroke } = tuningOf(p.preset);
  const pen = layer.ctx;
  pen.translate(p.w / 2, p.h / 2);
  pen.scale(scale, scale);
  pen.translate(-p.w / 2, -p.h / 2);
  pen.fillStyle = fill;
  pen.strokeStyle = fill;
  pen.lineWidth = 1.5 * stroke;
  shape(pen);
  pen.restore();
  drawGlowing(ctx, layer, surfaces, box, blur, p.colours.color);
}

/**
 * Puts the glow of square-cornered bars into the box from script (see barGlow), before they are filled unshadowed;
 * with `whole` (bars in the glow's colour) the bars and the edge fade too where the canvas's fill can be matched.
 * Answers what it put ("whole" or "glow"), or null when the canvas's own shadow has to draw the glow: rounded
 * bars, no glow, or no buffers to work in.
 */
function barGlow(ctx: Draw, p: PaintInput, list: readonly Bar[], box: Box, full: Box, surfaces: Surfaces | undefined,
  memo: CanvasMemo | undefined, before: () => void, whole: boolean): "whole" | "glow" | null {
  const blur = p.preset.glow * 18;
  if (!memo || !surfaces || !(blur > 0) || p.preset.style === "capsule" || !plainColour(p.colours.color)) return null;
  if (memo.kernel?.blur !== blur) {
    const probe = () => {
      const n = 2 * (Math.ceil(2 * blur) + 2) + 1;
      const surface = surfaces.get(3, n, n);
      return surface ? measureKernel(surface, blur) : null;
    };
    memo.kernel = { blur, k: glowKernel(blur, probe) };
  }
  const k = memo.kernel.k;
  if (!k) return null;
  const { w, h } = p;
  const { scale } = tuningOf(p.preset);
  const ratio = surfaces.ratio;
  const sx = (v: number) => (w / 2 + (v - w / 2) * scale) * ratio;
  const sy = (v: number) => (h / 2 + (v - h / 2) * scale) * ratio;
  const edges = (into: GlowBar[], snap: { x: number; y: number }) => {
    into.length = list.length;
    list.forEach((b, i) => {
      const bar = (into[i] ??= { x0: 0, x1: 0, spans: [] });
      bar.x0 = snapEdge(sx(b.x), snap.x);
      bar.x1 = snapEdge(sx(b.x + b.width), snap.x);
      bar.spans.length = 0;
      if (p.preset.style === "segmented") for (const [y, hh] of segments(b, h)) bar.spans.push(snapEdge(sy(y), snap.y), snapEdge(sy(y + hh), snap.y));
      else bar.spans.push(snapEdge(sy(b.y), snap.y), snapEdge(sy(b.y + b.height), snap.y));
    });
    return into;
  };
  const out = edges((memo.glowBars ??= []), k.snap);
  if (whole && memo.fillSnap === undefined) {
    const surface = surfaces.get(3, 3, 3);
    memo.fillSnap = surface ? measureFill(surface) : null;
  }
  const fill = whole && memo.fillSnap ? edges((memo.fillBars ??= []), memo.fillSnap) : null;
  const painted = (memo.glow ??= new BarGlow()).paint(ctx, full.w, full.h, box, out, k, p.colours.color, before,
    fill ? { fill, fade: FADE } : undefined);
  return !painted ? null : fill ? "whole" : "glow";
}

/** How far the classic styles' edge fade reaches in from the sides and from the top and bottom. */
const FADE = { x: 0.08, y: 0.12 };

/** A strip along an edge that a fade darkens, in device pixels, with the mask it takes. */
export interface FadeStrip extends Box { mask: "x" | "y" }

/** The strips a fade darkens, cut to a box: the left and right ones (mask "x"), then the top and bottom ones. */
export function fadeStrips(full: Box, fx: number, fy: number, box: Box): FadeStrip[] {
  // Rounded outwards: beyond the fade's inner edge its mask is fully open, so taking a pixel more changes nothing.
  const left = Math.ceil(fx * full.w);
  const right = Math.floor((1 - fx) * full.w);
  const top = Math.ceil(fy * full.h);
  const bottom = Math.floor((1 - fy) * full.h);
  const out: FadeStrip[] = [];
  const cut = (mask: FadeStrip["mask"], x0: number, y0: number, x1: number, y1: number) => {
    const l = Math.max(x0, box.x); const t = Math.max(y0, box.y);
    const r = Math.min(x1, box.x + box.w); const b = Math.min(y1, box.y + box.h);
    if (r > l && b > t) out.push({ x: l, y: t, w: r - l, h: b - t, mask });
  };
  cut("x", 0, 0, left, full.h);
  cut("x", right, 0, full.w, full.h);
  cut("y", 0, 0, full.w, top);
  cut("y", 0, bottom, full.w, full.h);
  return out;
}

/**
 * Fades the drawing out towards the edges: transparent at the border, untouched from fx of the width and fy of the
 * height inwards. Only the edge strips are darkened (destination-out of the inverse masks), and only within `box`,
 * where the drawing is; the horizontal strips go first, so the corners get both masks as before.
 */
export function edgeFade(ctx: Draw, w: number, h: number, fx: number, fy: number, ratio = 1, box?: Box, memo?: CanvasMemo): void {
  const full = fullBox(w, h, ratio);
  const strips = fadeStrips(full, fx, fy, box ?? full);
  if (strips.length === 0) return;
  const key = `${full.w}x${full.h}:${fx}:${fy}`;
  let masks = memo?.fade?.key === key ? memo.fade : undefined;
  if (!masks) {
    const x = ctx.createLinearGradient(0, 0, full.w, 0);
    x.addColorStop(0, "#000"); x.addColorStop(fx, "rgba(0,0,0,0)"); x.addColorStop(1 - fx, "rgba(0,0,0,0)"); x.addColorStop(1, "#000");
    const y = ctx.createLinearGradient(0, 0, 0, full.h);
    y.addColorStop(0, "#000"); y.addColorStop(fy, "rgba(0,0,0,0)"); y.addColorStop(1 - fy, "rgba(0,0,0,0)"); y.addColorStop(1, "#000");
    masks = { key, x, y };
    if (memo) memo.fade = masks;
  }
  ctx.save();
  ctx.setTransform(1, 0, 0, 1, 0, 0);
  ctx.globalCompositeOperation = "destination-out";
  ctx.globalAlpha = 1;
  ctx.shadowBlur = 0;
  for (const strip of strips) {
    ctx.fillStyle = strip.mask === "x" ? masks.x : masks.y;
    ctx.fillRect(strip.x, strip.y, strip.w, strip.h);
  }
  ctx.restore();
}

function paintParticles(ctx: Draw, p: PaintInput, keep: number, t: number): void {
  const s = Math.min(p.w, p.h);
  const list = particles(haloOf(p.preset).particles, p.reaction.energy, p.reaction.pulse, t, p.w / Math.max(1, p.h));
  ctx.save();
  ctx.shadowBlur = 0;
  ctx.fillStyle = p.colours.color;
  for (const q of list) {
    const x = p.w / 2 + (q.x * p.w) / 2;
    const y = p.h / 2 + (q.y * p.h) / 2;
    if (Math.hypot(x - p.w / 2, y - p.h / 2) < keep + 0.07 * s) continue;
    ctx.globalAlpha = Math.min(1, q.alpha);
    ctx.beginPath();
    ctx.arc(x, y, q.size, 0, 2 * Math.PI);
    ctx.fill();
  }
  ctx.restore();
}

function paintCentre(ctx: Draw, p: PaintInput, second: string, t: number, surfaces?: Surfaces, memo?: CanvasMemo): PaintResult {
  const { w, h, preset, colours } = p;
  const tuning = tuningOf(preset);
  const style = preset.style as Parameters<typeof centreGeometry>[1]["style"];
  const s = Math.min(w, h);
  const g = centreGeometry(p.bands, {
    style, intensity: preset.intensity, scale: tuning.scale, stroke: tuning.stroke, flare: haloOf(preset).flare,
    energy: p.reaction.energy, bass: p.reaction.bass, pulse: p.reaction.pulse, time: t, reduced: p.reduced,
  }, memo?.centre);
  if (memo) memo.centre = g;
  const R = g.center * s;
  const square = squareCentre(style);
  paintParticles(ctx, p, R * (square ? 1.42 : 1), t);
  const cx = w / 2;
  const cy = h / 2;
  const glow = preset.glow * s * 0.015;
  const box = glow > 0 && surfaces ? centreBox(w, h, surfaces.ratio, centreReach(style, g.rows, R, s, tuning.stroke, glow, surfaces.ratio)) : null;
  const layer = box && surfaces ? openLayer(surfaces, box) : null;
  // The strokes go to the layer unshadowed, or straight to the canvas each with its own shadow.
  const pen = layer ? layer.ctx : ctx;
  pen.lineCap = "round";
  if (!layer) pen.shadowBlur = glow;
  if (style === "orbit") {
    pen.lineWidth = Math.max(1, 0.0046 * s * tuning.stroke);
    for (let f = 0; f < 96; f += 1) {
      const a = (2 * Math.PI * (f + 0.5)) / 96;
      const out = readRow(g.rows[0], a / (2 * Math.PI), true) * s;
      pen.strokeStyle = mixHex(colours.color, second, 0.5 + 0.5 * Math.sin(a + t * 0.00008));
      pen.beginPath();
      pen.moveTo(cx + Math.cos(a) * (R + 0.018 * s), cy + Math.sin(a) * (R + 0.018 * s));
      pen.lineTo(cx + Math.cos(a) * out, cy + Math.sin(a) * out);
      pen.stroke();
    }
    ring(pen, cx, cy, R + 0.006 * s, colours.color, 0.42, Math.max(0.5, 0.0013 * s * tuning.stroke));
    ring(pen, cx, cy, R + 0.135 * s, second, 0.1, 0.6);
  } else if (style === "stereo-bloom") {
    pen.lineWidth = Math.max(0.6, 0.0021 * s * tuning.stroke);
    const from = R + 0.018 * s;
    const len = Math.max(0.04 * s, s / 2 - 0.045 * s - from);
    for (let d = 4; d >= 0; d -= 1) {
      pen.strokeStyle = mixHex(colours.color, second, d / 4);
      pen.globalAlpha = 0.45 + 0.1 * d;
      for (const sx of [-1, 1]) for (const sy of [-1, 1]) {
        pen.beginPath();
        for (let f = 0; f < 256; f += 1) {
          const x = cx + sx * (from + (f / 255) * len);
          const y = cy + sy * g.rows[d][f] * s;
          if (f === 0) pen.moveTo(x, y); else pen.lineTo(x, y);
        }
        pen.stroke();
      }
    }
  } else {
    const silk = style === "silk";
    const outline = (d: number) => {
      for (let k = 0; k <= 512; k += 1) {
        const a = (2 * Math.PI * k) / 512;
        const r = readRow(g.rows[d], k / 512, true) * s;
        if (k === 0) pen.moveTo(cx + Math.cos(a) * r, cy + Math.sin(a) * r); else pen.lineTo(cx + Math.cos(a) * r, cy + Math.sin(a) * r);
      }
      pen.closePath();
    };
    if (silk) {
      for (let d = 4; d >= 1; d -= 1) {
        pen.fillStyle = mixHex(colours.color, second, d / 4);
        pen.globalAlpha = 0.045 + 0.008 * d;
        pen.beginPath();
        outline(d);
        outline(d - 1);
        pen.fill("evenodd");
      }
    }
    pen.lineWidth = Math.max(0.6, 0.0038 * s * tuning.stroke * (silk ? 0.65 : 1));
    for (let d = 4; d >= 0; d -= 1) {
      pen.strokeStyle = mixHex(colours.color, second, d / 4);
      pen.globalAlpha = silk ? 0.38 + 0.12 * d : 0.85 - 0.12 * d;
      pen.beginPath();
      outline(d);
      pen.stroke();
    }
  }
  pen.globalAlpha = 1;
  if (layer && box && surfaces) {
    pen.restore();
    drawGlowing(ctx, layer, surfaces, box, glow, colours.color);
  }
  cutCentre(ctx, cx, cy, R, square);
  return { disc: 2 * R, haloPeak: peak(g.rows[0]) };
}

/**
 * How far a centrepiece's strokes reach from the centre (CSS px, across and down) and the margin around them
 * (device px: half the widest line and the glow's three sigmas), so its glow layer holds the drawing and no more.
 */
export function centreReach(style: Preset["style"], rows: ReadonlyArray<ArrayLike<number>>, R: number, s: number,
  stroke: number, glow: number, ratio: number): Reach {
  let far = 0;
  for (const row of style === "orbit" ? rows.slice(0, 1) : rows) far = Math.max(far, peak(row));
  far *= s;
  let across = far;
  let line = Math.max(0.6, 0.0038 * s * stroke);
  if (style === "orbit") {
    far = Math.max(far, R + 0.135 * s);
    across = far;
    line = Math.max(1, 0.0046 * s * stroke);
  } else if (style === "stereo-bloom") {
    const from = R + 0.018 * s;
    across = from + Math.max(0.04 * s, s / 2 - 0.045 * s - from);
    line = Math.max(0.6, 0.0021 * s * stroke);
  }
  return { x: across, y: far, margin: (line / 2) * ratio + Math.ceil(1.5 * glow) + 2 };
}

function ring(ctx: Draw, cx: number, cy: number, r: number, colour: string, alpha: number, width: number): void {
  ctx.strokeStyle = colour;
  ctx.globalAlpha = alpha;
  ctx.lineWidth = width;
  ctx.beginPath();
  ctx.arc(cx, cy, r, 0, 2 * Math.PI);
  ctx.stroke();
  ctx.globalAlpha = 1;
}

function cutCentre(ctx: Draw, cx: number, cy: number, R: number, square: boolean): void {
  ctx.save();
  ctx.globalCompositeOperation = "destination-out";
  ctx.shadowBlur = 0;
  ctx.fillStyle = "#000";
  ctx.beginPath();
  if (square) ctx.roundRect(cx - R, cy - R, 2 * R, 2 * R, 0.18 * R);
  else ctx.arc(cx, cy, R, 0, 2 * Math.PI);
  ctx.fill();
  ctx.restore();
}

const peak = (row: ArrayLike<number>) => {
  let m = 0;
  for (let i = 0; i < row.length; i += 1) m = Math.max(m, row[i]);
  return m;
};

/** The colour of rim layer m (4 outermost .. 0). */
export function rimColour(rainbow: boolean, m: number, color: string, color2: string): string {
  return rainbow ? hsvHex(58 * m + 225, 85, 95) : mixHex(color, color2, m / 4);
}

function paintHalo(ctx: Draw, p: PaintInput, t: number, memo?: CanvasMemo): PaintResult {
  const { w, h, preset, colours } = p;
  const tuning = tuningOf(preset);
  const halo = haloOf(preset);
  const s = Math.min(w, h);
  const { radii, disc } = haloRing(p.bands, {
    intensity: preset.intensity, scale: tuning.scale, stroke: tuning.stroke, flare: halo.flare,
    energy: p.reaction.energy, bass: p.reaction.bass, pulse: p.reaction.pulse,
  });
  const D = disc * s;
  paintParticles(ctx, p, D, t);
  const cx = w / 2;
  const cy = h / 2;
  const turn = (tuning.rotation / 360);
  const shape = (push: number) => {
    ctx.beginPath();
    for (let k = 0; k <= 512; k += 1) {
      const a = (2 * Math.PI * k) / 512;
      const r = (readRow(radii, k / 512 + turn, true) + push) * s;
      if (k === 0) ctx.moveTo(cx + Math.cos(a) * r, cy + Math.sin(a) * r); else ctx.lineTo(cx + Math.cos(a) * r, cy + Math.sin(a) * r);
    }
    ctx.closePath();
  };
  const rainbow = halo.rim === "rainbow" && !p.hollow;
  for (let m = 4; m >= 0; m -= 1) {
    ctx.fillStyle = rimColour(rainbow, m, colours.color, colours.color2);
    ctx.shadowBlur = m === 4 ? Math.min(preset.glow * 22, 0.025 * s) : 0;
    shape(m * 0.0035 * tuning.stroke * (1 + 0.4 * p.reaction.pulse));
    ctx.fill();
  }
  ctx.fillStyle = p.hollow ? leftToRight(ctx, w, colours.color, mixHex(colours.color, colours.color2, colours.gradient), memo, "hollow") : "#f4f5fa";
  shape(0);
  ctx.fill();
  ctx.save();
  ctx.shadowBlur = 0;
  if (p.hollow) ctx.globalCompositeOperation = "destination-out";
  ctx.fillStyle = "#101217";
  ctx.beginPath();
  ctx.arc(cx, cy, D, 0, 2 * Math.PI);
  ctx.fill();
  ctx.restore();
  return { disc: 2 * D, haloPeak: peak(radii) };
}
