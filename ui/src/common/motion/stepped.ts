// Slow decorative loops stepped at a low rate. A running CSS animation makes the
// page restyle and repaint on every display frame; without compositing each of
// those repaints costs about as much as a visualizer frame. The looping
// animations under a root are held and moved on a few times a second instead:
// the same keyframes and timing, fewer repaints.

/** Steps a second for decorations: slow pulses and drifts look the same at this rate. */
export const DECOR_FPS = 15;

/** How long to wait before looking again when the root holds no looping animation. */
const IDLE_LOOK_MS = 500;

interface Host {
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

/**
 * Holds every looping animation under `root` (new ones as they appear) and advances them by the time passed, `fps`
 * times a second. One-off animations (a wink, an entrance) run as usual. The returned function lets them run freely
 * again.
 */
export function stepAnimations(root: Element, fps = DECOR_FPS, host: Host = browser): () => void {
  if (typeof root.getAnimations !== "function") return () => undefined;
  // The two sets change places at each step rather than one being made anew.
  let held = new Set<Animation>();
  let seen = new Set<Animation>();
  let last = host.now();
  let timer: unknown = null;
  let frame: unknown = null;
  let stopped = false;
  const wake = () => {
    timer = null;
    frame = host.frame(step);
  };
  function step() {
    frame = null;
    if (stopped) return;
    const now = host.now();
    const passed = now - last;
    last = now;
    seen.clear();
    for (const a of root.getAnimations(SUBTREE)) {
      if (!looping(a, now)) continue;
      seen.add(a);
      if (!held.has(a)) {
        if (a.playState === "running") a.pause();
      } else a.currentTime = Number(a.currentTime ?? 0) + passed;
    }
    const was = held;
    held = seen;
    seen = was;
    timer = host.later(wake, held.size ? 1000 / fps : IDLE_LOOK_MS);
  }
  step();
  return () => {
    stopped = true;
    if (timer !== null) host.cancel(timer);
    if (frame !== null) host.cancelFrame(frame);
    for (const a of held) if (a.playState === "paused") a.play();
    held.clear();
  };
}
