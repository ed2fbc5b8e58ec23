// Scene geometry: each scene style as a flat list of glowing segments
// (x1, y1, x2, y2, width, alpha, colour mix, softness) in a square space
// where the shorter side spans -1..1, y upwards.
import { haloOf, sceneOf, tuningOf, type Preset, type Scene, type Style } from "../presets";
import { hash, rippleHeight, type Reaction, type Ripple } from "../reaction";

export const SEGMENT = 8;
export interface SceneInput {
  preset: Preset;
  scene?: Scene;
  bands: ArrayLike<number>;
  waveform: ArrayLike<number>;
  reaction: Pick<Reaction, "energy" | "pulse" | "bass" | "mid" | "high">;
  ripples?: readonly Ripple[];
  time: number;
  aspect?: number;
  paused?: boolean;
  history?: readonly ArrayLike<number>[];
  /** Where to write; a renderer passes the same one every frame. */
  into?: SegmentBuffer;
}
export interface SceneResult { segments: Float32Array; center: number; count: number; aspect: number; history: readonly ArrayLike<number>[] }

const c01 = (v: number) => (v > 1 ? 1 : v > 0 ? v : 0);
export const clampAspect = (a: number | undefined) => (a === undefined || !Number.isFinite(a) ? 1 : Math.min(5, Math.max(0.3, a)));

/** Band value at a fraction, linear and clamped. */
export function bandAt(bands: ArrayLike<number>, f: number): number {
  const n = bands.length;
  if (n === 0) return 0;
  const pos = c01(f) * (n - 1);
  const i = Math.floor(pos);
  const j = Math.min(n - 1, i + 1);
  const a = Number.isFinite(bands[i]) ? bands[i] : 0;
  const b = Number.isFinite(bands[j]) ? bands[j] : 0;
  return c01(a + (b - a) * (pos - i));
}

/** A reusable, growing store of segments; a renderer keeps one across frames. */
export class SegmentBuffer {
  data = new Float32Array(SEGMENT * 1024);
  count = 0;
  reset(): void { this.count = 0; }
  push(x1: number, y1: number, x2: number, y2: number, w: number, a: number, mix: number, soft: number): void {
    let at = this.count * SEGMENT;
    if (at + SEGMENT > this.data.length) {
      const grown = new Float32Array(this.data.length * 2);
      grown.set(this.data);
      this.data = grown;
    }
    const d = this.data;
    d[at++] = x1; d[at++] = y1; d[at++] = x2; d[at++] = y2;
    d[at++] = w; d[at++] = a; d[at++] = mix; d[at] = soft;
    this.count += 1;
  }
  /** The segments as a view (no copy). */
  view(): Float32Array { return this.data.subarray(0, this.count * SEGMENT); }
}

const finite6 = (a: number, b: number, c: number, d: number, e: number, f: number) =>
  Number.isFinite(a) && Number.isFinite(b) && Number.isFinite(c) && Number.isFinite(d) && Number.isFinite(e) && Number.isFinite(f);

/**
 * Writes segments in view units (already scaled by A) and keeps the centre
 * free: every segment is cut where its stroke would enter the circle (or, for
 * the tide, the square) of radius C, so no scene draws over the artwork.
 */
