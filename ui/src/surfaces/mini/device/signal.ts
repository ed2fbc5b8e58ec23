// The mini device's tiny signal display: 36 eased levels and one drawing per
// device, on a canvas sized within a pixel budget.
import { paintGarden } from "../../../pages/stage/xp/waveGarden";

export const LEVELS = 36;
export const GARDEN_LAYERS = 24;
/** Frames per second while motion and the finish's effects are on, and otherwise. */
export const LIVE_FPS = 24;
export const CALM_FPS = 5;
const PIXEL_BUDGET = 240_000;

export interface SignalState {
  levels: Float32Array;
  /** Seconds of the page clock while motion and effects are on. */
  time: number;
  /** xp: the Wave Garden history, newest last. */
  garden: Float32Array[];
  /** anime: when the last flash started and when one may next start, in ms. */
  flashAt: number;
  flashReady: number;
  lastAverage: number;
}

export function newSignal(): SignalState {
  return { levels: new Float32Array(LEVELS), time: 0, garden: [], flashAt: -Infinity, flashReady: 0, lastAverage: 0 };
}

/** Each level eases towards the square root of its band; a missing or broken band counts as silence. */
export function stepLevels(levels: Float32Array, bands: ArrayLike<number>): void {
  for (let i = 0; i < LEVELS; i++) {
    const b = i < bands.length ? bands[i] : 0;
    const target = Number.isFinite(b) && b > 0 ? Math.sqrt(Math.min(1, b)) : 0;
    levels[i] += (target - levels[i]) * 0.55;
  }
}

/** The canvas scale: the device pixel ratio, at most 1.5 and within the pixel budget. */
export function canvasScale(width: number, height: number, dpr: number): number {
  const area = Math.max(1, width * height);
  return Math.max(0.1, Math.min(dpr || 1, 1.5, Math.sqrt(PIXEL_BUDGET / area)));
}

/** The xp history: one layer pushed (a copy of the levels), the oldest dropped past 24. */
export function pushGarden(signal: SignalState): void {
  signal.garden.push(Float32Array.from(signal.levels));
  while (signal.garden.length > GARDEN_LAYERS) signal.garden.shift();
}

/** The xp history without motion: every layer the current levels. */
export function flattenGarden(signal: SignalState): void {
  signal.garden = Array.from({ length: GARDEN_LAYERS }, () => Float32Array.from(signal.levels));
}

const avg = (l: Float32Array, ...i: number[]) => i.reduce((s, k) => s + l[k], 0) / i.length;

/** anime: a flash after a rise of more than 0.14, at most every 940 ms, lasting 360 ms. */
export function flashing(signal: SignalState, nowMs: number, impact: boolean): boolean {
  const a = avg(signal.levels, 2, 6, 11);
  if (impact && a - signal.lastAverage > 0.14 && nowMs >= signal.flashReady) {
    signal.flashAt = nowMs;
    signal.flashReady = nowMs + 940;
  }
  signal.lastAverage = a;
  return impact && nowMs - signal.flashAt < 360;
}

/** anime: the film's bearing shift under Cinematic Edit, in percent. */
export const bearingShift = (levels: Float32Array) => -8 * avg(levels, 2, 6, 11);

export interface Paint {
  ctx: CanvasRenderingContext2D;
  w: number;
  h: number;
  ink: string;
  accent: string;
  variant: number;
  band: number;
  edit: boolean;
  flash: boolean;
  gardenMode: number;
}

function leds(p: Paint, l: Float32Array, segments: number) {
  const { ctx, w, h } = p;
  const cols = 18;
  const cw = w / cols;
  const sh = h / segments;
  for (let c = 0; c < cols; c++) {
    const level = (l[c * 2] + l[c * 2 + 1]) / 2;
    const lit = Math.round(level * segments);
    for (let s = 0; s < segments; s++) {
      ctx.globalAlpha = s < lit ? 1 : 0.16;
      ctx.fillStyle = s >= segments - 2 ? p.accent : p.ink;
      ctx.fillRect(c * cw + cw * 0.15, h - (s + 1) * sh + sh * 0.15, cw * 0.7, sh * 0.7);
    }
  }
  ctx.globalAlpha = 1;
}

function glyphRow(p: Paint, l: Float32Array, pick: (level: number, i: number) => string, count = 12) {
  const { ctx, w, h } = p;
  ctx.fillStyle = p.ink;
  ctx.textAlign = "center";
  ctx.textBaseline = "middle";
  // Sized so that the widest glyph of the row fits its cell.
  const chars = Math.max(1, [...pick(1, 0)].length, [...pick(0, 0)].length);
  const size = Math.max(8, Math.min(h * 0.45, (w / count) / (chars * 0.62)));
  ctx.font = `${size}px ui-monospace, "DejaVu Sans Mono", monospace`;
  for (let i = 0; i < count; i++) {
    const level = l[Math.floor((i * LEVELS) / count)];
    const y = h * 0.62 - level * h * 0.3;
    ctx.fillText(pick(level, i), (i + 0.5) * (w / count), y);
  }
}

