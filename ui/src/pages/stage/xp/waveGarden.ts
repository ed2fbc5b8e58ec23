// The pictures of the two signal tools: the Wave Garden (Valley, Tunnel,
// Prism) from the level history, and the Pulse Lab's segment columns.
export const GARDEN_MODES = ["Valley", "Tunnel", "Prism"] as const;
export const PULSE_MODES = ["Mint", "Honey", "Lilac"] as const;
export type GardenMode = 0 | 1 | 2;
export type PulseMode = 0 | 1 | 2;

export const GARDEN_MODE_KEY = "qrv2.wave-garden.mode";
export const readGardenMode = (text: string | null): GardenMode => (text === "1" ? 1 : text === "2" ? 2 : 0);

const PULSE_COLOURS = ["#65ff9a", "#ffbc44", "#df9cff"] as const;
const PRISM_COLOURS = ["#5774ff", "#00e5ff", "#9dffea"] as const;

/**
 * The still part of a picture (background, unlit segments, sky and stars),
 * drawn once per canvas, size and mode and copied in on every frame: the
 * hundreds of small fills it holds cost each frame's raster otherwise.
 */
const stills = new WeakMap<object, { key: string; canvas: HTMLCanvasElement }>();

function withStill(ctx: CanvasRenderingContext2D, w: number, h: number, key: string,
  draw: (g: CanvasRenderingContext2D) => void): void {
  const ratio = typeof ctx.getTransform === "function" ? ctx.getTransform().a : 1;
  const full = `${key}@${w}x${h}x${ratio}`;
  const owner = ctx.canvas ?? ctx;
  let still = stills.get(owner);
  if (!still || still.key !== full) {
    const canvas = typeof document === "undefined" ? null : document.createElement("canvas");
    const g = canvas?.getContext("2d");
    if (!canvas || !g) { draw(ctx); return; }
    canvas.width = Math.max(1, Math.round(w * ratio));
    canvas.height = Math.max(1, Math.round(h * ratio));
    g.setTransform(ratio, 0, 0, ratio, 0, 0);
    draw(g);
    still = { key: full, canvas };
    stills.set(owner, still);
  }
  ctx.drawImage(still.canvas, 0, 0, w, h);
}

/** Fixed star positions, the same on every frame. */
function starAt(k: number): [number, number, number] {
  const a = Math.sin(k * 127.1 + 11.7) * 43758.5453;
  const b = Math.sin(k * 311.7 + 3.1) * 24634.6345;
  const x = a - Math.floor(a);
  const y = b - Math.floor(b);
  return [x, y * 0.62, 0.4 + ((k * 37) % 10) / 14];
}

/** Segment count of a Pulse Lab column for a canvas height. */
export const segmentCount = (height: number) => Math.min(18, Math.max(3, Math.floor(height / 12)));

/** The waveform line's height fraction for a sample. */
export const waveY = (value: number, intensity: number) => 0.24 - 0.22 * Math.tanh(2 * value * intensity);

export function paintPulse(ctx: CanvasRenderingContext2D, w: number, h: number, levels: ArrayLike<number>,
  waveform: readonly number[], mode: PulseMode, intensity: number): void {
  ctx.globalCompositeOperation = "source-over";
  ctx.globalAlpha = 1;
  const n = levels.length;
  const segments = segmentCount(h);
  const colW = w / n;
  const segH = (h * 0.62) / segments;
  const base = h * 0.96;
  const lit = PULSE_COLOURS[mode];
  const cell = (g: CanvasRenderingContext2D, k: number, s: number) =>
    g.fillRect(k * colW + 1, base - (s + 1) * segH + 1, Math.max(1, colW - 2), Math.max(1, segH - 2));
  withStill(ctx, w, h, `pulse:${n}`, (g) => {
    g.fillStyle = "#051523";
    g.fillRect(0, 0, w, h);
    g.fillStyle = "#0d2a3c";
    for (let k = 0; k < n; k += 1) for (let s = 0; s < segments; s += 1) cell(g, k, s);
  });
  const top = segments * 0.78;
  for (let k = 0; k < n; k += 1) {
    const on = Math.round(Math.min(1, Math.max(0, levels[k])) * segments);
    for (let s = 0; s < on; s += 1) {
      ctx.fillStyle = s >= top ? "#fdffba" : lit;
      cell(ctx, k, s);
    }
  }
  ctx.strokeStyle = "rgba(120, 200, 255, 0.12)";
  ctx.lineWidth = 1;
  ctx.beginPath();
  for (let g = 1; g < 4; g += 1) { ctx.moveTo(0, (h * g) / 4); ctx.lineTo(w, (h * g) / 4); }
  for (let g = 1; g < 6; g += 1) { ctx.moveTo((w * g) / 6, 0); ctx.lineTo((w * g) / 6, h); }
  ctx.stroke();
  if (waveform.length) {
    ctx.strokeStyle = lit;
    ctx.lineWidth = 1.5;
    ctx.beginPath();
    for (let p = 0; p < 240; p += 1) {
      const v = waveform[Math.floor((p / 240) * waveform.length)] ?? 0;
      const x = (p / 239) * w;
      const y = waveY(v, intensity) * h;
      if (p === 0) ctx.moveTo(x, y); else ctx.lineTo(x, y);
    }
    ctx.stroke();
  }
}