class Builder {
  constructor(readonly buf: SegmentBuffer, readonly A: number, readonly stroke: number, readonly keep: number, readonly square: boolean) {}
  seg(x1: number, y1: number, x2: number, y2: number, w: number, a: number, mix: number, soft = 0.5): void {
    const A = this.A;
    const X1 = x1 * A, Y1 = y1 * A, X2 = x2 * A, Y2 = y2 * A, W = w * this.stroke;
    if (!finite6(X1, Y1, X2, Y2, W, a) || !Number.isFinite(mix) || !Number.isFinite(soft)) return;
    const alpha = c01(a), m = c01(mix), sf = c01(soft);
    // Stroke half-width in view units: the renderers draw width x the shorter side in px.
    const K = this.keep + 2 * Math.abs(W);
    const dx = X2 - X1, dy = Y2 - Y1;
    let t0: number, t1: number;
    if (this.square) {
      [t0, t1] = slab(X1, dx, K, slab(Y1, dy, K, [0, 1]));
    } else {
      const qa = dx * dx + dy * dy;
      const qb = 2 * (X1 * dx + Y1 * dy);
      const qc = X1 * X1 + Y1 * Y1 - K * K;
      if (qa < 1e-12) { t0 = qc < 0 ? 0 : 1; t1 = qc < 0 ? 1 : 0; } else {
        const disc = qb * qb - 4 * qa * qc;
        if (disc <= 0) { t0 = 1; t1 = 0; } else {
          const r = Math.sqrt(disc);
          t0 = Math.max(0, (-qb - r) / (2 * qa));
          t1 = Math.min(1, (-qb + r) / (2 * qa));
        }
      }
    }
    if (t0 >= t1) { this.buf.push(X1, Y1, X2, Y2, W, alpha, m, sf); return; }
    if (qaZero(dx, dy)) return; // a dot inside the free centre
    if (t0 > 1e-6) this.buf.push(X1, Y1, X1 + dx * t0, Y1 + dy * t0, W, alpha, m, sf);
    if (t1 < 1 - 1e-6) this.buf.push(X1 + dx * t1, Y1 + dy * t1, X2, Y2, W, alpha, m, sf);
  }
  dot(x: number, y: number, w: number, a: number, mix: number, soft = 0.8): void { this.seg(x, y, x, y, w, a, mix, soft); }
  /** Polyline through (x, y) pairs; no array is made per segment. */
  poly(pts: ArrayLike<number>, w: number, a: number, mix: number, closed = false, n = pts.length): void {
    for (let i = 0; i + 3 < n; i += 2) this.seg(pts[i], pts[i + 1], pts[i + 2], pts[i + 3], w, a, mix);
    if (closed && n >= 4) this.seg(pts[n - 2], pts[n - 1], pts[0], pts[1], w, a, mix);
  }
  arc(cx: number, cy: number, r: number, from: number, to: number, squash: number, w: number, a: number, mix: number): void {
    const n = Math.max(1, Math.min(180, Math.ceil(Math.abs(to - from) * r * 110)));
    let px = cx + Math.cos(from) * r;
    let py = cy + Math.sin(from) * r * squash;
    for (let k = 1; k <= n; k += 1) {
      const t = from + ((to - from) * k) / n;
      const x = cx + Math.cos(t) * r;
      const y = cy + Math.sin(t) * r * squash;
      this.seg(px, py, x, y, w, a, mix);
      px = x;
      py = y;
    }
  }
  barRow(bands: ArrayLike<number>, n: number, x0: number, x1: number, y: number, height: number, flare: number, w: number, a: number): void {
    for (let i = 0; i < n; i += 1) {
      const x = x0 + ((x1 - x0) * (i + 0.5)) / n;
      const v = bandAt(bands, n === 1 ? 0 : i / (n - 1)) * flare * height;
      if (v > 0.002) this.seg(x, y, x, y + v, w, a, i / Math.max(1, n - 1));
    }
  }
}

const qaZero = (dx: number, dy: number) => dx * dx + dy * dy < 1e-12;

/** The parameter interval of p + t d inside |v| < K, narrowed from `range`. */
function slab(p: number, d: number, K: number, range: [number, number]): [number, number] {
  let [t0, t1] = range;
  if (Math.abs(d) < 1e-12) return Math.abs(p) < K ? [t0, t1] : [1, 0];
  const a = (-K - p) / d;
  const b = (K - p) / d;
  t0 = Math.max(t0, Math.min(a, b));
  t1 = Math.min(t1, Math.max(a, b));
  return [t0, t1];
}

/** Whether every band and waveform value of a frame is a number: anything else draws nothing. */
export function finiteSignal(bands: ArrayLike<number>, waveform: ArrayLike<number>): boolean {
  for (let i = 0; i < bands.length; i += 1) if (!Number.isFinite(bands[i])) return false;
  for (let i = 0; i < waveform.length; i += 1) if (!Number.isFinite(waveform[i])) return false;
  return true;
}

export function centreRadius(style: Style, scale: number, pulse: number): number {
  const A = 0.94 * Math.min(1.07, scale);
  const base = style === "iris-drift" ? 0.13 : style === "bunny-radio" ? 0.18 : style === "signal-observatory" ? 0.15 : 0.16;
  return base * A * (1 + 0.04 * c01(pulse));
}

