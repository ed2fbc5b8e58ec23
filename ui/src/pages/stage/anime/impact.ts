// The anime print: picture preparation, the title text, the director of the
// Cinematic Edit cuts, the accent detector and impact engine, and the print
// renderer (also drawing a still title card for other rooms).
import { isColour, luminance, mix } from "../../../common/media/colour";
import type { Finish } from "../../../common/theme/finish";

export const PAPER_BLACK = "#090912";
export const PAPER_WHITE = "#fffcf2";
const SIGNATURE = ["#85ddff", "#dca0ff"] as const;

/** Lightens a colour towards white until its relative luminance reaches 0.39. */
export function lighten(colour: string, fallback: string): string {
  const base = isColour(colour) ? colour : fallback;
  for (let s = 0; s <= 32; s += 1) {
    const c = mix(base, "#ffffff", s / 32);
    if (luminance(c) >= 0.39) return c;
  }
  return "#ffffff";
}

/** The print's two colours from the anime finish. */
export function inkColours(finish: Pick<Finish, "variant" | "primary" | "secondary">, palette: readonly string[]): [string, string] {
  const pair = finish.variant === "artwork" ? [palette[0], palette[1]]
    : finish.variant === "custom" ? [finish.primary, finish.secondary]
      : finish.variant === "alt" ? ["#95cdff", "#ffbfad"] : [...SIGNATURE];
  return [lighten(pair[0] ?? "", SIGNATURE[0]), lighten(pair[1] ?? "", SIGNATURE[1])];
}

/** The title as the print spells it: trimmed, collapsed, upper case, cut at a space after 7 when longer than 19. */
export function printTitle(title: string): string {
  const t = title.trim().slice(0, 96).replace(/\s+/g, " ").toUpperCase();
  if (!t) return "♪";
  if (t.length <= 19) return t;
  const head = t.slice(0, 18);
  const space = head.lastIndexOf(" ");
  return `${(space > 7 ? head.slice(0, space) : head).trimEnd()}…`;
}

export interface Art {
  original: CanvasImageSource;
  key: HTMLCanvasElement | null;
  ratio: number;
  detail: { x: number; y: number } | null;
}

type MakeCanvas = (w: number, h: number) => HTMLCanvasElement;
const canvasOf: MakeCanvas = (w, h) => Object.assign(document.createElement("canvas"), { width: w, height: h });

/** A 320 by 320 card for a title: a dark gradient, the first letter and a wedge. */
export function placeholderArt(title: string, make: MakeCanvas = canvasOf): Art {
  const c = make(320, 320);
  const ctx = c.getContext("2d");
  if (ctx) {
    const g = ctx.createLinearGradient(0, 0, 320, 320);
    g.addColorStop(0, "#232443");
    g.addColorStop(1, PAPER_BLACK);
    ctx.fillStyle = g;
    ctx.fillRect(0, 0, 320, 320);
    ctx.fillStyle = "#a3d7ff";
    ctx.beginPath();
    ctx.moveTo(320, 0);
    ctx.lineTo(320, 150);
    ctx.lineTo(170, 0);
    ctx.closePath();
    ctx.fill();
    const first = [...title.trim()][0];
    ctx.fillStyle = PAPER_WHITE;
    ctx.font = "italic bold 204px Bahnschrift, 'Arial Narrow', sans-serif";
    ctx.textAlign = "center";
    ctx.textBaseline = "middle";
    ctx.fillText(first ? first.toUpperCase() : "♪", 160, 172);
  }
  return { original: c, key: null, ratio: 1, detail: null };
}

/** Posterises the luminance into three levels with an edge-darkened key; null pixels (unreadable) give none. */
export function posterise(lum: Float32Array, w: number, h: number): { levels: Uint8ClampedArray; detail: { x: number; y: number } } {
  let sum = 0;
  for (const v of lum) sum += v;
  const g = sum / lum.length;
  let sq = 0;
  for (const v of lum) sq += (v - g) ** 2;
  const sigma = Math.sqrt(sq / lum.length);
  const k = Math.min(4, 145 / Math.max(1, sigma));
  const cells = new Float64Array(49);
  const levels = new Uint8ClampedArray(w * h);
  for (let y = 0; y < h; y += 1) {
    for (let x = 0; x < w; x += 1) {
      const i = y * w + x;
      const L = lum[i];
      let e = 0;
      if (x > 0 && y > 0 && x < w - 1 && y < h - 1) {
        e = Math.abs(lum[i - w] - lum[i + w]) + Math.abs(L - lum[i - 1]);
        cells[Math.min(6, Math.floor((y / h) * 7)) * 7 + Math.min(6, Math.floor((x / w) * 7))] += Math.min(115, e);
      }
      const v = (L - g) * k - 1.8 * e;
      let level = v > 45 ? 233 : v > -40 ? 120 : 11;
      if (level !== 11 && (x + 2 * y) % 9 === 0) level *= 0.74;
      levels[i] = level;
    }
  }
  let best = 24;
  let score = -1;
  for (let c = 0; c < 49; c += 1) {
    const cx = ((c % 7) + 0.5) / 7;
    const cy = (Math.floor(c / 7) + 0.5) / 7;
    const s = cells[c] * (1 - Math.hypot(cx - 0.5, cy - 0.5));
    if (s > score) { score = s; best = c; }
  }
  return { levels, detail: { x: ((best % 7) + 0.5) / 7, y: (Math.floor(best / 7) + 0.5) / 7 } };
}

