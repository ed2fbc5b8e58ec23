// Tap tempo: taps closer than 155 ms are bounces, a pause over 2.5 s starts
// over, and the tempo is the median gap of the last nine taps.
export const BOUNCE_MS = 155;
export const RESTART_MS = 2500;
const KEEP = 9;

export type Taps = readonly number[];

export function tap(taps: Taps, now: number): Taps {
  const last = taps[taps.length - 1];
  if (last !== undefined && now - last < BOUNCE_MS) return taps;
  if (last === undefined || now - last > RESTART_MS) return [now];
  return [...taps, now].slice(-KEEP);
}

/** Beats per minute, or null with fewer than two taps. */
export function bpm(taps: Taps): number | null {
  if (taps.length < 2) return null;
  const gaps = taps.slice(1).map((t, k) => t - taps[k]).sort((a, b) => a - b);
  const mid = gaps.length >> 1;
  const median = gaps.length % 2 ? gaps[mid] : (gaps[mid - 1] + gaps[mid]) / 2;
  return Math.round(60000 / median);
}

/** The lit beat light, 0..3, or -1 with no taps. */
export const beatLight = (taps: Taps) => (taps.length ? (taps.length - 1) % 4 : -1);
