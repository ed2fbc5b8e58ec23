// Small numeric and colour helpers shared by the reaction engines.
export const clamp01 = (v: number): number => (v > 1 ? 1 : v > 0 ? v : 0);
export const clamp = (v: number, lo: number, hi: number): number => (v < lo ? lo : v > hi ? hi : v);
export const smoothstep = (t: number): number => {
  const x = clamp01(t);
  return x * x * (3 - 2 * x);
};

/** Stable pseudo-random placement: the fractional part of a scaled sine. */
export function hash(t: number): number {
  const v = Math.sin(127.1 * t + 311.7) * 43758.5453;
  return v - Math.floor(v);
}

export interface Levels { bass: number; mid: number; high: number; energy: number }

/** The group edges: low below ceil(0.28 n), middle below ceil(0.7 n), high above. */
export const groupEdges = (n: number): [number, number] => [Math.ceil(0.28 * n), Math.ceil(0.7 * n)];

function rms(bands: ArrayLike<number>, from: number, to: number): number {
  if (to <= from) return 0;
  let sum = 0;
  for (let i = from; i < to; i += 1) {
    const v = clamp01(Number.isFinite(bands[i]) ? bands[i] : 0);
    sum += v * v;
  }
  return Math.sqrt(sum / (to - from));
}

/** Levels of the first `count` bands (all by default); writes into `out` when given, so per-frame use allocates nothing. */
export function bandLevels(bands: ArrayLike<number>, count = bands.length,
  out: Levels = { bass: 0, mid: 0, high: 0, energy: 0 }): Levels {
  const n = Math.min(count, bands.length);
  const [a, b] = groupEdges(n);
  out.bass = rms(bands, 0, a);
  out.mid = rms(bands, a, b);
  out.high = rms(bands, b, n);
  out.energy = (out.bass + out.mid + out.high) / 3;
  return out;
}

/** Moves each value toward its target: fast (35 ms) rising, the release time falling. */
export function releaseSmoothing(values: number[] | Float32Array, targets: ArrayLike<number>, dt: number,
  release: number): void {
  const step = Math.min(Math.max(dt, 0), 120);
  const up = 1 - Math.exp(-step / 35);
  const down = 1 - Math.exp(-step / Math.max(release, 1e-3));
  const n = Math.min(values.length, targets.length);
  for (let i = 0; i < n; i += 1) {
    const target = targets[i];
    values[i] += (target - values[i]) * (target > values[i] ? up : down);
  }
}

export type Rgb = [number, number, number];

export function parseHex(hex: string): Rgb {
  const m = /^#?([0-9a-f]{6})$/i.exec(hex);
  const n = m ? parseInt(m[1], 16) : 0;
  return [(n >> 16) & 255, (n >> 8) & 255, n & 255];
}

export function toHex([r, g, b]: Rgb): string {
  const part = (v: number) => Math.round(clamp(v, 0, 255)).toString(16).padStart(2, "0");
  return `#${part(r)}${part(g)}${part(b)}`;
}

// Painters mix the same few colours at the same few weights every frame: each mix is kept, a bounded number of
// pairs and of weights a pair (a table that fills is begun again).
const mixes = new Map<string, Map<string, Map<number, string>>>();
const MIX_PAIRS = 64;
const MIX_WEIGHTS = 64;

export function mixHex(a: string, b: string, t: number): string {
  const w = clamp01(t);
  let row = mixes.get(a);
  let weights = row?.get(b);
  const kept = weights?.get(w);
  if (kept !== undefined) return kept;
  const x = parseHex(a);
  const y = parseHex(b);
  const hex = toHex([x[0] + (y[0] - x[0]) * w, x[1] + (y[1] - x[1]) * w, x[2] + (y[2] - x[2]) * w]);
  if (!row) {
    if (mixes.size >= MIX_PAIRS) mixes.clear();
    mixes.set(a, (row = new Map()));
  }
  if (!weights) {
    if (row.size >= MIX_PAIRS) row.clear();
    row.set(b, (weights = new Map()));
  }
  if (weights.size >= MIX_WEIGHTS) weights.clear();
  weights.set(w, hex);
  return hex;
}

/** Hue in degrees, saturation and value 0..100. */
export function hsvHex(hue: number, saturation: number, value: number): string {
  const h = ((hue % 360) + 360) % 360 / 60;
  const s = saturation / 100;
  const v = value / 100;
  const c = v * s;
  const x = c * (1 - Math.abs((h % 2) - 1));
  const m = v - c;
  const [r, g, b] = h < 1 ? [c, x, 0] : h < 2 ? [x, c, 0] : h < 3 ? [0, c, x] : h < 4 ? [0, x, c] : h < 5 ? [x, 0, c] : [c, 0, x];
  return toHex([(r + m) * 255, (g + m) * 255, (b + m) * 255]);
}
