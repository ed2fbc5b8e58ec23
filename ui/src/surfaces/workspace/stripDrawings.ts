// The sidebar strips drawn on a canvas: the same pieces, places and pulses as
// the SVG drawings they replace, in the viewBox's units. Where the strip holds
// nothing else, a drawing takes in the strip's opacity of 0.8 itself, so no
// layer is blended for the whole strip at each step.
import { cubicBezier } from "../../common/motion/follow";
import { DECOR_FPS, pulseAt, type Pulse } from "../../common/motion/stepped";
import type { ThemeId } from "../../common/theme";
import type { StripDrawing } from "./stripCanvas";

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

const range = (n: number) => Array.from({ length: n }, (_, i) => i);

/** Piece `i`'s opacity, `time` ms into the pulse, which takes the place of its opacity at rest (`rest`). */
const pulsed = (time: number | null, i: number, rest: number) =>
  (time === null ? rest : pulseAt(STRIP_PULSE, time + LAG_MS * i));

/** Default: ten wave lines, each "M0 y C50 y-12 70 y+12 100 y S150 y-12 200 y", thin lines that pulse. */
const waves: StripDrawing = {
  fps: PULSE_STRIP_FPS,
  draw(ctx, time, ink) {
    ctx.strokeStyle = ink;
    ctx.lineWidth = 1.2;
    for (const i of range(10)) {
      const y = 24 + i * 8;
      ctx.globalAlpha = pulsed(time, i, LINE_OPACITY) * STRIP_OPACITY;
      ctx.beginPath();
      ctx.moveTo(0, y);
      ctx.bezierCurveTo(50, y - 12, 70, y + 12, 100, y);
      // The S command's first control point mirrors the last one through the joint.
      ctx.bezierCurveTo(130, y - 12, 150, y - 12, 200, y);
      ctx.stroke();
    }
  },
};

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
const keys: StripDrawing = {
  fps: PULSE_STRIP_FPS,
  draw(ctx, time, ink) {
    ctx.fillStyle = ink;
    for (const i of range(22)) {
      ctx.globalAlpha = 0.3 * pulsed(time, i, 1) * STRIP_OPACITY;
      ctx.beginPath();
      roundedRect(ctx, 4 + i * 8.8, 44, 7, 32, 1.5);
      ctx.fill();
    }
  },
};

let scratch: HTMLCanvasElement | null = null;

/** Draws a piece whose opacity is that of a layer (its fill and stroke blended once, together). */
function inLayer(ctx: CanvasRenderingContext2D, opacity: number, draw: (layer: CanvasRenderingContext2D) => void) {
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
  ctx.setTransform(1, 0, 0, 1, 0, 0);
  ctx.globalAlpha = opacity;
  ctx.drawImage(scratch, 0, 0);
  ctx.restore();
}

/** Where a looping animation of `period` ms is, 0 to 1, for piece `i` at `time`. */
const loop = (time: number, i: number, period: number) => ((((time + LAG_MS * i) % period) + period) % period) / period;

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
  draw(ctx, time, ink) {
    for (const i of range(9)) {
      const { dy, opacity } = time === null ? { dy: 0, opacity: 1 } : rise(time, i);
      inLayer(ctx, opacity, (layer) => {
        layer.beginPath();
        layer.arc(18 + i * 20, 118 + dy, 3 + (i % 3) * 2, 0, 2 * Math.PI);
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

/** The themes whose strip is drawn on a canvas. */
export const STRIP_DRAWINGS: Partial<Record<ThemeId, StripDrawing>> = {
  modern: waves,
  retro: keys,
  aero: bubbles,
};
