// The mini player's stored preferences: "qrv2.mini.v2", seeded from the older
// "qrv2.mini.v1" (read only) and the defaults.
import { isBool, isPlainObject, optional } from "../../common/storage/checks";
import { readValidated, useStoredState } from "../../common/storage/validated";
import { storageLayer, type StorageLayer } from "../../common/storage/layer";
import { BUILT_IN_PRESETS, isPreset, legacyRename, type Preset } from "../../common/presets";

/** The default look of the mini player: the first built-in at the efficient quality. */
export const defaultMiniPreset = (): Preset => ({ ...BUILT_IN_PRESETS[0], quality: "efficient" });

export const MINI_KEY = "qrv2.mini.v2";
export const MINI_KEY_V1 = "qrv2.mini.v1";

export type MeterChoice = -1 | 0 | 1 | 2;

export interface MiniPrefs {
  visualizer: boolean;
  pinned: boolean;
  reactiveBackground?: boolean;
  deck?: boolean;
  meter?: MeterChoice;
  preset: Preset;
}

export function isMiniPrefs(v: unknown): v is MiniPrefs {
  return isPlainObject(v) && isBool(v.visualizer) && isBool(v.pinned)
    && optional(v, "reactiveBackground", isBool) && optional(v, "deck", isBool)
    && optional(v, "meter", (m) => m === -1 || m === 0 || m === 1 || m === 2)
    && isPreset(v.preset);
}

export const defaultMiniPrefs = (): MiniPrefs => ({ visualizer: true, pinned: true, preset: defaultMiniPreset() });

/** The seed when "qrv2.mini.v2" is not usable: a valid v1 record (its look renamed), else the defaults. */
export function seedPrefs(layer: StorageLayer = storageLayer()): MiniPrefs {
  const old = readValidated<MiniPrefs | null>(MINI_KEY_V1, null, isMiniPrefs, layer);
  return old ? { ...old, preset: legacyRename(old.preset) } : defaultMiniPrefs();
}

/** [prefs, set, storage message]. */
export function useMiniPrefs(): [MiniPrefs, (next: MiniPrefs) => void, string] {
  return useStoredState(MINI_KEY, () => seedPrefs(), isMiniPrefs);
}
