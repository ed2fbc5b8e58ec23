// The player layout record: a classic composition on a grid, or a themed room
// with movable parts. Its check, its canonical form and the part rectangles.
import { isPlainObject } from "../storage/layer";
import { inRange, isBool, oneOf } from "../storage/checks";
import { isPreset, normalisePreset, type Preset } from "../presets";
import { roomById, type Room } from "./rooms";

export const GRIDS = ["gallery", "sleeve", "horizon", "spotlight", "editorial", "cinema", "broadcast", "minimal"] as const;
export type Grid = (typeof GRIDS)[number];

export interface Rect { x: number; y: number; width: number; height: number }
export type Orientation = "wide" | "portrait";
export const ORIENTATIONS: readonly Orientation[] = ["wide", "portrait"];
export const SCENE_PARTS = ["artwork", "type", "visualizer", "playback"] as const;
export type ScenePart = (typeof SCENE_PARTS)[number];
export type Positions = Record<Orientation, Record<ScenePart, Rect>>;

export const PART_LABELS: Record<ScenePart, string> = {
  artwork: "Artwork", type: "Typography", visualizer: "Visualizer", playback: "Playback",
};

export const PLAYBACK_PARTS = ["elapsed", "timeline", "duration", "previous", "play", "next", "volume"] as const;
export type PlaybackPart = (typeof PLAYBACK_PARTS)[number];
export type PlaybackPositions = Record<Orientation, Record<PlaybackPart, Rect>>;
export const PLAYBACK_LABELS: Record<PlaybackPart, string> = {
  elapsed: "Elapsed time", timeline: "Progress bar", duration: "Track duration", previous: "Previous",
  play: "Play / pause", next: "Next", volume: "Volume",
};

export interface PlaybackDesign {
  mode: "flow" | "free";
  widthMode: "fill" | "fixed" | "duration";
  width: number;
  referenceSeconds: number;
  positions: PlaybackPositions;
}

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
  glowOverride?: true;
  visualizerSnapshot?: true;
  playback: PlaybackDesign;
  fontId: string | null;
  fontLabel: string;
  layoutMode: "flow" | "free";
  positions: Positions;
  snap: boolean;
}

export interface LayerOverride { wide?: Rect; portrait?: Rect; locked?: boolean; hidden?: boolean }
export type Transition = "inherit" | "fade" | "zoom" | "artwork" | "off";
export type Presentation = "inherit" | "interactive" | "ambient";

export interface Arrangement {
  id: string;
  instrument?: number;
  layers: Record<string, LayerOverride>;
  order?: string[];
  transition?: Transition;
  presentation?: Presentation;
  intensity?: number;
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
  arrangement?: Arrangement;
}

export const NAME_MAX = 48;
export const FONT_LABEL_MAX = 80;
export const CLASSIC_ARRANGEMENT = "layout";
export const UNSUPPORTED_COMPOSITION = "Unsupported composition settings.";

export const rect = (x: number, y: number, width: number, height: number): Rect => ({ x, y, width, height });

export const DEFAULT_POSITIONS: Positions = {
  wide: { artwork: rect(7, 12, 38, 62), type: rect(51, 12, 42, 36), visualizer: rect(51, 51, 42, 22), playback: rect(7, 80, 86, 13) },
  portrait: { artwork: rect(12, 6, 76, 38), type: rect(8, 47, 84, 19), visualizer: rect(8, 68, 84, 13), playback: rect(8, 84, 84, 11) },
};

const sharedPlayback = { elapsed: rect(0, 8, 10, 26), timeline: rect(12, 8, 76, 26), duration: rect(90, 8, 10, 26) };
export const DEFAULT_PLAYBACK_POSITIONS: PlaybackPositions = {
  wide: { ...sharedPlayback, previous: rect(30, 50, 10, 42), play: rect(43, 50, 14, 42), next: rect(60, 50, 10, 42), volume: rect(74, 55, 26, 32) },
  portrait: { ...sharedPlayback, previous: rect(0, 50, 16, 42), play: rect(20, 50, 24, 42), next: rect(48, 50, 16, 42), volume: rect(68, 55, 32, 32) },
};

export const DEFAULT_PLAYBACK: PlaybackDesign = {
  mode: "flow", widthMode: "fill", width: 80, referenceSeconds: 300, positions: DEFAULT_PLAYBACK_POSITIONS,
};

