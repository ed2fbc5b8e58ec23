// The theme-specific stores the Modifiers section edits. The meter choice and
// the lagoon light come from their shared modules; the rest are the page's own.
import { useCallback, useEffect, useState } from "react";
import * as daylight from "../../common/lagoon/daylight";
import { storageLayer, tryRead } from "../../common/storage/layer";
import { SESSION_ONLY_MESSAGE, onStorageKey } from "../../common/storage/validated";

// Anime's album motion: bit 1 Cinematic Edit, bit 2 Impact Frame.
export const INK_KEY = "qrv2.ink.effects";
export const INK_CALM_KEY = "qrv2.ink.calm";
const INK_EVENT = "qrv2-ink-change";
export const CINEMATIC = 1;
export const IMPACT = 2;

export function readInkEffects(): number {
  const text = tryRead(INK_KEY);
  if (text === undefined) return CINEMATIC;
  if (text !== null && /^[0-3]$/.test(text)) return Number(text);
  const calm = tryRead(INK_CALM_KEY);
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
export function useLagoonLight(): { light: number; error: string; setLight(v: number): void } {
  const [light, setState] = useState(daylight.read);
  const [error, setError] = useState("");
  useEffect(() => {
    const stop = new AbortController();
    daylight.subscribe(setState, stop.signal);
    return () => stop.abort();
  }, []);
  const setLight = useCallback((v: number) => setError(daylight.save(v)), []);
  return { light, error, setLight };
}

// Vintage's record player: the listening room instead of the console.
export const WALNUT_ROOM_KEY = "qrv2.walnut.room";
