// The layouts the full-screen player can draw, as far as the player needs
// them: the built-in classic layouts and preset rooms, the grid templates,
// orientation, the destination and its resolution. A small local copy until
// the shared layout library exists; themed rooms are not drawn yet.
import { isPlainObject } from "../../common/storage/checks";
import { BUILT_IN_PRESETS, type Preset } from "../../surfaces/mini/presets";

export const GRIDS = ["gallery", "sleeve", "horizon", "spotlight", "editorial", "cinema", "broadcast", "minimal"] as const;
export type Grid = (typeof GRIDS)[number];

export interface Rect { x: number; y: number; width: number; height: number }
export type ScenePart = "artwork" | "type" | "visualizer" | "playback";
export type Orientation = "wide" | "portrait";
export type Positions = Record<Orientation, Record<ScenePart, Rect>>;

export interface Design {
  room: boolean;
  atmosphere: "inherit" | "water" | "off";
  background: "solid" | "artwork" | "wash";
  backgroundOpacity: number;
  backgroundBlur: number;
  shade: number;
  padding: number;
  artworkRadius: number;
  artworkShadow: number;
  font: "sans" | "serif" | "mono";
  alignment: "left" | "center";
  showProgress: boolean;
  showClock: boolean;
  showStatus: boolean;
  showVolume: boolean;
  visualizerOpacity: number;
  visualizerPreset: Preset | null;
  layoutMode: "flow" | "free";
  positions: Positions;
}

export interface Layout {
  name: string;
  layout: Grid;
  textScale: number;
  artworkScale: number;
  showArtwork: boolean;
  showAlbum: boolean;
  showControls: boolean;
  showVisualizer: boolean;
  visualizerColor: "theme" | "preset";
  design: Design;
}

const r = (x: number, y: number, width: number, height: number): Rect => ({ x, y, width, height });

export const DEFAULT_POSITIONS: Positions = {
  wide: { artwork: r(7, 12, 38, 62), type: r(51, 12, 42, 36), visualizer: r(51, 51, 42, 22), playback: r(7, 80, 86, 13) },
  portrait: { artwork: r(12, 6, 76, 38), type: r(8, 47, 84, 19), visualizer: r(8, 68, 84, 13), playback: r(8, 84, 84, 11) },
};

export const DEFAULT_DESIGN: Design = {
  room: false, atmosphere: "inherit", background: "solid", backgroundOpacity: 0.24, backgroundBlur: 50, shade: 0.55,
  padding: 7, artworkRadius: 2, artworkShadow: 0.35, font: "sans", alignment: "left", showProgress: true,
  showClock: false, showStatus: true, showVolume: false, visualizerOpacity: 0.8, visualizerPreset: null,
  layoutMode: "flow", positions: DEFAULT_POSITIONS,
};

const classic = (name: string, layout: Grid, textScale: number, artworkScale: number,
  shown: Partial<Pick<Layout, "showArtwork" | "showAlbum" | "showControls" | "showVisualizer">>,
  visualizerColor: Layout["visualizerColor"], design: Partial<Design> = {}): Layout => ({
  name, layout, textScale, artworkScale,
  showArtwork: true, showAlbum: true, showControls: true, showVisualizer: true, ...shown,
  visualizerColor, design: { ...DEFAULT_DESIGN, ...design },
});

const presetNamed = (name: string): Preset => BUILT_IN_PRESETS.find((p) => p.name === name) ?? BUILT_IN_PRESETS[0];

const PULSE_POSITIONS = (visualizer?: Rect): Positions => ({
  wide: { artwork: r(5, 5, 10, 10), visualizer: visualizer ?? r(12, 2, 76, 70), type: r(10, 74, 80, 11), playback: r(20, 88, 60, 8) },
  portrait: { artwork: r(5, 5, 10, 10), visualizer: visualizer ?? r(4, 2, 92, 70), type: r(5, 74, 90, 13), playback: r(5, 90, 90, 9) },
});

const pulseRoom = (name: string, preset: Preset, extra: Partial<Design> = {}, visualizer?: Rect): Layout =>
  classic(name, "minimal", 0.8, 1, { showArtwork: false, showAlbum: false }, "preset", {
    room: true, background: "artwork", backgroundOpacity: 0.3, shade: 0.7, padding: 3, alignment: "center",
    showStatus: false, visualizerOpacity: 1, visualizerPreset: preset, layoutMode: "free",
    positions: PULSE_POSITIONS(visualizer), ...extra,
  });

const WIDE_VISUAL = r(4, 3, 92, 68);

