// Player Studio's rules around the layout library: the name field, the
// document state, the source of a draft, save, duplicate and remove, the
// library panel's collections and the layer stack.
import {
  BUILT_IN_LAYOUTS, CLASSIC_ARRANGEMENT, CLASSIC_LAYOUTS, DEFAULT_POSITIONS, LIBRARY_LIMIT, NAME_MAX, PART_LABELS, SCENE_PARTS,
  builtInLayout, clampPlaybackRect, clampRect, clampRoomRect, effectivePreset, isBuiltInName, layoutRoom, normalise, orderOf,
  partRect, sameLayout, sameName, type Arrangement, type Layout, type Orientation, type PlaybackPart, type Rect, type ScenePart,
} from "../../common/layouts";
import type { Preset } from "../../common/presets";
import { themeInfo } from "../../common/theme/themes";

export const STUDIO_TEXT = {
  badName: "Use a unique custom layout name of 1–48 characters.",
  full: "Your library holds 30 custom layouts. Remove one to save another.",
  taken: "That name belongs to another layout. Choose a new name or open that layout to edit it.",
} as const;

export const CLASSIC_DESCRIPTIONS: Record<string, string> = {
  gallery: "Balanced artwork and credits with a frequency strip.",
  sleeve: "A record sleeve and a dedicated listening panel.",
  horizon: "A panoramic spectrum with compact track credits.",
  spotlight: "A type-led display with a broad visualizer.",
  editorial: "Large-format artwork with editorial typography.",
  cinema: "Wide artwork atmosphere and restrained credits.",
  broadcast: "A monitoring display with a generous spectrum.",
  minimal: "Centered artwork. Quiet, essential information.",
};

export const describeLayout = (layout: Layout): string =>
  layoutRoom(layout)?.description ?? CLASSIC_DESCRIPTIONS[layout.layout] ?? "";

/** The name field for an opened layout: a built-in's name gets "My " in front. */
export const nameFieldFor = (layout: Layout): string =>
  (isBuiltInName(layout.name) ? `My ${layout.name}` : layout.name).slice(0, NAME_MAX);

const inLibrary = (library: readonly Layout[], name: string) => library.find((l) => sameName(l.name, name)) ?? null;

/** The layout that carries the draft's name: saved first, then built-in. */
export const namedLayout = (draft: Layout, library: readonly Layout[]): Layout | null =>
  inLibrary(library, draft.name) ?? builtInLayout(draft.name);

/** Where "Reset" and "Restore original" go: the named layout, else the built-in of the same room or grid. */
export function sourceOf(draft: Layout, library: readonly Layout[]): Layout | null {
  const named = namedLayout(draft, library);
  if (named) return named;
  const room = layoutRoom(draft);
  if (room) return BUILT_IN_LAYOUTS.find((l) => l.arrangement?.id === room.id) ?? null;
  return CLASSIC_LAYOUTS.find((l) => l.layout === draft.layout && !l.arrangement) ?? null;
}

/** Unedited: the draft equals the layout of its name. */
export function isEdited(draft: Layout, library: readonly Layout[]): boolean {
  const named = namedLayout(draft, library);
  return !named || !sameLayout(normalise(named), normalise(draft));
}

export function documentState(draft: Layout, library: readonly Layout[], storageMessage: string): string {
  if (storageMessage) return "Session only";
  if (isEdited(draft, library)) return "Edited draft";
  return inLibrary(library, draft.name) ? "Saved layout" : "Original";
}

/** The draft as it is saved or exported: its resolved look embedded. */
export function exportForm(draft: Layout, active: Preset): Layout {
  if (!draft.design.visualizerPreset) return normalise(draft);
  return normalise({ ...draft, design: { ...draft.design, visualizerPreset: effectivePreset(draft, active) } });
}

export type SaveResult = { ok: true; library: Layout[]; name: string; added: boolean } | { ok: false; error: string };

