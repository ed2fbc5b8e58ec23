// The per-canvas level maths of a meter: smoothing, envelope, silence, band
// choice and the y2k trace. Buffers are allocated once per mounted canvas.
export const LEVELS = 36;
export const TRACE_POINTS = 161;
export const SILENCE = 0.005;

const approach = (dt: number, tau: number) => 1 - Math.exp(-dt / tau);
const clamp01 = (v: number) => (v > 1 ? 1 : v > 0 ? v : 0);
const finite = (v: number | undefined) => (typeof v === "number" && Number.isFinite(v) ? v : 0);

/** The band value at fraction f of the spectrum (linear between neighbours). */
export function sampleAt(values: ArrayLike<number>, f: number): number {
  const n = values.length;
  if (n === 0) return 0;
  if (n === 1) return finite(values[0]);
  const x = Math.min(1, Math.max(0, f)) * (n - 1);
  const i = Math.floor(x);
  const j = Math.min(n - 1, i + 1);
  return finite(values[i]) + (finite(values[j]) - finite(values[i])) * (x - i);
}

/** Moves each level toward √band at its position: τ 32 ms rising, 170 ms falling. */
export function stepLevels(levels: Float32Array | number[], bands: ArrayLike<number>, dt: number): void {
  const up = approach(dt, 32);
  const down = approach(dt, 170);
  const n = levels.length;
  for (let i = 0; i < n; i += 1) {
    const target = Math.sqrt(clamp01(sampleAt(bands, n > 1 ? i / (n - 1) : 0)));
    const v = levels[i];
    levels[i] = v + (target - v) * (target > v ? up : down);
  }
}

/** Three ceilings (low, middle, high thirds) normalise the levels so quiet music still fills the meter. */
export class MeterEnvelope {
  readonly ceilings = new Float32Array([0.16, 0.16, 0.16]);
  readonly out: Float32Array;
  constructor(size = LEVELS) { this.out = new Float32Array(size); }

  step(levels: ArrayLike<number>, dt: number): Float32Array {
    const n = this.out.length;
    const decay = Math.exp(-dt / 1450);
    for (let g = 0; g < 3; g += 1) {
      const from = Math.floor((g * n) / 3);
      const to = Math.floor(((g + 1) * n) / 3);
      let top = 0;
      for (let i = from; i < to; i += 1) top = Math.max(top, finite(levels[i]));
      this.ceilings[g] = Math.max(0.065, this.ceilings[g] * decay, top);
    }
    const up = approach(dt, 18);
    const down = approach(dt, 82);
    for (let i = 0; i < n; i += 1) {
      const c = this.ceilings[Math.min(2, Math.floor((i * 3) / n))];
      const target = Math.min(1, (Math.max(0, finite(levels[i]) - 0.001) / c) ** 0.72);
      const v = this.out[i];
      this.out[i] = v + (target - v) * (target > v ? up : down);
    }
    return this.out;
  }
}

/** Silent when no level and no waveform sample exceeds 0.005 in size. */
export function isSilent(levels: ArrayLike<number>, waveform: ArrayLike<number>): boolean {
  for (let i = 0; i < levels.length; i += 1) if (Math.abs(finite(levels[i])) > SILENCE) return false;
  for (let i = 0; i < waveform.length; i += 1) if (Math.abs(finite(waveform[i])) > SILENCE) return false;
  return true;
}

/** Drawn levels: gain applied, capped at 1, and 0 outside the chosen third (band 1..3; 0 = all). */
export function drawLevels(out: Float32Array | number[], levels: ArrayLike<number>, gain: number, band: number): void {
  const n = out.length;
  const g = Number.isFinite(gain) && gain > 0 ? gain : 0;
  const third = Number.isInteger(band) && band >= 1 && band <= 3 ? band : 0;
  for (let i = 0; i < n; i += 1) {
    const inside = third === 0 || Math.floor((i * 3) / n) === third - 1;
    out[i] = inside ? Math.min(1, Math.max(0, finite(levels[i]) * g)) : 0;
  }
}

