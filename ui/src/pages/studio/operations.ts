// What the studio does to the draft and the library, without the page: saving,
// picking, removing and restoring looks, the library's order and filter, the
// reset rule and the difference between a pinned reference and the draft.
import {
  BUILT_IN_PRESETS, DEFAULT_TUNING, LIBRARY_LIMIT, PRESET_NAME_MAX, STYLE_INFO, builtInPreset, isSceneStyle, styleCategory, styleName,
  type Preset, type Style, type StyleCategory,
} from "../../common/presets";


export const DEFAULT_DRAFT_NAME = "My neon current";

export const TEXT = {
  enterName: "Enter a name.",
  tooLong: "48 characters max.",
  unique: "Use a unique name.",
  full: "Library full. Remove a saved preset first.",
  saveFailed: "Could not save to this device. Your preview is still available.",
  loaded: "Loaded a saved copy.",
  kept: "Kept your colors and signal settings.",
  restoreBlocked: "Free a name and a library slot before restoring.",
  reset: "Restored preset settings.",
} as const;

export const saved = (name: string) => `Saved “${name}” on this device.`;
export const removed = (name: string) => `Removed “${name}”.`;
export const restored = (name: string) => `Restored “${name}”.`;

/** The first n characters, never splitting a surrogate pair. */
export const cut = (text: string, n: number): string => Array.from(text).slice(0, n).join("");
const same = (a: string, b: string) => a.toLowerCase() === b.toLowerCase();
const copy = (p: Preset): Preset => structuredClone(p);

export const CENTREPIECE_STYLES: readonly Style[] = ["orbit", "silk", "prism-frame", "stereo-bloom"];
const CENTREPIECE_DESCRIPTIONS: Partial<Record<Style, string>> = {
  orbit: "A precise crown of spectrum rays around your cover.",
  silk: "Five flowing ribbons, lifted by bass and threaded with detail.",
  "prism-frame": "A luminous album frame with four reacting edges.",
  "stereo-bloom": "Mirrored silk wings opening around the artwork.",
};

export const describeStyle = (style: Style): string =>
  STYLE_INFO[style].description ?? CENTREPIECE_DESCRIPTIONS[style] ?? styleName(style);

export type Collection = "all" | "saved" | StyleCategory;
export const COLLECTIONS: readonly { id: Collection; name: string }[] = [
  { id: "all", name: "All looks" },
  { id: "saved", name: "Saved" },
  { id: "atmosphere", name: "Focus rooms" },
  { id: "focal", name: "Artwork focus" },
  { id: "accent", name: "Artwork-safe" },
];
export const collectionName = (id: Collection) => COLLECTIONS.find((c) => c.id === id)?.name ?? "";

export interface Card { preset: Preset; saved: boolean }

const builtInRank = (style: Style) => (isSceneStyle(style) ? 0 : CENTREPIECE_STYLES.includes(style) ? 1 : 2);

/** Saved looks first, then the built-ins with scenes, then centrepieces, each group in its own order. */
export function libraryCards(custom: readonly Preset[], collection: Collection, search: string): Card[] {
  const builtIns = BUILT_IN_PRESETS.map((preset, i) => ({ preset, i }))
    .sort((a, b) => builtInRank(a.preset.style) - builtInRank(b.preset.style) || a.i - b.i)
    .map(({ preset }) => ({ preset, saved: false }));
  const all = [...custom.map((preset) => ({ preset, saved: true })), ...builtIns];
  const query = search.trim().toLowerCase();
  return all.filter(({ preset, saved }) => {
    if (collection === "saved" && !saved) return false;
    if (collection !== "all" && collection !== "saved" && styleCategory(preset.style) !== collection) return false;
    if (!query) return true;
    return [preset.name, styleName(preset.style), describeStyle(preset.style)].some((t) => t.toLowerCase().includes(query));
  });
}

/** The small line under a card's name. */
export function cardDetail({ preset, saved }: Card): string {
  const style = styleName(preset.style);
  const detail = same(preset.name, style) ? collectionName(styleCategory(preset.style)) : style;
  return saved ? `Saved · ${detail}` : detail;
}

export interface StudioState {
  draft: Preset;
  name: string;
  /** The name of the selected saved look, if any. */
  selected: string | null;
  custom: readonly Preset[];
}

export function updatesSelected({ name, selected }: Pick<StudioState, "name" | "selected">): boolean {
  return selected !== null && same(name.trim(), selected);
}

export type SaveOutcome =
  | { ok: false; error: string; nameError: boolean }
  | { ok: true; library: Preset[]; saved: Preset };

