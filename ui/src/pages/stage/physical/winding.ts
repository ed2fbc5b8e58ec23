// Winding seek: turning a cassette hub or the disc by hand previews a new
// position (one clockwise turn is a minute ahead); a release past a small
// turn seeks there. Escape, a window blur, a cancelled pointer or another
// track restore the rotors and drop the preview.
import { useCallback, useEffect, useRef, useState, type PointerEvent as RPointerEvent } from "react";
import { shortestAngle } from "../deck/jog";
import { clampJump } from "./roomSeek";

export const HUB_DEAD_ZONE = 2;
export const DISC_DEAD_ZONE = 12;
/** Turns at or below this (radians) seek nothing on release. */
export const MIN_TURN = 0.12;
const SECONDS_PER_RADIAN = 30 / Math.PI;

export interface Wind {
  pointer: number;
  centre: { x: number; y: number };
  dead: number;
  /** Angle of the previous point outside the dead zone, or null. */
  last: number | null;
  sum: number;
  start: number;
  duration: number;
}

const angleOf = (w: Pick<Wind, "centre" | "dead">, x: number, y: number): number | null =>
  Math.hypot(x - w.centre.x, y - w.centre.y) <= w.dead ? null : Math.atan2(y - w.centre.y, x - w.centre.x);

/** A wind from a press, or null inside the dead zone. */
export function beginWind(pointer: number, centre: { x: number; y: number }, dead: number, x: number, y: number, start: number, duration: number): Wind | null {
  const last = angleOf({ centre, dead }, x, y);
  return last === null ? null : { pointer, centre, dead, last, sum: 0, start, duration };
}

/** Adds the signed turn since the previous point (none inside the dead zone). */
export function moveWind(w: Wind, x: number, y: number): Wind {
  const now = angleOf(w, x, y);
  if (now === null) return { ...w, last: null };
  return { ...w, last: now, sum: w.sum + shortestAngle(w.last, now) };
}

export const windPreview = (w: Wind) => clampJump(w.start + w.sum * SECONDS_PER_RADIAN, w.duration);

/** The seek a release makes, or null for a turn too small. */
export const releaseWind = (w: Wind): number | null => (Math.abs(w.sum) > MIN_TURN ? windPreview(w) : null);

export interface WindingOptions {
  enabled: boolean;
  /** Media identity: a change ends a wind. */
  trackKey: string;
  position: number;
  duration: number;
  seek(seconds: number): void;
}

/** Pointer handlers for a rotor; `turn` is the pressed rotor's sum (radians), `rotor` which one is held. */
export function useWinding({ enabled, trackKey, position, duration, seek }: WindingOptions) {
  const ref = useRef<Wind | null>(null);
  const [wind, setWind] = useState<{ rotor: string; sum: number; preview: number } | null>(null);
  const rotor = useRef("");
  const end = useCallback(() => {
    ref.current = null;
    setWind(null);
  }, []);

  useEffect(end, [trackKey, enabled, end]);
  useEffect(() => {
    if (!wind) return;
    const key = (e: KeyboardEvent) => {
      if (e.key !== "Escape") return;
      e.preventDefault();
      e.stopPropagation();
      end();
    };
    window.addEventListener("keydown", key, true);
    window.addEventListener("blur", end);
    return () => {
      window.removeEventListener("keydown", key, true);
      window.removeEventListener("blur", end);
    };
  }, [wind !== null, end]); // eslint-disable-line react-hooks/exhaustive-deps

  /** A press on a rotor: `el` is the rotor whose centre counts. */
  const press = (e: RPointerEvent<Element>, name: string, dead: number, el: Element = e.currentTarget) => {
    if (!enabled || e.button !== 0 || ref.current) return;
    const r = el.getBoundingClientRect();
    const w = beginWind(e.pointerId, { x: r.left + r.width / 2, y: r.top + r.height / 2 }, dead, e.clientX, e.clientY, position, duration);
    if (!w) return;
    e.preventDefault();
    ref.current = w;
    rotor.current = name;
    try {
      (e.currentTarget as Element).setPointerCapture?.(e.pointerId);
    } catch {
      // without capture the wind still ends on release
    }
    setWind({ rotor: name, sum: 0, preview: windPreview(w) });
  };
  const handlers = {
    onPointerMove(e: RPointerEvent<Element>) {
      const w = ref.current;
      if (!w || w.pointer !== e.pointerId) return;
      const next = moveWind(w, e.clientX, e.clientY);
      ref.current = next;
      setWind({ rotor: rotor.current, sum: next.sum, preview: windPreview(next) });
    },
    onPointerUp(e: RPointerEvent<Element>) {
      const w = ref.current;
      if (!w || w.pointer !== e.pointerId) return;
      const to = releaseWind(w);
      end();
      if (to !== null) seek(to);
    },
    onPointerCancel: end,
  };
  return { wind, press, handlers, cancel: end };
}
