// The myspace meters: "Top eight", "Star rating" and "Pixel hearts". While the
// canvas holds the last frame, "Top eight" lays again only around the heads of
// the bars that moved, "Star rating" only the cells of the stars whose colour
// changed and "Pixel hearts" only the band of rows its hearts can reach, so
// WebKit repaints those parts of the page instead of the whole meter box and
// everything under it.
import { mix } from "../media/colour";
import type { Ink } from "./ink";
import { clipRows, type Rows } from "./layers";
import { peakOf, type Backdrop, type MeterTools } from "./tools";

/** A "Pixel hearts" heart: rows 54, 127, 127, 62, 28, 8 over seven bits. */
export const HEART_ROWS = [54, 127, 127, 62, 28, 8];
export const heartPixel = (row: number, col: number) => ((HEART_ROWS[row] >> (6 - col)) & 1) === 1;
/** How far a star (0..4) is filled by 5 × the row's peak. */
export const starFill = (peak: number, star: number) => Math.min(1, Math.max(0, 5 * peak - star));

/** The colour of each of the three rows of five "Star rating" stars, row after row. */
function starColours(levels: ArrayLike<number>, ink: Ink): string[] {
  const rows = [ink[1], ink[3], ink[1]];
  const colours: string[] = [];
  for (let row = 0; row < 3; row += 1) {
    const peak = peakOf(levels, row, 3);
    for (let s = 0; s < 5; s += 1) colours.push(mix("#c9d6f0", rows[row], starFill(peak, s)));
  }
  return colours;
}

/** The cell of star k: each star lies inside its fifth of the width and third of the height. */
const starCell = (w: number, h: number, k: number): Rows => ({
  left: ((k % 5) / 5) * w, right: ((k % 5 + 1) / 5) * w, top: (Math.floor(k / 5) / 3) * h, bottom: ((Math.floor(k / 5) + 1) / 3) * h,
});

/** The colours of the stars each "Star rating" canvas shows, while it holds its last frame. */
const shownColours = new WeakMap<object, string[]>();

export interface MyspaceFrame {
  /** What lies under the meter and, while the canvas holds the last frame, the only parts to lay again. */
  backdrop?: Backdrop;
  /** Draws the meter over its backdrop: all of it, or only what the backdrop's areas laid again. */
  draw(t: MeterTools): void;
}

function rating(canvas: object | null | undefined, w: number, h: number, levels: ArrayLike<number>, ink: Ink): MyspaceFrame {
  // Compared by colour: a fill that moves by less than a colour step leaves the star as it is.
  const colours = starColours(levels, ink);
  const redraw = colours.map(() => true);
  return {
    backdrop: {
      key: "myspace:1",
      paint: () => undefined,
      areas: (_key, held) => {
        const shown = held && canvas ? shownColours.get(canvas) : undefined;
        if (canvas) shownColours.set(canvas, colours);
        if (!shown) return null;
        const cells: Rows[] = [];
        colours.forEach((colour, k) => {
          redraw[k] = shown[k] !== colour;
          if (redraw[k]) cells.push(starCell(w, h, k));
        });
        return cells;
      },
    },
    draw(t) {
      const size = Math.min(w / 6, h / 3.5);
      colours.forEach((colour, k) => {
        if (redraw[k]) t.glyph("★", ((k % 5 + 0.5) / 5) * w, ((Math.floor(k / 5) + 0.5) / 3) * h, size, colour);
      });
    },
  };
}

/** A heart's pixel in a column `cw` wide at a peak; a heart reaches three pixels above and below the middle. */
const heartPixelAt = (cw: number, h: number, peak: number) => (Math.min(cw * 0.8, h * 0.8) * (0.4 + 0.6 * peak)) / 7;

const inRange = (levels: ArrayLike<number>) => {
  for (let i = 0; i < levels.length; i += 1) if (!(levels[i] >= 0 && levels[i] <= 1)) return false;
  return true;
};

