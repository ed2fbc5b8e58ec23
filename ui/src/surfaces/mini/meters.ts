// Theme meters as the mini player needs them: their names per skin and the
// per-skin choice ("qrv2.deck.shared." + skin, older keys read after it).
// A small local copy until the shared meter framework exists.
import { useCallback, useEffect, useState } from "react";
import { fromLocalArea, storageLayer, type StorageLayer } from "../../common/storage/layer";
import type { ThemeId } from "../../common/theme/themes";

export const METER_NAMES: Readonly<Record<ThemeId, readonly string[]>> = Object.freeze({
  modern: ["Album wave", "Frequency skyline", "Record halo"],
  ascii: ["Cat choir", "Terminal spectrum", "Star pulse"],
  cyberpunk: ["Crosscurrent"],
  anime: ["Crosswind"],
  retro: ["Cassette deck", "Hi-fi stack"],
  aero: ["Tide pool", "Pearl chain", "Rain rings"],
  y2k: ["Liquid crystal", "Disc changer", "Chromatic sweep"],
  myspace: ["Top eight", "Star rating", "Pixel hearts"],
  xp: ["Music desktop"],
  risograph: ["Grooves", "Sunset", "Press run"],
  orbital: ["Starfield"],
});

export const METER_SAVED_HERE = "Visualizer saved for this window only.";
export const DECK_CHANGE_EVENT = "qrv2-deck-change";
const SHARED = "qrv2.deck.shared.";
const keysFor = (skin: ThemeId) => [`${SHARED}${skin}`, `qrv2.deck.home.${skin}`, `qrv2.deck.player.${skin}`];

export const defaultMeter = (skin: ThemeId) => (skin === "modern" ? -1 : 0);
export const validMeter = (skin: ThemeId, index: number) =>
  Number.isInteger(index) && index >= -1 && index < METER_NAMES[skin].length;

/** The stored choice for a skin; a storage error keeps the last value. */
export function readMeter(skin: ThemeId, last: number = defaultMeter(skin), layer: StorageLayer = storageLayer()): number {
  try {
    for (const key of keysFor(skin)) {
      const text = layer.read(key);
      if (text === null || !/^(-1|0|[1-9]\d*)$/.test(text)) continue;
      const n = Number(text);
      if (validMeter(skin, n)) return n;
      const count = METER_NAMES[skin].length;
      if ((skin === "retro" && n === 2) || (count === 1 && (n === 1 || n === 2))) return 0;
    }
    return defaultMeter(skin);
  } catch {
    return last;
  }
}

/** Stores a valid choice; answers the empty text or why it stays in this window only. */
export function storeMeter(skin: ThemeId, index: number, layer: StorageLayer = storageLayer()): string | null {
  if (!validMeter(skin, index)) return null;
  const ok = layer.write(`${SHARED}${skin}`, String(index));
  window.dispatchEvent(new Event(DECK_CHANGE_EVENT));
  return ok ? "" : METER_SAVED_HERE;
}

export function useMeterChoice(skin: ThemeId) {
  const [index, setIndexState] = useState(() => readMeter(skin));
  const [error, setError] = useState("");
  useEffect(() => {
    const again = () => setIndexState((last) => readMeter(skin, last));
    again();
    const keys = keysFor(skin);
    const onStorage = (e: StorageEvent) => {
      if (fromLocalArea(e) && (e.key === null || keys.includes(e.key))) again();
    };
    window.addEventListener(DECK_CHANGE_EVENT, again);
    window.addEventListener("storage", onStorage);
    window.addEventListener("focus", again);
    return () => {
      window.removeEventListener(DECK_CHANGE_EVENT, again);
      window.removeEventListener("storage", onStorage);
      window.removeEventListener("focus", again);
    };
  }, [skin]);
  const setIndex = useCallback((i: number) => {
    const result = storeMeter(skin, i);
    if (result === null) return;
    setIndexState(readMeter(skin, i));
    setError(result);
  }, [skin]);
  return { index, error, setIndex };
}
