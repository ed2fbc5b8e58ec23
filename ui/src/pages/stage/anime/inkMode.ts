// The anime room's effect choice: bit 1 Cinematic Edit ("drift"), bit 2 Impact
// Frame ("impact"), stored as text; the older calm key decides when it is absent.
import { useEffect, useState } from "react";
import { storageLayer, type StorageLayer } from "../../../common/storage";
import { onStorageKey, SESSION_ONLY_MESSAGE } from "../../../common/storage";

export const EFFECTS_KEY = "qrv2.ink.effects";
export const CALM_KEY = "qrv2.ink.calm";
export const DRIFT = 1;
export const IMPACT = 2;

export const validEffects = (v: unknown): v is number => Number.isInteger(v) && (v as number) >= 0 && (v as number) <= 3;

/** The stored choice; without a valid one "qrv2.ink.calm" = "0" gives Impact only, anything else Cinematic Edit. */
export function readEffects(layer: StorageLayer = storageLayer(), key = EFFECTS_KEY): number {
  try {
    const text = layer.read(key);
    if (text !== null && /^[0-3]$/.test(text)) return Number(text);
    if (key !== EFFECTS_KEY) return readEffects(layer);
    return layer.read(CALM_KEY) === "0" ? IMPACT : DRIFT;
  } catch {
    return DRIFT;
  }
}

/** Stores value with `bit` flipped; answers the new value and the storage message. */
export function toggleEffect(current: number, bit: number, layer: StorageLayer = storageLayer(), key = EFFECTS_KEY): [number, string] {
  const next = (current ^ bit) & 3;
  return [next, layer.write(key, String(next)) ? "" : SESSION_ONLY_MESSAGE];
}

/** [effects, toggle(bit), message]: the room's choice, or inside the scene its own key seeded from the room's. */
export function useEffects(inScene: boolean): [number, (bit: number) => void, string] {
  const key = inScene ? `qrv2.scene.ink.effects` : EFFECTS_KEY;
  const [value, setValue] = useState(() => {
    if (inScene) {
      const layer = storageLayer();
      try {
        if (layer.read(key) === null) layer.write(key, String(readEffects(layer)));
      } catch {
        // unreadable storage: the room value stands in
      }
    }
    return readEffects(storageLayer(), key);
  });
  const [message, setMessage] = useState("");
  useEffect(() => onStorageKey((k) => k === null || k === key || k === CALM_KEY || k === EFFECTS_KEY,
    () => setValue(readEffects(storageLayer(), key))), [key]);
  const toggle = (bit: number) => {
    const [next, msg] = toggleEffect(value, bit, storageLayer(), key);
    setValue(next);
    setMessage(msg);
  };
  return [value, toggle, message];
}
