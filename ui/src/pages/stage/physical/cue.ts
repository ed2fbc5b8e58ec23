// The tonearm's commands on playback: lifting pauses, lowering (optionally
// on a new groove) seeks with the confirmed seek while paused, then plays.
import type { ControllerState, ControllerStore } from "../../../common/controller/types";
import { confirmedSeek, SEEK_TEXT, trackKey } from "../../../common/timeline";

export const CUE_TEXT = { cancelled: SEEK_TEXT.cancelled, check: "Check Spotify", playbackChanged: "Playback changed", positionChanged: "Position changed" } as const;

export const POLL_MS = 60;
export const POLLS = 80;

const wait = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms));

/** Whether play and pause can be asked of the store. */
export function canToggle(state: ControllerState): boolean {
  const m = state.media;
  return !!m && m.mediaAvailable === true && m.canPlayPause === true && (state.connection === undefined || state.connection === "ready");
}

/** Refuses when the gesture was cancelled, the media changed or went away, or the connection dropped. */
function guard(store: ControllerStore, key: string, signal: AbortSignal): ControllerState {
  const state = store.snapshot();
  if (signal.aborted || trackKey(state) !== key || state.media?.mediaAvailable !== true
    || (state.connection !== undefined && state.connection !== "ready")) throw new Error(CUE_TEXT.cancelled);
  return state;
}

/** Toggles and waits until playing reads `want`. */
async function toggleTo(store: ControllerStore, key: string, signal: AbortSignal, want: boolean): Promise<void> {
  await store.dispatch({ type: "playPause" });
  for (let i = 0; i < POLLS; i++) {
    if (guard(store, key, signal).playing === want) return;
    await wait(POLL_MS);
  }
  if (guard(store, key, signal).playing !== want) throw new Error(CUE_TEXT.check);
}

/** Pauses if playing; answers the position held after lifting. */
export async function lift(store: ControllerStore, key: string, signal: AbortSignal): Promise<number> {
  const state = guard(store, key, signal);
  if (state.playing) await toggleTo(store, key, signal, false);
  return Math.max(0, guard(store, key, signal).media?.positionSeconds ?? 0);
}

/** Seeks (when a target is given) while still paused, then plays. */
export async function lower(store: ControllerStore, key: string, signal: AbortSignal, held: number, target: number | null): Promise<void> {
  const state = guard(store, key, signal);
  if (state.playing) throw new Error(CUE_TEXT.playbackChanged);
  if (Math.abs((state.media?.positionSeconds ?? 0) - held) > 1) throw new Error(CUE_TEXT.positionChanged);
  if (target !== null) await confirmedSeek(key, signal, target, true, store);
  await toggleTo(store, key, signal, true);
}

/** What the hint shows for a failed command; nothing for a cancelled or superseded one. */
export function cueFailure(error: unknown, seeking: boolean): string {
  const text = error instanceof Error ? error.message : "";
  if (text === SEEK_TEXT.cancelled || text === SEEK_TEXT.superseded) return "";
  return seeking && text === SEEK_TEXT.unavailable ? SEEK_TEXT.unavailable : CUE_TEXT.check;
}
