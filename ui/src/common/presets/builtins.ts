// The 29 looks shipped with the program, in their display order.
import type { ColorFlow, Halo, Preset, Scene, Style, Tuning } from "./record";

type Extras = Pick<Preset, "halo" | "scene" | "colorFlow" | "tuning">;
type Row = [string, Style, string, number, number, number, Extras?];

const halo = (center: Halo["center"], rim: Halo["rim"], particles: number, flare: number): Partial<Halo> =>
  ({ center, rim, particles, flare });
const flow = (mode: ColorFlow["mode"], interval?: number): Partial<ColorFlow> =>
  ({ source: "artwork", mode, ...(interval !== undefined ? { interval } : {}) });
const scene = (detail: number, motion: number, depth: number, atmosphere: number): Scene =>
  ({ detail, motion, depth, atmosphere });
const tune = (t: Partial<Tuning>): Partial<Tuning> => ({ ...t, gradient: 1 });

const SCENE_TAIL: Extras = {
  scene: scene(0.65, 0.6, 0.65, 0.65), colorFlow: flow("bass"),
  tuning: tune({ bass: 0.1, treble: 0.1, attack: 20, release: 200, color2: "#cdbbf2" }),
};

const ROWS: Row[] = [
  ["Neon current", "neon", "#b5f5cd", 1.2, 0.35, 0.85],
  ["Classic pulse", "halo", "#b494ff", 1.1, 0.3, 0.7, { halo: halo("artwork", "rainbow", 0.65, 1) }],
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
  ["Cover pulse", "halo", "#b494ff", 1.1, 0.3, 0.65, { halo: halo("artwork", "rainbow", 0.5, 1.2) }],
  ["Album glow", "halo", "#cab2ed", 1, 0.3, 0.55, { halo: halo("palette", "palette", 0.4, 1), colorFlow: flow("bass") }],
  ["Orbit spectrum", "orbit", "#a5dfed", 1.1, 0.28, 0.5, {
    halo: halo("artwork", "palette", 0.15, 1), colorFlow: flow("bass"),
    tuning: tune({ bass: 0.15, attack: 25, release: 180, color2: "#bdb6ff" }),
  }],
  ["Silk ribbons", "silk", "#c8b8f4", 1, 0.45, 0.65, {
    halo: halo("artwork", "palette", 0.3, 1), colorFlow: flow("timed", 6),
    tuning: tune({ bass: 0.1, attack: 35, release: 240, stroke: 1.1, color2: "#f2b9c7" }),
  }],
  ["Prism frame", "prism-frame", "#f0c598", 1.1, 0.3, 0.55, {
    halo: halo("artwork", "palette", 0.2, 1), colorFlow: flow("bass"),
    tuning: tune({ treble: 0.1, attack: 20, release: 180, color2: "#a8dce5" }),
  }],
  ["Stereo bloom", "stereo-bloom", "#b7dacc", 1.15, 0.35, 0.55, {
    halo: halo("artwork", "palette", 0.15, 1), colorFlow: flow("bass"),
    tuning: tune({ bass: 0.2, attack: 20, release: 200, color2: "#c9b9ec" }),
  }],
  ["Particle tide", "particle-tide", "#b9e4f0", 1.2, 0.28, 0.8, {
    halo: halo("artwork", "palette", 0.6, 1), scene: scene(0.8, 0.55, 0.8, 0.7), colorFlow: flow("timed", 9),
    tuning: tune({ gain: 1.1, bass: 0.15, treble: 0.1, attack: 20, release: 180, color2: "#d2bcf4" }),
  }],
  ["Iris drift", "iris-drift", "#bda8ec", 1.1, 0.3, 0.55, {
    halo: halo("artwork", "palette", 0.3, 1), scene: scene(0.85, 0.4, 0.8, 0.7), colorFlow: flow("bass"),
    tuning: tune({ bass: 0.1, treble: 0.2, attack: 20, release: 190, color2: "#f4c2a4" }),
  }],
  ["Mibbin radio", "bunny-radio", "#b5dfd0", 1.2, 0.25, 0.7, {
    halo: halo("artwork", "palette", 0.7, 1.1), scene: scene(0.65, 0.7, 0.5, 0.7), colorFlow: flow("bass"),
    tuning: tune({ bass: 0.15, treble: 0.1, attack: 20, release: 180, color2: "#c9b5f0" }),
  }],
  ["Signal observatory", "signal-observatory", "#b6d7cc", 1.1, 0.3, 0.35, {
    halo: halo("artwork", "palette", 0.2, 1), scene: scene(0.7, 0.4, 0.65, 0.85), colorFlow: flow("timed", 12),
    tuning: tune({ treble: 0.1, attack: 20, release: 180, color2: "#c8b7ed" }),
  }],
  ["Listening post", "listening-post", "#b6edbe", 1.1, 0.3, 0.3, SCENE_TAIL],
  ["Tape lab", "tape-lab", "#f2c5a0", 1.1, 0.3, 0.3, SCENE_TAIL],
  ["Afterdeck", "afterdeck", "#b8beff", 1.1, 0.3, 0.3, SCENE_TAIL],
  ["Water ripples", "water", "#a2dce9", 1.1, 0.3, 0.55, SCENE_TAIL],
  ["Phosphor ribbon", "phosphor", "#b9e5d7", 1.1, 0.3, 0.3, SCENE_TAIL],
];

function freeze<T>(value: T): T {
  if (value && typeof value === "object") {
    for (const v of Object.values(value)) freeze(v);
    Object.freeze(value);
  }
  return value;
}

export const BUILT_IN_PRESETS: readonly Preset[] = freeze(ROWS.map(([name, style, color, intensity, smoothing, glow, extras]) => ({
  name, style, color, intensity, smoothing, glow,
  // Copies, so the shared scene tail is not one object across five looks.
  ...(extras ? JSON.parse(JSON.stringify(extras)) as Extras : {}),
})));

export const BUILT_IN_NAMES: ReadonlySet<string> = new Set(BUILT_IN_PRESETS.map((p) => p.name.toLowerCase()));

/** A fresh, editable copy of a built-in look by name (any case). */
export function builtInPreset(name: string): Preset | undefined {
  const found = BUILT_IN_PRESETS.find((p) => p.name.toLowerCase() === name.toLowerCase());
  return found ? JSON.parse(JSON.stringify(found)) as Preset : undefined;
}
