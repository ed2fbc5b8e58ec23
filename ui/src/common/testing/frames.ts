// Test aid: animation frames the test runs by hand. The stubs go with
// vi.unstubAllGlobals().
import { vi } from "vitest";

export interface ManualFrames {
  /** How many callbacks wait for the next frame. */
  pending(): number;
  /** Runs the callbacks waiting now at time `t`; those they ask for wait for the next call. */
  run(t: number): void;
  /** A frame every `every` ms for `ms`, on a clock that carries on across calls. */
  step(ms: number, every?: number): void;
}

export function manualFrames(): ManualFrames {
  let queue = new Map<number, FrameRequestCallback>();
  let next = 1;
  let clock = 0;
  vi.stubGlobal("requestAnimationFrame", (cb: FrameRequestCallback) => {
    queue.set(next, cb);
    return next++;
  });
  vi.stubGlobal("cancelAnimationFrame", (id: number) => void queue.delete(id));
  const run = (t: number) => {
    const due = [...queue.values()];
    queue = new Map();
    for (const cb of due) cb(t);
  };
  return {
    pending: () => queue.size,
    run,
    step(ms, every = 10) {
      for (let t = 0; t < ms; t += every) {
        clock += every;
        // Faked timers run with the frames: loops that sleep between frames wake on time.
        if (vi.isFakeTimers()) vi.advanceTimersByTime(every);
        run(clock);
      }
    },
  };
}