export const DEFAULT_DESIGN: Design = {
  room: false, atmosphere: "inherit", background: "solid", backgroundOpacity: 0.24, backgroundBlur: 50, shade: 0.55,
  padding: 7, artworkRadius: 2, artworkShadow: 0.35, font: "sans", alignment: "left", showProgress: true,
  showClock: false, showStatus: true, showVolume: false, visualizerOpacity: 0.8, visualizerPreset: null,
  playback: DEFAULT_PLAYBACK, fontId: null, fontLabel: "", layoutMode: "flow", positions: DEFAULT_POSITIONS, snap: true,
};

// Checks.

const finite = (v: unknown): v is number => typeof v === "number" && Number.isFinite(v);
const exactKeys = (v: Record<string, unknown>, keys: readonly string[]) => {
  const own = Object.keys(v);
  return own.length === keys.length && keys.every((k) => Object.prototype.hasOwnProperty.call(v, k));
};
const onlyKeys = (v: Record<string, unknown>, keys: readonly string[]) => Object.keys(v).every((k) => keys.includes(k));
const opt = (v: Record<string, unknown>, key: string, check: (x: unknown) => boolean) =>
  !Object.prototype.hasOwnProperty.call(v, key) || v[key] === undefined || check(v[key]);

/** A rectangle inside the scene with at least the given size. */
export function isRect(v: unknown, minWidth = 8, minHeight = 5): v is Rect {
  if (!isPlainObject(v)) return false;
  const { x, y, width, height } = v;
  return finite(x) && finite(y) && finite(width) && finite(height) && x >= 0 && y >= 0
    && width >= minWidth && height >= minHeight && x + width <= 100.01 && y + height <= 100.01;
}

const isRectSet = (v: unknown, parts: readonly string[], minWidth: number, minHeight: number) =>
  isPlainObject(v) && exactKeys(v, ORIENTATIONS) && ORIENTATIONS.every((o) => {
    const set = v[o];
    return isPlainObject(set) && exactKeys(set, parts) && parts.every((p) => isRect(set[p], minWidth, minHeight));
  });

export const isPositions = (v: unknown): v is Positions => isRectSet(v, SCENE_PARTS, 8, 5);

export function isPlaybackDesign(v: unknown): v is Partial<PlaybackDesign> {
  return isPlainObject(v)
    && opt(v, "mode", (x) => oneOf(x, ["flow", "free"]))
    && opt(v, "widthMode", (x) => oneOf(x, ["fill", "fixed", "duration"]))
    && opt(v, "width", (x) => inRange(x, 20, 100))
    && opt(v, "referenceSeconds", (x) => inRange(x, 60, 1800))
    && opt(v, "positions", (x) => isRectSet(x, PLAYBACK_PARTS, 3, 8));
}

export const isFontId = (v: unknown): v is string => typeof v === "string" && /^[0-9a-f]{64}$/.test(v);

const DESIGN_CHECKS: Record<keyof Design, (v: unknown) => boolean> = {
  room: isBool,
  atmosphere: (x) => oneOf(x, ["inherit", "water", "off"]),
  background: (x) => oneOf(x, ["solid", "artwork", "wash"]),
  backgroundOpacity: (x) => inRange(x, 0, 0.65),
  backgroundBlur: (x) => inRange(x, 0, 100),
  shade: (x) => inRange(x, 0, 0.9),
  padding: (x) => inRange(x, 3, 12),
  artworkRadius: (x) => inRange(x, 0, 32),
  artworkShadow: (x) => inRange(x, 0, 1),
  font: (x) => oneOf(x, ["sans", "serif", "mono"]),
  alignment: (x) => oneOf(x, ["left", "center"]),
  showProgress: isBool,
  showClock: isBool,
  showStatus: isBool,
  showVolume: isBool,
  visualizerOpacity: (x) => inRange(x, 0.1, 1),
  visualizerPreset: (x) => x === null || isPreset(x),
  glowOverride: isBool,
  visualizerSnapshot: isBool,
  playback: isPlaybackDesign,
  fontId: (x) => x === null || isFontId(x),
  fontLabel: (x) => typeof x === "string" && x.length <= FONT_LABEL_MAX,
  layoutMode: (x) => oneOf(x, ["flow", "free"]),
  positions: isPositions,
  snap: isBool,
};

