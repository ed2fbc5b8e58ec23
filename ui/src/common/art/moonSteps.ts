// The wall's moon, stepped by hand. Its CSS steps land in whatever display
// frame comes next, often a meter's, and WebKit then repaints one box around
// both; and while it passes under an opaque room (an opening of the wall) each
// step would repaint that part of the room though nothing of the moon shows.
import { betweenMeterFrames } from "../meters/between";
import { underCover, type Box } from "../scenery";

/** The moon's steps a turn and its reach (cosmos.css: steps(312), translateX(210%)). */
const STEPS = 312;
const REACH = 2.1;

/**
 * Holds the moon's looping animation and moves it on one step at a time, each in a display frame of its own,
 * while the music plays (`paused` says when not); a step from one place under a cover of `wall` to another is
 * left out, the moon catching up once it shows again. The answer lets the animation run freely again.
 */
export function stepMoon(moon: HTMLElement, planet: HTMLElement, wall: HTMLElement, paused: () => boolean): () => void {
  if (typeof moon.getAnimations !== "function") return () => undefined;
  let held: Animation | null = null;
  let time = 0;
  let shown = -1;
  let last = performance.now();
  let pending: (() => void) | null = null;
  let timer: ReturnType<typeof setTimeout> | undefined;
  const period = () => Number(held?.effect?.getComputedTiming().duration) || 26000;
  const stepAt = (t: number) => Math.floor(((((t % period()) + period()) % period()) / period()) * STEPS);
  // Where the moon is at step k, with a pixel to spare for its soft edge.
  const box = (k: number): Box => {
    const p = planet.getBoundingClientRect();
    const w = moon.offsetWidth;
    const a = (k / STEPS) * Math.PI * 2;
    const x = p.left + p.width / 2 + REACH * w * Math.cos(a);
    const y = p.top + p.height / 2 + REACH * w * Math.sin(a);
    const r = w / 2 + 1;
    return { left: x - r, top: y - r, right: x + r, bottom: y + r };
  };
  const show = () => {
    pending = null;
    if (!held) return;
    held.currentTime = time;
    shown = stepAt(time);
  };
  const tick = () => {
    const now = performance.now();
    const passed = now - last;
    last = now;
    const found = moon.getAnimations().find((a) => a.effect?.getComputedTiming().iterations === Infinity) ?? null;
    if (found !== held) {
      held = found;
      if (held) {
        held.pause();
        time = Number(held.currentTime ?? 0);
        shown = stepAt(time);
      }
    }
    if (held && !paused() && document.visibilityState !== "hidden") {
      time += passed;
      const next = stepAt(time);
      if (next !== shown && !pending && !(underCover(wall, box(shown)) && underCover(wall, box(next)))) {
        pending = betweenMeterFrames(show, true);
      }
    }
    timer = setTimeout(tick, period() / STEPS);
  };
  tick();
  return () => {
    clearTimeout(timer);
    pending?.();
    if (held?.playState === "paused") held.play();
  };
}
