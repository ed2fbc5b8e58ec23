// The visualizer looks the mini player offers: the record check, the built-in
// looks, the user's custom library (read only) and the mini variant. A small
// local copy until the shared visualizer library exists.
import { inRange, isHexColour, isPlainObject, oneOf, optional } from "../../common/storage/checks";
import { isWaterReaction, type WaterReaction } from "../../common/storage/experience";
import { parseStored, storageLayer, type StorageLayer } from "../../common/storage/layer";

export const STYLES = [
  "neon", "halo", "spectrum", "mirrored", "capsule", "segmented", "ambient", "waveform", "orbit", "silk",
  "prism-frame", "stereo-bloom", "particle-tide", "iris-drift", "bunny-radio", "signal-observatory",
  "listening-post", "tape-lab", "afterdeck", "water", "phosphor",
] as const;
export type Style = (typeof STYLES)[number];

export const HALO_STYLES: readonly Style[] = [
  "halo", "orbit", "silk", "prism-frame", "stereo-bloom", "particle-tide", "iris-drift", "bunny-radio",
  "signal-observatory",
];

export interface Halo { center: "artwork" | "bunny" | "palette" | "none"; rim: "palette" | "rainbow"; particles: number; flare: number }
export interface ColorFlow {
  source?: "preset" | "custom" | "artwork"; mode?: "static" | "timed" | "bass"; colors?: string[]; interval?: number;
  fade?: number; threshold?: number; cooldown?: number; burst?: "off" | "rainbow"; burstSeconds?: number;
}
export interface Preset {
  name: string;
  style: Style;
  color: string;
  intensity: number;
  smoothing: number;
  glow: number;
  renderer?: "auto" | "gpu" | "canvas";
  quality?: "efficient" | "balanced" | "high";
  tuning?: Record<string, number | string>;
  scene?: { detail?: number; motion?: number; depth?: number; atmosphere?: number };
  halo?: Partial<Halo>;
  water?: WaterReaction;
  colorFlow?: ColorFlow;
}

const TUNING: Record<string, [number, number]> = {
  gain: [0.2, 3], floor: [0, 0.2], bass: [-0.75, 0.75], treble: [-0.75, 0.75], attack: [5, 300],
  release: [30, 1200], scale: [0.6, 1.3], stroke: [0.5, 4], rotation: [0, 360], gradient: [0, 1],
};

const fields = (v: Record<string, unknown>, ranges: Record<string, [number, number]>) =>
  Object.entries(ranges).every(([k, [lo, hi]]) => optional(v, k, (x) => inRange(x, lo, hi)));

function isTuning(v: unknown): boolean {
  return isPlainObject(v) && fields(v, TUNING) && optional(v, "color2", isHexColour);
}

function isScene(v: unknown): boolean {
  return isPlainObject(v) && fields(v, { detail: [0, 1], motion: [0, 1], depth: [0, 1], atmosphere: [0, 1] });
}

function isHalo(v: unknown): boolean {
  return isPlainObject(v) && optional(v, "center", (x) => oneOf(x, ["artwork", "bunny", "palette", "none"]))
    && optional(v, "rim", (x) => oneOf(x, ["palette", "rainbow"])) && fields(v, { particles: [0, 1], flare: [0, 1.5] });
}

function isColorFlow(v: unknown): boolean {
  return isPlainObject(v) && optional(v, "source", (x) => oneOf(x, ["preset", "custom", "artwork"]))
    && optional(v, "mode", (x) => oneOf(x, ["static", "timed", "bass"]))
    && optional(v, "colors", (c) => Array.isArray(c) && c.length >= 2 && c.length <= 6 && c.every(isHexColour))
    && fields(v, { interval: [2, 60], fade: [0.2, 8], threshold: [0.1, 0.9], cooldown: [0.2, 12], burstSeconds: [1, 8] })
    && optional(v, "burst", (x) => oneOf(x, ["off", "rainbow"]));
}

/** The preset check; unknown extra fields are tolerated. */
export function isPreset(v: unknown): v is Preset {
  return isPlainObject(v)
    && typeof v.name === "string" && v.name.length >= 1 && v.name.length <= 48 && v.name.trim() !== ""
    && oneOf(v.style, STYLES) && isHexColour(v.color)
    && inRange(v.intensity, 0.6, 1.4) && inRange(v.smoothing, 0, 1) && inRange(v.glow, 0, 1)
    && optional(v, "renderer", (x) => oneOf(x, ["auto", "gpu", "canvas"]))
    && optional(v, "quality", (x) => oneOf(x, ["efficient", "balanced", "high"]))
    && optional(v, "tuning", isTuning) && optional(v, "scene", isScene) && optional(v, "halo", isHalo)
    && optional(v, "water", isWaterReaction) && optional(v, "colorFlow", isColorFlow);
}

type Row = [string, Style, string, number, number, number, Partial<Halo>?];
const art = (rim: Halo["rim"], particles: number, flare: number, center: Halo["center"] = "artwork"): Partial<Halo> =>
  ({ center, rim, particles, flare });