/** Older builds wrote fewer design fields; a present field must be valid, unknown ones are dropped. */
export function isDesign(v: unknown): v is Partial<Design> {
  if (!isPlainObject(v)) return false;
  if (!(Object.keys(DESIGN_CHECKS) as (keyof Design)[]).every((k) => opt(v, k, DESIGN_CHECKS[k]))) return false;
  // A snapshot only makes sense together with a stored look.
  return !(v.visualizerSnapshot === true && !isPlainObject(v.visualizerPreset));
}

/** The part ids of an arrangement: the room's parts, or the four classic parts. */
export function arrangementParts(id: string): readonly string[] | null {
  if (id === CLASSIC_ARRANGEMENT) return SCENE_PARTS;
  const room = roomById(id);
  return room ? room.parts.map((p) => p.id) : null;
}

const ARRANGEMENT_KEYS = ["id", "instrument", "layers", "order", "transition", "presentation", "intensity"];
const LAYER_KEYS = ["wide", "portrait", "locked", "hidden"];

/** The minimum size of a part: the room part's own, else 8 × 5. */
export function partMinimum(room: Room | null, part: string): { width: number; height: number } {
  const min = room?.parts.find((p) => p.id === part)?.min;
  return { width: min?.width ?? 8, height: min?.height ?? 5 };
}

export function isArrangement(v: unknown): v is Arrangement {
  if (!isPlainObject(v) || !onlyKeys(v, ARRANGEMENT_KEYS) || typeof v.id !== "string") return false;
  const parts = arrangementParts(v.id);
  if (!parts) return false;
  const room = v.id === CLASSIC_ARRANGEMENT ? null : roomById(v.id);
  if (v.instrument !== undefined) {
    const count = room?.instruments?.length ?? 0;
    if (!Number.isInteger(v.instrument) || (v.instrument as number) < 0 || (v.instrument as number) >= count) return false;
  }
  if (!isPlainObject(v.layers)) return false;
  for (const [id, layer] of Object.entries(v.layers)) {
    if (!parts.includes(id) || !isPlainObject(layer) || !onlyKeys(layer, LAYER_KEYS)) return false;
    if (!opt(layer, "locked", isBool) || !opt(layer, "hidden", isBool)) return false;
    const fixed = room?.parts.find((p) => p.id === id)?.fixed === true;
    const min = partMinimum(room, id);
    for (const o of ORIENTATIONS) {
      if (layer[o] === undefined) continue;
      if (fixed || !isRect(layer[o], min.width, min.height)) return false;
    }
  }
  if (v.order !== undefined) {
    const order = v.order;
    if (!Array.isArray(order) || order.length !== parts.length || new Set(order).size !== parts.length
      || !order.every((p) => typeof p === "string" && parts.includes(p))) return false;
    if (parts.includes("environment") && room && order[0] !== "environment") return false;
  }
  return opt(v, "transition", (x) => oneOf(x, ["inherit", "fade", "zoom", "artwork", "off"]))
    && opt(v, "presentation", (x) => oneOf(x, ["inherit", "interactive", "ambient"]))
    && opt(v, "intensity", (x) => inRange(x, 0, 1));
}

export const isLayoutName = (v: unknown): v is string =>
  typeof v === "string" && v.length >= 1 && v.length <= NAME_MAX && v.trim() !== "";

export function isLayout(v: unknown): v is Layout {
  return isPlainObject(v)
    && isLayoutName(v.name)
    && oneOf(v.layout, GRIDS)
    && inRange(v.textScale, 0.8, 1.3)
    && inRange(v.artworkScale, 0.6, 1.1)
    && isBool(v.showArtwork) && isBool(v.showAlbum) && isBool(v.showControls) && isBool(v.showVisualizer)
    && oneOf(v.visualizerColor, ["theme", "preset"])
    && opt(v, "design", isDesign)
    && opt(v, "arrangement", isArrangement);
}

export const sameName = (a: string, b: string) => a.trim().toLowerCase() === b.trim().toLowerCase();

// Canonical form.

const copyRect = ({ x, y, width, height }: Rect): Rect => ({ x, y, width, height });