export function saveLayout(draft: Layout, wanted: string, library: readonly Layout[], active: Preset): SaveResult {
  const name = wanted.trim();
  if (name.length < 1 || name.length > NAME_MAX || isBuiltInName(name)) return { ok: false, error: STUDIO_TEXT.badName };
  const existing = inLibrary(library, name);
  if (!existing && library.length >= LIBRARY_LIMIT) return { ok: false, error: STUDIO_TEXT.full };
  if (existing && !sameName(existing.name, draft.name)) return { ok: false, error: STUDIO_TEXT.taken };
  const saved = { ...exportForm(draft, active), name };
  return { ok: true, library: [...library.filter((l) => !sameName(l.name, name)), saved], name, added: !existing };
}

/** "Name copy", then "Name copy 2", "Name copy 3"… until no layout has it. */
export function duplicateName(name: string, library: readonly Layout[]): string {
  const base = `${name.trim().slice(0, 36)} copy`;
  const taken = (n: string) => inLibrary(library, n) !== null || isBuiltInName(n);
  let next = base;
  for (let n = 2; taken(next); n += 1) next = `${base} ${n}`;
  return next;
}

export const removeLayout = (library: readonly Layout[], name: string): Layout[] => library.filter((l) => !sameName(l.name, name));

export const primaryLabel = (draft: Layout, field: string, library: readonly Layout[]): "Update" | "Save as" =>
  sameName(field, draft.name) && inLibrary(library, field) ? "Update" : "Save as";

// The library panel.

export type Collection = "all" | "scenes" | "classic" | "saved";

export interface ListEntry { layout: Layout; saved: boolean; kind: string }

export function collectionEntries(library: readonly Layout[], collection: Collection, search: string,
  allowed: (l: Layout) => boolean): ListEntry[] {
  const query = search.trim().toLowerCase();
  const entries: ListEntry[] = [
    ...BUILT_IN_LAYOUTS.map((layout) => ({ layout, saved: false, kind: kindOf(layout, false) })),
    ...library.map((layout) => ({ layout, saved: true, kind: kindOf(layout, true) })),
  ];
  return entries.filter((e) => allowed(e.layout)
    && (collection === "all"
      || (collection === "scenes" && !e.saved && layoutRoom(e.layout) !== null)
      || (collection === "saved" && e.saved)
      || (collection === "classic" && !e.saved && layoutRoom(e.layout) === null))
    && `${e.layout.name} ${layoutRoom(e.layout) ? themeInfo(layoutRoom(e.layout)!.skin).name : ""} ${describeLayout(e.layout)}`
      .toLowerCase().includes(query));
}

function kindOf(layout: Layout, saved: boolean): string {
  if (saved) return "Saved";
  const room = layoutRoom(layout);
  return room ? themeInfo(room.skin).name : "Classic";
}

// The layer stack.

export interface LayerEntry { id: string; label: string; hidden: boolean; locked: boolean; fixed: boolean }

export const arrangementOf = (layout: Layout): Arrangement => layout.arrangement ?? { id: CLASSIC_ARRANGEMENT, layers: {} };

export function partLabel(layout: Layout, part: string): string {
  const room = layoutRoom(layout);
  const info = room?.parts.find((p) => p.id === part);
  if (info) return info.label;
  return (PART_LABELS as Record<string, string>)[part] ?? part;
}

export function layerHidden(layout: Layout, part: string): boolean {
  if (part === "artwork" && !layout.showArtwork) return true;
  if (part === "visualizer" && !layout.showVisualizer) return true;
  return arrangementOf(layout).layers[part]?.hidden === true;
}

/** Front to back: the last in the arrangement's order is drawn on top. */
export function layerStack(layout: Layout): LayerEntry[] {
  const a = arrangementOf(layout);
  const room = layoutRoom(layout);
  return orderOf(a).reverse().map((id) => ({
    id, label: partLabel(layout, id), hidden: layerHidden(layout, id), locked: a.layers[id]?.locked === true,
    fixed: room?.parts.find((p) => p.id === id)?.fixed === true,
  }));
}

