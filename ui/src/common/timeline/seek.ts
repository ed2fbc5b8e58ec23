// Confirmed seeking: one "media.seek", then watch the reported position until
// it proves the seek took effect (reports may lag or belong to an earlier seek).
import { clamp, finite } from "../controller/checks";
import type { ControllerState, ControllerStore } from "../controller/types";
import { work as pageWork, type TrackedWork } from "../controller/work";
import { trackerFor, type SeekTracker } from "./tracker";
import { seekable, trackKey } from "./trackKey";

export const SEEK_TEXT = {
  cancelled: "Cue cancelled",
  playbackChanged: "Playback changed",
  unavailable: "Seek unavailable",
  superseded: "Seek superseded",
  positionChanged: "Position changed",
} as const;

export const SEEK_CHECKS = 81;
export const SEEK_CHECK_MS = 60;
const REACHED = 0.5;
const SAME_TARGET = 0.01;
const WILD = 1.5;

export interface SeekDeps {
  tracker?: SeekTracker;
  work?: TrackedWork;
  now?: () => number;
}

function sleep(ms: number, signal?: AbortSignal): Promise<void> {
  return new Promise((resolve, reject) => {
    if (signal?.aborted) return reject(new Error(SEEK_TEXT.cancelled));
    const onAbort = () => {
      clearTimeout(timer);
      reject(new Error(SEEK_TEXT.cancelled));
    };
    const timer = setTimeout(() => {
      signal?.removeEventListener("abort", onAbort);
      resolve();
    }, ms);
    signal?.addEventListener("abort", onAbort, { once: true });
  });
}

/** What a player shows: the pending target of this track, else the reported position. */
export function displayPosition(state: ControllerState, tracker: SeekTracker): { position: number; pending: boolean } {
  const active = tracker.current();
  if (active && seekable(state) && active.track === trackKey(state)) return { position: active.seconds, pending: true };
  return { position: Math.max(0, finite(state.media?.positionSeconds)), pending: false };
}

export async function confirmedSeek(
  store: ControllerStore,
  track: string,
  signal: AbortSignal | undefined,
  seconds: number,
  requirePaused = false,
  deps: SeekDeps = {},
): Promise<void> {
  const tracker = deps.tracker ?? trackerFor(store);
  const work = deps.work ?? pageWork;
  const now = deps.now ?? (() => Date.now());

  const check = (): ControllerState => {
    const state = store.snapshot();
    if (trackKey(state) !== track || signal?.aborted) throw new Error(SEEK_TEXT.cancelled);
    if (requirePaused && state.playing) throw new Error(SEEK_TEXT.playbackChanged);
    if (!seekable(state) || typeof seconds !== "number" || !Number.isFinite(seconds)) {
      throw new Error(SEEK_TEXT.unavailable);
    }
    return state;
  };

  const first = check();
  const duration = first.media!.durationSeconds;
  // A track shorter than a second still gets a sane range: 0 .. duration - 1, never inverted.
  const target = clamp(seconds, 0, Math.max(0, duration - 1));
  const start = first.media!.positionSeconds;
  const reached = Math.abs(target - start) <= REACHED;
  const active = tracker.current();
  const pending = active && active.track === track ? active : null;
  if (!pending && reached) return;
  if (pending && Math.abs(pending.seconds - target) <= SAME_TARGET) throw new Error(SEEK_TEXT.superseded);

  const mine = tracker.start(track, target);
  const endWork = work.begin();
  const onAbort = () => tracker.end(mine, false);
  signal?.addEventListener("abort", onAbort, { once: true });
  let confirmed = false;
  try {
    await store.dispatch({ type: "seek", seconds: target });
    const direction = Math.sign(target - start);
    let elapsed = 0;
    let last = now();
    let lateSeen = false;
    for (let i = 0; i < SEEK_CHECKS; i++) {
      await sleep(SEEK_CHECK_MS, signal);
      const state = check();
      if (tracker.current()?.id !== mine.id) throw new Error(SEEK_TEXT.superseded);
      const t = now();
      if (state.playing) elapsed += Math.max(0, t - last) / 1000;
      last = t;
      const position = state.media!.positionSeconds;
      const movement = position - start;
      const beyond = movement - elapsed;
      const late = tracker.late(position, elapsed + WILD);
      if (late) lateSeen = true;
      const moved = reached ? lateSeen : direction > 0 ? beyond > SAME_TARGET : beyond < -SAME_TARGET;
      if (moved && position >= target - REACHED && position <= target + REACHED + elapsed) {
        confirmed = true;
        return;
      }
      if ((movement < -WILD || movement > elapsed + WILD) && !late) throw new Error(SEEK_TEXT.positionChanged);
    }
    throw new Error(SEEK_TEXT.unavailable);
  } finally {
    signal?.removeEventListener("abort", onAbort);
    tracker.end(mine, confirmed);
    endWork();
  }
}
