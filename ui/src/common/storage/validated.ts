import { useCallback, useEffect, useRef, useState } from "react";
import { fromLocalArea, parseStored, storageLayer, type StorageLayer } from "./layer";

export type Check<T> = (value: unknown) => value is T;

export const SESSION_ONLY_MESSAGE = "Device storage is unavailable. Changes apply for this session.";
export const INVALID_MESSAGE = "These settings could not be saved.";

/** The stored JSON value when it parses and passes the check, else the fallback. */
export function readValidated<T>(key: string, fallback: T, check: Check<T>,
  layer: StorageLayer = storageLayer()): T {
  try {
    const text = layer.read(key);
    if (text === null) return fallback;
    const value = parseStored(text);
    return check(value) ? value : fallback;
  } catch {
    return fallback;
  }
}

/**
 * Keys named prefix + version, newest first: the first one present wins.
 * Returns the key and its text, or null when none is present.
 */
export function newestVersion(prefix: string, newest: number, oldest = 1,
  layer: StorageLayer = storageLayer()): { key: string; text: string } | null {
  for (let v = newest; v >= oldest; v -= 1) {
    const key = `${prefix}${v}`;
    const text = layer.read(key);
    if (text !== null) return { key, text };
  }
  return null;
}

/** Serialises a value, or undefined when it cannot be (cycles, BigInt). */
export function toJson(value: unknown): string | undefined {
  try {
    const text = JSON.stringify(value);
    return typeof text === "string" ? text : undefined;
  } catch {
    return undefined;
  }
}

export interface StoredState<T> {
  value(): T;
  message(): string;
  set(value: unknown): void;
  /** Reads again (another window changed the key); a value held only here wins. */
  reload(): void;
  subscribe(listener: () => void): () => void;
}

/**
 * A value kept in one storage key, checked on the way in and out, with the
 * display message of the last write.
 */
export function storedState<T>(key: string, fallback: T | (() => T), check: Check<T>,
  layer: StorageLayer = storageLayer()): StoredState<T> {
  const fallbackValue = () => (typeof fallback === "function" ? (fallback as () => T)() : fallback);
  let value = readValidated(key, fallbackValue(), check, layer);
  let message = layer.held(key) ? SESSION_ONLY_MESSAGE : "";
  const listeners = new Set<() => void>();
  const notify = () => { for (const l of [...listeners]) l(); };
  return {
    value: () => value,
    message: () => message,
    set(next) {
      if (!check(next)) {
        message = INVALID_MESSAGE;
        notify();
        return;
      }
      value = next;
      const text = toJson(next);
      const ok = text !== undefined && layer.write(key, text);
      message = ok ? "" : SESSION_ONLY_MESSAGE;
      notify();
    },
    reload() {
      if (layer.held(key)) return;
      const next = readValidated(key, fallbackValue(), check, layer);
      if (toJson(next) === toJson(value)) return;
      value = next;
      notify();
    },
    subscribe(listener) {
      listeners.add(listener);
      return () => void listeners.delete(listener);
    },
  };
}

/** Calls back for storage events that name the key (or clear the storage). */
export function onStorageKey(matches: (key: string | null) => boolean, listener: () => void): () => void {
  if (typeof window === "undefined") return () => undefined;
  const handler = (event: StorageEvent) => {
    if (!fromLocalArea(event)) return;
    if (matches(event.key)) listener();
  };
  window.addEventListener("storage", handler);
  return () => window.removeEventListener("storage", handler);
}

/** [value, set, message]; follows other windows' changes of the key. */
export function useStoredState<T>(key: string, fallback: T | (() => T),
  check: Check<T>): [T, (value: T) => void, string] {
  const holder = useRef<{ key: string; state: StoredState<T> } | null>(null);
  if (!holder.current || holder.current.key !== key) {
    holder.current = { key, state: storedState(key, fallback, check) };
  }
  return useStoredValue(holder.current.state, key);
}

/** [value, set, message] of a stored state the caller keeps; follows other windows' changes of the key. */
export function useStoredValue<T>(state: StoredState<T>, key: string): [T, (value: T) => void, string] {
  const [, setTick] = useState(0);
  useEffect(() => {
    const bump = () => setTick((n) => n + 1);
    const unsubscribe = state.subscribe(bump);
    const stop = onStorageKey((k) => k === null || k === key, () => state.reload());
    return () => { unsubscribe(); stop(); };
  }, [state, key]);
  const set = useCallback((next: T) => state.set(next), [state]);
  return [state.value(), set, state.message()];
}

export const DOCUMENT_CHANGED = "The saved document changed or was unavailable.";
export const DOCUMENT_NOT_PRESERVED = "Could not preserve the original document.";
export const DOCUMENT_NOT_CONFIRMED = "Could not confirm the saved document.";

/**
 * Compare-and-swap of one stored document. With preserve, the current text is
 * first kept as a recovery copy; an existing copy of an earlier damaged
 * document is never overwritten, the next free "<key>.recovery.<n>" is used.
 * Answers the empty text on success, else the failure text. A write that
 * storage refused but this window holds reads back as saved: callers tell it
 * by the layer's held(key).
 */
export function guardedWrite(layer: StorageLayer, key: string, expected: string | null,
  next: string, preserve: boolean): string {
  let current: string | null;
  try {
    current = layer.read(key);
  } catch {
    return DOCUMENT_CHANGED;
  }
  if (current === next) return "";
  if (current !== expected) return DOCUMENT_CHANGED;
  if (preserve && current !== null) {
    if (!preserveCopy(layer, key, current)) return DOCUMENT_NOT_PRESERVED;
  }
  layer.write(key, next);
  let back: string | null;
  try {
    back = layer.read(key);
  } catch {
    back = null;
  }
  return back === next ? "" : DOCUMENT_NOT_CONFIRMED;
}

const MAX_RECOVERY_COPIES = 64;

function preserveCopy(layer: StorageLayer, key: string, text: string): boolean {
  try {
    for (let n = 1; n <= MAX_RECOVERY_COPIES; n += 1) {
      const copyKey = n === 1 ? `${key}.recovery` : `${key}.recovery.${n}`;
      const existing = layer.read(copyKey);
      if (existing === text) return !layer.held(copyKey) && layer.read(key) === text;
      if (existing !== null) continue;
      // Only a durable copy counts: one held in this window's memory dies with it.
      if (!layer.write(copyKey, text)) {
        if (layer.held(copyKey)) layer.write(copyKey, null);
        return false;
      }
      return layer.read(copyKey) === text && layer.read(key) === text;
    }
  } catch {
    return false;
  }
  return false;
}
