// The stored library as one shared state per window: it follows other
// windows' changes and saves over the document it last read.
import { useEffect, useState } from "react";
import { storageLayer, type StorageLayer } from "../storage/layer";
import { onStorageKey } from "../storage/validated";
import { isStudioKey, readLibrary, saveLibrary, type LibraryRead } from "./library";
import type { Preset } from "./record";

export const LIBRARY_SESSION_MESSAGE = "Device storage is unavailable. Your presets are kept for this session.";

export interface LibraryStore {
  current(): LibraryRead;
  /** Answers the empty text on success, else the message to show. */
  save(presets: readonly Preset[]): string;
  reload(): void;
  subscribe(listener: () => void): () => void;
}

export function libraryStore(layer: () => StorageLayer = storageLayer): LibraryStore {
  let state: LibraryRead | null = null;
  const listeners = new Set<() => void>();
  const notify = () => { for (const l of [...listeners]) l(); };
  const read = () => (state ??= readLibrary(layer()));
  let stop: (() => void) | null = null;
  const store: LibraryStore = {
    current: read,
    save(presets) {
      const result = saveLibrary(layer(), read(), presets);
      if (!result.ok) {
        // Another window may have changed it: show what is stored now.
        state = readLibrary(layer());
        notify();
        return result.error;
      }
      state = result.value;
      notify();
      return result.value.sessionOnly ? LIBRARY_SESSION_MESSAGE : "";
    },
    reload() {
      state = readLibrary(layer());
      notify();
    },
    subscribe(listener) {
      listeners.add(listener);
      stop ??= onStorageKey(isStudioKey, () => store.reload());
      return () => {
        listeners.delete(listener);
        if (listeners.size === 0 && stop) {
          stop();
          stop = null;
        }
      };
    },
  };
  return store;
}

let shared: LibraryStore | null = null;

/** This window's library store. */
export function visualizerLibrary(): LibraryStore {
  return (shared ??= libraryStore());
}

export function resetVisualizerLibraryForTests(): void {
  shared = null;
}

/** [custom presets, save(list) → message]; follows other windows. */
export function useVisualizerLibrary(store: LibraryStore = visualizerLibrary()): [Preset[], (list: readonly Preset[]) => string] {
  const [, setTick] = useState(0);
  useEffect(() => store.subscribe(() => setTick((n) => n + 1)), [store]);
  return [store.current().presets, (list) => store.save(list)];
}
