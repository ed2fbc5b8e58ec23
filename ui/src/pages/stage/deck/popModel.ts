// What the disc and profile decks decide from the controller's state: whether
// the shown jacket is the playing media, what the read-out says, and the play
// toggle that waits for Spotify to confirm the change.
import { errorText, finite } from "../../../common/controller/checks";
import type { ControllerState, ControllerStore } from "../../../common/controller/types";
import { formatTime } from "../../../common/timeline";

export const TOGGLE_POLL_MS = 60;
export const TOGGLE_POLLS = 40;
export const TOGGLE_TEXT = { unavailable: "Spotify unavailable", noResponse: "No response from Spotify" } as const;

export interface DeckAbility { usable: boolean; seekable: boolean; playable: boolean }

const matches = (reported: unknown, shown: string) => typeof reported !== "string" || reported === "" || reported === shown;

/** Usable: always in preview; live, the ready connection's available media is the jacket's track. */
export function deckAbility(state: ControllerState, preview: boolean, shown: { title: string; artist: string }): DeckAbility {
  const media = state.media;
  const usable = preview || (state.connection === "ready" && media?.mediaAvailable === true
    && matches(media.title, shown.title) && matches(media.artist, shown.artist));
  const seekable = usable && finite(media?.durationSeconds) > 0 && media?.canSeek === true;
  const playable = usable && (preview || media?.canPlayPause === true);
  return { usable, seekable, playable };
}

export interface ReadoutInput {
  usable: boolean;
  /** Position shown: the dragged value, the winding preview or the (pending) position. */
  time: number;
  duration: number;
  /** Dragging, previewing or a seek pending. */
  moving: boolean;
  pending: boolean;
  progress: number | null;
}

/** The fraction of the track shown, or null when nothing tells it. */
export function deckFraction({ usable, time, duration, moving, progress }: ReadoutInput): number | null {
  if (usable && (moving || progress === null)) return duration > 0 ? Math.min(1, Math.max(0, time / duration)) : null;
  if (progress === null || !Number.isFinite(progress)) return null;
  return Math.min(1, Math.max(0, progress));
}

/** "…" and the time while moving, else the percent, else "—". */
export function deckReadout(input: ReadoutInput): string {
  if (input.moving) return `${input.pending ? "…" : ""}${formatTime(input.time)}`;
  const fraction = deckFraction(input);
  return fraction === null ? "—" : `${Math.floor(fraction * 100)}%`;
}

const sleep = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms));

/**
 * Sends playPause; in live mode waits until the playing state flips. Resolves
 * quietly when another track took over; fails with the text to show.
 */
export async function togglePlayback(store: ControllerStore, preview: boolean): Promise<void> {
  const start = store.snapshot();
  const was = start.playing;
  const title = start.media?.title;
  const artist = start.media?.artist;
  try {
    await store.dispatch({ type: "playPause" });
  } catch (failure) {
    throw new Error(errorText(failure, TOGGLE_TEXT.unavailable));
  }
  if (preview) return;
  for (let poll = 0; poll < TOGGLE_POLLS; poll += 1) {
    await sleep(TOGGLE_POLL_MS);
    const now = store.snapshot();
    if (now.connection !== "ready" || now.media?.mediaAvailable !== true) throw new Error(TOGGLE_TEXT.unavailable);
    if (now.media.title !== title || now.media.artist !== artist) return;
    if (now.playing !== was) return;
  }
  throw new Error(TOGGLE_TEXT.noResponse);
}
