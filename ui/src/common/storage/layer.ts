// The page storage these utilities sit on: a value this window could not
// store durably is held in memory and read before local storage. The page
// shell's writer is the layer; tests may put another in its place.
import { MAX_HELD_ENTRIES, MAX_HELD_LENGTH, MAX_HELD_TOTAL, storage as pageStorage, writeThrough } from "../../shell/storage";

export interface StorageLayer {
  /** The held value, else the stored one; may throw when storage is unreadable. */
  read(key: string): string | null;
  /** Whether the key's latest value lives only in this window's memory. */
  held(key: string): boolean;
  /** Stores (or removes, for null) and reads back; true when the read-back matched. */
  write(key: string, text: string | null): boolean;
  /** Whether any key's latest value exists only in this window (the page shell's registry). */
  anyUnsaved?(): boolean;
}

export function localArea(): Storage | null {
  try {
    return typeof window !== "undefined" ? window.localStorage : null;
  } catch {
    return null;
  }
}

/** A self-contained layer with the page writer's limits, for isolated stores and tests. */
export function memoryBackedLayer(area: () => Storage | null = localArea): StorageLayer {
  const memory = new Map<string, string>();
  const unsaved = new Set<string>();
  let total = 0;
  return {
    read(key) {
      const kept = memory.get(key);
      if (kept !== undefined) return kept;
      const store = area();
      if (!store) throw new Error("Storage unavailable");
      return store.getItem(key);
    },
    held: (key) => memory.has(key),
    anyUnsaved: () => unsaved.size > 0,
    write(key, text) {
      const ok = writeThrough(area, key, text);
      const old = memory.get(key);
      if (old !== undefined) {
        total -= old.length;
        memory.delete(key);
      }
      if (!ok && text !== null && memory.size < MAX_HELD_ENTRIES && text.length <= MAX_HELD_LENGTH
        && total + text.length <= MAX_HELD_TOTAL) {
        memory.set(key, text);
        total += text.length;
      }
      if (ok) unsaved.delete(key);
      else unsaved.add(key);
      return ok;
    },
  };
}

const pageLayer: StorageLayer = {
  read: pageStorage.read,
  held: pageStorage.held,
  write: (key, text) => pageStorage.write(key, text),
  anyUnsaved: pageStorage.anyUnsaved,
};

let current: StorageLayer = pageLayer;

export function storageLayer(): StorageLayer {
  return current;
}

/** Replaces the page's storage layer; null restores the page shell's writer. */
export function setStorageLayer(layer: StorageLayer | null): void {
  current = layer ?? pageLayer;
}

/** Reads without throwing: null when absent, undefined when storage could not be read. */
export function tryRead(key: string, layer: StorageLayer = current): string | null | undefined {
  try {
    return layer.read(key);
  } catch {
    return undefined;
  }
}

/** Keys and values are JSON from another window or an older build: never trust prototype keys. */
const UNSAFE_KEYS = new Set(["__proto__", "prototype", "constructor"]);

export function isUnsafeKey(key: string): boolean {
  return UNSAFE_KEYS.has(key);
}

function hasUnsafeKeys(value: unknown, depth = 0): boolean {
  if (depth > 64 || value === null || typeof value !== "object") return false;
  if (Array.isArray(value)) return value.some((v) => hasUnsafeKeys(v, depth + 1));
  for (const key of Object.keys(value)) {
    if (UNSAFE_KEYS.has(key)) return true;
    if (hasUnsafeKeys((value as Record<string, unknown>)[key], depth + 1)) return true;
  }
  return false;
}

/** JSON.parse that yields undefined for bad text or records carrying prototype keys. */
export function parseStored(text: string): unknown {
  let value: unknown;
  try {
    value = JSON.parse(text);
  } catch {
    return undefined;
  }
  return hasUnsafeKeys(value) ? undefined : value;
}

export function isPlainObject(value: unknown): value is Record<string, unknown> {
  if (value === null || typeof value !== "object" || Array.isArray(value)) return false;
  const proto = Object.getPrototypeOf(value);
  return proto === Object.prototype || proto === null;
}

/** Whether a storage event comes from this page's local storage area. */
export function fromLocalArea(event: StorageEvent): boolean {
  const area = localArea();
  return event.storageArea === null || area === null || event.storageArea === area;
}
