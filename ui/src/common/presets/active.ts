// The look being edited in Visualizer Studio, which the home page and the
// players draw: one stored record per page, followed across windows.
import { useEffect, useState } from "react";
import { storageLayer, type StorageLayer } from "../storage/layer";
import { onStorageKey, storedState, type StoredState } from "../storage/validated";
import { BUILT_IN_PRESETS } from "./builtins";
import { isPreset, type Preset } from "./record";

export const ACTIVE_PRESET_KEY = "qrv2.studio.active.v1";
export const ACTIVE_SESSION_MESSAGE = "The current visualizer could not be saved. Changes are available in this window only.";

const firstBuiltIn = (): Preset => structuredClone(BUILT_IN_PRESETS[0]);

export interface ActivePresetStore {
  value(): Preset;
  /** Stores the look; answers false when it is kept for this window only (or was not a valid look). */
  set(preset: Preset): boolean;
  /** Whether the current look is stored on the device (the checkpoint's flush). */
  flush(): boolean;
  /** The notice-line text while the look lives only in this window. */
  message(): string;
  subscribe(listener: () => void): () => void;
}

export function activePresetStore(layer: () => StorageLayer = storageLayer): ActivePresetStore {
  let state: StoredState<Preset> | null = null;
  const get = () => (state ??= storedState(ACTIVE_PRESET_KEY, firstBuiltIn, isPreset, layer()));
  const listeners = new Set<() => void>();
  let stopFollowing: (() => void) | null = null;
  let stopState: (() => void) | null = null;
  const store: ActivePresetStore = {
    value: () => get().value(),
    set(preset) {
      if (!isPreset(preset)) return false;
      get().set(preset);
      return !layer().held(ACTIVE_PRESET_KEY);
    },
    flush() {
      if (!layer().held(ACTIVE_PRESET_KEY)) return true;
      // Storage may work again: try once more before giving up on the checkpoint.
      get().set(get().value());
      return !layer().held(ACTIVE_PRESET_KEY);
    },
    message: () => (layer().held(ACTIVE_PRESET_KEY) ? ACTIVE_SESSION_MESSAGE : ""),
    subscribe(listener) {
      listeners.add(listener);
      if (!stopFollowing) {
        stopState = get().subscribe(() => { for (const l of [...listeners]) l(); });
        stopFollowing = onStorageKey((k) => k === null || k === ACTIVE_PRESET_KEY, () => get().reload());
      }
      return () => {
        listeners.delete(listener);
        if (listeners.size === 0 && stopFollowing) {
          stopFollowing();
          stopState?.();
          stopFollowing = stopState = null;
        }
      };
    },
  };
  return store;
}

let shared: ActivePresetStore | null = null;

/** This window's active look. */
export function activePreset(): ActivePresetStore {
  return (shared ??= activePresetStore());
}

export function resetActivePresetForTests(): void {
  shared = null;
}

/** [look, set]; follows other windows' changes of the key. */
export function useActivePreset(store: ActivePresetStore = activePreset()): [Preset, (preset: Preset) => boolean] {
  const [, setTick] = useState(0);
  useEffect(() => store.subscribe(() => setTick((n) => n + 1)), [store]);
  return [store.value(), store.set];
}
