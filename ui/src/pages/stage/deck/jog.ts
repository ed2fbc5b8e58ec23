// Jog support for the turntable and disc decks: a shared context, the key of
// the song a jog belongs to, and the shortest turn between two angles.
import { createContext } from "react";
import type { ControllerState } from "../../../common/controller/types";

export interface Jog { preview: number | null; outgoing: number | null }

export const JogContext = createContext<Jog>({ preview: null, outgoing: null });

/** JSON of [title, artist] (trimmed) when the connection is ready or absent, media is available and both are set; else null. */
export function jogTrackKey(state: Pick<ControllerState, "connection" | "media">): string | null {
  if (state.connection !== undefined && state.connection !== "ready") return null;
  const media = state.media;
  if (!media || !media.mediaAvailable) return null;
  const title = (media.title ?? "").trim();
  const artist = (media.artist ?? "").trim();
  return title && artist ? JSON.stringify([title, artist]) : null;
}

/** The signed shortest angle from a to b (radians); 0 when either is null. */
export function shortestAngle(a: number | null, b: number | null): number {
  if (a === null || b === null || !Number.isFinite(a) || !Number.isFinite(b)) return 0;
  const d = b - a;
  return Math.atan2(Math.sin(d), Math.cos(d));
}
