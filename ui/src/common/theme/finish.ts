// The finish record of a theme and the contrast-safe accent colours.
import { isPlainObject } from "../storage/layer";
import { isColour, luminance, mix } from "../media/colour";
import { isLightTheme, themeInfo, type ThemeId } from "./themes";

export const LENSES = ["ice", "amber"] as const;
export const SKIES = ["orbit", "eclipse", "binary", "dream", "milky", "polar"] as const;
export const VARIANTS = ["signature", "alt", "artwork", "custom"] as const;
export const TYPES = ["original", "serif", "mono", "narrow", "slab", "industrial", "poster", "terminal"] as const;
export const DENSITIES = ["comfortable", "compact", "spacious", "cockpit", "lounge", "bubble"] as const;
export const FLOWS = ["off", "light", "fluid"] as const;

export interface Finish {
  lens: (typeof LENSES)[number];
  sky: (typeof SKIES)[number];
  meteors: number;
  variant: (typeof VARIANTS)[number];
  primary: string;
  secondary: string;
  type: (typeof TYPES)[number];
  density: (typeof DENSITIES)[number];
  amount: number;
  strength: number;
  radius: number;
  fx: boolean;
  flow: (typeof FLOWS)[number];
}

export const FONT_STACKS: Readonly<Record<Exclude<Finish["type"], "original">, string>> = Object.freeze({
  slab: "Rockwell, Cambria, serif",
  industrial: 'Bahnschrift, "Franklin Gothic Medium", sans-serif',
  poster: '"Bodoni MT Black", "Bodoni MT", Cambria, serif',
  terminal: '"OCR A Extended", Consolas, monospace',
  mono: "Consolas, monospace",
  serif: "Georgia, serif",
  narrow: '"Arial Narrow", "Bahnschrift", sans-serif',
});

const pick = <T extends string>(v: unknown, values: readonly T[], fallback: T): T =>
  typeof v === "string" && (values as readonly string[]).includes(v) ? (v as T) : fallback;

const clampTo = (v: unknown, lo: number, hi: number, fallback: number) =>
  typeof v === "number" && Number.isFinite(v) ? Math.min(hi, Math.max(lo, v)) : fallback;

export function defaultFinish(theme: ThemeId): Finish {
  const info = themeInfo(theme);
  return {
    lens: "ice", sky: "orbit", meteors: 60, variant: "signature", primary: info.primary, secondary: info.secondary,
    type: "original", density: "comfortable", amount: info.amount, strength: 45, radius: -1, fx: true, flow: "off",
  };
}

/** Any value yields a complete finish: clamped numbers, known texts, else the theme's defaults. */
export function normaliseFinish(theme: ThemeId, value: unknown): Finish {
  const d = defaultFinish(theme);
  const v: Record<string, unknown> = isPlainObject(value) ? value : {};
  return {
    lens: pick(v.lens, LENSES, d.lens),
    sky: pick(v.sky, SKIES, d.sky),
    meteors: clampTo(v.meteors, 0, 100, d.meteors),
    variant: pick(v.variant, VARIANTS, d.variant),
    primary: isColour(v.primary) ? v.primary : d.primary,
    secondary: isColour(v.secondary) ? v.secondary : d.secondary,
    type: pick(v.type, TYPES, d.type),
    density: pick(v.density, DENSITIES, d.density),
    amount: clampTo(v.amount, 0, 100, d.amount),
    strength: clampTo(v.strength, 0, 100, d.strength),
    radius: clampTo(v.radius, -1, 24, d.radius),
    fx: v.fx !== false,
    flow: pick(v.flow, FLOWS, d.flow),
  };
}

/** Steps toward black (light theme) or white (dark) in 1/32 until the luminance is safe. */
export function contrastColour(colour: string, light: boolean): string {
  const base = isColour(colour) ? colour : light ? "#000000" : "#ffffff";
  const target = light ? "#000000" : "#ffffff";
  for (let s = 0; s <= 32; s += 1) {
    const c = mix(base, target, s / 32);
    const l = luminance(c);
    if (light ? l <= 0.115 : l >= 0.39) return c;
  }
  return target;
}

export interface AccentColours { accent: string; second: string; on: string }

export function accentColours(theme: ThemeId, finish: Finish, artworkPalette: readonly string[]): AccentColours {
  const info = themeInfo(theme);
  const light = isLightTheme(theme);
  const [a, b] = finish.variant === "artwork" ? [artworkPalette[0], artworkPalette[1]]
    : finish.variant === "custom" ? [finish.primary, finish.secondary]
      : [info.primary, info.secondary];
  return {
    accent: contrastColour(isColour(a) ? a : info.primary, light),
    second: contrastColour(isColour(b) ? b : info.secondary, light),
    on: light ? "#ffffff" : "#101116",
  };
}