export function buildScene(input: SceneInput): SceneResult {
  const { preset, bands, waveform } = input;
  const tuning = tuningOf(preset);
  const halo = haloOf(preset);
  const sc = input.scene ?? sceneOf(preset);
  const E = Math.min(1.07, tuning.scale);
  const A = 0.94 * E;
  const aspect = clampAspect(input.aspect);
  const X = aspect >= 1 ? aspect : 1;
  const L = aspect >= 1 ? 1 : 1 / aspect;
  const k = input.paused ? 0 : input.time * 0.001 * sc.motion;
  const P = Math.min(1.5, preset.intensity * halo.flare);
  const M = c01(input.reaction.energy);
  const O = c01(input.reaction.pulse);
  const C = centreRadius(preset.style, tuning.scale, O);
  const dots = halo.particles * sc.atmosphere;
  const history = input.history ?? [];
  const buf = input.into ?? new SegmentBuffer();
  buf.reset();
  if (!finiteSignal(bands, waveform)) return { segments: buf.view(), center: C, count: 0, aspect, history };
  const b = new Builder(buf, A, tuning.stroke, C, preset.style === "particle-tide");
  const free = (x: number, y: number, margin = 0.03) => Math.hypot(x, y) * A < C + margin;
  const wave = (f: number) => {
    const n = waveform.length;
    if (n === 0) return 0;
    const v = waveform[Math.min(n - 1, Math.max(0, Math.round(c01(f) * (n - 1))))];
    return Number.isFinite(v) ? v : 0;
  };
  const floaters = (n: number, spanX: number, spanY: number, seed: number) => {
    for (let i = 0; i < Math.round(n); i += 1) {
      const x = (((hash(i + seed) * 2 + k * 0.02 * (hash(i * 3 + seed) - 0.5)) % 2) + 2) % 2 - 1;
      const y = (((hash(i * 1.3 + seed + 7) * 2 + k * 0.03 * hash(i * 5 + seed)) % 2) + 2) % 2 - 1;
      if (free(x * spanX, y * spanY, 0.06)) continue;
      b.dot(x * spanX, y * spanY, 0.004 + 0.004 * hash(i * 9 + seed), 0.2 + 0.4 * M * hash(i + 2), hash(i + seed + 4));
    }
  };

  switch (preset.style) {
    case "particle-tide": {
      const cols = Math.round(34 + 42 * sc.detail);
      const rows = Math.round(22 + 24 * sc.detail);
      const span = 4.6 * Math.min(1.9, 0.85 * X);
      for (let r = rows - 1; r >= 0; r -= 1) {
        const j = 0.45 + (4.5 * r) / Math.max(1, rows - 1);
        const proj = 1 / (1.55 + j * (0.45 + 0.4 * sc.depth));
        for (let c = 0; c < cols; c += 1) {
          const u = c / Math.max(1, cols - 1);
          const lx = (u - 0.5) * span;
          const hgt = (0.12 * Math.sin(lx * 1.3 + j * 0.9 - k * 1.4) + 0.08 * Math.sin(lx * 0.7 - j * 1.7 + k)) * (0.3 + M) * (0.5 + sc.depth) * (j / 4.95)
            + bandAt(bands, u) * 0.7 * P * 0.3 + O * 0.25 * Math.exp(-(((j - 1.5) / 0.5) ** 2));
          const x = lx * proj;
          const y = -0.55 + hgt * proj + (1 - proj) * 0.55;
          if (Math.abs(x) * A < C + 0.03 && Math.abs(y) * A < C + 0.03) continue;
          const mid = 1 - Math.abs(r / Math.max(1, rows - 1) - 0.5) * 1.2;
          b.dot(x, y, 0.006 * proj + 0.001, 0.25 + 0.5 * mid, u);
          if (sc.atmosphere > 0.2 && c % 4 === 0 && r % 3 === 0) b.seg(x, y, x, y + 0.03 * proj, 0.001, 0.08, u);
        }
      }
      floaters(90 * dots, X, L, 11);
      if (sc.atmosphere > 0.1) for (const s of [-1, 1]) {
        b.seg(s * 0.3 * X, -0.05, s * X, -0.05, 0.002, 0.12, 0.5);
        b.seg(s * 0.3 * X, -0.09, s * X, -0.09, 0.0015, 0.08, 0.5);
      }
      break;
    }
    case "iris-drift": {
      const n = Math.round(160 + 240 * sc.detail);
      const lens = (x: number, y: number) => {
        const half = 0.33 * (0.68 + 0.2 * M + 0.12 * O * P) * Math.max(0, Math.cos((x / (0.46 * X)) * Math.PI / 2)) ** 0.78;
        return Math.abs(x) <= 0.46 * X && Math.abs(y) <= half;
      };
      const sparkEvery = Math.max(2, Math.round(8 - 6 * halo.particles));
      for (let i = 0; i < n; i += 1) {
        const a = (2 * Math.PI * i) / n + hash(i) * 0.02;
        const reach = 0.12 + 0.07 * hash(i * 1.7) + 0.045 * bandAt(bands, (i % 64) / 63) * P;
        let r = C / A + 0.01;
        let ang = a;
        for (let s = 0; s < 3; s += 1) {
          const r2 = r + reach / 3;
          const a2 = ang + 0.08 * sc.depth + 0.02 * Math.sin(k + i) * M;
          const x1 = Math.cos(ang) * r, y1 = Math.sin(ang) * r, x2 = Math.cos(a2) * r2, y2 = Math.sin(a2) * r2;
          if (lens(x2, y2)) b.seg(x1, y1, x2, y2, 0.0022, 0.35 + 0.3 * (1 - s / 3), i / n);
          r = r2;
          ang = a2;
        }
        if (i % sparkEvery === 0 && lens(Math.cos(ang) * r, Math.sin(ang) * r)) b.dot(Math.cos(ang) * r, Math.sin(ang) * r, 0.005, 0.2 + 0.7 * c01(input.reaction.high), 1);
      }
      for (const s of [-1, 1]) {
        const pts: number[] = [];
        for (let i = 0; i <= 90; i += 1) {
          const x = (i / 90 - 0.5) * 0.92 * X;
          pts.push(x, s * 0.33 * (0.68 + 0.2 * M + 0.12 * O * P) * Math.max(0, Math.cos((x / (0.46 * X)) * Math.PI / 2)) ** 0.78);
        }
        b.poly(pts, 0.003, 0.6, 0.3);
      }
      b.arc(0, 0, C / A, 0, 2 * Math.PI, 1, 0.003, 0.7, 0);
      b.arc(0, 0, C / A * 0.7, 2.2, 2.9, 1, 0.002, 0.4, 1);
      b.arc(0, 0, C / A + 0.26, 0, 2 * Math.PI, 1, 0.0015, 0.12, 0.5);
      break;
    }
    case "bunny-radio": {
      const R = C / A;
      for (const s of [-1, 1]) {
        const pts: number[] = [];
        const spring = 1 + 0.12 * O;
        for (let i = 0; i < 72; i += 1) {
          const t = (2 * Math.PI * i) / 72;
          pts.push(s * (R * 0.45 + Math.cos(t) * 0.05), R + 0.14 * spring + Math.sin(t) * 0.14 * spring);
        }
        b.poly(pts, 0.004, 0.8, 0, true);
        b.seg(s * R * 0.45, R + 0.06, s * R * 0.45, R + 0.2 * spring, 0.003, 0.3 + 0.6 * c01(input.reaction.mid), 1);
        const cupX = s * (R + 0.04);
        for (let i = 0; i < 8; i += 1) {
          const y = -0.07 + (0.14 * i) / 7;
          const len = 0.01 + bandAt(bands, i / 7) * 0.12 * P;
          b.seg(cupX, y, cupX + s * len, y, 0.006, 0.8, i / 7);
        }
        b.seg(s * R * 0.9, -R * 0.5, s * (R + 0.12), -R - 0.1, 0.004, 0.6, 0.3);
      }
      b.arc(0, 0, R + 0.05, 0.15 * Math.PI, 0.85 * Math.PI, 1, 0.005, 0.8, 0.5);
      const mouth: number[] = [];
      for (let i = 0; i <= 80; i += 1) mouth.push((i / 80 - 0.5) * R, -R * 0.45 + wave(i / 80) * 0.05);
      b.poly(mouth, 0.003, 0.9, 1);
      b.arc(0, 0, R + 0.02, 1.15 * Math.PI, 1.85 * Math.PI, 1, 0.003, 0.5, 0);
      floaters((16 + 32 * sc.detail) * dots, X, L, 21);
      break;
    }
    case "signal-observatory": {
      const R = C / A;
      const rings = Math.round(5 + 9 * sc.detail);
      for (let i = 0; i < rings; i += 1) {
        const r = R + 0.03 + i * 0.025 + 0.006 * Math.sin(k * 2 + i) + 0.02 * bandAt(bands, i / Math.max(1, rings - 1));
        b.arc(0, 0, r, 0, 2 * Math.PI, 1, 0.0015, 0.18 + 0.04 * (rings - i) / rings, i / rings);
      }
      for (let g = 0; g < 96; g += 1) {
        const a = (2 * Math.PI * g) / 96;
        const r0 = R + 0.01;
        const len = 0.008 + bandAt(bands, Math.abs(g / 48 - 1)) * 0.08 * P;
        if (g % 4 === 0) b.seg(Math.cos(a) * (r0 - 0.01), Math.sin(a) * (r0 - 0.01), Math.cos(a) * r0, Math.sin(a) * r0, 0.0015, 0.5, 0);
        b.seg(Math.cos(a) * r0, Math.sin(a) * r0, Math.cos(a) * (r0 + len), Math.sin(a) * (r0 + len), 0.003, 0.7, g / 96);
      }
      for (let i = 0; i < 3; i += 1) b.arc(0, 0, R + 0.4 + 0.03 * i, k * (0.3 + 0.2 * i), k * (0.3 + 0.2 * i) + 1.2, 1, 0.002, 0.5, i / 2);
      floaters(48 * dots, X, L, 31);
      const hr = Math.round(10 + 12 * sc.detail);
      for (let r = 0; r < Math.min(hr, history.length); r += 1) for (let c = 0; c < 32; c += 1) {
        const v = history[r][c] ?? 0;
        if (v > 0.012) b.dot(-0.95 * X + 0.4 * (c / 31), 0.85 - r * 0.02, 0.005, Math.sqrt(v), c / 31);
      }
      const scope: number[] = [];
      for (let i = 0; i < 64; i += 1) scope.push(0.55 * X - 0.4 + (0.4 * i) / 63, -0.75 + wave(i / 63) * 0.08);
      b.poly(scope, 0.0025, 0.8, 1);
      b.seg(-X, -0.9, X, -0.9, 0.001, 0.15, 0.5);
      if (aspect > 1.18) {
        for (const [sx, sy] of [[-1, -1], [-1, 1], [1, -1], [1, 1]]) {
          b.seg(sx * 0.95 * X, sy * 0.9, sx * (0.95 * X - 0.06), sy * 0.9, 0.002, 0.5, 0);
          b.seg(sx * 0.95 * X, sy * 0.9, sx * 0.95 * X, sy * 0.84, 0.002, 0.5, 0);
        }
        b.barRow(bands, 20, -0.95 * X, -0.55 * X, -0.6, 0.2, P, 0.006, 0.7);
        b.barRow(bands, 20, 0.55 * X, 0.95 * X, -0.6, 0.2, P, 0.006, 0.7);
        [input.reaction.bass, input.reaction.mid, input.reaction.high].forEach((v, i) => {
          const x = -0.5 * X + i * 0.04;
          b.seg(x, -0.3, x, -0.3 + 0.005, 0.01, 0.3, i / 2);
          if (v > 0) b.seg(x, -0.3, x, -0.3 + c01(v) * 0.3, 0.01, 0.8, i / 2);
        });
        b.barRow(bands, 18, 0.6 * X, 0.95 * X, 0.2, 0.25, P, 0.008, 0.8);
      }
      break;
    }
    case "listening-post": {
      const R = Math.min(0.37, 0.34 * X);
      for (let i = 1; i <= 4; i += 1) b.arc(0, 0, (R * i) / 4, 0, 2 * Math.PI, 1, 0.0015, 0.3, 0);
      for (let i = 0; i < 48; i += 1) {
        const a = (2 * Math.PI * i) / 48;
        b.seg(Math.cos(a) * R, Math.sin(a) * R, Math.cos(a) * (R + 0.015), Math.sin(a) * (R + 0.015), 0.0015, 0.5, 0);
      }
      const sweep = k * 0.5;
      for (let i = 0; i < 14; i += 1) {
        const a = sweep - i * 0.04;
        b.seg(0, 0, Math.cos(a) * R, Math.sin(a) * R, 0.003, 0.6 * (1 - i / 14), 0.3);
      }
      b.seg(-R, 0, R, 0, 0.001, 0.2, 0);
      b.seg(0, -R, 0, R, 0.001, 0.2, 0);
      const contacts = Math.round(20 + 40 * sc.detail);
      for (let i = 0; i < contacts; i += 1) {
        const f = hash(i * 2.1);
        const v = bandAt(bands, f);
        if (v <= 0.02) continue;
        const a = hash(i * 4.3) * 2 * Math.PI;
        const r = (C / A + 0.02) + hash(i * 6.1) * (R - C / A - 0.02);
        const since = (((sweep - a) % (2 * Math.PI)) + 2 * Math.PI) % (2 * Math.PI);
        const x = Math.cos(a) * r, y = Math.sin(a) * r;
        b.dot(x, y, 0.004 + 0.01 * v, 0.3 + 0.7 * Math.exp(-since * 1.5), f);
        if (v > 0.6) {
          // A strong contact: a ring and a marker flag pointing out from the radar's centre.
          b.arc(x, y, 0.02, 0, 2 * Math.PI, 1, 0.0015, 0.5, f);
          const ux = Math.cos(a), uy = Math.sin(a);
          b.seg(x + ux * 0.026, y + uy * 0.026, x + ux * 0.05, y + uy * 0.05, 0.002, 0.7, f);
          b.seg(x + ux * 0.05, y + uy * 0.05, x + ux * 0.05 - uy * 0.018, y + uy * 0.05 + ux * 0.018, 0.002, 0.7, f);
        }
      }
      for (const s of [-1, 1]) for (let i = 0; i < 18; i += 1) {
        const y = -0.3 + (0.6 * i) / 17;
        const len = bandAt(bands, i / 17) * 0.12 * P;
        if (len > 0.002) b.seg(s * (R + 0.08), y, s * (R + 0.08 + len), y, 0.006, 0.7, i / 17);
      }
      b.barRow(bands, Math.round(30 + 35 * sc.detail), -0.9 * X, 0.9 * X, -0.92, 0.12, P, 0.006, 0.7);
      break;
    }
    case "tape-lab": {
      const off = Math.min(0.29, 0.28 * X);
      const speed = k * (0.6 + 1.4 * M);
      for (const s of [-1, 1]) {
        b.arc(s * off, 0.25, 0.14, 0, 2 * Math.PI, 1, 0.004, 0.8, 0);
        b.arc(s * off, 0.25, 0.04, 0, 2 * Math.PI, 1, 0.003, 0.6, 1);
        for (let i = 0; i < 3; i += 1) {
          const a = s * speed + (2 * Math.PI * i) / 3;
          b.seg(s * off + Math.cos(a) * 0.04, 0.25 + Math.sin(a) * 0.04, s * off + Math.cos(a) * 0.13, 0.25 + Math.sin(a) * 0.13, 0.003, 0.6, 0.5);
        }
      }
      b.poly([-off, 0.11, -off * 0.4, 0.02, off * 0.4, 0.02, off, 0.11], 0.002, 0.5, 0.5);
      const trail = Math.round(10 + 16 * sc.detail);
      for (let r = 0; r < Math.min(trail, history.length); r += 1) for (let c = 0; c < 32; c += 1) {
        const v = history[r][c] ?? 0;
        if (v > 0.012) b.dot(-0.6 * X + (1.2 * X * c) / 31, -0.05 - r * 0.012, 0.004, Math.sqrt(v), c / 31);
      }
      for (let c = 0; c < 32; c += 1) {
        const lit = Math.round(bandAt(bands, c / 31) * 10 * Math.min(1, P));
        for (let s = 0; s < lit; s += 1) b.seg(-0.6 + (1.2 * c) / 31, -0.55 + s * 0.025, -0.6 + (1.2 * c) / 31, -0.55 + s * 0.025 + 0.015, 0.012, 0.8, s / 9);
      }
      const ind = Math.round(18 + 20 * sc.detail);
      for (let i = 0; i < ind; i += 1) b.dot(-0.6 + (1.2 * i) / Math.max(1, ind - 1), -0.75, 0.006, 0.2 + 0.7 * bandAt(bands, i / Math.max(1, ind - 1)), i / ind);
      break;
    }
    case "afterdeck": {
      const off = Math.min(0.55, 0.5 * X);
      for (const s of [-1, 1]) {
        for (let i = 1; i <= 6; i += 1) b.arc(s * off, 0.15, 0.05 * i, 0, 2 * Math.PI, 1, 0.0015, 0.25, 0);
        for (let i = 0; i < 64; i += 1) {
          const a = (2 * Math.PI * i) / 64;
          const len = bandAt(bands, Math.abs(i / 32 - 1)) * 0.08 * P;
          if (len > 0.002) b.seg(s * off + Math.cos(a) * 0.31, 0.15 + Math.sin(a) * 0.31, s * off + Math.cos(a) * (0.31 + len), 0.15 + Math.sin(a) * (0.31 + len), 0.004, 0.7, i / 64);
        }
        const arm = s * (0.4 + 0.1 * Math.sin(k * 0.2));
        b.seg(s * off + s * 0.3, 0.45, s * off + Math.sin(arm) * 0.2, 0.15 + Math.cos(arm) * 0.1, 0.004, 0.6, 1);
      }
      const lane = Math.round(64 + 64 * sc.detail);
      for (let l = 0; l < 3; l += 1) {
        const pts: number[] = [];
        for (let i = 0; i < lane; i += 1) pts.push(-0.8 * X + (1.6 * X * i) / (lane - 1), -0.3 - l * 0.1 + wave(i / (lane - 1)) * 0.04);
        b.poly(pts, 0.002, 0.6 - 0.15 * l, l / 2);
      }
      [input.reaction.bass, input.reaction.mid, input.reaction.high].forEach((v, i) => {
        const x = -0.04 + i * 0.04;
        b.seg(x, 0, x, 0.005, 0.012, 0.3, i / 2);
        if (v > 0) b.seg(x, 0, x, c01(v) * 0.3, 0.012, 0.8, i / 2);
      });
      b.barRow(bands, Math.round(48 + 48 * sc.detail), -0.9 * X, 0.9 * X, -0.9, 0.1, P, 0.005, 0.7);
      for (let r = 0; r < Math.min(5, history.length); r += 1) for (let c = 0; c < 32; c += 1) {
        const v = history[r][c] ?? 0;
        if (v > 0.012) b.dot(-0.5 * X + (X * c) / 31, -0.68 - r * 0.03, 0.004, Math.sqrt(v), c / 31);
      }
      break;
    }
    case "water": {
      const lines = Math.round(12 + 20 * sc.detail);
      const ripples = input.ripples ?? [];
      const height = (x: number, y: number) => rippleHeight(x, y, k, ripples, M, preset.water) * (0.4 + 1.4 * sc.depth) * P;
      for (let l = 0; l < lines; l += 1) {
        const y = (l / Math.max(1, lines - 1) - 0.5) * 0.82 * L * 2;
        const pts: number[] = [];
        for (let i = 0; i < 128; i += 1) {
          const x = (i / 127 - 0.5) * 1.1 * X * 2;
          pts.push(x, y + height(x, y));
        }
        b.poly(pts, 0.0018, 0.35, l / lines);
      }
      for (const r of ripples) {
        if (r.age < 0.1) b.dot(r.x, r.y, 0.012, (1 - r.age / 0.1) * r.strength, 1);
        for (let i = 0; i < 3; i += 1) {
          const rad = r.age * 0.5 + i * 0.04;
          if (rad > 0.001) b.arc(r.x, r.y, rad, 0, 2 * Math.PI, 1, 0.0015, c01(r.strength * (1 - r.age / 3)) * 0.5, 0.5);
        }
      }
      const sparks = Math.round(12 + 24 * sc.detail);
      for (let i = 0; i < sparks; i += 1) {
        const x = (hash(i * 3.3) - 0.5) * 2 * X;
        const y = (hash(i * 7.7) - 0.5) * 1.64 * L;
        b.dot(x, y, 0.004, c01(Math.abs(height(x, y)) * 25), 1);
      }
      break;
    }
    case "phosphor":
    default: {
      const traces = Math.round(5 + 15 * sc.detail);
      for (let t = traces - 1; t >= 0; t -= 1) {
        const amp = (0.08 + 0.16 * M) * (1 - 0.6 * (t / Math.max(1, traces - 1)));
        const row = history[t];
        const pts: number[] = [];
        for (let i = 0; i < 128; i += 1) {
          const f = i / 127;
          const drift = row ? (row[Math.min(31, Math.floor(f * 32))] ?? 0) * 0.02 : 0;
          pts.push((f - 0.5) * 1.8 * X, (traces / 2 - t) * 0.035 + wave(f) * amp + drift);
        }
        b.poly(pts, t === 0 ? 0.005 : 0.0025, t === 0 ? 0.95 : 0.5 * (1 - t / traces), t / traces);
      }
      break;
    }
  }
  return { segments: buf.view(), center: C, count: buf.count, aspect, history };
}
