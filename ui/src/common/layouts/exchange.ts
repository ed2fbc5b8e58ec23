// The layout exchange file: export of a library, import that appends with
// renames and never replaces a layout.
import { parseStored } from "../storage/layer";
import { isPlainObject } from "../storage/checks";
import { isBuiltInName } from "./builtins";
import { isLibrary, LIBRARY_LIMIT, normalise, STORE_VERSION } from "./library";
import { isLayout, type Layout } from "./record";

export const LAYOUT_FILE_FORMAT = "quorvane/player-layouts";
export const LAYOUT_FILE_MAX = 262144;

export const EXCHANGE_TEXT = {
  invalidLibrary: "Invalid layout library",
  exportTooLarge: "Export fewer layouts at a time.",
  tooLarge: "Layout files must be smaller than 256 KB.",
  notJson: "This is not valid JSON.",
  notObject: "Expected a player layout file.",
  unsupported: "Unsupported layout file or invalid layout settings.",
  full: "Your library can hold 30 custom layouts. Remove layouts before importing more.",
} as const;

export type Outcome<T> = { ok: true; value: T } | { ok: false; error: string };

export function exportLayouts(layouts: readonly Layout[]): Outcome<string> {
  if (!isLibrary(layouts)) return { ok: false, error: EXCHANGE_TEXT.invalidLibrary };
  const doc = { format: LAYOUT_FILE_FORMAT, version: STORE_VERSION, layouts: layouts.map(normalise) };
  const pretty = JSON.stringify(doc, null, 2);
  if (pretty.length <= LAYOUT_FILE_MAX) return { ok: true, value: pretty };
  const compact = JSON.stringify(doc);
  if (compact.length <= LAYOUT_FILE_MAX) return { ok: true, value: compact };
  return { ok: false, error: EXCHANGE_TEXT.exportTooLarge };
}

export interface Imported { library: Layout[]; added: Layout[] }

/** The library with the file's layouts appended; colliding names become "Name (1)", "Name (2)"… */
export function importLayouts(text: string, library: readonly Layout[]): Outcome<Imported> {
  if (text.length > LAYOUT_FILE_MAX) return { ok: false, error: EXCHANGE_TEXT.tooLarge };
  try {
    JSON.parse(text);
  } catch {
    return { ok: false, error: EXCHANGE_TEXT.notJson };
  }
  // Prototype keys anywhere in the file make it unusable.
  const doc = parseStored(text);
  if (doc === undefined) return { ok: false, error: EXCHANGE_TEXT.unsupported };
  if (!isPlainObject(doc)) return { ok: false, error: EXCHANGE_TEXT.notObject };
  const { format, version, layouts } = doc;
  if (format !== LAYOUT_FILE_FORMAT || typeof version !== "number" || !Number.isInteger(version)
    || version < 1 || version > STORE_VERSION || !Array.isArray(layouts) || layouts.length === 0
    || !layouts.every(isLayout)) {
    return { ok: false, error: EXCHANGE_TEXT.unsupported };
  }
  const taken = new Set(library.map((l) => l.name.trim().toLowerCase()));
  const added: Layout[] = [];
  for (const entry of layouts) {
    let layout: Layout;
    try {
      layout = normalise(entry);
    } catch {
      return { ok: false, error: EXCHANGE_TEXT.unsupported };
    }
    let name = layout.name;
    const clash = (n: string) => taken.has(n.toLowerCase()) || isBuiltInName(n);
    for (let n = 1; clash(name); n += 1) name = `${layout.name.slice(0, 38)} (${n})`;
    taken.add(name.toLowerCase());
    added.push(name === layout.name ? layout : { ...layout, name });
  }
  if (library.length + added.length > LIBRARY_LIMIT) return { ok: false, error: EXCHANGE_TEXT.full };
  return { ok: true, value: { library: [...library, ...added], added } };
}