function copyRects<P extends string>(set: Record<Orientation, Record<P, Rect>>, parts: readonly P[]): Record<Orientation, Record<P, Rect>> {
  const out = {} as Record<Orientation, Record<P, Rect>>;
  for (const o of ORIENTATIONS) {
    out[o] = {} as Record<P, Rect>;
    for (const p of parts) out[o][p] = copyRect(set[o][p]);
  }
  return out;
}

export function normaliseArrangement(a: Arrangement): Arrangement {
  const layers: Record<string, LayerOverride> = {};
  for (const [id, layer] of Object.entries(a.layers)) {
    const out: LayerOverride = {};
    if (layer.wide) out.wide = copyRect(layer.wide);
    if (layer.portrait) out.portrait = copyRect(layer.portrait);
    if (layer.locked !== undefined) out.locked = layer.locked;
    if (layer.hidden !== undefined) out.hidden = layer.hidden;
    layers[id] = out;
  }
  const out = { id: a.id } as Arrangement;
  if (a.instrument !== undefined) out.instrument = a.instrument;
  out.layers = layers;
  if (a.order) out.order = [...a.order];
  if (a.transition !== undefined) out.transition = a.transition;
  if (a.presentation !== undefined) out.presentation = a.presentation;
  if (a.intensity !== undefined) out.intensity = a.intensity;
  return out;
}

function normalisePlayback(p: Partial<PlaybackDesign> | undefined): PlaybackDesign {
  const src = { ...DEFAULT_PLAYBACK, ...(p ?? {}) };
  return {
    mode: src.mode, widthMode: src.widthMode, width: src.width, referenceSeconds: src.referenceSeconds,
    positions: copyRects(src.positions, PLAYBACK_PARTS),
  };
}

export function normaliseDesign(d: Partial<Design> | undefined, roomByName: boolean): Design {
  const src: Design = { ...DEFAULT_DESIGN, ...(d ?? {}) };
  const preset = src.visualizerPreset ? normalisePreset(src.visualizerPreset) : null;
  const out: Design = {
    room: src.room === true || roomByName,
    atmosphere: src.atmosphere,
    background: src.background,
    backgroundOpacity: src.backgroundOpacity,
    backgroundBlur: src.backgroundBlur,
    shade: src.shade,
    padding: src.padding,
    artworkRadius: src.artworkRadius,
    artworkShadow: src.artworkShadow,
    font: src.font,
    alignment: src.alignment,
    showProgress: src.showProgress,
    showClock: src.showClock,
    showStatus: src.showStatus,
    showVolume: src.showVolume,
    visualizerOpacity: src.visualizerOpacity,
    visualizerPreset: preset,
  } as Design;
  if (src.glowOverride === true) out.glowOverride = true;
  if (src.visualizerSnapshot === true && preset) out.visualizerSnapshot = true;
  out.playback = normalisePlayback(d?.playback);
  out.fontId = src.fontId;
  out.fontLabel = src.fontLabel;
  out.layoutMode = src.layoutMode;
  out.positions = copyRects(src.positions, SCENE_PARTS);
  out.snap = src.snap;
  return out;
}

/**
 * The canonical record, fields in their written order. The caller has checked
 * the layout; an arrangement that does not pass raises.
 */
export function normaliseLayout(layout: Layout, builtInRoom: (name: string) => boolean = () => false): Layout {
  if (layout.arrangement !== undefined && !isArrangement(layout.arrangement)) throw new Error(UNSUPPORTED_COMPOSITION);
  const name = layout.name.trim();
  const out: Layout = {
    name,
    layout: layout.layout,
    textScale: layout.textScale,
    artworkScale: layout.artworkScale,
    showArtwork: layout.showArtwork,
    showAlbum: layout.showAlbum,
    showControls: layout.showControls,
    showVisualizer: layout.showVisualizer,
    visualizerColor: layout.visualizerColor,
    design: normaliseDesign(layout.design, builtInRoom(name)),
  };
  if (layout.arrangement) out.arrangement = normaliseArrangement(layout.arrangement);
  return out;
}

/** The room a layout draws, when it has one. */
export function layoutRoom(layout: Layout): Room | null {
  const id = layout.arrangement?.id;
  return id && id !== CLASSIC_ARRANGEMENT ? roomById(id) : null;
}

export const sameLayout = (a: Layout, b: Layout) => JSON.stringify(a) === JSON.stringify(b);
