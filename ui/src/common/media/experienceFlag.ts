// The motion flag as the small surfaces read it straight from storage, before
// (or without) the page's experience store.
import { EXPERIENCE_MAX_TEXT, EXPERIENCE_PREFIX, isExperienceKey } from "../storage/experience";
import { parseStored, storageLayer, type StorageLayer } from "../storage/layer";

export { isExperienceKey };

/** The first present value among the experience keys, v9 down to v1. */
export function newestExperience(layer: StorageLayer = storageLayer()): string | null {
  try {
    for (let v = 9; v >= 1; v -= 1) {
      const text = layer.read(`${EXPERIENCE_PREFIX}${v}`);
      if (text !== null) return text;
    }
  } catch {
    // unreadable counts as absent
  }
  return null;
}

export function motionEnabled(fallback = true, layer: StorageLayer = storageLayer()): boolean {
  const text = newestExperience(layer);
  if (text === null) return true;
  if (text.length > EXPERIENCE_MAX_TEXT) return fallback;
  const value = parseStored(text) as { motion?: { enabled?: unknown } } | undefined;
  const enabled = value && typeof value === "object" ? value.motion?.enabled : undefined;
  return typeof enabled === "boolean" ? enabled : fallback;
}