/** One frame of the device's display, in canvas pixels. */
export function paint(device: string, signal: SignalState, p: Paint): void {
  const { ctx, w, h } = p;
  const l = signal.levels;
  const t = signal.time;
  ctx.clearRect(0, 0, w, h);
  ctx.lineWidth = Math.max(1, h / 90);
  const cx = w / 2;
  const cy = h / 2;
  const R = 0.45 * Math.min(w, h);
  switch (device) {
    case "orbital": {
      ctx.strokeStyle = p.ink;
      for (let i = 0; i < LEVELS; i++) {
        const a = (i / LEVELS) * Math.PI * 2 - Math.PI / 2;
        const r0 = 0.66 * R;
        const r1 = r0 + (0.08 + l[i] * 0.34) * R;
        ctx.beginPath();
        ctx.moveTo(cx + Math.cos(a) * r0, cy + Math.sin(a) * r0);
        ctx.lineTo(cx + Math.cos(a) * r1, cy + Math.sin(a) * r1);
        ctx.stroke();
      }
      for (let k = 0; k < 3; k++) {
        const rx = R * (0.3 + k * 0.13);
        const tilt = 0.5 + k * 0.6;
        ctx.strokeStyle = p.accent;
        ctx.globalAlpha = 0.55;
        ctx.beginPath();
        ctx.ellipse(cx, cy, rx, rx * 0.38, tilt, 0, Math.PI * 2);
        ctx.stroke();
        ctx.globalAlpha = 1;
        const a = t * (0.6 + k * 0.35) + k * 2;
        const px = Math.cos(a) * rx;
        const py = Math.sin(a) * rx * 0.38;
        ctx.fillStyle = k === 1 ? p.accent : p.ink;
        ctx.beginPath();
        ctx.arc(cx + px * Math.cos(tilt) - py * Math.sin(tilt), cy + px * Math.sin(tilt) + py * Math.cos(tilt),
          Math.max(1.5, R * 0.05), 0, Math.PI * 2);
        ctx.fill();
      }
      break;
    }
    case "cyberpunk": {
      ctx.strokeStyle = p.ink;
      ctx.globalAlpha = 0.5;
      for (let ring = 1; ring <= 4; ring++) {
        ctx.beginPath();
        ctx.arc(cx, cy, (R * ring) / 4, 0, Math.PI * 2);
        ctx.stroke();
      }
      for (let i = 0; i < LEVELS; i++) {
        const a = (i / LEVELS) * Math.PI * 2;
        ctx.beginPath();
        ctx.moveTo(cx + Math.cos(a) * 0.26 * R, cy + Math.sin(a) * 0.26 * R);
        ctx.lineTo(cx + Math.cos(a) * 0.32 * R, cy + Math.sin(a) * 0.32 * R);
        ctx.stroke();
      }
      ctx.globalAlpha = 1;
      ctx.beginPath();
      for (let i = 0; i < LEVELS; i++) {
        const a = (i / LEVELS) * Math.PI * 2 - Math.PI / 2;
        const r = R * (0.37 + 0.5 * l[i]);
        if (i === 0) ctx.moveTo(cx + Math.cos(a) * r, cy + Math.sin(a) * r);
        else ctx.lineTo(cx + Math.cos(a) * r, cy + Math.sin(a) * r);
      }
      ctx.closePath();
      ctx.stroke();
      const band = Math.min(LEVELS, Math.max(1, p.band)) - 1;
      const a = (band / LEVELS) * Math.PI * 2 - Math.PI / 2;
      ctx.strokeStyle = p.accent;
      ctx.lineWidth = 4;
      ctx.beginPath();
      ctx.moveTo(cx, cy);
      ctx.lineTo(cx + Math.cos(a) * R * (0.37 + 0.5 * l[band]), cy + Math.sin(a) * R * (0.37 + 0.5 * l[band]));
      ctx.stroke();
      break;
    }
    case "risograph": {
      const r = Math.min(w / 2, h) * 0.9;
      const my = h * 0.95;
      for (let i = 0; i < 35; i++) {
        const a = -0.84 + (i / 34) * 1.66 - Math.PI / 2;
        ctx.strokeStyle = i >= 27 ? "#af3321" : p.ink;
        ctx.beginPath();
        ctx.moveTo(cx + Math.cos(a) * r * 0.82, my + Math.sin(a) * r * 0.82);
        ctx.lineTo(cx + Math.cos(a) * r * 0.95, my + Math.sin(a) * r * 0.95);
        ctx.stroke();
      }
      if (p.variant === 1) {
        ctx.fillStyle = "#af3321";
        for (let b = 0; b < 6; b++) ctx.fillRect(cx - r * 0.5, my - r * (0.1 + b * 0.06), r, r * 0.025);
      } else if (p.variant === 2) {
        for (let c = 0; c < 24; c++) {
          ctx.fillStyle = c % 3 === 2 ? "#af3321" : "#8c8c8c";
          const ch = l[c + 6] * r * 0.45;
          ctx.fillRect(cx - r * 0.6 + c * ((r * 1.2) / 24), my - ch, (r * 1.2) / 24 - 1, ch);
        }
      }
      const first = p.variant === 1 ? l[15] : l[2];
      const angle = -0.84 + Math.min(1, (first + l[7] + l[12]) * 0.55) * 1.66 - Math.PI / 2;
      ctx.strokeStyle = p.ink;
      ctx.lineWidth = Math.max(1.5, h / 50);
      ctx.beginPath();
      ctx.moveTo(cx, my);
      ctx.lineTo(cx + Math.cos(angle) * r * 0.9, my + Math.sin(angle) * r * 0.9);
      ctx.stroke();
      break;
    }
    case "aero": {
      ctx.strokeStyle = p.ink;
      ctx.fillStyle = p.ink;
      if (p.variant === 1) {
        for (let i = 0; i < 12; i++) {
          const level = l[i * 3];
          ctx.globalAlpha = 0.35 + level * 0.65;
          ctx.beginPath();
          ctx.arc((i + 0.5) * (w / 12), cy, Math.max(1, (w / 26) * (0.3 + level)), 0, Math.PI * 2);
          ctx.stroke();
        }
      } else if (p.variant === 2) {
        for (let s = 0; s < 9; s++) {
          const level = l[s * 4];
          const x = (s + 0.5) * (w / 9);
          for (let k = 0; k < 3; k++) {
            ctx.globalAlpha = (1 - k / 3) * (0.3 + level * 0.7);
            ctx.beginPath();
            ctx.ellipse(x, cy, (w / 22) * (0.4 + k * 0.5 + level), (h / 8) * (0.4 + k * 0.4), 0, 0, Math.PI * 2);
            ctx.stroke();
          }
        }
      } else {
        for (let line = 0; line < 4; line++) {
          ctx.globalAlpha = 1 - line * 0.2;
          ctx.beginPath();
          for (let x = 0; x <= w; x += Math.max(2, w / 60)) {
            const level = l[Math.min(LEVELS - 1, Math.floor((x / w) * LEVELS))];
            const y = h * (0.3 + line * 0.14) + Math.sin(x / (w / 6) + t * 2 + line) * level * h * 0.18;
            if (x === 0) ctx.moveTo(x, y);
            else ctx.lineTo(x, y);
          }
          ctx.stroke();
        }
      }
      ctx.globalAlpha = 1;
      break;
    }
    case "ascii":
      if (p.variant === 0) glyphRow(p, l, (level) => (level > 0.45 ? "=^o^=" : "=^.^="), 5);
      else {
        const set = p.variant === 2 ? [..."· ✧*✦✴☆★"] : [..."·▁▂▃▄▅▆▇█"];
        glyphRow(p, l, (level) => set[Math.min(set.length - 1, Math.floor(level * set.length))], 16);
      }
      break;
    case "myspace": {
      const glyph = ["★", "✦", "♥"][Math.min(2, Math.max(0, p.variant))];
      glyphRow(p, l, () => glyph, 12);
      break;
    }
    case "xp": {
      if (signal.garden.length) paintGarden(ctx, w, h, signal.garden, p.gardenMode as 0 | 1 | 2, 1, true);
      break;
    }
    case "anime": {
      const a = p.edit ? avg(l, 2, 6, 11) : 0;
      ctx.strokeStyle = p.flash ? "#ffffff" : p.ink;
      for (let i = 0; i < 9; i++) {
        const y = ((i + 0.5) / 9) * h;
        const len = w * (0.25 + ((i * 37) % 11) / 30 + a * 0.5);
        ctx.globalAlpha = 0.4 + (i % 3) * 0.2;
        ctx.beginPath();
        ctx.moveTo(0, y);
        ctx.lineTo(Math.min(w, len), y);
        ctx.stroke();
      }
      ctx.globalAlpha = 1;
      break;
    }
    default:
      leds(p, l, device === "stack" ? 12 : 7);
  }
}
