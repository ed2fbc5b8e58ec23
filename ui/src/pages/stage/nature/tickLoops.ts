// Looping decorations moved on by a loop's own tick. Without compositing, a
// loop at the display's rate repaints its area, and whatever is painted in the
// same display frame beside it (the meter above the shore), every frame.
import { stepAnimations } from "../../../common/motion/stepped";

export interface TickLoops {
  /** Moves the held loops on by the time passed since the last step. */
  step(): void;
  /** Lets them run freely again. */
  stop(): void;
}

/**
 * Holds the looping animations under `root` (new ones from the next step on) and moves them on only at `step`, so
 * they repaint together with the tick's own changes. `tickMs` is the tick's interval; one-off animations run as usual.
 */
export function tickLoops(root: Element, tickMs: number, now: () => number = () => performance.now()): TickLoops {
  let due: (() => void) | null = null;
  const stop = stepAnimations(root, 1000 / tickMs, {
    now,
    later: (cb) => (due = cb),
    cancel: () => { due = null; },
    frame: (cb) => cb(),
    cancelFrame: () => undefined,
  });
  return {
    step() {
      const next = due;
      due = null;
      next?.();
    },
    stop,
  };
}
