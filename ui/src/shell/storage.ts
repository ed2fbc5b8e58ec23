// Storage writer with an in-memory fallback: when local storage refuses a
// write (full, disabled), the value lives on for this window's session and the
// key is registered as unsaved so the interface can say so.

export const MAX_HELD_ENTRIES = 128;
export const MAX_HELD_LENGTH = 1280 * 1024;
export const MAX_HELD_TOTAL = 4 * 1024 * 1024;

// A held null is a removal that storage refused: reads answer nothing.
const held = new Map<string, string | null>();
let heldTotal = 0;
const unsaved = new Set<string>();
const changeListeners = new Set<(anyUnsaved: boolean) => void>();
const whileListeners = new Set<() => void>();

function area(): Storage | null {
  try {
    return window.localStorage;
  } catch {
    return null;
  }
}

/** The held value, else the stored one; throws when storage cannot be read. */
export function read(key: string): string | null {
  if (held.has(key)) return held.get(key) ?? null;
  const storage = area();
  if (!storage) throw new Error("Storage unavailable");
  return storage.getItem(key);
}

export function isHeld(key: string): boolean {
  return held.has(key);
}

function forget(key: string): void {
  if (!held.has(key)) return;
  heldTotal -= held.get(key)?.length ?? 0;
  held.delete(key);
}

/** Stores (or removes, for null) in the area and reads back; true when the read-back matched. */
export function writeThrough(areaOf: () => Storage | null, key: string, value: string | null): boolean {
  try {
    const storage = areaOf();
    if (!storage) return false;
    if (value === null) storage.removeItem(key);
    else storage.setItem(key, value);
    return storage.getItem(key) === value;
  } catch {
    return false;
  }
}

export function write(key: string, text: string | null | undefined): boolean {
  const value = text ?? null;
  const ok = writeThrough(area, key, value);
  forget(key);
  if (!ok) {
    const length = value?.length ?? 0;
    if (held.size < MAX_HELD_ENTRIES && length <= MAX_HELD_LENGTH && heldTotal + length <= MAX_HELD_TOTAL) {
      held.set(key, value);
      heldTotal += length;
    }
  }
  markUnsaved(key, !ok);
  return ok;
}

export function writeJson(key: string, value: unknown): boolean {
  let text: string | undefined;
  try {
    text = JSON.stringify(value);
  } catch {
    text = undefined;
  }
  if (typeof text !== "string") {
    markUnsaved(key, true);
    return false;
  }
  return write(key, text);
}

export function remove(key: string): boolean {
  return write(key, null);
}

export function markUnsaved(key: string, isUnsaved = true): void {
  const before = unsaved.size > 0;
  const had = unsaved.has(key);
  if (isUnsaved === had) return;
  if (isUnsaved) unsaved.add(key);
  else unsaved.delete(key);
  const after = unsaved.size > 0;
  if (before !== after) for (const listener of [...changeListeners]) listener(after);
  if (after) for (const listener of [...whileListeners]) listener();
}

export function anyUnsaved(): boolean {
  return unsaved.size > 0;
}

/** Told whenever the registry turns between empty and non-empty. */
export function onUnsavedChange(listener: (anyUnsaved: boolean) => void): () => void {
  changeListeners.add(listener);
  return () => void changeListeners.delete(listener);
}

/** Told of every change of the registry while some key is unsaved. */
export function onUnsaved(listener: () => void): () => void {
  whileListeners.add(listener);
  return () => void whileListeners.delete(listener);
}

/** Tests only: a fresh window. */
export function resetStorageState(): void {
  held.clear();
  heldTotal = 0;
  unsaved.clear();
  changeListeners.clear();
  whileListeners.clear();
}

export const storage = { read, held: isHeld, write, writeJson, remove, markUnsaved, anyUnsaved, onUnsavedChange, onUnsaved };