/** Hides or shows a layer; artwork and visualizer carry their own switches. */
export function setLayerHidden(layout: Layout, part: string, hidden: boolean): Layout {
  if (part === "artwork") return { ...layout, showArtwork: !hidden };
  if (part === "visualizer") return { ...layout, showVisualizer: !hidden };
  const a = arrangementOf(layout);
  const layer = { ...(a.layers[part] ?? {}) };
  if (hidden) layer.hidden = true;
  else delete layer.hidden;
  return { ...layout, arrangement: { ...a, layers: { ...a.layers, [part]: layer } } };
}

export function setLayerLocked(layout: Layout, part: string, locked: boolean): Layout {
  const a = arrangementOf(layout);
  const layer = { ...(a.layers[part] ?? {}) };
  if (locked) layer.locked = true;
  else delete layer.locked;
  return { ...layout, arrangement: { ...a, layers: { ...a.layers, [part]: layer } } };
}

export const anyLocked = (layout: Layout): boolean =>
  Object.values(arrangementOf(layout).layers).some((l) => l.locked === true);

export const isScenePart = (part: string): boolean => (SCENE_PARTS as readonly string[]).includes(part);

/** The download name: the layout name with anything but letters, digits, "_" and "-" as "-". */
export const downloadName = (name: string): string => `${name.replace(/[^\p{L}\p{N}_-]/gu, "-")}.player.json`;

// Placing parts.

/** A part's rectangle in an orientation: the room's override or default, else the design's free position. */
export function rectOf(layout: Layout, part: string, orientation: Orientation): Rect | null {
  const room = layoutRoom(layout);
  if (room) return partRect(arrangementOf(layout), part, orientation);
  return isScenePart(part) ? layout.design.positions[orientation][part as ScenePart] : null;
}

/** Stores a part's rectangle: in a room after the part's clamp, else in the free positions after the general clamp. */
export function placePart(layout: Layout, part: string, rect: Rect, orientation: Orientation): Layout {
  if (part === "composition" || arrangementOf(layout).layers[part]?.locked) return layout;
  const room = layoutRoom(layout);
  if (room) {
    const info = room.parts.find((p) => p.id === part);
    if (!info || info.fixed) return layout;
    const a = arrangementOf(layout);
    const layer = { ...(a.layers[part] ?? {}), [orientation]: clampRoomRect(room, part, rect) };
    return { ...layout, arrangement: { ...a, layers: { ...a.layers, [part]: layer } } };
  }
  if (!isScenePart(part)) return layout;
  const positions = { ...layout.design.positions, [orientation]: { ...layout.design.positions[orientation], [part]: clampRect(rect) } };
  return { ...layout, design: { ...layout.design, positions } };
}

/** The default rectangle of a part: the room's, or the source layout's free position, or the defaults. */
export function defaultRect(layout: Layout, part: string, orientation: Orientation, library: readonly Layout[]): Rect | null {
  const room = layoutRoom(layout);
  if (room) {
    const info = room.parts.find((p) => p.id === part);
    return info ? { ...info[orientation] } : null;
  }
  if (!isScenePart(part)) return null;
  const source = sourceOf(layout, library);
  return { ...(source?.design.positions ?? DEFAULT_POSITIONS)[orientation][part as ScenePart] };
}

/** Measured regions of the preview as the free positions of one orientation. */
export function capturePositions(layout: Layout, measured: Partial<Record<ScenePart, Rect>>, orientation: Orientation): Layout {
  const current = layout.design.positions[orientation];
  const next = { ...current };
  for (const part of SCENE_PARTS) if (measured[part]) next[part] = clampRect(measured[part]!);
  return { ...layout, design: { ...layout.design, layoutMode: "free", positions: { ...layout.design.positions, [orientation]: next } } };
}

export function placePlaybackPart(layout: Layout, part: PlaybackPart, rect: Rect, orientation: Orientation): Layout {
  const playback = layout.design.playback;
  const positions = { ...playback.positions, [orientation]: { ...playback.positions[orientation], [part]: clampPlaybackRect(rect) } };
  return { ...layout, design: { ...layout.design, playback: { ...playback, positions } } };
}
