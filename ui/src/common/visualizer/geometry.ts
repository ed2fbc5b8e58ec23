// Shapes of the classic and centrepiece styles, the halo ring and its particles,
// kept apart from drawing so they can be checked without a canvas.
import type { Style } from "../presets";
import { hash } from "../reaction";

export const RING = 256;
export type CentreStyle = "orbit" | "silk" | "prism-frame" | "stereo-bloom";
export const CENTRE_STYLES: readonly Style[] = ["orbit", "silk", "prism-frame", "stereo-bloom"];
export const isCentreStyle = (s: Style): s is CentreStyle => CENTRE_STYLES.includes(s);
export const squareCentre = (s: Style) => s === "prism-frame" || s === "stereo-bloom";

const c01 = (v: number) => (v > 1 ? 1 : v > 0 ? v : 0);
const fin = (v: number) => (Number.isFinite(v) ? v : 0);

export interface Bar { x: number; y: number; width: number; height: number }

/** 48 bars for the bar styles: band floor(i/47*63), centred (mirrored) or standing on 0.88 h. */
export function bars(bands: ArrayLike<number>, w: number, h: number, intensity: number, mirrored: boolean, out: Bar[] = []): Bar[] {
  const pitch = (0.88 * w) / 48;
  const width = 0.64 * pitch;
  for (let i = 0; i < 48; i += 1) {
    const band = fin(bands[Math.floor((i / 47) * 63)] ?? 0);
    const height = Math.max(1, band * h * intensity * (mirrored ? 0.72 : 0.68));
    const x = 0.06 * w + (i + 0.18) * pitch;
    const y = mirrored ? h / 2 - height / 2 : 0.88 * h - height;
    const bar = out[i];
    if (bar) { bar.x = x; bar.width = width; bar.height = height; bar.y = y; } else out[i] = { x, width, height, y };
  }
  out.length = 48;
  return out;
}

/** Blocks of a segmented bar: every max(4, h/28) px from its foot, cut at its top. */
export function segments(bar: Bar, h: number): Array<[number, number]> {
  const step = Math.max(4, h / 28);
  const block = Math.max(2, h / 28 - 2);
  const foot = bar.y + bar.height;
  const out: Array<[number, number]> = [];
  for (let y = 0; y < bar.height; y += step) out.push([foot - y - Math.min(block, bar.height - y), Math.min(block, bar.height - y)]);
  return out;
}

/** The four neon lines of 161 points each, as x, y pairs; `out`'s lines are refilled in place when given. */
export function neonLines(bands: ArrayLike<number>, w: number, h: number, intensity: number, t: number, out: number[][] = []): number[][] {
  const lines = out;
  lines.length = 4;
  for (let a = 0; a < 4; a += 1) {
    const pts = (lines[a] ??= []);
    for (let k = 0; k <= 160; k += 1) {
      const p = k / 160;
      const band = fin(bands[Math.min(63, Math.floor(63 * p))] ?? 0);
      const y = h / 2 + Math.sin(26 * p + t / 1300 + 0.16 * a) * Math.sin(Math.PI * p) ** 2 * band * 0.34 * h * intensity
        + 0.013 * h * a;
      pts[2 * k] = p * w;
      pts[2 * k + 1] = y;
    }
    pts.length = 322;
  }
  return lines;
}

/** Waveform points: x = i/63 w, y = h/2 - v 0.36 h intensity. */
export function waveLine(wave: ArrayLike<number>, w: number, h: number, intensity: number, out: number[] = []): number[] {
  for (let i = 0; i < 64; i += 1) {
    out[2 * i] = (i / 63) * w;
    out[2 * i + 1] = h / 2 - fin(wave[i] ?? 0) * 0.36 * h * intensity;
  }
  out.length = 128;
  return out;
}

/** Bands read at x in 0..1 through a five-tap kernel, linear between neighbours. */
export function level(bands: ArrayLike<number>, x: number): number {
  const n = bands.length;
  if (n === 0) return 0;
  const at = (i: number) => {
    let s = 0;
    for (let k = -2; k <= 2; k += 1) s += ((3 - Math.abs(k)) / 9) * fin(bands[Math.min(n - 1, Math.max(0, i + k))]);
    return s;
  };
  const pos = c01(x) * (n - 1);
  const i = Math.floor(pos);
  const j = Math.min(n - 1, i + 1);
  return at(i) + (at(j) - at(i)) * (pos - i);
}

export interface CentreInput {
  style: CentreStyle; intensity: number; scale: number; stroke: number; flare: number;
  energy: number; bass: number; pulse: number; time: number; reduced: boolean;
}
export interface CentreGeometry { center: number; fit: number; rows: Float32Array[] }

/**
 * The centrepiece's five rows of radii. What does not depend on the row (the bands read at each angle, the frame's
 * superellipse, the wing's envelope) is worked out once per angle, and orbit's rows, alike, are one row copied;
 * `out`'s rows are refilled in place when given.
 */
