// The visualizer look record: its styles, sub-records with their defaults,
// and the check every stored, imported or edited look passes.
import { inRange, isHexColour, isPlainObject, oneOf, optional } from "../storage/checks";
import { isWaterReaction, type WaterReaction } from "../storage/experience";

export type StyleCategory = "accent" | "focal" | "atmosphere";

export const STYLE_TABLE = [
  ["neon", "Neon wave", "accent"],
  ["halo", "Classic pulse", "focal"],
  ["spectrum", "Spectrum", "accent"],
  ["mirrored", "Mirrored spectrum", "accent"],
  ["capsule", "Capsule bars", "accent"],
  ["segmented", "Segmented meters", "accent"],
  ["ambient", "Ambient field", "accent"],
  ["waveform", "Waveform", "accent"],
  ["orbit", "Orbit spectrum", "focal"],
  ["silk", "Silk ribbons", "focal"],
  ["prism-frame", "Prism frame", "focal"],
  ["stereo-bloom", "Stereo bloom", "focal"],
  ["particle-tide", "Particle tide", "atmosphere"],
  ["iris-drift", "Iris drift", "focal"],
  ["bunny-radio", "Mibbin radio", "focal"],
  ["signal-observatory", "Signal observatory", "atmosphere"],
  ["listening-post", "Listening post", "atmosphere"],
  ["tape-lab", "Tape lab", "atmosphere"],
  ["afterdeck", "Afterdeck", "atmosphere"],
  ["water", "Water ripples", "accent"],
  ["phosphor", "Phosphor ribbon", "accent"],
] as const;

export type Style = (typeof STYLE_TABLE)[number][0];
export const STYLES: readonly Style[] = STYLE_TABLE.map((row) => row[0]);

export interface StyleInfo { id: Style; name: string; category: StyleCategory; description?: string }

export const HALO_STYLES: readonly Style[] = [
  "halo", "orbit", "silk", "prism-frame", "stereo-bloom", "particle-tide", "iris-drift", "bunny-radio",
  "signal-observatory",
];

export const SCENE_STYLES: readonly Style[] = [
  "particle-tide", "iris-drift", "bunny-radio", "signal-observatory", "listening-post", "tape-lab", "afterdeck",
  "water", "phosphor",
];

const SCENE_DESCRIPTIONS: Partial<Record<Style, string>> = {
  "particle-tide": "A perspective particle landscape, with bass lifting its rolling surface.",
  "iris-drift": "An iris of fine filaments. Bass opens the pupil; high frequencies light the fibers.",
  "bunny-radio": "A listening character with reactive headphones, springing ears and a waveform voice.",
  "listening-post": "A radar sweep finds bass and treble contacts in the live spectrum. Pure listening espionage.",
  "tape-lab": "Tiny tape reels, a running spectral paper trail and slightly overqualified level meters.",
  afterdeck: "Twin illuminated platters, frequency lanes and a central mix bridge. A DJ booth for one song.",
  water: "Beat-born drops spread into intersecting water ripples. Keeps your artwork in its own place.",
  phosphor: "A luminous ribbon of time-domain traces. An artwork-safe scope with a lingering spectral trail.",
  "signal-observatory": "A complete signal instrument: spectral history, scopes, radial gates and readouts.",
};

export const STYLE_INFO: Readonly<Record<Style, StyleInfo>> = Object.freeze(Object.fromEntries(
  STYLE_TABLE.map(([id, name, category]) => [id, Object.freeze({
    id, name, category, ...(SCENE_DESCRIPTIONS[id] ? { description: SCENE_DESCRIPTIONS[id] } : {}),
  })]),
) as Record<Style, StyleInfo>);

export const isStyle = (v: unknown): v is Style => oneOf(v, STYLES);
export const isHaloLike = (style: Style): boolean => HALO_STYLES.includes(style);
export const isSceneStyle = (style: Style): boolean => SCENE_STYLES.includes(style);
export const styleName = (style: Style): string => STYLE_INFO[style].name;
export const styleCategory = (style: Style): StyleCategory => STYLE_INFO[style].category;

export interface Tuning {
  gain: number; floor: number; bass: number; treble: number; attack: number; release: number;
  scale: number; stroke: number; rotation: number; color2: string; gradient: number;
}
export interface Scene { detail: number; motion: number; depth: number; atmosphere: number }
export type HaloCenter = "artwork" | "bunny" | "palette" | "none";
export interface Halo { center: HaloCenter; rim: "palette" | "rainbow"; particles: number; flare: number }
export interface ColorFlow {
  source: "preset" | "custom" | "artwork"; mode: "static" | "timed" | "bass"; colors: string[];
  interval: number; fade: number; threshold: number; cooldown: number; burst: "off" | "rainbow"; burstSeconds: number;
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
  /** Sub-records may omit members on input; a missing member takes its default. */
  tuning?: Partial<Tuning>;
  scene?: Partial<Scene>;
  water?: WaterReaction;
  colorFlow?: Partial<ColorFlow>;
  halo?: Partial<Halo>;
}

export const DEFAULT_TUNING: Readonly<Tuning> = Object.freeze({
  gain: 1, floor: 0, bass: 0, treble: 0, attack: 30, release: 180, scale: 1, stroke: 1, rotation: 0,
  color2: "#b494ff", gradient: 0,
});
export const DEFAULT_SCENE: Readonly<Scene> = Object.freeze({ detail: 0.65, motion: 0.6, depth: 0.65, atmosphere: 0.6 });
export const DEFAULT_HALO: Readonly<Halo> = Object.freeze({ center: "artwork", rim: "palette", particles: 0.45, flare: 1 });
export const DEFAULT_COLOR_FLOW: Readonly<ColorFlow> = Object.freeze({
  source: "preset", mode: "static", colors: Object.freeze(["#b5f5cd", "#cab2ed", "#ffb878"]) as unknown as string[],
  interval: 8, fade: 0.65, threshold: 0.45, cooldown: 0.35, burst: "off", burstSeconds: 3,
});