/** The library after saving the draft under the name field's text, or why it cannot be saved. */
export function saveDraft({ draft, name: field, selected, custom }: StudioState): SaveOutcome {
  const name = field.trim();
  const nameError = (error: string): SaveOutcome => ({ ok: false, error, nameError: true });
  if (!name) return nameError(TEXT.enterName);
  if (name.length > PRESET_NAME_MAX) return nameError(TEXT.tooLong);
  if (BUILT_IN_PRESETS.some((b) => same(b.name, name))) return nameError(TEXT.unique);
  const existing = custom.findIndex((p) => same(p.name, name));
  if (existing >= 0 && (selected === null || !same(custom[existing].name, selected))) return nameError(TEXT.unique);
  if (existing < 0 && custom.length >= LIBRARY_LIMIT) return { ok: false, error: TEXT.full, nameError: false };
  const savedCopy = { ...copy(draft), name };
  const library = existing >= 0
    ? custom.map((p, i) => (i === existing ? savedCopy : p))
    : [savedCopy, ...custom];
  return { ok: true, library, saved: savedCopy };
}

export interface Picked { draft: Preset; name: string; selected: string | null; message: string }

/** Picking a card: a saved look loads a copy; a built-in either replaces the draft or lends it only its shape. */
export function pickPreset(draft: Preset, card: Card): Picked {
  const picked = card.preset;
  if (card.saved) {
    return { draft: copy(picked), name: `Copy of ${cut(picked.name, 40)}`, selected: picked.name, message: TEXT.loaded };
  }
  const name = `My ${cut(picked.name, 45)}`;
  const category = styleCategory(picked.style);
  if ((category === "atmosphere" || category === "focal") && picked.name !== "Album glow") {
    const next: Preset = { ...copy(draft), name: picked.name, style: picked.style };
    if (!next.scene && picked.scene) next.scene = { ...picked.scene };
    if (!next.water && picked.water) next.water = { ...picked.water };
    if (!next.halo && picked.halo) next.halo = { ...picked.halo, rim: "palette" };
    return { draft: next, name, selected: null, message: TEXT.kept };
  }
  return { draft: copy(picked), name, selected: null, message: "" };
}

export interface Removal {
  library: Preset[];
  removed: Preset;
  index: number;
  /** The draft and name field when the removed look was the selected one. */
  draft: Preset;
  name: string;
  selected: string | null;
}

export function removePreset(state: StudioState, index: number): Removal | null {
  const gone = state.custom[index];
  if (!gone) return null;
  const library = state.custom.filter((_, i) => i !== index);
  const wasSelected = state.selected !== null && same(state.selected, gone.name);
  if (!wasSelected) return { library, removed: gone, index, draft: state.draft, name: state.name, selected: state.selected };
  const renamed = `Copy of ${cut(gone.name, 40)}`;
  return {
    library, removed: gone, index,
    draft: { ...state.draft, name: renamed },
    name: same(state.name.trim(), gone.name) ? renamed : state.name,
    selected: null,
  };
}

/** The library with a removed look back at its old place, or null while its name is taken or the library is full. */
export function restorePreset(custom: readonly Preset[], removedPreset: Preset, index: number): Preset[] | null {
  const taken = custom.some((p) => same(p.name, removedPreset.name)) || BUILT_IN_PRESETS.some((b) => same(b.name, removedPreset.name));
  if (taken || custom.length >= LIBRARY_LIMIT) return null;
  const next = [...custom];
  next.splice(Math.min(index, next.length), 0, removedPreset);
  return next;
}

/** What "Reset preset" goes back to. */
export function resetTarget(draft: Preset, custom: readonly Preset[], selected: string | null): Preset {
  const chosen = (selected !== null && custom.find((p) => same(p.name, selected)))
    || builtInPreset(draft.name)
    || BUILT_IN_PRESETS.find((b) => b.style === draft.style)
    || BUILT_IN_PRESETS[0];
  return copy(chosen);
}

const SIGNAL_TUNING = ["gain", "floor", "bass", "treble", "attack", "release"] as const;
const COLOR_TUNING = ["color2", "gradient"] as const;
const SHAPE_TUNING = ["scale", "stroke", "rotation"] as const;

const equal = (a: unknown, b: unknown) => JSON.stringify(a ?? null) === JSON.stringify(b ?? null);

/** "Changed style, signal, …" between a pinned reference and the draft, or "Same settings". */
export function differenceSummary(a: Preset, b: Preset): string {
  const tuning = (p: Preset, key: keyof typeof DEFAULT_TUNING) => p.tuning?.[key] ?? DEFAULT_TUNING[key];
  const tuned = (keys: readonly (keyof typeof DEFAULT_TUNING)[]) => keys.some((k) => tuning(a, k) !== tuning(b, k));
  const changed: string[] = [];
  if (a.style !== b.style) changed.push("style");
  if (a.smoothing !== b.smoothing || !equal(a.water, b.water) || tuned(SIGNAL_TUNING)) changed.push("signal");
  if (a.color !== b.color || !equal(a.colorFlow, b.colorFlow) || tuned(COLOR_TUNING)) changed.push("color");
  if (a.intensity !== b.intensity || a.glow !== b.glow || !equal(a.scene, b.scene) || !equal(a.halo, b.halo)
    || tuned(SHAPE_TUNING)) changed.push("shape");
  return changed.length ? `Changed ${changed.join(", ")}` : "Same settings";
}