/** Prepares a loaded cover; a cover whose pixels cannot be read serves as it is. */
export function prepareArt(img: HTMLImageElement, make: MakeCanvas = canvasOf): Art {
  const iw = img.naturalWidth || img.width;
  const ih = img.naturalHeight || img.height;
  const ratio = ih > 0 ? iw / ih : 1;
  const s = 384 / Math.max(1, Math.max(iw, ih));
  const w = Math.max(1, Math.round(iw * s));
  const h = Math.max(1, Math.round(ih * s));
  try {
    const c = make(w, h);
    const ctx = c.getContext("2d", { willReadFrequently: true });
    if (!ctx) throw new Error("no context");
    ctx.drawImage(img, 0, 0, w, h);
    const data = ctx.getImageData(0, 0, w, h);
    const lum = new Float32Array(w * h);
    for (let i = 0; i < w * h; i += 1) lum[i] = (54 * data.data[i * 4] + 183 * data.data[i * 4 + 1] + 19 * data.data[i * 4 + 2]) / 256;
    const { levels, detail } = posterise(lum, w, h);
    for (let i = 0; i < w * h; i += 1) {
      data.data[i * 4] = data.data[i * 4 + 1] = data.data[i * 4 + 2] = levels[i];
      data.data[i * 4 + 3] = 255;
    }
    ctx.putImageData(data, 0, 0);
    return { original: img, key: c, ratio, detail };
  } catch {
    return { original: img, key: null, ratio, detail: null };
  }
}

// The director of the Cinematic Edit.
export type Insert = "iris" | "splice" | "rake";
export interface BeatSample { energy: number; beat: boolean; strength: number; bass: number; mid: number; high: number }

const clamp = (v: number, lo = 0, hi = 1) => Math.min(hi, Math.max(lo, v));

export class Director {
  interval = 500;
  pulses = 0;
  regularity = 0;
  bed = 0;
  level = 0;
  pan = 0;
  target = 0;
  insert: Insert = "iris";
  previous: Insert = "iris";
  length = 860;
  direction = 1;
  drive = 0;
  lastBeat = Number.NEGATIVE_INFINITY;
  lastCut = Number.NEGATIVE_INFINITY;

  step(s: BeatSample, now: number, dt: number): void {
    this.bed += (s.energy - this.bed) * (1 - Math.exp(-dt / 1250));
    this.level += (s.energy - this.level) * (1 - Math.exp(-dt / 265));
    if (now - this.lastBeat > 1700) { this.pulses = 0; this.regularity = 0; }
    if (s.beat && s.energy > 0.043) {
      const n = now - this.lastBeat;
      if (n >= 185 && n <= 1150) {
        const fit = clamp(1 - Math.abs(n - this.interval) / (0.34 * this.interval));
        this.regularity += (fit - this.regularity) * 0.45;
        this.interval = this.pulses < 2 ? n : 0.67 * this.interval + 0.33 * n;
      }
      this.pulses += 1;
      this.lastBeat = now;
      this.drive = clamp(0.62 * s.strength + 1.3 * Math.max(0, s.energy - this.bed) + 0.52 * s.energy);
      const quiet = s.energy < 0.09 && this.level < 0.07;
      const needed = quiet ? 8 : this.regularity > 0.48 || this.drive > 0.77 ? 4 : 6;
      if (this.pulses >= needed && now - this.lastCut > Math.max(1550, 1.7 * this.length) && this.drive > 0.36) this.cut(s, now);
    }
    if (s.energy < 0.002) {
      this.target = 0;
      if (now - this.lastBeat > 500) this.pulses = 0;
    }
    const tau = this.transit(now) < 0.55 ? 130 : 235;
    this.pan += (this.target - this.pan) * (1 - Math.exp(-dt / tau));
  }

  private cut(s: BeatSample, now: number) {
    this.pulses = 0;
    this.length = clamp(1.72 * this.interval, 610, 1280);
    let next: Insert = s.high > s.bass && s.high > s.mid ? "rake" : s.mid > s.bass ? "splice" : "iris";
    if (next === this.insert) next = next === "iris" ? (this.regularity > 0.54 ? "rake" : "splice") : next === "rake" ? "splice" : "iris";
    this.previous = this.insert;
    this.insert = next;
    this.target = this.direction * clamp(0.34 + 0.46 * this.drive + 0.19 * (s.bass - s.high));
    this.direction = -this.direction;
    this.lastCut = now;
  }

