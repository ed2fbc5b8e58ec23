// The tonearm's cue gesture: one at a time, started by a press on the arm, a
// key or the lever; it lifts at once (pausing), follows the pointer or keys,
// and on release parks, lifts, lowers (resumes) or seeks then resumes.
import { useCallback, useEffect, useRef, useState } from "react";
import type { ControllerStore } from "../../../common/controller/types";
import { useController } from "../../../common/controller";
import { formatTime, seekable, trackKey, useSeek } from "../../../common/timeline";
import { canToggle, cueFailure, lift, lower } from "./cue";
import { armAngle, decideRelease, fineTarget, progressAt, settleAngle, swingAngle } from "./tonearm";

export interface Cue {
  pointer: number | null;
  anchor: { x: number; y: number };
  fine: boolean;
  locked: boolean;
  origin: number;
  angle: number;
  /** The held position (the current one until the lift reports). */
  seconds: number;
  wasPlaying: boolean;
  target: number | null;
  departed: boolean;
  rest: boolean;
  busy: boolean;
  /** Released: the commands run, nothing moves the arm any more. */
  releasing: boolean;
  abort: AbortController;
  lifted: Promise<number>;
  /** The position after lifting, once known. */
  held: number | null;
}

export interface CueStart { pointer: number | null; x: number; y: number; fine: boolean }

