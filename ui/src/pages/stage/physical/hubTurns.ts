// The cassette deck turns its hubs itself, a few times a second in display
// frames the meters leave free. Holding the jacket's CSS spin and seeking it
// at each step cost the page more than writing the turn: the animation was
// looked up under the bay and sought each time, and sought by the time passed
// it ran at one speed, whatever rate the reel asked for.
import { observedSight, type Host } from "../../../common/motion/stepped";
import { documentMotion } from "./hardware";

/** Degrees a millisecond of a hub at rate 1: one turn in 2.5 s, as the jacket's own spin. */
export const HUB_DEG_PER_MS = 360 / 2500;
/** How long to wait before looking again while the hubs stand. */
const IDLE_LOOK_MS = 500;

/** Whether the cassette in `bay` turns: it runs, is not being wound, and motion is allowed there. */
export function hubsTurn(bay: Element, motion: boolean): boolean {
  const jacket = bay.querySelector(".rf-jacket");
  return !!jacket && motion && jacket.getAttribute("data-running") === "true" && !jacket.hasAttribute("data-winding")
    && !jacket.closest('[data-motion="false"]');
}

/** The next angle of a hub `passed` ms on at its rate (the jacket's "data-rate", 1 without one). */
export function nextTurn(angle: number, passed: number, rate: string | null): number {
  const r = Number(rate);
  return (angle + passed * (Number.isFinite(r) && r > 0 ? r : 1) * HUB_DEG_PER_MS) % 360;
}

/**
 * Turns every ".rf-spin" under `bay` by its rate, `fps` times a second while the cassette turns and the bay is in
 * sight, each step in a display frame `host` gives. A hub that stops stands at rest again (as the CSS spin, which
 * starts over when it runs again); out of sight the hubs wait where they are. The answer stops it.
 */
export function turnHubs(bay: HTMLElement, fps: number, host: Host, motion: () => boolean = documentMotion): () => void {
  const angles = new WeakMap<Element, number>();
  let last = host.now();
  let timer: unknown = null;
  let frame: unknown = null;
  let stopped = false;
  let inSight = true;
  // Some hub stands turned, to be set at rest when the cassette stops.
  let turned = false;
  const unwatch = observedSight(bay, (shown) => { inSight = shown; });
  const step = () => {
    frame = null;
    if (stopped) return;
    const now = host.now();
    const passed = Math.max(0, now - last);
    last = now;
    const turning = hubsTurn(bay, motion());
    for (const spin of Array.from(bay.querySelectorAll<SVGGElement>(".rf-spin"))) {
      if (!turning) {
        if (angles.delete(spin)) spin.style.removeProperty("transform");
      } else if (inSight) {
        const angle = nextTurn(angles.get(spin) ?? 0, angles.has(spin) ? passed : 0, spin.getAttribute("data-rate"));
        angles.set(spin, angle);
        spin.style.transform = `rotate(${Math.round(angle * 100) / 100}deg)`;
        turned = true;
      }
    }
    if (!turning) turned = false;
    timer = host.later(wake, turning && inSight ? 1000 / fps : IDLE_LOOK_MS);
  };
  function wake() {
    timer = null;
    // Looking while the hubs stand asks for no display frame: a paused window must hold still.
    if (!(hubsTurn(bay, motion()) ? inSight : turned)) {
      last = host.now();
      timer = host.later(wake, IDLE_LOOK_MS);
      return;
    }
    frame = host.frame(step);
  }
  step();
  return () => {
    stopped = true;
    unwatch();
    if (timer !== null) host.cancel(timer);
    if (frame !== null) host.cancelFrame(frame);
  };
}
