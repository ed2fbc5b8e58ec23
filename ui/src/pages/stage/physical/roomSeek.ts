// The seek context of one mechanical room: whether the shown track can be
// sought, where it is (a pending confirmed seek included) and `jump`, which
// always goes through the timeline's confirmed seek.
import { useCallback, useRef } from "react";
import { useController } from "../../../common/controller";
import type { ControllerState, ControllerStore } from "../../../common/controller/types";
import { SEEK_UNCONFIRMED, seekable, trackKey, useSeek } from "../../../common/timeline";

export const SEEKING_TEXT = "Seeking…";
/** A button jump at least this long plays the tape-wind animation. */
export const WIND_MIN = 0.5;

export interface RoomSeek {
  state: ControllerState;
  /** The media identity: a change means another track. */
  key: string;
  available: boolean;
  position: number;
  duration: number;
  pending: boolean;
  /** "Seeking…", "Seek unconfirmed" or nothing. */
  message: string;
  /** Seeks to seconds (clamped to the track); `wind` plays the tape wind for a long enough button jump. */
  jump(seconds: number, wind?: boolean): void;
}

export interface RoomSeekOptions {
  track: { title: string; artist: string };
  suspended: boolean;
  clean: boolean;
  /** Called before a button jump of at least half a second, with the seconds before and after. */
  onWind?: (from: number, to: number) => void;
}

/** The rule for `available`, apart from the seek hook. */
export function roomSeekable(state: ControllerState, track: { title: string; artist: string }, suspended: boolean, clean: boolean): boolean {
  if (suspended || clean || !seekable(state)) return false;
  const m = state.media!;
  if (m.title && m.title !== track.title) return false;
  if (m.artist && m.artist !== track.artist) return false;
  return true;
}

export const clampJump = (seconds: number, duration: number) =>
  Math.min(Math.max(0, duration - 1), Math.max(0, Number.isFinite(seconds) ? seconds : 0));

export function useRoomSeek(store: ControllerStore, { track, suspended, clean, onWind }: RoomSeekOptions): RoomSeek {
  const state = useController(store);
  const hook = useSeek(state, store);
  const available = roomSeekable(state, track, suspended, clean);
  const duration = available ? state.media!.durationSeconds : Math.max(0, state.media?.durationSeconds ?? 0);
  const position = hook.position;
  const live = useRef({ available, duration, position, onWind, seek: hook.seek });
  live.current = { available, duration, position, onWind, seek: hook.seek };
  const jump = useCallback((seconds: number, wind = false) => {
    const s = live.current;
    if (!s.available) return;
    const to = clampJump(seconds, s.duration);
    if (wind && Math.abs(to - s.position) >= WIND_MIN) s.onWind?.(s.position, to);
    void s.seek(to);
  }, []);
  const message = hook.pending ? SEEKING_TEXT : hook.error === SEEK_UNCONFIRMED ? SEEK_UNCONFIRMED : "";
  return { state, key: trackKey(state), available, position, duration, pending: hook.pending, message, jump };
}