function hearts(w: number, h: number, levels: ArrayLike<number>): MyspaceFrame {
  // Levels past 1 draw larger hearts: such a frame, and the one after it, lay the whole canvas (another key).
  const bounded = inRange(levels);
  const reach = 3 * heartPixelAt(w / 7, h, 1) + 1;
  return {
    backdrop: {
      key: bounded ? "myspace:2" : "myspace:2:unbounded",
      paint: () => undefined,
      areas: (_key, held) => (held && bounded ? [{ top: h / 2 - reach, bottom: h / 2 + reach }] : null),
    },
    draw(t) {
      const { ink: [, a, , d] } = t;
      t.columns(7, (c) => {
        const px = heartPixelAt(c.w, h, c.peak);
        const colour = mix(d, a, c.peak);
        for (let r = 0; r < 6; r += 1) {
          for (let k = 0; k < 7; k += 1) if (heartPixel(r, k)) t.box(c.x + (k - 3.5) * px, t.cy + (r - 3) * px, px, px, colour);
        }
      });
    },
  };
}

/** Past a shape's edge, what smoothing reaches (in CSS pixels, also at a pixel ratio under 1). */
const EDGE = 2;

/** The tops of the "Top eight" bars each canvas shows, while it holds its last frame. */
const shownTops = new WeakMap<object, number[]>();

const labelSize = (h: number) => Math.min(Math.max(8, h * 0.07), h * 0.2);

/**
 * "Top eight" lays again, for each bar whose top moved, the box from above the higher head to below the lower
 * one, and draws that bar (and its number) again inside it only; below it, both frames draw the same bar.
 */
function topEight(canvas: object | null | undefined, w: number, h: number, levels: ArrayLike<number>): MyspaceFrame {
  const cw = w / 8;
  const r = cw * 0.3;
  const tops = Array.from({ length: 8 }, (_, i) => h * (0.74 - 0.48 * peakOf(levels, i, 8)));
  // A box stays clear of the next column's bar and number (a digit is under half its size wide), and levels past
  // 0..1 reach where the bounds do not hold: such a frame, and the one after it, lay the whole canvas.
  const bounded = inRange(levels) && 0.7 * cw > 0.5 * labelSize(h) + EDGE;
  const redraw = tops.map(() => true);
  const boxes: (Rows | null)[] = tops.map(() => null);
  return {
    backdrop: {
      key: bounded ? "myspace:0" : "myspace:0:unbounded",
      paint: () => undefined,
      areas: (_key, held) => {
        const shown = held && bounded && canvas ? shownTops.get(canvas) : undefined;
        if (canvas) shownTops.set(canvas, tops);
        if (!shown) return null;
        const parts: Rows[] = [];
        tops.forEach((top, i) => {
          redraw[i] = shown[i] !== top;
          if (!redraw[i]) return;
          const x = (i + 0.5) * cw;
          const box = { left: x - r - EDGE, right: x + r + EDGE, top: Math.min(top, shown[i]) - r - EDGE,
            bottom: Math.max(top, shown[i]) + r + EDGE };
          boxes[i] = box;
          parts.push(box);
        });
        return parts;
      },
    },
    draw(t) {
      const { ink: [, a, , d] } = t;
      t.columns(8, (c) => {
        if (!redraw[c.i]) return;
        const box = boxes[c.i];
        if (box && !clipRows(t.ctx, box)) return;
        const top = tops[c.i];
        const colour = c.i % 2 ? d : a;
        t.box(c.x - c.w * 0.3, top, c.w * 0.6, h * 0.9 - top, colour);
        t.circle(c.x, top, c.w * 0.3, colour);
        t.glyph(String(c.i + 1), c.x, h * 0.95, labelSize(h), colour);
        if (box) t.ctx.restore();
      });
    },
  };
}

/** One frame of a myspace meter on `canvas` (none when drawing elsewhere). */
export function myspaceFrame(canvas: object | null | undefined, w: number, h: number, variant: number,
  levels: ArrayLike<number>, ink: Ink): MyspaceFrame {
  if (variant === 1) return rating(canvas, w, h, levels, ink);
  if (variant === 2) return hearts(w, h, levels);
  return topEight(canvas, w, h, levels);
}