  transit(now: number): number { return clamp((now - this.lastCut) / this.length); }
  build(s: BeatSample): number {
    return clamp(this.pulses / 4) * clamp(2 * this.level + 2 * Math.max(0, s.energy - this.bed) + 0.32 * this.regularity);
  }
  backdrop(now: number): Insert { return this.transit(now) < 0.22 ? this.previous : this.insert; }
}

// The accent detector.
export type Cut = "rupture" | "shear" | "splinter";
const CUTS: Cut[] = ["rupture", "shear", "splinter"];

export class AccentDetector {
  private prev: number[] | null = null;
  private mean = [0, 0, 0];
  private variance = [0, 0, 0];
  private last = Number.NEGATIVE_INFINITY;
  private started = 0;

  /** Reads one frame; answers an accent or null. */
  feed(bands: readonly number[], now: number): { cut: Cut; strength: number } | null {
    const gap = now - this.last;
    this.last = now;
    if (!this.prev || gap > 350 || this.prev.length !== bands.length) {
      this.prev = [...bands];
      this.mean = [0, 0, 0];
      this.variance = [0, 0, 0];
      this.started = now;
      return null;
    }
    const n = bands.length;
    const edges = [0, Math.round(n * 0.28), Math.round(n * 0.7), n];
    const k = 1 - Math.exp(-gap / 1080);
    let best = -1;
    let bestScore = 0;
    for (let r = 0; r < 3; r += 1) {
      let rises = 0;
      let change = 0;
      let square = 0;
      const count = Math.max(1, edges[r + 1] - edges[r]);
      for (let i = edges[r]; i < edges[r + 1]; i += 1) {
        const d = bands[i] - this.prev[i];
        rises += Math.max(0, d) ** 2;
        change += d;
        square += bands[i] ** 2;
      }
      const flux = 0.65 * Math.sqrt(rises / count) + 0.35 * Math.max(0, change / count);
      const threshold = Math.max(0.012, this.mean[r] + 1.7 * Math.sqrt(this.variance[r]));
      const score = Math.min(4, flux / threshold) * Math.min(1, flux / 0.065);
      if (square / count > 0.0016 && flux > threshold && score > bestScore) { bestScore = score; best = r; }
      const delta = flux - this.mean[r];
      this.mean[r] += delta * k;
      this.variance[r] = (1 - k) * (this.variance[r] + k * delta * delta);
    }
    this.prev = [...bands];
    if (now - this.started < 200 || best < 0 || bestScore <= 0.85) return null;
    return { cut: CUTS[best], strength: Math.min(1, 0.52 * bestScore) };
  }
}

/**
 * Opacity of the impact frame by pose 1..5. The third exposure is the full
 * strength one and the fifth the faintest.
 */
export const POSE_OPACITY = [0, 0.5, 0.78, 1, 0.41, 0.12] as const;

export function poseAt(sinceStrike: number): number {
  if (sinceStrike < 0) return 0;
  if (sinceStrike < 48) return 1;
  if (sinceStrike < 123) return 2;
  if (sinceStrike < 225) return 3;
  if (sinceStrike < 338) return 4;
  if (sinceStrike < 540) return 5;
  return 0;
}

export class ImpactEngine {
  cut: Cut = "rupture";
  strike = Number.NEGATIVE_INFINITY;
  flick = Number.NEGATIVE_INFINITY;
  line = 0;
  strength = 0;
  hand = 1;
  energy = 0;
  rise = 0;
  drift = 0;
  private lastAccent = Number.NEGATIVE_INFINITY;
  private readonly detector = new AccentDetector();

  step(s: BeatSample, bands: readonly number[] | null, now: number, dt: number, impactOn: boolean, random: () => number): void {
    const before = this.energy;
    this.energy += (s.energy - this.energy) * (1 - Math.exp(-dt / 175));
    this.rise = this.energy - before;
    this.drift += dt * Math.min(0.003, 0.004 * this.energy);
    let accent: { cut: Cut; strength: number } | null = null;
    if (bands && bands.length > 0) {
      accent = this.detector.feed(bands, now);
      if (accent && now - this.lastAccent < 195) accent = null;
    } else if (s.beat && s.strength > 0.25) {
      accent = { cut: s.high > s.mid && s.high > s.bass ? "splinter" : s.mid > s.bass ? "shear" : "rupture", strength: s.strength };
    }
    if (!accent) return;
    this.lastAccent = now;
    this.line = random();
    this.flick = now;
    this.strength = accent.strength;
    if (!impactOn) return;
    const bandsOn = bands !== null && bands.length > 0;
    const since = now - this.strike;
    const wait = bandsOn && accent.cut === this.cut && this.energy < 0.065 ? 1450 : bandsOn ? 800 : 950;
    if (accent.strength >= 0.59 && since >= wait) {
      this.strike = now;
      this.cut = accent.cut;
      this.hand = -this.hand;
    }
  }

  pose(now: number, impactOn: boolean): number { return impactOn ? poseAt(now - this.strike) : 0; }
  pressure(now: number): number { return this.strength * Math.exp(-(now - this.flick) / 155); }
  load(): number { return Math.min(0.11, Math.max(0, this.rise * 0.45)); }
}
