// Slow decorative loops stepped at a low rate. A running CSS animation makes the
// page restyle and repaint on every display frame; without compositing each of
// those repaints costs about as much as a visualizer frame. The looping
// animations under a root are held and moved on a few times a second instead:
// the same keyframes and timing, fewer repaints.
import { cubicBezier } from "./follow";

/** Steps a second for decorations: slow pulses and drifts look the same at this rate. */
export const DECOR_FPS = 15;

/** How long to wait before looking again when the root holds no looping animation. */
const IDLE_LOOK_MS = 500;

export interface Host {
  now(): number;
  later(cb: () => void, ms: number): unknown;
  cancel(handle: unknown): void;
  /** Runs the step with the next display frame, so it lands in a repaint that happens anyway. */
  frame(cb: () => void): unknown;
  cancelFrame(handle: unknown): void;
}

const browser: Host = {
  now: () => performance.now(),
  later: (cb, ms) => setTimeout(cb, ms),
  cancel: (h) => clearTimeout(h as ReturnType<typeof setTimeout>),
  frame: (cb) => (typeof requestAnimationFrame === "function" ? requestAnimationFrame(cb) : setTimeout(cb, 0)),
  cancelFrame: (h) => (typeof cancelAnimationFrame === "function" ? cancelAnimationFrame(h as number) : clearTimeout(h as ReturnType<typeof setTimeout>)),
};

// getTiming() makes a new dictionary at each call, for every animation at every step: whether an animation loops
// is looked at again once a second at most.
const RECHECK_MS = 1000;
const checked = new WeakMap<Animation, { at: number; looping: boolean }>();

function looping(a: Animation, now: number): boolean {
  const kept = checked.get(a);
  if (kept && now - kept.at < RECHECK_MS) return kept.looping;
  const loops = a.effect?.getTiming().iterations === Infinity;
  if (kept) {
    kept.at = now;
    kept.looping = loops;
  } else checked.set(a, { at: now, looping: loops });
  return loops;
}

const SUBTREE = Object.freeze({ subtree: true });

/** Tells `seen` whether `el` shows (in the viewport and not clipped away by a scroller) each time that changes. */
export type Sight = (el: Element, seen: (inSight: boolean) => void) => () => void;

export const observedSight: Sight = (el, seen) => {
  if (typeof IntersectionObserver !== "function") return () => undefined;
  const observer = new IntersectionObserver((entries) => {
    const last = entries[entries.length - 1];
    if (last) seen(last.isIntersecting);
  });
  observer.observe(el);
  return () => observer.disconnect();
};

/**
 * Holds every looping animation under `root` (new ones as they appear) and advances them by the time passed, `fps`
 * times a second, while `root` is in sight. Out of sight they wait where they are, and the root is only looked at
 * now and then: each step costs the page a rendering update, shown or not. One-off animations (a wink, an entrance)
 * run as usual. The returned function lets them run freely again.
 */
export function stepAnimations(root: Element, fps = DECOR_FPS, host: Host = browser, sight: Sight = observedSight): () => void {
  if (typeof root.getAnimations !== "function") return () => undefined;
  // The two sets change places at each step rather than one being made anew.
  let held = new Set<Animation>();
  let seen = new Set<Animation>();
  let last = host.now();
  let timer: unknown = null;
  let frame: unknown = null;
  let stopped = false;
  let inSight = true;
  const unwatch = sight(root, (shown) => {
    const back = shown && !inSight;
    inSight = shown;
    if (!back || stopped || frame !== null) return;
    // Back in sight: on from where they waited, at once rather than at the next slow look.
    if (timer !== null) host.cancel(timer);
    last = host.now();
    wake();
  });
  function wake() {
    timer = null;
    // Looking for animations changes nothing on screen: only a step that moves some waits for a display frame.
    if (held.size && inSight) frame = host.frame(step);
    else step();
  }
  function step() {
    frame = null;
    if (stopped) return;
    const now = host.now();
    const passed = inSight ? now - last : 0;
    last = now;
    seen.clear();
    for (const a of root.getAnimations(SUBTREE)) {
      if (!looping(a, now)) continue;
      seen.add(a);
      if (!held.has(a)) {
        if (a.playState === "running") a.pause();
      } else if (passed > 0) a.currentTime = Number(a.currentTime ?? 0) + passed;
    }
    const was = held;
    held = seen;
    seen = was;
    timer = host.later(wake, held.size && inSight ? 1000 / fps : IDLE_LOOK_MS);
  }
  step();
  return () => {
    stopped = true;
    unwatch();
    if (timer !== null) host.cancel(timer);
    if (frame !== null) host.cancelFrame(frame);
    for (const a of held) if (a.playState === "paused") a.play();
    held.clear();
  };
}