function night(ctx: CanvasRenderingContext2D, w: number, h: number, top: string, bottom: string, stars: number) {
  withStill(ctx, w, h, `night:${top}:${bottom}:${stars}`, (g) => sky(g, w, h, top, bottom, stars));
}

function sky(ctx: CanvasRenderingContext2D, w: number, h: number, top: string, bottom: string, stars: number) {
  const sky = ctx.createLinearGradient(0, 0, 0, h);
  sky.addColorStop(0, top);
  sky.addColorStop(1, bottom);
  ctx.fillStyle = sky;
  ctx.fillRect(0, 0, w, h);
  ctx.fillStyle = "#ffffff";
  for (let k = 0; k < stars; k += 1) {
    const [x, y, a] = starAt(k);
    ctx.globalAlpha = a * 0.8;
    ctx.fillRect(x * w, y * h, 1.3, 1.3);
  }
  ctx.globalAlpha = 1;
}

export function paintGarden(ctx: CanvasRenderingContext2D, w: number, h: number, layers: readonly ArrayLike<number>[],
  mode: GardenMode, time: number, efficient: boolean): void {
  ctx.globalCompositeOperation = "source-over";
  ctx.globalAlpha = 1;
  if (mode === 2) { paintPrism(ctx, w, h, layers[layers.length - 1] ?? [], time, efficient); return; }
  const tunnel = mode === 1;
  night(ctx, w, h, tunnel ? "#12051f" : "#050b24", tunnel ? "#3a0f52" : "#14245a", efficient ? 42 : 96);
  const hue = tunnel ? 290 : 205;
  const count = layers.length;
  const step = efficient ? 2 : 1;
  for (let k = 0; k < count; k += step) {
    const layer = layers[k];
    const depth = k / Math.max(1, count - 1); // 0 oldest (back) .. 1 newest (front)
    const n = layer.length;
    ctx.beginPath();
    if (tunnel) {
      // Rings that come towards the viewer, wobbled by the levels.
      const cx = w / 2;
      const cy = h * 0.52;
      const r = (0.08 + depth * 0.55) * Math.min(w, h);
      for (let p = 0; p <= n; p += 1) {
        const a = (p / n) * Math.PI * 2 + time * 0.6;
        const v = layer[p % n] ?? 0;
        const rr = r * (1 + 0.35 * v);
        const x = cx + Math.cos(a) * rr * 1.35;
        const y = cy + Math.sin(a) * rr;
        if (p === 0) ctx.moveTo(x, y); else ctx.lineTo(x, y);
      }
      ctx.strokeStyle = `hsla(${hue + depth * 40}, 90%, ${45 + depth * 25}%, ${0.2 + depth * 0.8})`;
      ctx.lineWidth = 0.8 + depth * 1.6;
      ctx.stroke();
    } else {
      // Each layer fills the band down to the next layer's curve (the front
      // one to the bottom): the look of stacked hills, a fraction of the fill.
      // Each curve is the next band's top as well: worked out once per frame.
      const slot = (k / step) % 2;
      const here = k === 0 ? valleyCurve(layers, k, w, h, time, slot) : curves[slot];
      const below = k + step < count ? valleyCurve(layers, k + step, w, h, time, 1 - slot) : null;
      for (let p = 0; p < here.length; p += 2) {
        if (p === 0) ctx.moveTo(here[p], here[p + 1]); else ctx.lineTo(here[p], here[p + 1]);
      }
      if (below) for (let p = below.length - 2; p >= 0; p -= 2) ctx.lineTo(below[p], below[p + 1]);
      else { ctx.lineTo(w, h); ctx.lineTo(0, h); }
      ctx.closePath();
      ctx.fillStyle = `hsla(${hue + depth * 50}, 75%, ${14 + depth * 30}%, ${0.6 + depth * 0.4})`;
      ctx.fill();
      ctx.beginPath();
      for (let p = 0; p < here.length; p += 2) {
        if (p === 0) ctx.moveTo(here[p], here[p + 1]); else ctx.lineTo(here[p], here[p + 1]);
      }
      ctx.strokeStyle = `hsla(${hue + depth * 50}, 95%, ${60 + depth * 20}%, ${0.3 + depth * 0.7})`;
      ctx.lineWidth = 1;
      ctx.stroke();
    }
  }
}

