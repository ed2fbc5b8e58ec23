import type { ControllerState } from "../controller/types";

/** A track's identity without the session: JSON of [track counter, title, artist, album, duration]. */
export function mediaKey(state: ControllerState): string {
  const media = state.media;
  return JSON.stringify([
    state.track ?? null,
    media?.title ?? null,
    media?.artist ?? null,
    media?.album ?? null,
    media?.durationSeconds ?? null,
  ]);
}

/** The identity a seek belongs to: session, track index and the track's texts. */
export function trackKey(state: ControllerState): string {
  const key = mediaKey(state);
  return typeof state._sessionId === "string" && state._sessionId ? `${state._sessionId}:${key}` : key;
}

export function seekable(state: ControllerState): boolean {
  const media = state.media;
  return (
    !!media &&
    media.mediaAvailable === true &&
    media.canSeek === true &&
    Number.isFinite(media.positionSeconds) &&
    Number.isFinite(media.durationSeconds) &&
    media.durationSeconds > 0 &&
    (state.connection === undefined || state.connection === "ready")
  );
}

/** m:ss of max(0, t); NaN and ±Infinity show as 0:00. */
export function formatTime(seconds: number): string {
  const t = Number.isFinite(seconds) ? Math.max(0, Math.floor(seconds)) : 0;
  return `${Math.floor(t / 60)}:${String(t % 60).padStart(2, "0")}`;
}