export function centreGeometry(bands: ArrayLike<number>, g: CentreInput, out?: CentreGeometry): CentreGeometry {
  const { style, intensity, flare } = g;
  const base = style === "stereo-bloom" ? 0.205 : style === "prism-frame" ? 0.235 : 0.245;
  const reach = style === "prism-frame" ? 0.43 : style === "silk"
    ? base + 0.026 + 4 * 0.022 + (0.04 + 0.014 + 0.75 * (0.015 + 0.038) + 0.02) * intensity * flare : 0.44;
  const fit = Math.min(g.scale, (0.465 - 0.004 * g.stroke) / (reach + Math.max(0, intensity - 1) * 0.08));
  const r = c01(g.energy);
  const c = c01(g.bass);
  const y = c01(g.pulse);
  const center = base * fit * (1 + 0.025 * y);
  const v = g.reduced ? 0 : g.time * 0.00032;
  const rows = out?.rows ?? [];
  for (let d = 0; d < 5; d += 1) if (!(rows[d]?.length === RING)) rows[d] = new Float32Array(RING);
  rows.length = 5;
  for (let f = 0; f < RING; f += 1) {
    const e = (2 * Math.PI * f) / RING;
    if (style === "stereo-bloom") {
      const u = f / 255;
      const wing = Math.max(0, Math.sin(Math.PI * u)) ** 0.8;
      const lift = (0.065 * level(bands, u) + 0.025 * c + 0.045 * y) * intensity * flare;
      for (let d = 0; d < 5; d += 1) {
        rows[d][f] = fin(wing * (0.028 + 0.025 * d + lift + Math.sin(3 * Math.PI * u - v + 0.5 * d) * r * 0.009) * fit);
      }
      continue;
    }
    const w = level(bands, (1 - Math.sin(e)) / 2);
    if (style === "orbit") {
      const value = fin(center + (0.028 + 0.105 * w * intensity + (0.012 * c + 0.016 * y) * flare) * fit);
      for (let d = 0; d < 5; d += 1) rows[d][f] = value;
    } else if (style === "silk") {
      for (let d = 0; d < 5; d += 1) {
        const k = 0.5 * Math.sin(3 * e + v + 0.55 * d) + 0.25 * Math.sin(5 * e - 0.7 * v - 0.3 * d);
        rows[d][f] = fin(center + (0.026 + 0.022 * d + (0.04 * w + 0.014 * r + k * (0.015 + 0.038 * r) + 0.02 * y) * intensity * flare) * fit);
      }
    } else {
      const sq = center / (Math.abs(Math.cos(e)) ** 8 + Math.abs(Math.sin(e)) ** 8) ** (1 / 8);
      const lift = (0.055 * w + 0.013 * y) * (1 - 0.65 * Math.abs(Math.sin(2 * e)) ** 4) * intensity * flare;
      for (let d = 0; d < 5; d += 1) rows[d][f] = fin(sq + (0.018 + 0.008 * d + lift) * fit);
    }
  }
  if (!out) return { center, fit, rows };
  out.center = center;
  out.fit = fit;
  return out;
}

/** A row read at a fraction: wrapping for rings, clamped for wings. */
export function readRow(row: ArrayLike<number>, at: number, wrap: boolean): number {
  const n = row.length;
  if (n === 0) return 0;
  let pos = wrap ? ((at % 1) + 1) % 1 * n : c01(at) * (n - 1);
  const i = Math.floor(pos);
  const j = wrap ? (i + 1) % n : Math.min(n - 1, i + 1);
  pos -= i;
  return row[i % n] + (row[j] - row[i % n]) * pos;
}

export interface HaloInput { intensity: number; scale: number; stroke: number; flare: number; energy: number; bass: number; pulse: number }

/** Ring radii (fractions of the shorter side) and the disc radius of the halo. */
export function haloRing(bands: ArrayLike<number>, g: HaloInput): { radii: Float32Array; disc: number } {
  const s = Math.max(0, g.flare);
  const pulse = c01(g.pulse);
  const fit = Math.min(1, (0.46 - 0.0196 * g.stroke) / (g.scale * (0.268 + (0.068 + 0.17 * s) * g.intensity)));
  const disc = (0.26 + 0.015 * pulse * g.intensity + 0.008 * c01(g.energy)) * g.scale * fit;
  const radii = new Float32Array(RING);
  for (let f = 0; f < RING; f += 1) {
    const e = (2 * Math.PI * f) / RING;
    // lowest band at +90 degrees (bottom of the screen in y-down), highest at -90, mirrored
    const band = level(bands, (1 - Math.sin(e)) / 2);
    const shoulder = Math.sin(e) > 0 ? Math.exp(-(((Math.abs(Math.cos(e)) - 0.71) / 0.12) ** 2)) * (0.06 * c01(g.bass) + 0.11 * pulse) : 0;
    // Scaled by intensity (and the lobes by flare) exactly as the fit assumes, so the ring stays inside.
    radii[f] = fin(disc + (0.006 + 0.047 * band + shoulder * s) * g.scale * g.intensity * fit);
  }
  return { radii, disc };
}

export interface Particle { x: number; y: number; size: number; alpha: number }

/** round(64 density) drifting particles in -1..1, x compressed on narrow views. */
export function particles(density: number, energy: number, pulse: number, time: number, aspect: number): Particle[] {
  const n = Math.round(64 * c01(density));
  const squeeze = aspect < 1 ? Math.max(0.3, aspect) : 1;
  const wrap = (v: number) => ((((v + 1) % 2) + 2) % 2) - 1;
  const out: Particle[] = [];
  for (let i = 0; i < n; i += 1) {
    const vx = (hash(i * 3.1) - 0.5) * 0.00004;
    const vy = (hash(i * 5.7) - 0.5) * 0.00004;
    out.push({
      x: wrap(hash(i + 0.5) * 2 - 1 + vx * time) * squeeze,
      y: wrap(hash(i * 1.7 + 9) * 2 - 1 + vy * time),
      size: 1 + 2 * hash(i * 2.3 + 1),
      alpha: 0.08 + 0.25 * c01(energy) + 0.4 * c01(pulse) * hash(i * 7.9 + 3),
    });
  }
  return out;
}
