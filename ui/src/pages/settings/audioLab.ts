// The Audio Lab's sampling: frames become 24 levels with a square-root curve,
// the last 64 samples are kept, and a peak relay holds the highest live peak
// at or above its threshold.
export const BINS = 24;
export const HISTORY = 64;
export const DEFAULT_THRESHOLD = 72;
export const SAMPLE_MS = 110;
export const CALM_SAMPLE_MS = 350;

export interface Sample { levels: number[]; time: number; peak: number }

/** Band i of n goes to bin floor(i × 24 / n); a bin keeps its largest level, 0 to 100. */
export function binLevels(bands: readonly number[]): number[] {
  const levels = new Array<number>(BINS).fill(0);
  const n = bands.length;
  for (let i = 0; i < n; i += 1) {
    const v = bands[i];
    const level = Math.min(100, Math.round(100 * Math.sqrt(Math.max(0, Number.isFinite(v) ? v : 0))));
    const bin = Math.floor((i * BINS) / n);
    if (level > levels[bin]) levels[bin] = level;
  }
  return levels;
}

export function takeSample(bands: readonly number[], time: number): Sample {
  const levels = binLevels(bands);
  return { levels, time, peak: Math.max(0, ...levels) };
}

export function pushSample(history: readonly Sample[], sample: Sample): Sample[] {
  const next = [...history, sample];
  return next.length > HISTORY ? next.slice(next.length - HISTORY) : next;
}

/** A live sample at or above the threshold raises the held peak. */
export function relay(held: number | null, sample: Sample, threshold: number): number | null {
  if (sample.peak < threshold) return held;
  return held === null ? sample.peak : Math.max(held, sample.peak);
}

export function relayStatus(held: number | null, frozen: boolean, sampling: boolean): string {
  if (held !== null) return `Held peak ${held}%`;
  if (frozen) return "Frozen";
  return sampling ? "Armed" : "Waiting";
}

/** "+4 pts", "-12 pts", "0 pts". */
export function difference(level: number, reference: number): string {
  const d = level - reference;
  return `${d > 0 ? "+" : ""}${d} pts`;
}