export function useCue(store: ControllerStore, interactive: boolean) {
  const state = useController(store);
  const seek = useSeek(state, store);
  const key = trackKey(state);
  const canSeek = seekable(state);
  const playable = canToggle(state);
  const duration = canSeek ? state.media!.durationSeconds : Math.max(0, state.media?.durationSeconds ?? 0);
  const position = seek.position;
  const [cue, setCueState] = useState<Cue | null>(null);
  const [error, setError] = useState("");
  const [parked, setParked] = useState(false);
  // Counts the times the needle came down on the record and played on.
  const [drops, setDrops] = useState(0);
  const ref = useRef<Cue | null>(null);
  const alive = useRef(true);
  const live = useRef({ key, duration, canSeek, playable, position, pending: seek.pending, playing: state.playing });
  live.current = { key, duration, canSeek, playable, position, pending: seek.pending, playing: state.playing };

  const setCue = useCallback((next: Cue | null) => {
    ref.current = next;
    if (alive.current) setCueState(next ? { ...next } : null);
  }, []);
  const patch = useCallback((change: Partial<Cue>) => {
    if (ref.current) setCue({ ...ref.current, ...change });
  }, [setCue]);

  const heldAngle = (c: Cue) => (live.current.duration > 0 ? armAngle(c.seconds / live.current.duration) : c.origin);

  const start = useCallback((how: CueStart): Cue | null => {
    const s = live.current;
    if (!interactive || !s.playable || ref.current || s.pending || trackKey(store.snapshot()) !== s.key) return null;
    const abort = new AbortController();
    const origin = s.duration > 0 ? armAngle(s.position / s.duration) : armAngle(0);
    const fine = how.fine && s.canSeek;
    const lifted = lift(store, s.key, abort.signal);
    const c: Cue = {
      pointer: how.pointer, anchor: { x: how.x, y: how.y }, fine, locked: !fine, origin, angle: origin, seconds: s.position,
      wasPlaying: s.playing, target: null, departed: false, rest: false, busy: true, releasing: false, abort, lifted, held: null,
    };
    setError("");
    setParked(false);
    setCue(c);
    lifted.then((held) => {
      const now = ref.current;
      if (now?.abort !== abort) return;
      const moved = now.departed || now.target !== null || now.rest;
      const settledAngle = live.current.duration > 0 ? armAngle(held / live.current.duration) : now.angle;
      patch({ held, seconds: held, busy: now.releasing, ...(moved || now.fine ? {} : { angle: settledAngle, origin: settledAngle, locked: true }) });
    }, (e: unknown) => {
      if (ref.current?.abort !== abort) return;
      abort.abort();
      setCue(null);
      if (alive.current) setError(cueFailure(e, false));
    });
    return c;
  }, [interactive, store, setCue, patch]);

  const cancel = useCallback(() => {
    const c = ref.current;
    if (!c) return;
    c.abort.abort();
    setCue(null);
  }, [setCue]);

  const release = useCallback(async () => {
    const c = ref.current;
    if (!c || c.releasing) return;
    const decision = decideRelease(c);
    const k = live.current.key;
    setCue({ ...c, pointer: null, busy: true, releasing: true });
    try {
      const held = await c.lifted;
      if (decision === "lower" || decision === "seek") await lower(store, k, c.abort.signal, held, decision === "seek" ? c.target : null);
      if (ref.current?.abort === c.abort && alive.current) {
        setParked(decision === "park");
        if (decision === "lower" || decision === "seek") setDrops((n) => n + 1);
      }
    } catch (e) {
      if (ref.current?.abort === c.abort && alive.current) setError(cueFailure(e, decision === "seek"));
    } finally {
      if (ref.current?.abort === c.abort) setCue(null);
    }
  }, [store, setCue]);

  /** A pointer move of the gesture, in client px, with the drawing's scale. */
  const move = useCallback((x: number, y: number, scale: number) => {
    const c = ref.current;
    if (!c || c.pointer === null || c.releasing) return;
    const { duration: dur, canSeek: can } = live.current;
    if (c.fine) {
      const target = fineTarget(c.seconds, c.anchor.x - x, dur);
      patch({ target, departed: c.departed || target !== null, angle: target !== null && dur > 0 ? armAngle(target / dur) : heldAngle(c) });
      return;
    }
    const s = settleAngle(swingAngle(c.origin, x - c.anchor.x, y - c.anchor.y, scale), heldAngle(c), c.locked);
    const target = !s.locked && !s.rest && can && dur > 0 ? Math.min(dur - 1, Math.max(0, progressAt(s.angle) * dur)) : null;
    patch({ angle: s.angle, rest: s.rest, locked: s.locked, target, departed: c.departed || !s.locked });
  }, [patch]);

  /** Keyboard steps of the target: seconds or an edge. */
  const step = useCallback((to: (base: number, dur: number) => number) => {
    const s = live.current;
    if (!s.canSeek || s.duration <= 0) return;
    const c = ref.current ?? start({ pointer: null, x: 0, y: 0, fine: false });
    if (!c || c.releasing) return;
    const now = ref.current!;
    const target = Math.min(s.duration - 1, Math.max(0, to(now.target ?? now.seconds, s.duration)));
    patch({ target, angle: armAngle(target / s.duration), locked: false, rest: false, departed: true });
  }, [start, patch]);

  const park = useCallback(() => {
    if (ref.current?.releasing || (!ref.current && !start({ pointer: null, x: 0, y: 0, fine: false }))) return;
    patch({ rest: true, angle: 0, target: null, locked: false, departed: true });
    void release();
  }, [start, patch, release]);

  // A new song, or losing the controls, ends the gesture.
  useEffect(() => {
    cancel();
  }, [key, interactive, cancel]);
  useEffect(() => {
    if (state.playing) setParked(false);
  }, [state.playing]);
  useEffect(() => {
    alive.current = true;
    const blur = () => {
      if (ref.current && !ref.current.busy) cancel();
    };
    window.addEventListener("blur", blur);
    return () => {
      alive.current = false;
      window.removeEventListener("blur", blur);
      ref.current?.abort.abort();
    };
  }, [cancel]);

  const progress = duration > 0 ? Math.min(1, position / duration) : 0;
  const hint = hintText({ playable, pending: seek.pending, position, duration, cue, error, playing: state.playing, canSeek });
  return { state, cue, error, parked, drops, position, duration, progress, playable, canSeek, pending: seek.pending, hint, start, move, release, cancel, step, park };
}

export function hintText(h: { playable: boolean; pending: boolean; position: number; duration: number; cue: Cue | null; error: string; playing: boolean; canSeek: boolean }): string {
  if (!h.playable) return "Unavailable";
  if (h.pending) return `Seeking ${formatTime(h.position)}…`;
  const c = h.cue;
  if (c) {
    if (c.rest) return "Park";
    if (c.target !== null) return `Cue ${formatTime(c.target)} / ${formatTime(h.duration)}`;
    if (c.busy) return "Settling…";
    if (c.locked) return `Resume · ${formatTime(c.seconds)}`;
    if (!h.canSeek) return "Lift / lower only";
    return `Lifted · ${formatTime(c.seconds)}`;
  }
  if (h.error) return h.error;
  return h.playing ? `${formatTime(h.position)} / ${formatTime(h.duration)}` : `Held · ${formatTime(h.position)}`;
}
