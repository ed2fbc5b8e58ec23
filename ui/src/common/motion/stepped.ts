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
  frame: (cb) => (typeof requestAnimationFrame === "function" ? requestAnimationFrame(() => cb()) : setTimeout(cb, 0)),
  cancelFrame: (h) => (typeof cancelAnimationFrame === "function" ? cancelAnimationFrame(h as number) : clearTimeout(h as ReturnType<typeof setTimeout>)),
};

const looping = (a: Animation) => {
  const timing = a.effect?.getTiming();
  return timing?.iterations === Infinity;
};

/**
 * Holds every looping animation under `root` (new ones as they appear) and advances them by the time passed, `fps`
 * times a second. One-off animations (a wink, an entrance) run as usual. The returned function lets them run freely
 * again.
 */
export function stepAnimations(root: Element, fps = DECOR_FPS, host: Host = browser): () => void {
  if (typeof root.getAnimations !== "function") return () => undefined;
  let held = new Set<Animation>();
  let last = host.now();
  let timer: unknown = null;
  let frame: unknown = null;
  let stopped = false;
  const step = () => {
    frame = null;
    if (stopped) return;
    const now = host.now();
    const passed = now - last;
    last = now;
    const seen = new Set<Animation>();
    for (const a of root.getAnimations({ subtree: true })) {
      if (!looping(a)) continue;
      seen.add(a);
      if (!held.has(a)) {
        if (a.playState === "running") a.pause();
      } else a.currentTime = Number(a.currentTime ?? 0) + passed;
    }
    held = seen;
    timer = host.later(() => {
      timer = null;
      frame = host.frame(step);
    }, seen.size ? 1000 / fps : IDLE_LOOK_MS);
  };
  step();
  return () => {
    stopped = true;
    if (timer !== null) host.cancel(timer);
    if (frame !== null) host.cancelFrame(frame);
    for (const a of held) if (a.playState === "paused") a.play();
    held.clear();
  };
}