/** Smoothed 161-point trace and 36 levels for "Chromatic sweep". */
export class TraceProcessor {
  peak = 0.08;
  readonly trace = new Float32Array(TRACE_POINTS);
  readonly levels = new Float32Array(LEVELS);
  private readonly target = new Float32Array(TRACE_POINTS);
  private readonly scratch = new Float32Array(Math.max(TRACE_POINTS, LEVELS));

  clear(): void {
    this.peak = 0.08;
    this.trace.fill(0);
    this.levels.fill(0);
  }

  step(waveform: ArrayLike<number>, levels: ArrayLike<number>, dt: number, silent: boolean): void {
    if (silent) { this.clear(); return; }
    let top = 0;
    for (let i = 0; i < waveform.length; i += 1) top = Math.max(top, Math.abs(finite(waveform[i])));
    this.peak = Math.max(0.06, this.peak * Math.exp(-dt / 720), top);
    const scale = 0.54 / this.peak;
    const raw = this.scratch;
    for (let i = 0; i < TRACE_POINTS; i += 1) raw[i] = sampleAt(waveform, i / (TRACE_POINTS - 1)) * scale;
    const w = [1, 4, 6, 4, 1];
    for (let i = 0; i < TRACE_POINTS; i += 1) {
      let sum = 0;
      for (let k = -2; k <= 2; k += 1) sum += w[k + 2] * raw[Math.min(TRACE_POINTS - 1, Math.max(0, i + k))];
      this.target[i] = sum / 16;
    }
    const a = approach(dt, 38);
    for (let i = 0; i < TRACE_POINTS; i += 1) this.trace[i] += (this.target[i] - this.trace[i]) * a;
    const b = approach(dt, 34);
    const n = LEVELS;
    for (let i = 0; i < n; i += 1) {
      const l = finite(levels[Math.max(0, i - 1)]);
      const m = finite(levels[i]);
      const r = finite(levels[Math.min(n - 1, i + 1)]);
      const t = (l + 2 * m + r) / 4;
      this.levels[i] += (t - this.levels[i]) * b;
    }
  }
}

/** Peak follower for "cyberpunk" meter 2: the waveform scale min(36, 0.84 / p). */
export class PeakFollower {
  peak = 0.012;
  step(waveform: ArrayLike<number>, dt: number): number {
    let top = 0;
    for (let i = 0; i < waveform.length; i += 1) top = Math.max(top, Math.abs(finite(waveform[i])));
    this.peak = Math.max(0.012, this.peak * Math.exp(-dt / 500), top);
    return Math.min(36, 0.84 / this.peak);
  }
}

export interface Resolution { dpr: number; pixels: number }
export const METER_QUALITY = Object.freeze({
  efficient: { fps: 24, dpr: 1, pixels: 1_000_000 },
  balanced: { fps: 30, dpr: 1.5, pixels: 2_000_000 },
  high: { fps: 60, dpr: 2, pixels: 3_000_000 },
});
export type MeterQuality = keyof typeof METER_QUALITY;

/** Bitmap size: CSS size × the smallest of the device ratio, the resolution's ratio and √(budget / area); at least 1 × 1. */
export function bitmapSize(w: number, h: number, device: number, res: Resolution): { width: number; height: number; ratio: number } {
  const d = Number.isFinite(device) && device > 0 ? device : 1;
  const ratio = Math.min(d, res.dpr, Math.sqrt(res.pixels / Math.max(1, w * h)));
  return { width: Math.max(1, Math.round(w * ratio)), height: Math.max(1, Math.round(h * ratio)), ratio };
}

/** Frame rate of a meter: the smaller of the quality's rate and the cap, 5 without motion. */
export function meterRate(quality: MeterQuality, cap: number | null | undefined, motion: boolean): number {
  if (!motion) return 5;
  const fps = METER_QUALITY[quality].fps;
  return cap && cap > 0 ? Math.min(fps, cap) : fps;
}