/**
 * Calls `draw` with the time since the start, `fps` times a second, each call in a display frame the host gives
 * (one that repaints anyway, or one a meter leaves free). The returned function stops it.
 */
export function stepFrames(draw: (time: number) => void, fps: number, host: Host = browser): () => void {
  const start = host.now();
  const interval = 1000 / fps;
  let due = start;
  let timer: unknown = null;
  let frame: unknown = null;
  let stopped = false;
  const wait = () => {
    const now = host.now();
    // A step more than a whole interval late (a long task, a slept machine) starts afresh rather than catching up.
    due = now - due > interval ? now + interval : due + interval;
    timer = host.later(wake, Math.max(0, due - now));
  };
  function wake() {
    timer = null;
    frame = host.frame(step);
  }
  function step() {
    frame = null;
    if (stopped) return;
    draw(host.now() - start);
    wait();
  }
  frame = host.frame(step);
  return () => {
    stopped = true;
    if (timer !== null) host.cancel(timer);
    if (frame !== null) host.cancelFrame(frame);
  };
}

const EASE_IN_OUT = cubicBezier(0.42, 0, 0.58, 1);

/** A pulse between two opacities and back (ease-in-out each way), as the keyframes "0%, 100% low; 50% high". */
export interface Pulse { low: number; high: number; period: number }

/** The opacity of a pulse `time` ms into its loop. */
export function pulseAt(p: Pulse, time: number): number {
  const f = (((time % p.period) + p.period) % p.period) / p.period;
  return f < 0.5 ? p.low + (p.high - p.low) * EASE_IN_OUT(f * 2) : p.high + (p.low - p.high) * EASE_IN_OUT(f * 2 - 1);
}

/** Set by the style sheet on a pulsing root while its pulse may run (motion and effects on, not paused). */
export const PULSING_PROPERTY = "--pulsing";
/** Written on each pulsing element: the style sheet shows it as the element's opacity. */
export const PULSE_PROPERTY = "--pulse";

interface PulseHost extends Pick<Host, "now" | "later" | "cancel"> {
  /** Whether the style sheet lets the root pulse now (and the page is in sight). */
  pulsing(root: HTMLElement): boolean;
}

const pulseHost: PulseHost = {
  ...browser,
  pulsing: (root) => document.visibilityState !== "hidden"
    && getComputedStyle(root).getPropertyValue(PULSING_PROPERTY).trim() === "1",
};

/**
 * Pulses the elements under `root` that carry an index in "--i", each `lag` ms × index ahead, `fps` times a
 * second, by writing their "--pulse": the look of a pulse keyframe animation held and stepped, for less work at
 * each step than moving one animation per element (nothing to look up or move, a value written). Runs while the
 * style sheet marks the root as pulsing, else looks again now and then; the returned function stops it.
 */
export function stepPulses(root: HTMLElement, pulse: Pulse, lag: number, fps = DECOR_FPS,
  host: PulseHost = pulseHost): () => void {
  const start = host.now();
  let timer: unknown = null;
  let stopped = false;
  let due = start;
  const shown = new WeakMap<Element, string>();
  function step() {
    timer = null;
    if (stopped) return;
    const now = host.now();
    const on = host.pulsing(root);
    if (on) {
      for (const el of root.querySelectorAll<HTMLElement | SVGElement>("[style*='--i']")) {
        const index = Number(el.style.getPropertyValue("--i")) || 0;
        const value = pulseAt(pulse, now - start + lag * index).toFixed(3);
        // An unchanged value is not written again: it would restyle the element for nothing.
        if (shown.get(el) !== value) el.style.setProperty(PULSE_PROPERTY, value);
        shown.set(el, value);
      }
    }
    const interval = on ? 1000 / fps : IDLE_LOOK_MS;
    // A step more than a whole interval late (a long task, a slept machine) starts afresh rather than catching up.
    due = now - due > interval ? now + interval : due + interval;
    timer = host.later(step, Math.max(0, due - now));
  }
  step();
  return () => {
    stopped = true;
    if (timer !== null) host.cancel(timer);
  };
}