const ROWS: Row[] = [
  ["Neon current", "neon", "#b5f5cd", 1.2, 0.35, 0.85],
  ["Classic pulse", "halo", "#b494ff", 1.1, 0.3, 0.7, art("rainbow", 0.65, 1)],
  ["After hours", "spectrum", "#ffb878", 0.9, 0.8, 0.25],
  ["Signal", "mirrored", "#d3d9e2", 1, 0.5, 0.1],
  ["Soft meters", "capsule", "#a4d8ef", 1, 0.55, 0.1],
  ["Console", "segmented", "#a5ceac", 1.1, 0.3, 0],
  ["Low light", "ambient", "#b6a9c9", 1, 0.85, 0.7],
  ["Oscilloscope", "waveform", "#c8cad0", 1, 0.25, 0.15],
  ["Aurora", "halo", "#8edace", 0.9, 0.7, 0.45],
  ["Ember", "neon", "#f3ac86", 1, 0.65, 0.5],
  ["Silverline", "waveform", "#e1e7ee", 0.85, 0.4, 0.05],
  ["Deep water", "ambient", "#759bd7", 1.15, 0.9, 0.5],
  ["Prism", "mirrored", "#cab2ed", 0.9, 0.65, 0.25],
  ["Chalk", "capsule", "#e3dfd5", 0.95, 0.7, 0],
  ["Cover pulse", "halo", "#b494ff", 1.1, 0.3, 0.65, art("rainbow", 0.5, 1.2)],
  ["Album glow", "halo", "#cab2ed", 1, 0.3, 0.55, art("palette", 0.4, 1, "palette")],
  ["Orbit spectrum", "orbit", "#a5dfed", 1.1, 0.28, 0.5, art("palette", 0.15, 1)],
  ["Silk ribbons", "silk", "#c8b8f4", 1, 0.45, 0.65, art("palette", 0.3, 1)],
  ["Prism frame", "prism-frame", "#f0c598", 1.1, 0.3, 0.55, art("palette", 0.2, 1)],
  ["Stereo bloom", "stereo-bloom", "#b7dacc", 1.15, 0.35, 0.55, art("palette", 0.15, 1)],
  ["Particle tide", "particle-tide", "#b9e4f0", 1.2, 0.28, 0.8, art("palette", 0.6, 1)],
  ["Iris drift", "iris-drift", "#bda8ec", 1.1, 0.3, 0.55, art("palette", 0.3, 1)],
  ["Mibbin radio", "bunny-radio", "#b5dfd0", 1.2, 0.25, 0.7, art("palette", 0.7, 1.1)],
  ["Signal observatory", "signal-observatory", "#b6d7cc", 1.1, 0.3, 0.35, art("palette", 0.2, 1)],
  ["Listening post", "listening-post", "#b6edbe", 1.1, 0.3, 0.3],
  ["Tape lab", "tape-lab", "#f2c5a0", 1.1, 0.3, 0.3],
  ["Afterdeck", "afterdeck", "#b8beff", 1.1, 0.3, 0.3],
  ["Water ripples", "water", "#a2dce9", 1.1, 0.3, 0.55],
  ["Phosphor ribbon", "phosphor", "#b9e5d7", 1.1, 0.3, 0.3],
];

export const BUILT_IN_PRESETS: readonly Preset[] = Object.freeze(ROWS.map(([name, style, color, intensity, smoothing, glow, halo]) =>
  Object.freeze({ name, style, color, intensity, smoothing, glow, ...(halo ? { halo } : {}) })));

/** The default look of the mini player: the first built-in at the efficient quality. */
export const defaultMiniPreset = (): Preset => ({ ...BUILT_IN_PRESETS[0], quality: "efficient" });

/** An old "Bunny radio" look under its new name. */
export function legacyRename(preset: Preset): Preset {
  if (preset.style !== "bunny-radio" || preset.name !== "Bunny radio") return preset;
  const name = preset.name.replace(/\b(bunny|rabbit)\b/gi, "Mibbin");
  const halo = preset.halo?.center === "bunny" ? { ...preset.halo, center: "artwork" as const } : preset.halo;
  return { ...preset, name, ...(halo ? { halo } : {}) };
}

export const isHaloLike = (style: Style) => HALO_STYLES.includes(style);

/** Whether the look draws the artwork in its centre (the plain cover is then hidden). */
export function drawsArtwork(preset: Preset): boolean {
  const center = preset.halo?.center ?? "artwork";
  return (isHaloLike(preset.style) && center === "artwork") || (preset.style === "bunny-radio" && center === "bunny");
}

/** The look as the mini player draws it: efficient, artwork colours, no bursts, a palette rim. */
export function miniVariant(preset: Preset): Preset {
  const halo = isHaloLike(preset.style);
  const colorFlow: ColorFlow = { ...(preset.colorFlow ?? {}), source: "artwork", ...(halo ? { burst: "off" as const } : {}) };
  return {
    ...preset,
    quality: "efficient",
    colorFlow,
    ...(halo ? { halo: { ...(preset.halo ?? {}), rim: "palette" as const } } : {}),
  };
}

export const STUDIO_PREFIX = "qrv2.studio.v";
export const isStudioKey = (key: string | null) => key === null || /^qrv2\.studio\.v\d+$/.test(key);

/** The user's custom looks: the newest library version that yields any (at most 30, valid ones only). */
export function customPresets(layer: StorageLayer = storageLayer()): Preset[] {
  try {
    for (let v = 10; v >= 1; v -= 1) {
      const text = layer.read(`${STUDIO_PREFIX}${v}`);
      if (text === null) continue;
      const value = parseStored(text);
      if (!Array.isArray(value)) continue;
      const list = normalise(value.filter(isPreset).slice(0, 30));
      if (list.length > 0 || value.length === 0) return list;
    }
  } catch {
    // unreadable storage: no custom looks
  }
  return [];
}

function normalise(list: Preset[]): Preset[] {
  const taken = new Set(BUILT_IN_PRESETS.map((p) => p.name.toLowerCase()));
  return list.map((entry) => {
    const p = legacyRename(entry);
    const base = p.name.trim();
    let name = base;
    for (let n = 1; taken.has(name.toLowerCase()); n += 1) name = `${base.slice(0, 38)} (${n})`;
    taken.add(name.toLowerCase());
    return { ...p, name };
  });
}