/** The built-in classic layouts in their order (the themed rooms come first in the full catalogue). */
export const BUILT_IN_LAYOUTS: readonly Layout[] = [
  classic("Gallery", "gallery", 1, 1, {}, "theme"),
  classic("Record sleeve", "sleeve", 0.9, 1, {}, "theme"),
  classic("Horizon", "horizon", 1.1, 0.85, {}, "theme"),
  classic("Spotlight", "spotlight", 1.2, 0.8, { showArtwork: false, showAlbum: false }, "theme"),
  classic("Editorial", "editorial", 1, 1, {}, "theme", { font: "serif", background: "wash" }),
  classic("Cinema", "cinema", 1, 0.85, {}, "theme",
    { background: "artwork", backgroundOpacity: 0.38, backgroundBlur: 80, shade: 0.7, padding: 9, showClock: true }),
  classic("Broadcast", "broadcast", 0.9, 0.85, {}, "preset", { font: "mono", padding: 6, showClock: true }),
  classic("Quiet", "minimal", 1.1, 1, { showVisualizer: false }, "theme", { alignment: "center", padding: 9 }),
  pulseRoom("Pulse room", BUILT_IN_PRESETS[1]),
  pulseRoom("Color room", presetNamed("Album glow")),
  pulseRoom("Orbit room", presetNamed("Orbit spectrum")),
  pulseRoom("Silk room", presetNamed("Silk ribbons")),
  pulseRoom("Prism room", presetNamed("Prism frame")),
  pulseRoom("Stereo room", presetNamed("Stereo bloom")),
  pulseRoom("Tide room", presetNamed("Particle tide"), {}, WIDE_VISUAL),
  pulseRoom("Iris room", presetNamed("Iris drift"), {}, WIDE_VISUAL),
  pulseRoom("Radio room", presetNamed("Mibbin radio"), {}, WIDE_VISUAL),
  pulseRoom("Observatory", presetNamed("Signal observatory"), {}, WIDE_VISUAL),
  pulseRoom("Listening post", presetNamed("Listening post"), { font: "mono" }, WIDE_VISUAL),
  pulseRoom("Tape room", presetNamed("Tape lab"), { font: "mono" }, WIDE_VISUAL),
  pulseRoom("Afterdeck", presetNamed("Afterdeck"), { font: "mono" }, WIDE_VISUAL),
  classic("Water room", "gallery", 0.9, 0.8, { showVisualizer: false }, "preset", {
    atmosphere: "water", background: "artwork", backgroundOpacity: 0.18, shade: 0.75, showStatus: false,
    visualizerOpacity: 0.8, visualizerPreset: BUILT_IN_PRESETS.find((p) => p.style === "water") ?? null, layoutMode: "free",
    positions: {
      wide: { artwork: r(8, 12, 32, 58), visualizer: r(43, 3, 54, 68), type: r(46, 72, 45, 13), playback: r(8, 90, 84, 8) },
      portrait: { artwork: r(12, 8, 76, 36), visualizer: r(4, 44, 92, 23), type: r(8, 70, 84, 16), playback: r(8, 90, 84, 8) },
    },
  }),
];

export const FALLBACK_LAYOUT = BUILT_IN_LAYOUTS[0];

const same = (a: string, b: string) => a.trim().toLowerCase() === b.trim().toLowerCase();
export const builtIn = (name: string) => BUILT_IN_LAYOUTS.find((l) => same(l.name, name)) ?? null;

// Destination (which layout the player shows).
export const DESTINATION_KEY = "qrv2.player.destination.v1";
export type Destination =
  | { kind: "follow" }
  | { kind: "draft" }
  | { kind: "saved"; name: string }
  | { kind: "room"; id: string; instrument?: number };
export const FOLLOW: Destination = { kind: "follow" };

export function isDestination(v: unknown): v is Destination {
  if (!isPlainObject(v)) return false;
  const keys = Object.keys(v);
  switch (v.kind) {
    case "follow":
    case "draft":
      return keys.length === 1;
    case "saved":
      return keys.length === 2 && typeof v.name === "string" && v.name.length <= 48 && v.name.trim() !== "";
    case "room":
      return keys.every((k) => k === "kind" || k === "id" || k === "instrument")
        && typeof v.id === "string" && v.id.length >= 1 && v.id.length <= 32
        && (v.instrument === undefined || (Number.isInteger(v.instrument) && (v.instrument as number) >= 0 && (v.instrument as number) <= 15));
    default:
      return false;
  }
}

export interface Resolved { layout: Layout; unavailable: boolean }

/**
 * Themed rooms have no stage to draw them yet, so a room destination counts as
 * unavailable and the classic fallback is shown; "follow" and "draft" show it too.
 */
export function resolveDestination(destination: Destination, library: readonly Layout[] = []): Resolved {
  if (destination.kind === "saved") {
    const found = library.find((l) => same(l.name, destination.name)) ?? builtIn(destination.name);
    return found ? { layout: found, unavailable: false } : { layout: FALLBACK_LAYOUT, unavailable: true };
  }
  if (destination.kind === "room") return { layout: FALLBACK_LAYOUT, unavailable: true };
  return { layout: FALLBACK_LAYOUT, unavailable: false };
}

export const UNAVAILABLE_FOLLOWING = "That layout is unavailable. Following your theme.";
export const UNAVAILABLE_CLASSIC = "That layout needs fullscreen environments. Using a classic layout.";

/** The layout's own look, else the studio's active one. */
export const effectivePreset = (layout: Layout, active: Preset): Preset => layout.design.visualizerPreset ?? active;

// Scenes.
export const orientationOf = (width: number, height: number): Orientation => (width < 0.95 * height ? "portrait" : "wide");