type Ranges = Record<string, readonly [number, number]>;
const TUNING_RANGES: Ranges = {
  gain: [0.2, 3], floor: [0, 0.2], bass: [-0.75, 0.75], treble: [-0.75, 0.75], attack: [5, 300],
  release: [30, 1200], scale: [0.6, 1.3], stroke: [0.5, 4], rotation: [0, 360], gradient: [0, 1],
};
const SCENE_RANGES: Ranges = { detail: [0, 1], motion: [0, 1], depth: [0, 1], atmosphere: [0, 1] };
const HALO_RANGES: Ranges = { particles: [0, 1], flare: [0, 1.5] };
const FLOW_RANGES: Ranges = { interval: [2, 60], fade: [0.2, 8], threshold: [0.1, 0.9], cooldown: [0.2, 12], burstSeconds: [1, 8] };

const inRanges = (v: Record<string, unknown>, ranges: Ranges) =>
  Object.entries(ranges).every(([k, [lo, hi]]) => optional(v, k, (x) => inRange(x, lo, hi)));

const isTuning = (v: unknown) => isPlainObject(v) && inRanges(v, TUNING_RANGES) && optional(v, "color2", isHexColour);
const isScene = (v: unknown) => isPlainObject(v) && inRanges(v, SCENE_RANGES);
const isHalo = (v: unknown) => isPlainObject(v) && inRanges(v, HALO_RANGES)
  && optional(v, "center", (x) => oneOf(x, ["artwork", "bunny", "palette", "none"]))
  && optional(v, "rim", (x) => oneOf(x, ["palette", "rainbow"]));
const isColorFlow = (v: unknown) => isPlainObject(v) && inRanges(v, FLOW_RANGES)
  && optional(v, "source", (x) => oneOf(x, ["preset", "custom", "artwork"]))
  && optional(v, "mode", (x) => oneOf(x, ["static", "timed", "bass"]))
  && optional(v, "colors", (c) => Array.isArray(c) && c.length >= 2 && c.length <= 6 && c.every(isHexColour))
  && optional(v, "burst", (x) => oneOf(x, ["off", "rainbow"]));

export const PRESET_NAME_MAX = 48;

/** Length in characters: a surrogate pair (an emoji, say) counts once. */
export const charLength = (text: string): number => {
  let n = 0;
  for (const _ of text) n += 1;
  return n;
};

/** The first `count` characters, never splitting a surrogate pair. */
export const cutChars = (text: string, count: number): string => Array.from(text).slice(0, count).join("");

/** The look check; unknown extra fields are tolerated (normalisation drops them). */
export function isPreset(v: unknown): v is Preset {
  return isPlainObject(v)
    && typeof v.name === "string" && v.name.length >= 1 && charLength(v.name) <= PRESET_NAME_MAX && v.name.trim() !== ""
    && isStyle(v.style) && isHexColour(v.color)
    && inRange(v.intensity, 0.6, 1.4) && inRange(v.smoothing, 0, 1) && inRange(v.glow, 0, 1)
    && optional(v, "renderer", (x) => oneOf(x, ["auto", "gpu", "canvas"]))
    && optional(v, "quality", (x) => oneOf(x, ["efficient", "balanced", "high"]))
    && optional(v, "tuning", isTuning) && optional(v, "scene", isScene) && optional(v, "halo", isHalo)
    && optional(v, "water", isWaterReaction) && optional(v, "colorFlow", isColorFlow);
}

/**
 * A preset's part over its defaults. Painters ask several times a frame and a preset's parts are never changed in
 * place, so the answer is made once per part object (and is frozen, as the defaults are).
 */
function withDefaults<T extends object>(defaults: Readonly<T>, made: WeakMap<object, Readonly<T>>, part: Partial<T> | undefined): T {
  if (!part) return defaults as T;
  let out = made.get(part);
  if (!out) {
    out = Object.freeze({ ...defaults, ...part });
    made.set(part, out);
  }
  return out as T;
}
const tunings = new WeakMap<object, Readonly<Tuning>>();
const scenes = new WeakMap<object, Readonly<Scene>>();
const halos = new WeakMap<object, Readonly<Halo>>();
export const tuningOf = (p: Preset): Tuning => withDefaults(DEFAULT_TUNING, tunings, p.tuning);
export const sceneOf = (p: Preset): Scene => withDefaults(DEFAULT_SCENE, scenes, p.scene);
export const haloOf = (p: Preset): Halo => withDefaults(DEFAULT_HALO, halos, p.halo);
export function colorFlowOf(p: Preset): ColorFlow {
  const flow = { ...DEFAULT_COLOR_FLOW, ...(p.colorFlow ?? {}) };
  return { ...flow, colors: [...flow.colors] };
}

/** Whether the look draws the artwork in its centre (the plain cover is then hidden). */
export function drawsArtwork(p: Preset): boolean {
  const center = haloOf(p).center;
  return (isHaloLike(p.style) && center === "artwork") || (p.style === "bunny-radio" && center === "bunny");
}

/** A halo-like look with a hollow centre may only move through artwork colours. */
export function artworkColoursOnly(p: Preset): boolean {
  const center = haloOf(p).center;
  return isHaloLike(p.style) && (center === "palette" || center === "none");
}
