// Meter names per skin and the per-skin meter choice, shared by every window.
import { useCallback, useEffect, useState } from "react";
import { fromLocalArea, storageLayer, type StorageLayer } from "../storage/layer";
import type { ThemeId } from "../theme/themes";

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
export const DECK_SHARED = "qrv2.deck.shared.";

/** The keys read for a skin, newest first. */
export const meterKeys = (skin: ThemeId): string[] =>
  [`${DECK_SHARED}${skin}`, `qrv2.deck.home.${skin}`, `qrv2.deck.player.${skin}`];

export const defaultMeter = (skin: ThemeId): number => (skin === "modern" ? -1 : 0);

export const validMeter = (skin: ThemeId, index: number): boolean =>
  Number.isInteger(index) && index >= -1 && index < METER_NAMES[skin].length;

/** The painted variant for an index: an invalid one means 0. */
export const meterVariant = (skin: ThemeId, index: number): number =>
  Number.isInteger(index) && index >= 0 && index < METER_NAMES[skin].length ? index : 0;

const NUMBER = /^(-1|0|[1-9]\d*)$/;

/** The stored choice for a skin; a storage error keeps the last value. */
export function readMeter(skin: ThemeId, last: number = defaultMeter(skin), layer: StorageLayer = storageLayer()): number {
  try {
    const count = METER_NAMES[skin].length;
    for (const key of meterKeys(skin)) {
      const text = layer.read(key);
      if (text === null || !NUMBER.test(text)) continue;
      const n = Number(text);
      if (validMeter(skin, n)) return n;
      // Older builds had more meters on these skins; their choice maps to the first.
      if ((skin === "retro" && n === 2) || (count === 1 && (n === 1 || n === 2))) return 0;
    }
    return defaultMeter(skin);
  } catch {
    return last;
  }
}

/** Stores a valid choice: null when refused, "" when durable, else why it stays in this window. */
export function storeMeter(skin: ThemeId, index: number, layer: StorageLayer = storageLayer()): string | null {
  if (!validMeter(skin, index)) return null;
  const ok = layer.write(`${DECK_SHARED}${skin}`, String(index));
  window.dispatchEvent(new Event(DECK_CHANGE_EVENT));
  return ok ? "" : METER_SAVED_HERE;
}

/** Calls back whenever the skin's choice may have changed; listeners live only while subscribed. */
export function watchMeter(skin: ThemeId, listener: () => void): () => void {
  const keys = meterKeys(skin);
  const onStorage = (e: StorageEvent) => {
    if (fromLocalArea(e) && (e.key === null || keys.includes(e.key))) listener();
  };
  window.addEventListener(DECK_CHANGE_EVENT, listener);
  window.addEventListener("storage", onStorage);
  window.addEventListener("focus", listener);
  return () => {
    window.removeEventListener(DECK_CHANGE_EVENT, listener);
    window.removeEventListener("storage", onStorage);
    window.removeEventListener("focus", listener);
  };
}

export interface MeterChoice { index: number; error: string; setIndex(i: number): void }

export function useMeterChoice(skin: ThemeId, layer?: StorageLayer): MeterChoice {
  const [index, setIndexState] = useState(() => readMeter(skin, defaultMeter(skin), layer));
  const [error, setError] = useState("");
  useEffect(() => {
    const again = () => setIndexState((last) => readMeter(skin, last, layer));
    again();
    return watchMeter(skin, again);
  }, [skin, layer]);
  const setIndex = useCallback((i: number) => {
    const result = storeMeter(skin, i, layer);
    if (result === null) return;
    setIndexState((last) => readMeter(skin, last, layer));
    setError(result);
  }, [skin, layer]);
  return { index, error, setIndex };
}
