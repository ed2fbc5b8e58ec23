// The orbital night sky: a deterministic procedural plate. The per-pixel work
// happens on a fixed 640 × 320 picture whatever the canvas size, and both the
// picture and the star field are computed in short slices so that painting a
// plate never holds the main thread for a long task.
import { SKIES } from "../theme";

export type Sky = (typeof SKIES)[number];

export const PICTURE_W = 640;
export const PICTURE_H = 320;
const SEED = 824;
const TABLE = 256;

export const isSky = (v: unknown): v is Sky => typeof v === "string" && (SKIES as readonly string[]).includes(v);

/** The sky the document shows ("orbit" when unset or unknown). */
export function documentSky(): Sky {
  const v = typeof document === "undefined" ? null : document.documentElement.getAttribute("data-sky");
  return isSky(v) ? v : "orbit";
}

/** Linear congruential generator modulo 2^32; each draw is divided by 2^32. */
export function generator(seed = SEED): { next(): number; state(): number } {
  let s = seed >>> 0;
  return {
    next() {
      s = (Math.imul(1664525, s) + 1013904223) >>> 0;
      return s / 4294967296;
    },
    state: () => s,
  };
}

let noiseTable: Float32Array | null = null;
let afterTable = 0;

// The first 65,536 draws fill the table; the stars continue the same sequence.
function table(): Float32Array {
  if (noiseTable) return noiseTable;
  const g = generator();
  const t = new Float32Array(TABLE * TABLE);
  for (let k = 0; k < t.length; k += 1) t[k] = g.next();
  afterTable = g.state();
  noiseTable = t;
  return t;
}

/** Smooth value noise over the table, wrapping every 256 units. */
export function noise(x: number, y: number): number {
  const t = noiseTable ?? table();
  const xf = Math.floor(x);
  const yf = Math.floor(y);
  const fx = x - xf;
  const fy = y - yf;
  const x0 = xf & 255;
  const y0 = yf & 255;
  const x1 = (x0 + 1) & 255;
  const y1 = (y0 + 1) & 255;
  const u = fx * fx * (3 - 2 * fx);
  const v = fy * fy * (3 - 2 * fy);
  const a = t[y0 * TABLE + x0] + (t[y0 * TABLE + x1] - t[y0 * TABLE + x0]) * u;
  const b = t[y1 * TABLE + x0] + (t[y1 * TABLE + x1] - t[y1 * TABLE + x0]) * u;
  return a + (b - a) * v;
}

/** The band's centre line for a sky at horizontal fraction i. */
export function bandCentre(sky: Sky, i: number): number {
  switch (sky) {
    case "eclipse": return 0.84 - 0.43 * i;
    case "binary": return 0.18 + 0.65 * i + 0.08 * Math.sin(10 * i);
    case "dream": return 0.34 + 0.19 * Math.sin(5 * i + 0.8);
    case "milky": return 0.69 - 0.39 * i;
    case "polar": return 0.14 + 0.23 * i + 0.075 * Math.sin(8 * i);
    default: return 0.91 - 0.82 * i + 0.03 * Math.sin(8 * i);
  }
}

const clip = (v: number) => (v <= 0 ? 0 : v >= 255 ? 255 : Math.round(v));

