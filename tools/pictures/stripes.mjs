// Striped fabrics drawn once as small tiles: a repeating gradient is worked
// out again for every pixel at every repaint, a tile is only copied. The hi-fi
// towers' speaker grilles lie over cones that repaint with every meter frame.
import { encodePng } from "./raster.mjs";

/**
 * A tile `width` px wide of horizontal stripes from the top, each `{ rgb, alpha, rows }`; tiled from the box's bottom
 * edge it shows as repeating-linear-gradient(0deg, ...) with the stripes listed bottom first.
 */
export function drawStripes(stripes, width = 4) {
  const rows = stripeRows(stripes);
  const rgba = Buffer.alloc(width * rows.length * 4);
  rows.forEach((pixel, y) => {
    for (let x = 0; x < width; x++) rgba.set(pixel, (y * width + x) * 4);
  });
  return encodePng(width, rows.length, rgba);
}

/** The tile's rows from the top, each one RGBA pixel (straight alpha, 0..255). */
export function stripeRows(stripes) {
  return stripes.flatMap(({ rgb, alpha, rows }) => Array.from({ length: rows }, () => [...rgb, Math.round(alpha * 255)]));
}

/** The towers' grille: rgb(30 24 20 / 78%) 0 2px, rgb(60 50 42 / 70%) 2px 4px up from the bottom. */
export const GRILLE_STRIPES = [
  { rgb: [60, 50, 42], alpha: 0.7, rows: 2 },
  { rgb: [30, 24, 20], alpha: 0.78, rows: 2 },
];
