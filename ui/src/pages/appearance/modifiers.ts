// The theme-specific stores the Modifiers section edits. Their owners (the
// meters, the rooms, the lagoon) keep the same keys and rules; these are the
// page's own small readers and writers of them.
import { useCallback, useEffect, useState } from "react";
import { parseStored, storageLayer } from "../../common/storage/layer";
import { SESSION_ONLY_MESSAGE, onStorageKey } from "../../common/storage/validated";

const safeRead = (key: string): string | null | undefined => {
  try {
    return storageLayer().read(key);
  } catch {
    return undefined;
  }
};

// Retro's stereo system: the theme meter choice of the skin.
export const DECK_KEYS = ["qrv2.deck.shared.retro", "qrv2.deck.home.retro", "qrv2.deck.player.retro"] as const;
export const DECK_EVENT = "qrv2-deck-change";
export const DECK_WINDOW_ONLY = "Visualizer saved for this window only.";
const RETRO_METERS = 2;
const INDEX_TEXT = /^(-1|0|[1-9][0-9]*)$/;

/** The first usable stored choice of retro's meter; 0 when none. */
export function readRetroMeter(previous = 0): number {
  for (const key of DECK_KEYS) {
    const text = safeRead(key);
    if (text === undefined) return previous;
    if (text === null || !INDEX_TEXT.test(text)) continue;
    const n = Number(text);
    if (n >= -1 && n < RETRO_METERS) return n;
    if (n === 2) return 0;
  }
  return 0;
}

export function useRetroMeter(): { index: number; error: string; setIndex(i: number): void } {
  const [index, setState] = useState(() => readRetroMeter());
  const [error, setError] = useState("");
  useEffect(() => {
    const again = () => setState((prev) => readRetroMeter(prev));
    window.addEventListener(DECK_EVENT, again);
    window.addEventListener("focus", again);
    const stop = onStorageKey((k) => k === null || (DECK_KEYS as readonly string[]).includes(k), again);
    return () => {
      window.removeEventListener(DECK_EVENT, again);
      window.removeEventListener("focus", again);
      stop();
    };
  }, []);
  const setIndex = useCallback((i: number) => {
    if (!Number.isInteger(i) || i < -1 || i >= RETRO_METERS) return;
    const ok = storageLayer().write(DECK_KEYS[0], String(i));
    setState(i);
    setError(ok ? "" : DECK_WINDOW_ONLY);
    window.dispatchEvent(new Event(DECK_EVENT));
  }, []);
  return { index, error, setIndex };
}

// Anime's album motion: bit 1 Cinematic Edit, bit 2 Impact Frame.
export const INK_KEY = "qrv2.ink.effects";
export const INK_CALM_KEY = "qrv2.ink.calm";
const INK_EVENT = "qrv2-ink-change";
export const CINEMATIC = 1;
export const IMPACT = 2;

export function readInkEffects(): number {
  const text = safeRead(INK_KEY);
  if (text === undefined) return CINEMATIC;
  if (text !== null && /^[0-3]$/.test(text)) return Number(text);
  const calm = safeRead(INK_CALM_KEY);
  if (calm === undefined) return CINEMATIC;
  return calm === "0" ? IMPACT : CINEMATIC;
}

export function useInkEffects(): { effects: number; error: string; toggle(bit: number): void } {
  const [effects, setState] = useState(readInkEffects);
  const [error, setError] = useState("");
  useEffect(() => {
    const again = () => setState(readInkEffects());
    window.addEventListener(INK_EVENT, again);
    const stop = onStorageKey((k) => k === null || k === INK_KEY || k === INK_CALM_KEY, again);
    return () => {
      window.removeEventListener(INK_EVENT, again);
      stop();
    };
  }, []);
  const toggle = useCallback((bit: number) => {
    const next = readInkEffects() ^ bit;
    const ok = storageLayer().write(INK_KEY, String(next));
    setError(ok ? "" : SESSION_ONLY_MESSAGE);
    setState(next);
    window.dispatchEvent(new Event(INK_EVENT));
  }, []);
  return { effects, error, toggle };
}

// Aero's lagoon light: 0 full day to 1 full night.
export const LIGHT_KEY = "qrv2.lagoon.light.v1";
export const NIGHT_KEY = "qrv2.lagoon.night";
export const DAYLIGHT_EVENT = "plink-daylight";
export const LIGHT_REFUSED = "Choose a light between day and night.";
export const LIGHT_NOT_SAVED = "Couldn’t save this light.";

const isLight = (v: unknown): v is number => typeof v === "number" && Number.isFinite(v) && v >= 0 && v <= 1;

export function readLight(): number {
  const text = safeRead(LIGHT_KEY);
  if (text === undefined) return 0;
  if (text !== null) {
    const value = parseStored(text);
    if (isLight(value)) return value;
  }
  const night = safeRead(NIGHT_KEY);
  return night === "1" ? 1 : 0;
}

export function saveLight(light: unknown): string {
  if (!isLight(light)) return LIGHT_REFUSED;
  const layer = storageLayer();
  const a = layer.write(LIGHT_KEY, JSON.stringify(light));
  const b = layer.write(NIGHT_KEY, light > 0.5 ? "1" : "0");
  window.dispatchEvent(new CustomEvent(DAYLIGHT_EVENT, { detail: light }));
  return a && b ? "" : LIGHT_NOT_SAVED;
}

export function useLagoonLight(): { light: number; error: string; setLight(v: number): void } {
  const [light, setState] = useState(readLight);
  const [error, setError] = useState("");
  useEffect(() => {
    const onEvent = (e: Event) => {
      const v = (e as CustomEvent<unknown>).detail;
      if (isLight(v)) setState(v);
    };
    window.addEventListener(DAYLIGHT_EVENT, onEvent);
    const stop = onStorageKey((k) => k === null || k === LIGHT_KEY || k === NIGHT_KEY, () => setState(readLight()));
    return () => {
      window.removeEventListener(DAYLIGHT_EVENT, onEvent);
      stop();
    };
  }, []);
  const setLight = useCallback((v: number) => setError(saveLight(v)), []);
  return { light, error, setLight };
}

// Vintage's record player: the listening room instead of the console.
export const WALNUT_ROOM_KEY = "qrv2.walnut.room";
