// Colours are "#" and six hex digits, either case.

export type Rgb = [number, number, number];
export interface Hsv { h: number; s: number; v: number }

const COLOUR = /^#[0-9a-fA-F]{6}$/;

export function isColour(text: unknown): text is string {
  return typeof text === "string" && COLOUR.test(text);
}

export function toRgb(colour: string): Rgb {
  const n = Number.parseInt(colour.slice(1), 16);
  return [(n >> 16) & 255, (n >> 8) & 255, n & 255];
}

const clamp = (v: number, lo: number, hi: number) => Math.min(hi, Math.max(lo, v));

export function fromRgb([r, g, b]: readonly number[]): string {
  return `#${[r, g, b].map((c) => clamp(Math.round(c), 0, 255).toString(16).padStart(2, "0")).join("")}`;
}

export function rgbToHsv(r: number, g: number, b: number): Hsv {
  const max = Math.max(r, g, b);
  const min = Math.min(r, g, b);
  const d = max - min;
  let h = 0;
  if (d > 0) {
    if (max === r) h = ((g - b) / d) % 6;
    else if (max === g) h = (b - r) / d + 2;
    else h = (r - g) / d + 4;
    h *= 60;
    if (h < 0) h += 360;
  }
  return { h, s: max === 0 ? 0 : (d / max) * 100, v: (max / 255) * 100 };
}

export function toHsv(colour: string): Hsv {
  return rgbToHsv(...toRgb(colour));
}

export function fromHsv({ h, s, v }: Hsv): string {
  const hue = (((Number.isFinite(h) ? h : 0) % 360) + 360) % 360;
  const sat = clamp(Number.isFinite(s) ? s : 0, 0, 100) / 100;
  const val = clamp(Number.isFinite(v) ? v : 0, 0, 100) / 100;
  const c = val * sat;
  const x = c * (1 - Math.abs(((hue / 60) % 2) - 1));
  const m = val - c;
  const sector = Math.floor(hue / 60);
  const [r, g, b] = [[c, x, 0], [x, c, 0], [0, c, x], [0, x, c], [x, 0, c], [c, 0, x]][sector] ?? [c, x, 0];
  return fromRgb([(r + m) * 255, (g + m) * 255, (b + m) * 255]);
}

export function mix(a: string, b: string, t: number): string {
  const k = clamp(Number.isFinite(t) ? t : 0, 0, 1);
  const ca = toRgb(a);
  const cb = toRgb(b);
  return fromRgb(ca.map((c, i) => Math.round(c * (1 - k) + cb[i] * k)));
}

const linear = (c: number) => {
  const v = c / 255;
  return v <= 0.04045 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4;
};

/** Relative luminance, sRGB channels linearised with the standard transfer function. */
export function luminance(colour: string): number {
  const [r, g, b] = toRgb(colour);
  return 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b);
}

/** The colour mixed toward white in 5 % steps until its luminance is at least 0.3. */
export function readableAccent(colour: string): string {
  if (!isColour(colour)) return "#ffffff";
  if (luminance(colour) >= 0.3) return colour;
  for (let step = 1; step <= 20; step += 1) {
    const mixed = mix(colour, "#ffffff", step / 20);
    if (luminance(mixed) >= 0.3) return mixed;
  }
  return "#ffffff";
}
