// The user's library of custom looks: normalising and merging, the exchange
// file, the stored library with its older versions, and the mini variant.
import { guardedWrite } from "../storage/validated";
import { isPlainObject, storageLayer, type StorageLayer } from "../storage/layer";
import { BUILT_IN_NAMES } from "./builtins";
import {
  DEFAULT_COLOR_FLOW, DEFAULT_HALO, DEFAULT_SCENE, DEFAULT_TUNING, colorFlowOf, cutChars, haloOf, isHaloLike, isPreset,
  type ColorFlow, type Halo, type Preset, type Scene, type Tuning,
} from "./record";

export const LIBRARY_LIMIT = 30;
export const STUDIO_KEY = "qrv2.studio.v10";
export const STUDIO_PREFIX = "qrv2.studio.v";
export const PRESET_FILE_FORMAT = "quorvane/visualizer-presets";
export const PRESET_FILE_VERSION = 10;
export const PRESET_FILE_MAX = 262144;

export const LIBRARY_FULL = "Use at most 30 valid custom visualizer presets.";
export const FILE_TOO_LARGE = "Preset files must be smaller than 256 KB.";
export const FILE_UNSUPPORTED = "Unsupported or invalid visualizer preset file.";
export const LIBRARY_INVALID = "Invalid visualizer library.";

/** Any version of the stored library, for storage-change listeners (null: storage cleared). */
export const isStudioKey = (key: string | null): boolean => key === null || /^qrv2\.studio\.v([1-9]|10)$/.test(key);

/** An old "Bunny radio" look under its new name, with its character centre moved to the artwork. */
export function legacyRename(preset: Preset): Preset {
  if (preset.style !== "bunny-radio" || preset.name !== "Bunny radio") return preset;
  const name = preset.name.replace(/\b(bunny|rabbit)\b/gi, "Mibbin");
  const halo = preset.halo?.center === "bunny" ? { ...preset.halo, center: "artwork" as const } : preset.halo;
  return { ...preset, name, ...(halo ? { halo } : {}) };
}

function pick<T extends object>(source: Partial<T>, defaults: Readonly<T>): T {
  const out = {} as T;
  for (const key of Object.keys(defaults) as (keyof T)[]) out[key] = source[key] ?? defaults[key];
  return out;
}

/** Known fields only, in their written order; sub-records complete with defaults. */
export function normalisePreset(p: Preset): Preset {
  const out: Preset = {
    name: p.name, style: p.style, color: p.color, intensity: p.intensity, smoothing: p.smoothing, glow: p.glow,
  };
  if (p.renderer !== undefined) out.renderer = p.renderer;
  if (p.quality !== undefined) out.quality = p.quality;
  if (p.tuning !== undefined) out.tuning = pick<Tuning>(p.tuning, DEFAULT_TUNING);
  if (p.scene !== undefined) out.scene = pick<Scene>(p.scene, DEFAULT_SCENE);
  if (p.water !== undefined) {
    const { sensitivity, decay, spread, impact, focus } = p.water;
    out.water = { sensitivity, decay, spread, impact, focus };
  }
  if (p.colorFlow !== undefined) {
    const flow = pick<ColorFlow>(p.colorFlow, DEFAULT_COLOR_FLOW);
    out.colorFlow = { ...flow, colors: [...flow.colors] };
  }
  if (p.halo !== undefined) out.halo = pick<Halo>(p.halo, DEFAULT_HALO);
  return out;
}

/** Unique names (built-ins taken first), legacy names renamed, unknown fields dropped. */
function normaliseValid(list: readonly Preset[]): Preset[] {
  const taken = new Set(BUILT_IN_NAMES);
  return list.map((entry) => {
    const p = legacyRename(entry);
    const base = p.name.trim();
    let name = base;
    for (let n = 1; taken.has(name.toLowerCase()); n += 1) name = `${cutChars(base, 38)} (${n})`;
    taken.add(name.toLowerCase());
    return normalisePreset({ ...p, name });
  });
}

/** A failure from a file that is not JSON at all carries syntax, so callers can ask for the complete export. */
export type Result<T> = { ok: true; value: T } | { ok: false; error: string; syntax?: boolean };

/** The existing looks followed by the incoming ones, as one normalised library. */
export function mergePresets(existing: readonly unknown[], incoming: readonly unknown[] = []): Result<Preset[]> {
  const all = [...existing, ...incoming];
  if (all.length > LIBRARY_LIMIT || !all.every(isPreset)) return { ok: false, error: LIBRARY_FULL };
  return { ok: true, value: normaliseValid(all as Preset[]) };
}

