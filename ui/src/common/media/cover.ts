// The cover exchange: for a moment after a track change a player keeps the
// old cover so it can animate from the old one to the new one.
import { createContext, useCallback, useContext, useEffect, useRef, useState } from "react";
import { useMotionAllowed } from "../motion/allowed";

export interface CoverTrack {
  title?: string;
  artist?: string;
  album?: string;
  id?: string;
  artwork?: string;
  available?: boolean;
}

export interface CoverExchange {
  /** The previous track's artwork, shown while the exchange runs. */
  cover: string;
  /** Ends the exchange early. */
  settle(): void;
}

export function coverIdentity(track: CoverTrack | null | undefined, enabled: boolean,
  effectsOverride?: boolean): string | null {
  if (!enabled || effectsOverride === false || !track || track.available === false) return null;
  if (!track.title?.trim() || !track.artist?.trim()) return null;
  if (track.id) return track.id;
  return JSON.stringify([track.title, track.artist, track.album ?? ""]);
}

const fxOn = () => document.documentElement.getAttribute("data-fx") !== "off";

export function useCoverExchange(track: CoverTrack | null | undefined, enabled: boolean, duration: number,
  effectsOverride?: boolean): CoverExchange | null {
  const motion = useMotionAllowed();
  const identity = coverIdentity(track, enabled, effectsOverride);
  const artwork = track?.artwork ?? "";
  const last = useRef<{ identity: string | null; artwork: string }>({ identity, artwork });
  const [cover, setCover] = useState<string | null>(null);
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const running = useRef(false);

  const settle = useCallback(() => {
    if (timer.current !== null) clearTimeout(timer.current);
    timer.current = null;
    running.current = false;
    setCover(null);
  }, []);

  useEffect(() => {
    const previous = last.current;
    last.current = { identity, artwork };
    if (previous.identity === identity) return;
    if (running.current) {
      settle();
      return;
    }
    const allowed = effectsOverride ?? (motion && fxOn());
    if (previous.identity === null || identity === null || !allowed || document.visibilityState === "hidden") return;
    running.current = true;
    setCover(previous.artwork);
    timer.current = setTimeout(settle, Math.max(0, duration));
  }, [identity, artwork, duration, effectsOverride, motion, settle]);

  useEffect(() => () => {
    if (timer.current !== null) clearTimeout(timer.current);
  }, []);

  return cover === null ? null : { cover, settle };
}

export const coverExchange = useCoverExchange;

/** Carries a player's exchange to its parts. */
export const CoverExchangeContext = createContext<CoverExchange | null>(null);

export const useCoverExchangeContext = () => useContext(CoverExchangeContext);
