// Soft drop shadows drawn once, for boxes that sit beside a live drawing: a
// blurred box-shadow is blurred again by the page at every repaint that
// touches it (without a GPU, every frame of the visualizer next to the home
// cover). Shown as a nine-slice border image, the picture stretches along the
// edges where the shadow does not change.
import { coverage, encodePng, roundedRect } from "./raster.mjs";

/**
 * The box-shadow `0 {dy}px {blur}px rgba({rgb},{alpha})` (black without `rgb`) of a box with corner radius `radius`,
 * cut out where the box itself lies (a box-shadow never shows under its box) and where an opaque shadow `0 {solid}px 0`
 * listed above it lies. The box's left edge is `reach` px from the picture's left and its top `reach - dy` px from the
 * top; each side's slice (`slice`) holds every change along that side.
 */
export function drawDropShadow(shadow) {
  const { side, rgba } = shadowPixels(shadow);
  return encodePng(side, side, rgba);
}

/**
 * The picture's pixels (RGBA, not premultiplied). A shadow with `highlight` also draws the inset box-shadow
 * `0 {highlight.dy}px 0` in that colour (at `highlight.alpha`, default 1) inside the box's top edge, over which the soft shadow lies: drawn by the page,
 * an inset shadow is clipped to the box and filled round its hole again under every repaint of the box.
 */
export function shadowPixels(shadow) {
  const { side, alpha } = shadowAlpha(shadow);
  const soft = shadow.rgb ?? [0, 0, 0];
  const { highlight } = shadow;
  const at = boxCoverage(shadow, side);
  const rgba = Buffer.alloc(side * side * 4);
  for (let y = 0; y < side; y++) {
    for (let x = 0; x < side; x++) {
      const i = y * side + x;
      // The highlight: inside the box, outside the box moved down (premultiplied), then the soft shadow over it.
      const lit = highlight ? at(x, y, 0) * (1 - at(x, y, highlight.dy)) * (highlight.alpha ?? 1) : 0;
      const a = alpha[i] / 255;
      const out = a + lit * (1 - a);
      const rgb = out > 0 ? soft.map((v, k) => Math.round((v * a + (highlight?.rgb[k] ?? 0) * lit * (1 - a)) / out)) : soft;
      rgba.set([...rgb, Math.round(255 * out)], i * 4);
    }
  }
  return { side, rgba };
}

/** The box's coverage at a pixel centre of the picture (of `side`), its top `down` px below where it lies. */
function boxCoverage({ dy, radius, reach }, side) {
  const box = side - 2 * reach;
  return (x, y, down) => coverage(roundedRect(x + 0.5, y + 0.5, reach + box / 2, reach - dy + down + box / 2, box / 2, box / 2, radius));
}

/** The shadow's alpha (a square of `side`, rows from the top; the colour is black). */
export function shadowAlpha({ dy, blur, alpha, radius, reach, solid = 0 }) {
  const side = 2 * slice({ radius, reach }) + 8; // a few stretchable pixels in the middle
  const at = boxCoverage({ dy, radius, reach }, side);
  // The shadow's shape is the box moved down by dy.
  const shape = blurred((x, y) => at(x, y, dy), side, blur / 2);
  const out = new Uint8Array(side * side);
  for (let y = 0; y < side; y++) {
    for (let x = 0; x < side; x++) {
      const under = Math.max(at(x, y, 0), at(x, y, solid));
      out[y * side + x] = Math.round(255 * alpha * shape[y * side + x] * (1 - under));
    }
  }
  return { side, alpha: out };
}

/**
 * `shape(x, y)` (coverage at the pixel x, y of a square of `side`) blurred by a Gaussian of `sigma` in two passes, as
 * rows from the top; the shape is also worked out for 3 sigma round the square, where the kernel reaches.
 */
function blurred(shape, side, sigma) {
  const pad = Math.ceil(3 * sigma);
  const w = side + 2 * pad;
  let grid = new Float64Array(w * w);
  for (let y = 0; y < w; y++) {
    for (let x = 0; x < w; x++) grid[y * w + x] = shape(x - pad, y - pad);
  }
  const kernel = Array.from({ length: 2 * pad + 1 }, (_, i) => Math.exp(-((i - pad) ** 2) / (2 * sigma * sigma)));
  const total = kernel.reduce((a, b) => a + b, 0);
  const pass = (src, step) => {
    const out = new Float64Array(w * w);
    for (let j = 0; j < w; j++) {
      for (let i = 0; i < w; i++) {
        let sum = 0;
        for (let k = -pad; k <= pad; k++) {
          const at = Math.min(w - 1, Math.max(0, i + k));
          sum += kernel[k + pad] * src[step === 1 ? j * w + at : at * w + j];
        }
        out[step === 1 ? j * w + i : i * w + j] = sum / total;
      }
    }
    return out;
  };
  grid = pass(pass(grid, 1), w);
  const out = new Float64Array(side * side);
  for (let y = 0; y < side; y++) {
    for (let x = 0; x < side; x++) out[y * side + x] = grid[(y + pad) * w + x + pad];
  }
  return out;
}

/** The slice on each side: the shadow changes within `reach` of its shape's edges and rounded corners (whole pixels). */
export function slice({ radius, reach }) {
  return Math.ceil(2 * reach + radius);
}

/** The home cover's shadow (0 24px 60px #0007, corner radius 16), reaching 72 px past its shape. */
export const COVER_SHADOW = { dy: 24, blur: 60, alpha: 0x77 / 255, radius: 16, reach: 72 };

/**
 * The record console's scope case: the Vintage panel shadow's soft part (0 10px 24px, under its 0 2px 0 edge) and its
 * inset 0 1px 0 highlight.
 */
export const CONSOLE_SCOPE_SHADOW = { dy: 10, blur: 24, alpha: 0.18, rgb: [43, 34, 27], radius: 12, reach: 46, solid: 2,
  highlight: { dy: 1, rgb: [0xff, 0xfa, 0xe9] } };

/**
 * The biosphere room's scope (its skin's panel shadow, corner radius 12): aero's sea and orbital's night sky. The
 * scope is 180 px high, and a nine-slice border image shrinks when two of its slices (each 2 reach + radius) do
 * not fit beside the box: the night sky's shadow stops 78 px past the box, where it is below 2 of 255. Each also
 * draws the panel's inset 0 1px 0 highlight, rgb(255 255 255 / 0.9) on the sea and / 0.05 in the sky.
 */
export const SEA_SCOPE_SHADOW = { dy: 12, blur: 30, alpha: 0.22, rgb: [0, 101, 155], radius: 12, reach: 58,
  highlight: { dy: 1, rgb: [0xff, 0xff, 0xff], alpha: 0.9 } };
export const SKY_SCOPE_SHADOW = { dy: 20, blur: 50, alpha: 0.6, radius: 12, reach: 78,
  highlight: { dy: 1, rgb: [0xff, 0xff, 0xff], alpha: 0.05 } };

/**
 * The first-run card's shadow (0 18px 48px rgba(0, 0, 0, 0.45), corner radius 12): the card sits over rooms' live
 * meters. Two slices fit beside the welcome card (138 px high) with 57 px of reach, where the shadow is below 2 of 255.
 */
export const CARD_SHADOW = { dy: 18, blur: 48, alpha: 0.45, radius: 12, reach: 57 };
