// Where one spin step's picture differs from the one before it. WebKit repaints only the part of a canvas that
// was drawn on, and a step's repaint costs with its area: a step drawn as just the box where it changes repaints
// a third less of the record on average (the glare sweeps a wedge, the cover its label; the grooves stay).

/** A box of device pixels: x0, y0 included, x1, y1 not. */
export interface Area { x0: number; y0: number; x1: number; y1: number }

/** The box around every pixel whose RGBA differs between two w × h bitmaps, or null when none does. */
export function changedArea(a: ArrayLike<number>, b: ArrayLike<number>, w: number, h: number): Area | null {
  let x0 = w;
  let y0 = h;
  let x1 = -1;
  let y1 = -1;
  for (let y = 0; y < h; y += 1) {
    const row = y * w * 4;
    for (let x = 0; x < w; x += 1) {
      const i = row + x * 4;
      if (a[i] !== b[i] || a[i + 1] !== b[i + 1] || a[i + 2] !== b[i + 2] || a[i + 3] !== b[i + 3]) {
        if (x < x0) x0 = x;
        if (x > x1) x1 = x;
        if (y < y0) y0 = y;
        y1 = y;
      }
    }
  }
  return x1 < 0 ? null : { x0, y0, x1: x1 + 1, y1: y1 + 1 };
}

/** The box around both (either may be null: nothing changed there). */
export function unite(a: Area | null, b: Area | null): Area | null {
  if (!a || !b) return a ?? b;
  return { x0: Math.min(a.x0, b.x0), y0: Math.min(a.y0, b.y0), x1: Math.max(a.x1, b.x1), y1: Math.max(a.y1, b.y1) };
}

/**
 * What differs between step `from` and step `to` of a turn of `changes.length` steps, where `changes[k]` is what
 * differs between step k - 1 and step k: every pixel that differs between the two differs at some step on the way,
 * taken the shorter way round the turn.
 */
export function changedBetween(changes: readonly (Area | null)[], from: number, to: number): Area | null {
  const n = changes.length;
  const ahead = (((to - from) % n) + n) % n;
  const [start, count] = ahead <= n - ahead ? [from, ahead] : [to, n - ahead];
  let area: Area | null = null;
  for (let k = 1; k <= count; k += 1) area = unite(area, changes[(start + k) % n]);
  return area;
}
