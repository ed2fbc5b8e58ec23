// How the console follows the playing position without costing a repaint for nothing: the follow (arm, pitch
// knob, time) is shown between the theme meter's frames, and a move of the arm too small to see is made at once.
import { useEffect, useLayoutEffect, useRef, useState } from "react";
import { flushSync } from "react-dom";
import { betweenMeterFrames } from "../../../common/meters/between";
import { ARM_LENGTH } from "./tonearm";

/**
 * `value` as shown: a change is shown in a display frame where the theme meter paints nothing (at most a frame
 * late); shown with a meter frame, the repaint would be the box around the console's change and the meter. `live`
 * shows every change at once (the arm in the user's hand).
 */
export function useShownBetweenMeterFrames<T>(value: T, live: boolean): T {
  const [shown, setShown] = useState(value);
  const latest = useRef(value);
  latest.current = value;
  useEffect(() => {
    if (live) {
      setShown(value);
      return undefined;
    }
    if (Object.is(shown, value)) return undefined;
    return betweenMeterFrames(() => flushSync(() => setShown(latest.current)));
  }, [value, live]); // eslint-disable-line react-hooks/exhaustive-deps
  return live ? value : shown;
}

/** A follow of the playing position that moves the stylus less than this (device px) moves it at once. */
const STILL_TRAVEL_PX = 0.5;

/**
 * The arm's follow of the playing position moves a fraction of a pixel a second: eased over the arm's transition
 * it would repaint the arm at every display frame for nothing to see. Such a move is made at once; a swing that
 * shows (a seek, a park, a cue) eases as before, and one already under way is left to end.
 */
export function useStillFollow(arm: React.RefObject<SVGGElement | null>, angle: number, following: boolean, scale: () => number) {
  const last = useRef(angle);
  // Until when a swing that shows is still easing (ms, performance.now()).
  const easing = useRef(Number.NEGATIVE_INFINITY);
  useLayoutEffect(() => {
    const el = arm.current;
    const from = last.current;
    last.current = angle;
    if (!el || from === angle) return;
    const travel = (Math.abs(angle - from) * Math.PI / 180) * ARM_LENGTH * scale() * (window.devicePixelRatio || 1);
    const now = performance.now();
    if (!following || travel >= STILL_TRAVEL_PX) {
      easing.current = now + longestTransition(getComputedStyle(el));
      return;
    }
    // Asked for while a swing eases, the transition would end it at once.
    if (now < easing.current) return;
    el.style.transition = "none";
    // The new angle is taken without a transition before the transition comes back.
    void getComputedStyle(el).transform;
    el.style.transition = "";
  }, [arm, angle, following, scale]);
}

/** The longest of an element's transitions, delay and all (ms). */
function longestTransition(style: Pick<CSSStyleDeclaration, "transitionDuration" | "transitionDelay">): number {
  const ms = (list: string) => list.split(",").map((t) => (/ms$/.test(t.trim()) ? parseFloat(t) : parseFloat(t) * 1000) || 0);
  const durations = ms(style.transitionDuration);
  const delays = ms(style.transitionDelay);
  return durations.reduce((m, d, i) => Math.max(m, d + (delays[i % delays.length] ?? 0)), 0);
}