function filePresets(doc: unknown): unknown[] | null {
  if (!isPlainObject(doc)) return null;
  const { version, presets } = doc;
  if (version === 1 && (doc.format === undefined || doc.format === PRESET_FILE_FORMAT)) {
    if (!isPlainObject(presets)) return null;
    return Object.entries(presets).map(([name, p]) => (isPlainObject(p) ? { ...p, name } : p));
  }
  if (doc.format !== PRESET_FILE_FORMAT || typeof version !== "number" || !Number.isInteger(version)
    || version < 2 || version > PRESET_FILE_VERSION || !Array.isArray(presets)) return null;
  return presets;
}

/** Reads an exchange file and merges its looks after the existing library. */
export function importPresets(text: string, existing: readonly Preset[]): Result<Preset[]> {
  if (text.length > PRESET_FILE_MAX) return { ok: false, error: FILE_TOO_LARGE };
  let doc: unknown;
  try {
    doc = JSON.parse(text);
  } catch (err) {
    return { ok: false, error: err instanceof Error ? err.message : FILE_UNSUPPORTED, syntax: true };
  }
  const incoming = filePresets(doc);
  if (!incoming || incoming.length === 0 || !incoming.every(isPreset)) return { ok: false, error: FILE_UNSUPPORTED };
  return mergePresets(existing, incoming);
}

/** The exchange file of the given looks, two-space indented. */
export function exportPresets(presets: readonly Preset[]): string {
  const cleaned = presets.filter(isPreset).map((p) => normalisePreset(p));
  return JSON.stringify({ format: PRESET_FILE_FORMAT, version: PRESET_FILE_VERSION, presets: cleaned }, null, 2);
}

export interface LibraryRead {
  presets: Preset[];
  /** The raw text of the current key when read, the compare-and-swap base for the next save. */
  revision: string | null;
  /** The current document exists but could not be used whole: the next save keeps a recovery copy. */
  damaged: boolean;
  /** The last save lives only in this window's memory. */
  sessionOnly?: boolean;
}

const EMPTY_READ: LibraryRead = Object.freeze({ presets: [], revision: null, damaged: false }) as LibraryRead;

function parse(text: string): unknown {
  try {
    return JSON.parse(text);
  } catch {
    return undefined;
  }
}

export function readLibrary(layer: StorageLayer = storageLayer()): LibraryRead {
  let revision: string | null = null;
  let damaged = false;
  try {
    for (let v = PRESET_FILE_VERSION; v >= 1; v -= 1) {
      const text = layer.read(`${STUDIO_PREFIX}${v}`);
      if (v === PRESET_FILE_VERSION) {
        revision = text;
        damaged = text !== null;
      }
      if (text === null) continue;
      const value = parse(text);
      if (!Array.isArray(value)) continue;
      const kept = value.filter(isPreset).slice(0, LIBRARY_LIMIT);
      if (v === PRESET_FILE_VERSION) damaged = kept.length !== value.length;
      if (kept.length > 0 || value.length === 0) return { presets: normaliseValid(kept), revision, damaged };
    }
  } catch {
    return { ...EMPTY_READ, presets: [] };
  }
  return { presets: [], revision, damaged };
}

export const customPresets = (layer: StorageLayer = storageLayer()): Preset[] => readLibrary(layer).presets;

/** Stores the library over the document last read; the stored one stays unchanged on failure. */
export function saveLibrary(layer: StorageLayer, last: LibraryRead, presets: readonly unknown[]): Result<LibraryRead> {
  if (presets.length > LIBRARY_LIMIT || !presets.every(isPreset)) return { ok: false, error: LIBRARY_INVALID };
  const list = normaliseValid(presets as Preset[]);
  const text = JSON.stringify(list);
  const error = guardedWrite(layer, STUDIO_KEY, last.revision, text, last.damaged);
  if (error) return { ok: false, error };
  return { ok: true, value: { presets: list, revision: text, damaged: false, sessionOnly: layer.held(STUDIO_KEY) } };
}

/** The look as the mini player draws it: efficient, artwork colours, and for halo-like styles no bursts and a palette rim. */
export function miniVariant(preset: Preset): Preset {
  const halo = isHaloLike(preset.style);
  const colorFlow: ColorFlow = { ...colorFlowOf(preset), source: "artwork", ...(halo ? { burst: "off" as const } : {}) };
  return {
    ...preset,
    quality: "efficient",
    colorFlow,
    ...(halo ? { halo: { ...haloOf(preset), rim: "palette" as const } } : {}),
  };
}