/** Writes rows [from, to) of the 640 × 320 picture (RGBA) for a sky. */
export function paintRows(sky: Sky, out: Uint8ClampedArray<ArrayBuffer>, from: number, to: number): void {
  const n = noise;
  for (let y = from; y < to; y += 1) {
    const a = y / PICTURE_H;
    for (let x = 0; x < PICTURE_W; x += 1) {
      const i = x / PICTURE_W;
      const g = sky === "dream" ? 0.75 * Math.sin(11 * a + Math.sin(5 * i)) : 0;
      const l = 10 * i + g;
      const c = 5 * a + 0.3 * g;
      const d = 0.45 * n(l, c) + 0.25 * n(2 * l, 2 * c) + 0.16 * n(5 * l, 5 * c) + 0.09 * n(11 * l, 11 * c)
        + 0.05 * n(34 * l, 34 * c);
      const L = n(32 * i + 3 * d, 8 * a + d);
      const S = bandCentre(sky, i);
      const E = a - S + 0.32 * (d - 0.5) + 0.055 * (L - 0.5);
      const D = Math.exp(-17 * (i - 0.43) ** 2);
      const I = Math.exp(-28 * E * E);
      const O = 1 - 0.94 * Math.exp(-650 * (E + 0.025 * n(7 * l, 5 * c)) ** 2);
      const j = I * d * d * (0.45 + 1.25 * D) * O * (0.6 + L);
      const m = I * n(1.5 * l + 1, c + 2) * O;
      let r: number;
      let gr: number;
      let b: number;
      switch (sky) {
        case "eclipse":
          r = 5 + 190 * j + 94 * m; gr = 8 + 108 * j + 69 * m; b = 17 + 37 * j + 46 * m;
          break;
        case "binary": {
          const k = 2.1 * j + 0.5 * m;
          r = 7 + k * (245 - 186 * i); gr = 7 + k * (56 + 80 * i); b = 22 + k * (34 + 208 * i);
          break;
        }
        case "dream": {
          const k = d * I * (0.5 + 0.5 * Math.sin(12 * c + 24 * d)) ** 3;
          r = 15 + 341 * j + 192 * k; gr = 9 + 51 * j + 135 * m; b = 37 + 233 * j + 160 * m + 170 * k;
          break;
        }
        case "milky": {
          const k = E - 0.069 + 0.06 * n(3 * l + c, 4 * c);
          const M = (0.28 + 1.45 * D) * Math.exp(-72 * E * E) * (0.4 + d) * O * (1 - 0.84 * Math.exp(-3200 * k * k)) * (0.48 + L);
          r = 5 + 178 * M + 24 * m; gr = 12 + 148 * M + 54 * m; b = 25 + 109 * M + 94 * m;
          break;
        }
        case "polar": {
          const k = S + 0.25 + 0.034 * Math.sin(22 * i + 4 * d);
          const M = Math.exp(-Math.abs(a - k) * (a < k ? 7 : 55)) * (0.2 + 0.8 * n(108 * i + 2 * a, 2 * a));
          r = 4 + M * (18 + 128 * i * i); gr = 11 + M * (225 - 125 * i) + 32 * m; b = 26 + 165 * M + 57 * m;
          break;
        }
        default:
          r = 4 + 358 * j + 60 * m; gr = 7 + 214 * j + 97 * m; b = 14 + 139 * j + 130 * m;
      }
      const at = (y * PICTURE_W + x) * 4;
      out[at] = clip(r);
      out[at + 1] = clip(gr);
      out[at + 2] = clip(b);
      out[at + 3] = 255;
    }
  }
}

/** The whole picture at once (tests and workers; painting goes through slices). */
export function skyPicture(sky: Sky): Uint8ClampedArray<ArrayBuffer> {
  const out = new Uint8ClampedArray(PICTURE_W * PICTURE_H * 4);
  paintRows(sky, out, 0, PICTURE_H);
  return out;
}

export const STAR_COLOURS = ["#c1e0ff", "#ffe8cf", "#fff7d9", "#87bbff"] as const;

export interface Star { x: number; y: number; size: number; colour: number; opacity: number; glow: number }

/** Star attempts for a canvas width: 34,000 at 1920 px, in proportion otherwise. */
export const starAttempts = (width: number) => Math.round(34000 * (width / 1920));

/**
 * The stars of a plate, as fractions of the canvas. Attempts that fall outside
 * the picture are skipped but still consume their draws, so every star keeps
 * its place whatever the others do.
 */
export function* stars(sky: Sky, width: number): Generator<Star | null> {
  table();
  const g = generator(afterTable);
  const count = starAttempts(width);
  const uniform = Math.round(4600 * (width / 1920));
  for (let k = 0; k < count; k += 1) {
    const x = g.next();
    const y = sky === "polar" || k < uniform ? g.next() : bandCentre(sky, x) + 0.23 * (g.next() + g.next() + g.next() - 1.5);
    const size = 0.25 + 0.95 * g.next() ** 7;
    const opacity = 0.16 + 0.7 * g.next();
    const glow = k % 271 === 0 ? 4 + 16 * g.next() ** 3 : 0;
    yield y < 0 || y > 1 ? null : { x, y, size, colour: k % 4, opacity, glow };
  }
}

function drawStar(ctx: CanvasRenderingContext2D, s: Star, w: number, h: number): void {
  const x = s.x * w;
  const y = s.y * h;
  const colour = STAR_COLOURS[s.colour];
  ctx.globalAlpha = s.opacity;
  ctx.fillStyle = colour;
  ctx.fillRect(x - s.size, y - s.size, s.size * 2, s.size * 2);
  if (!s.glow) return;
  const r = s.glow;
  const halo = ctx.createRadialGradient(x, y, 0, x, y, r);
  halo.addColorStop(0, "#ffffff");
  halo.addColorStop(0.11, withAlpha(colour, 0.55));
  halo.addColorStop(0.45, withAlpha(colour, 0.15));
  halo.addColorStop(1, withAlpha(colour, 0));
  ctx.fillStyle = halo;
  ctx.fillRect(x - r, y - r, r * 2, r * 2);
  if (r > 13) {
    ctx.globalAlpha = s.opacity * 0.5;
    ctx.fillStyle = colour;
    ctx.fillRect(x - 0.5, y - 7, 1, 14);
    ctx.fillRect(x - 5, y - 0.5, 10, 1);
  }
}

