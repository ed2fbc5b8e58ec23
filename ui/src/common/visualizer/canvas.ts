// The 2D canvas painter of the classic, halo and centrepiece styles.
import { haloOf, tuningOf, type Preset } from "../presets";
import { hsvHex, mixHex, type ColourSample, type Reaction } from "../reaction";
import {
  bars, centreGeometry, haloRing, isCentreStyle, neonLines, particles, readRow, segments, squareCentre, waveLine,
} from "./geometry";
import { centreBox, drawGlowing, openLayer, type Surfaces } from "./glow";

/** The part of a 2D context the painters use; tests pass a recorder. */
export type Draw = Pick<CanvasRenderingContext2D,
  "save" | "restore" | "clearRect" | "translate" | "scale" | "beginPath" | "closePath" | "moveTo" | "lineTo" | "arc"
  | "rect" | "fill" | "stroke" | "fillRect" | "createLinearGradient" | "createRadialGradient" | "roundRect"
  | "fillStyle" | "strokeStyle" | "lineWidth" | "shadowColor" | "shadowBlur" | "globalAlpha" | "lineCap"
  | "globalCompositeOperation" | "lineJoin" | "setTransform" | "drawImage">;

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

/** Paints one frame; `surfaces` (scratch canvases) let the centrepieces composite their glow once. */
export function paintCanvas(ctx: Draw, p: PaintInput, surfaces?: Surfaces): PaintResult {
  const { w, h, preset, colours } = p;
  const tuning = tuningOf(preset);
  const kind = drawingOf(preset.style);
  const second = mixHex(colours.color, colours.color2, colours.gradient);
  ctx.clearRect(0, 0, w, h);
  ctx.save();
  if (kind !== "centre" && kind !== "halo") {
    ctx.translate(w / 2, h / 2);
    ctx.scale(tuning.scale, tuning.scale);
    ctx.translate(-w / 2, -h / 2);
  }
  const grad = ctx.createLinearGradient(0, 0, w, 0);
  grad.addColorStop(0, colours.color);
  grad.addColorStop(1, second);
  ctx.fillStyle = grad;
  ctx.strokeStyle = grad;
  ctx.shadowColor = colours.color;
  ctx.shadowBlur = preset.glow * 18;
  ctx.lineWidth = 1.5 * tuning.stroke;
  const t = p.reduced ? 0 : p.time;
  let result: PaintResult = {};

  if (kind === "centre") result = paintCentre(ctx, p, second, t, surfaces);
  else if (kind === "halo") result = paintHalo(ctx, p, t);
  else if (kind === "bars") {
    // One path and one fill: the canvas blurs a shadowed fill once, where a fill per bar blurs 48 times.
    ctx.beginPath();
    for (const b of bars(p.bands, w, h, preset.intensity, preset.style === "mirrored")) {
      if (preset.style === "capsule") ctx.roundRect(b.x, b.y, b.width, b.height, Math.min(b.width / 2, b.height / 2));
      else if (preset.style === "segmented") for (const [y, hh] of segments(b, h)) ctx.rect(b.x, y, b.width, hh);
      else ctx.rect(b.x, b.y, b.width, b.height);
    }
    ctx.fill();
  } else if (kind === "ambient") {
    const a = Math.min(1, Math.max(0, p.energy * preset.intensity));
    const g = ctx.createRadialGradient(w / 2, h / 2, 0, w / 2, h / 2, Math.max(w, h) / 2);
    g.addColorStop(0, colours.color + alphaHex(Math.round(a * 180)));
    g.addColorStop(0.5, second + alphaHex(Math.round(a * 80)));
    g.addColorStop(1, colours.color2 + "00");
    ctx.fillStyle = g;
    ctx.fillRect(0, 0, w, h);
  } else if (kind === "waveform") {
    polyline(ctx, waveLine(p.waveform, w, h, preset.intensity));
    ctx.stroke();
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
      pen.strokeStyle = grad;
    }
    neonLines(p.bands, w, h, preset.intensity, t).forEach((line, a) => {
      pen.globalAlpha = a === 0 ? 1 : 0.14;
      pen.lineWidth = a === 0 ? 1.5 * tuning.stroke : tuning.stroke;
      polyline(pen, line);
      pen.stroke();
    });
    pen.globalAlpha = 1;
    if (layer && box && surfaces) {
      pen.restore();
      drawGlowing(ctx, layer, surfaces, box, blur, colours.color);
    }
  }
  ctx.restore();
  if (kind !== "centre" && kind !== "halo") edgeFade(ctx, w, h, 0.08, 0.12);
  return result;
}

/** Keeps the drawing through a horizontal and a vertical fade mask. */
export function edgeFade(ctx: Draw, w: number, h: number, fx: number, fy: number): void {
  ctx.save();
  ctx.globalCompositeOperation = "destination-in";
  ctx.shadowBlur = 0;
  const gx = ctx.createLinearGradient(0, 0, w, 0);
  gx.addColorStop(0, "rgba(0,0,0,0)"); gx.addColorStop(fx, "#000"); gx.addColorStop(1 - fx, "#000"); gx.addColorStop(1, "rgba(0,0,0,0)");
  ctx.fillStyle = gx;
  ctx.fillRect(0, 0, w, h);
  const gy = ctx.createLinearGradient(0, 0, 0, h);
  gy.addColorStop(0, "rgba(0,0,0,0)"); gy.addColorStop(fy, "#000"); gy.addColorStop(1 - fy, "#000"); gy.addColorStop(1, "rgba(0,0,0,0)");
  ctx.fillStyle = gy;
  ctx.fillRect(0, 0, w, h);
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

function paintCentre(ctx: Draw, p: PaintInput, second: string, t: number, surfaces?: Surfaces): PaintResult {
  const { w, h, preset, colours } = p;
  const tuning = tuningOf(preset);
  const style = preset.style as Parameters<typeof centreGeometry>[1]["style"];
  const s = Math.min(w, h);
  const g = centreGeometry(p.bands, {
    style, intensity: preset.intensity, scale: tuning.scale, stroke: tuning.stroke, flare: haloOf(preset).flare,
    energy: p.reaction.energy, bass: p.reaction.bass, pulse: p.reaction.pulse, time: t, reduced: p.reduced,
  });
  const R = g.center * s;
  const square = squareCentre(style);
  paintParticles(ctx, p, R * (square ? 1.42 : 1), t);
  const cx = w / 2;
  const cy = h / 2;
  const glow = preset.glow * s * 0.015;
  const box = glow > 0 && surfaces ? centreBox(w, h, surfaces.ratio) : null;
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

function paintHalo(ctx: Draw, p: PaintInput, t: number): PaintResult {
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
  const grad = ctx.createLinearGradient(0, 0, w, 0);
  grad.addColorStop(0, colours.color);
  grad.addColorStop(1, mixHex(colours.color, colours.color2, colours.gradient));
  ctx.fillStyle = p.hollow ? grad : "#f4f5fa";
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