export interface GridTemplate { areas: string[][]; rows: string[]; columns: string[] }

const TEMPLATES: Record<Grid, [string, string, string]> = {
  gallery: ["art copy / visual visual / playback playback", "1fr .28fr auto", ".9fr 1.1fr"],
  sleeve: ["art visual / copy visual / playback playback", "1.15fr .9fr auto", "1fr 1fr"],
  horizon: ["visual visual / art copy / playback playback", "1fr .8fr auto", ".22fr 1fr"],
  spotlight: ["copy art / visual visual / playback playback", "1fr .65fr auto", "1fr .18fr"],
  editorial: ["art copy / art visual / playback playback", "1fr .4fr auto", ".9fr 1.1fr"],
  cinema: ["art copy / visual visual / playback playback", "1fr .22fr auto", ".42fr 1fr"],
  broadcast: ["art copy / visual visual / playback playback", ".65fr 1fr auto", ".18fr 1fr"],
  minimal: ["art / copy / visual / playback", "1fr .8fr .2fr auto", "1fr"],
};

const parse = ([areas, rows, columns]: [string, string, string]): GridTemplate => ({
  areas: areas.split(" / ").map((row) => row.split(" ")),
  rows: rows.split(" "),
  columns: columns.split(" "),
});

export interface GridInput {
  layout: string;
  artwork: boolean;
  visualizer: boolean;
  portrait: boolean;
  /** Any of controls, progress or volume is shown. */
  playback: boolean;
}

/** The grid of a classic scene in flow mode, before the last row is dropped and sizes are wrapped. */
function baseGrid({ layout, artwork, visualizer, portrait }: GridInput): GridTemplate {
  if (portrait && artwork) {
    return visualizer ? parse(["art / copy / visual / playback", "1fr .65fr .28fr auto", "1fr"])
      : parse(["art / copy / playback", "1fr .65fr auto", "1fr"]);
  }
  if (!visualizer) {
    if (artwork && layout === "minimal") return parse(["art / copy / playback", "1fr .8fr auto", "1fr"]);
    if (artwork) return parse(["art copy / playback playback", "1fr auto", ".9fr 1.1fr"]);
    return parse(["copy / playback", "1fr auto", "1fr"]);
  }
  if (!artwork) return parse(["copy / visual / playback", "1fr .65fr auto", "1fr"]);
  return parse(TEMPLATES[(GRIDS as readonly string[]).includes(layout) ? (layout as Grid) : "gallery"]);
}

export function gridTemplate(input: GridInput): GridTemplate {
  const grid = baseGrid(input);
  if (!input.playback) {
    grid.areas.pop();
    grid.rows.pop();
  }
  return grid;
}

/** The template as CSS properties; sizes other than auto become minmax(0, size). */
export function gridStyle(grid: GridTemplate): { gridTemplateAreas: string; gridTemplateRows: string; gridTemplateColumns: string } {
  return {
    gridTemplateAreas: grid.areas.map((row) => `"${row.join(" ")}"`).join(" "),
    gridTemplateRows: grid.rows.map((s) => (s === "auto" ? s : `minmax(0, ${s})`)).join(" "),
    gridTemplateColumns: grid.columns.join(" "),
  };
}

// Picker.
export type PickerCategory = "all" | "themes" | "rooms" | "layouts" | "saved";
export interface PickerEntry { layout: Layout; subtitle: string; category: Exclude<PickerCategory, "all">; saved: boolean }

const STYLE_NAMES: Record<string, string> = {
  neon: "Neon", halo: "Halo", spectrum: "Spectrum", mirrored: "Mirrored", capsule: "Capsule", segmented: "Segmented",
  ambient: "Ambient", waveform: "Waveform", orbit: "Orbit", silk: "Silk", "prism-frame": "Prism frame",
  "stereo-bloom": "Stereo bloom", "particle-tide": "Particle tide", "iris-drift": "Iris drift", "bunny-radio": "Mibbin radio",
  "signal-observatory": "Signal observatory", "listening-post": "Listening post", "tape-lab": "Tape lab",
  afterdeck: "Afterdeck", water: "Water", phosphor: "Phosphor",
};

export function subtitleOf(layout: Layout): string {
  const preset = layout.design.visualizerPreset;
  if (preset) return STYLE_NAMES[preset.style] ?? preset.style;
  return layout.showVisualizer ? "Linked visualizer" : "Quiet listening";
}

export function pickerEntries(library: readonly Layout[]): PickerEntry[] {
  return [
    ...BUILT_IN_LAYOUTS.map((layout): PickerEntry => ({
      layout, subtitle: subtitleOf(layout), category: layout.design.visualizerPreset ? "rooms" : "layouts", saved: false,
    })),
    ...library.map((layout): PickerEntry => ({ layout, subtitle: subtitleOf(layout), category: "saved", saved: true })),
  ];
}

export function filterEntries(entries: readonly PickerEntry[], category: PickerCategory, search: string): PickerEntry[] {
  const query = search.trim().toLowerCase();
  return entries.filter((e) => (category === "all" || e.category === category)
    && `${e.layout.name} ${e.subtitle}`.toLowerCase().includes(query));
}