/** Two reused curves: the band being filled and the one below it. */
const curves: Float64Array[] = [new Float64Array(0), new Float64Array(0)];

/** The 36 points (x, y pairs) of Valley layer k, into curve slot 0 or 1. */
function valleyCurve(layers: readonly ArrayLike<number>[], k: number, w: number, h: number, time: number, slot: number): Float64Array {
  const layer = layers[k];
  const depth = k / Math.max(1, layers.length - 1);
  const n = layer.length;
  const baseY = h * (0.42 + depth * 0.5);
  const amp = h * (0.1 + depth * 0.28);
  if (curves[slot].length !== n * 2) curves[slot] = new Float64Array(n * 2);
  const out = curves[slot];
  for (let p = 0; p < n; p += 1) {
    out[p * 2] = (p / (n - 1)) * w;
    out[p * 2 + 1] = baseY - (layer[p] ?? 0) * amp - Math.sin(p * 0.35 + time * 2 + k * 0.5) * h * 0.012;
  }
  return out;
}

function paintPrism(ctx: CanvasRenderingContext2D, w: number, h: number, levels: ArrayLike<number>, time: number, efficient: boolean) {
  const cx = w / 2;
  const cy = h / 2;
  const glow = ctx.createRadialGradient(cx, cy, 0, cx, cy, Math.max(w, h) * 0.7);
  glow.addColorStop(0, "#1a1550");
  glow.addColorStop(1, "#03030d");
  ctx.fillStyle = glow;
  ctx.fillRect(0, 0, w, h);
  const n = levels.length || 36;
  for (let k = 0; k < 36; k += 1) {
    const v = levels[k % n] ?? 0;
    const [x, y] = starAt(k + 200);
    ctx.globalAlpha = 0.25 + 0.75 * v;
    ctx.fillStyle = "#e9fbff";
    const s = 1 + 3 * v;
    ctx.fillRect(x * w - s / 2, (0.1 + y * 1.3) * h - s / 2, s, s);
  }
  ctx.globalAlpha = 1;
  ctx.globalCompositeOperation = "lighter";
  const step = efficient ? 3 : 1;
  for (let r = 0; r < 28; r += step) {
    const v = levels[(r * 5) % n] ?? 0;
    ctx.strokeStyle = PRISM_COLOURS[r % 3];
    ctx.globalAlpha = 0.12 + 0.5 * v;
    ctx.lineWidth = 1 + v * 2;
    ctx.beginPath();
    for (let p = 0; p < 108; p += 1) {
      const t = p / 107;
      const a = t * Math.PI * 2 + r * 0.224 + time * (0.4 + (r % 4) * 0.1);
      const rad = (0.18 + 0.22 * Math.sin(t * Math.PI * 3 + r) * (0.4 + v)) * Math.min(w, h);
      const x = cx + Math.cos(a) * rad * 1.6;
      const y = cy + Math.sin(a * 2) * rad * 0.5;
      if (p === 0) ctx.moveTo(x, y); else ctx.lineTo(x, y);
    }
    ctx.stroke();
  }
  ctx.globalAlpha = 1;
  ctx.globalCompositeOperation = "source-over";
}
