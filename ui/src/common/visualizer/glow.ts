// The glow under a centrepiece's strokes. The strokes are drawn once into a
// layer around the centre and composited with one glow, not a shadow per
// stroke: WebKit's canvas blurs each shadowed stroke on its own, and blurs
// under 4 px (the ones a small canvas gets) take it about twenty times longer
// per pixel than wider ones, far past a frame's budget. Those it builds from
// shifted, weighted copies of the layer instead: the same Gaussian.
import type { Draw } from "./canvas";

/** A scratch canvas: its context and what drawImage reads from it. */
export interface Surface { ctx: Draw; source: CanvasImageSource }

/** Scratch canvases of the painter, made once and resized: `get(i, w, h)`; null when none can be had. */
export interface Surfaces { ratio: number; get(index: number, width: number, height: number): Surface | null }

export interface Box { x: number; y: number; w: number; h: number }

/** From this shadow blur up WebKit's own blur is the quick one. */
export const NATIVE_BLUR = 4;

/** What the centrepieces can reach from the centre, as a fraction of the shorter side (glow included). */
export const CENTRE_REACH = 0.55;

/** How far a drawing reaches from the centre, across and down (CSS px), and a margin around it (device px). */
export interface Reach { x: number; y: number; margin: number }

/**
 * The box around the centre that holds a centrepiece, in canvas pixels: what it reaches this frame when that is
 * known (the glow is worked on every pixel of the box, and a quiet one reaches half as far), else the most any can.
 */
export function centreBox(w: number, h: number, ratio: number, reach?: Reach): Box {
  const most = CENTRE_REACH * Math.min(w, h);
  const rx = reach ? reach.x : most;
  const ry = reach ? reach.y : most;
  const m = reach ? reach.margin : 0;
  const x0 = Math.max(0, Math.floor((w / 2 - rx) * ratio - m));
  const y0 = Math.max(0, Math.floor((h / 2 - ry) * ratio - m));
  const x1 = Math.min(Math.round(w * ratio), Math.ceil((w / 2 + rx) * ratio + m));
  const y1 = Math.min(Math.round(h * ratio), Math.ceil((h / 2 + ry) * ratio + m));
  return { x: x0, y: y0, w: Math.max(1, x1 - x0), h: Math.max(1, y1 - y0) };
}

/** Taps of a Gaussian of the shadow blur's sigma (blur / 2) out to three sigmas, summing to 1. */
export function gaussianTaps(blur: number): number[] {
  const sigma = Math.max(1e-3, blur / 2);
  const r = Math.max(1, Math.ceil(3 * sigma));
  const taps: number[] = [];
  for (let i = -r; i <= r; i += 1) taps.push(Math.exp(-(i * i) / (2 * sigma * sigma)));
  const sum = taps.reduce((a, b) => a + b, 0);
  return taps.map((v) => v / sum);
}

/** A layer for the strokes: the box's size, cleared, drawing in CSS pixels. Close it with restore(). */
export function openLayer(surfaces: Surfaces, box: Box): Surface | null {
  const layer = surfaces.get(0, box.w, box.h);
  if (!layer) return null;
  const pen = layer.ctx;
  pen.save();
  pen.setTransform(1, 0, 0, 1, 0, 0);
  pen.clearRect(0, 0, box.w, box.h);
  pen.restore();
  pen.save();
  pen.setTransform(surfaces.ratio, 0, 0, surfaces.ratio, -box.x, -box.y);
  pen.shadowBlur = 0;
  return layer;
}

/** Sums shifted copies of `from` into `to`, each weighted by its tap, along x or y. */
function pass(from: CanvasImageSource, to: Draw, box: Box, taps: number[], horizontal: boolean): void {
  const r = (taps.length - 1) / 2;
  to.save();
  to.setTransform(1, 0, 0, 1, 0, 0);
  to.clearRect(0, 0, box.w, box.h);
  to.globalCompositeOperation = "lighter";
  taps.forEach((weight, k) => {
    to.globalAlpha = weight;
    to.drawImage(from, horizontal ? k - r : 0, horizontal ? 0 : k - r);
  });
  to.restore();
}

/** Composites the layer onto the canvas at the box, over a glow of the colour and shadow blur. */
export function drawGlowing(ctx: Draw, layer: Surface, surfaces: Surfaces, box: Box, blur: number, colour: string): void {
  const across = blur < NATIVE_BLUR ? surfaces.get(1, box.w, box.h) : null;
  const down = across ? surfaces.get(2, box.w, box.h) : null;
  ctx.save();
  ctx.setTransform(1, 0, 0, 1, 0, 0);
  ctx.globalAlpha = 1;
  ctx.globalCompositeOperation = "source-over";
  if (across && down) {
    const taps = gaussianTaps(blur);
    pass(layer.source, across.ctx, box, taps, true);
    pass(across.source, down.ctx, box, taps, false);
    down.ctx.save();
    down.ctx.setTransform(1, 0, 0, 1, 0, 0);
    down.ctx.globalCompositeOperation = "source-in";
    down.ctx.fillStyle = colour;
    down.ctx.fillRect(0, 0, box.w, box.h);
    down.ctx.restore();
    ctx.shadowBlur = 0;
    ctx.drawImage(down.source, box.x, box.y);
  } else {
    ctx.shadowColor = colour;
    ctx.shadowBlur = blur;
  }
  ctx.drawImage(layer.source, box.x, box.y);
  ctx.restore();
}