function withAlpha(hex: string, alpha: number): string {
  const v = parseInt(hex.slice(1), 16);
  return `rgba(${(v >> 16) & 255}, ${(v >> 8) & 255}, ${v & 255}, ${alpha})`;
}

/** Runs a step function in slices of about `sliceMs`, yielding between them. */
export type Slicer = (step: () => boolean, done: () => void) => () => void;

const SLICE_MS = 8;

export const timeSlices: Slicer = (step, done) => {
  let stopped = false;
  let timer: ReturnType<typeof setTimeout> | undefined;
  const run = () => {
    timer = undefined;
    const until = performance.now() + SLICE_MS;
    while (!stopped) {
      if (!step()) { done(); return; }
      if (performance.now() >= until) break;
    }
    if (!stopped) timer = setTimeout(run, 0);
  };
  timer = setTimeout(run, 0);
  return () => { stopped = true; if (timer !== undefined) clearTimeout(timer); };
};

// The last pictures stay cached: switching back and forth between skies is free.
const pictures = new Map<Sky, Uint8ClampedArray<ArrayBuffer>>();
const KEEP = 3;
const jobs = new WeakMap<HTMLCanvasElement, () => void>();

export interface PlateOptions {
  slicer?: Slicer;
  /** Makes the scratch canvas the plate is assembled on. */
  scratch?: (w: number, h: number) => HTMLCanvasElement;
  onDone?: (canvas: HTMLCanvasElement) => void;
}

const defaultScratch = (w: number, h: number) => {
  const c = document.createElement("canvas");
  c.width = w;
  c.height = h;
  return c;
};

/** Stops an unfinished plate of the canvas (its view went away). */
export function cancelPlate(canvas: HTMLCanvasElement): void {
  jobs.get(canvas)?.();
  jobs.delete(canvas);
}

/**
 * Paints the sky's plate into the canvas and returns it. The work runs in
 * slices; the canvas changes once, when the plate is complete. A newer call
 * for the same canvas cancels an unfinished older one.
 */
export function makePlate(sky: Sky, canvas: HTMLCanvasElement, options: PlateOptions = {}): HTMLCanvasElement {
  const slicer = options.slicer ?? timeSlices;
  const scratch = options.scratch ?? defaultScratch;
  jobs.get(canvas)?.();
  const w = canvas.width;
  const h = canvas.height;
  if (w <= 0 || h <= 0) return canvas;

  const cached = pictures.get(sky);
  const pixels = cached ?? new Uint8ClampedArray(PICTURE_W * PICTURE_H * 4);
  let row = cached ? PICTURE_H : 0;
  let star: Generator<Star | null> | null = null;
  let target: HTMLCanvasElement | null = null;
  let ctx: CanvasRenderingContext2D | null = null;
  const ROWS = 8;
  const STARS = 1500;

  const begin = (): boolean => {
    if (!cached) {
      pictures.delete(sky);
      pictures.set(sky, pixels);
      while (pictures.size > KEEP) pictures.delete(pictures.keys().next().value as Sky);
    }
    const small = scratch(PICTURE_W, PICTURE_H);
    const sctx = small.getContext("2d");
    target = scratch(w, h);
    ctx = target.getContext("2d");
    if (!sctx || !ctx) return false;
    sctx.putImageData(new ImageData(pixels, PICTURE_W, PICTURE_H), 0, 0);
    ctx.imageSmoothingEnabled = true;
    ctx.drawImage(small, 0, 0, w, h);
    ctx.globalCompositeOperation = "lighter";
    star = stars(sky, w);
    return true;
  };

  const step = (): boolean => {
    if (row < PICTURE_H) {
      const to = Math.min(PICTURE_H, row + ROWS);
      paintRows(sky, pixels, row, to);
      row = to;
      return true;
    }
    if (!star) return begin();
    for (let k = 0; k < STARS; k += 1) {
      const next = star.next();
      if (next.done) return false;
      if (next.value && ctx) drawStar(ctx, next.value, w, h);
    }
    return true;
  };

  const done = () => {
    jobs.delete(canvas);
    const out = canvas.getContext("2d");
    if (!out || !target || !ctx) return;
    out.globalCompositeOperation = "copy";
    out.drawImage(target, 0, 0);
    out.globalCompositeOperation = "source-over";
    canvas.dataset.sky = sky;
    options.onDone?.(canvas);
  };
  jobs.set(canvas, slicer(step, done));
  return canvas;
}
