// Decoration steps kept out of the theme meters' frames. Without compositing,
// WebKit paints one rendering update as the box around everything changed in
// it (unless most of that box is waste): a decoration that steps in the same
// update as a meter frame makes the meter's repaint cover everything between
// the two. A live meter runs these steps in a display frame where it paints
// nothing and what it drives (the hi-fi cones) does not step; with no meter running they run with the next display frame that no
// sleeping drawing (one that asks for a display frame only when its own falls
// due, as the visualizer) has asked for or painted in. While such a drawing
// paints on, a step runs just after its next paint, from a timer: the change
// it makes asks for an update of its own, which WebKit holds until a display
// frame later, before the drawing asks again; so the step asks for no display
// frame of its own and never waits in one. Steps far from the others (a disc
// across the page from the sidebar) may ask for such a frame of their own, for
// the same reason.

/** A meter that has not looked at a display frame for this long (ms) is not running. */
const QUIET_MS = 50;
/** Display frames a step gives way to sleeping drawings' frames, at most (one that paints every frame leaves none). */
const SLEEPER_WAITS = 2;
/** A sleeping drawing that painted this recently (ms) paints on (at 5 frames a second too). */
const SLEEPER_ON_MS = 250;
/** How long a step waits for its next paint (two display frames) before it takes the next free display frame. */
const SLEEPER_PAINT_WAIT_MS = 34;

interface Host {
  now(): number;
  /** Runs `cb` in the next display frame, with that frame's time. */
  frame(cb: (t?: number) => void): unknown;
  cancelFrame(handle: unknown): void;
  later(cb: () => void, ms: number): unknown;
  cancel(handle: unknown): void;
}

const browser: Host = {
  now: () => performance.now(),
  frame: (cb) => requestAnimationFrame(cb),
  cancelFrame: (h) => cancelAnimationFrame(h as number),
  later: (cb, ms) => setTimeout(cb, ms),
  cancel: (h) => clearTimeout(h as ReturnType<typeof setTimeout>),
};

interface Waiting { run: () => void; timer: unknown; apart: boolean; overdue: boolean }

export interface MeterBeat {
  /**
   * Runs `cb` in a display frame without a meter frame (`apart`: without any other step either); the answer
   * cancels it.
   */
  between(cb: () => void, apart?: boolean): () => void;
  /**
   * For a read-out: while a meter runs, as `between` apart (WebKit would repaint one box around it and the steps);
   * with none, runs `cb` at once (and answers null).
   */
  outside(cb: () => void): (() => void) | null;
  /** Whether a meter has looked at a display frame just now. */
  running(): boolean;
  /** Whether a step waits for a display frame without a meter frame. */
  waiting(): boolean;
  /** Calls `cb` each time a step starts waiting for such a frame (a meter that sleeps between its frames wakes). */
  onWaiting(cb: () => void): () => void;
  /**
   * Told by a meter at each display frame it looks at: whether it painted in it, and whether what it drives (the
   * cones beside it) stepped in it instead.
   */
  frame(painted: boolean, stepped?: boolean): void;
  /** Told by a sleeping drawing when it asks for a display frame, and when that frame runs or is cancelled. */
  asked(): void;
  answered(): void;
  /** Told by a sleeping drawing in the display frame (of time `t`) it painted in. */
  paintedIn(t: number): void;
}

export function createMeterBeat(host: Host = browser): MeterBeat {
  let looked = Number.NEGATIVE_INFINITY;
  let asked = 0;
  let paintedAt = Number.NaN;
  let paintedClock = Number.NEGATIVE_INFINITY;
  const waiting = new Set<Waiting>();
  const wakers = new Set<() => void>();
  // Steps that run after the sleeping drawing's next paint.
  const afterPaint = new Set<() => void>();
  const settle = (w: Waiting) => {
    if (!waiting.delete(w)) return;
    host.cancel(w.timer);
    w.run();
  };
  const running = () => {
    const since = host.now() - looked;
    return since >= 0 && since <= QUIET_MS;
  };
  const freeFrame = (cb: () => void): (() => void) => {
    let waits = 0;
    const step = (t?: number) => {
      if (waits < SLEEPER_WAITS && (asked > 0 || (t !== undefined && t === paintedAt))) {
        waits += 1;
        handle = host.frame(step);
        return;
      }
      cb();
    };
    let handle = host.frame(step);
    return () => host.cancelFrame(handle);
  };
  const afterSleeper = (cb: () => void): (() => void) => {
    let cancel: () => void;
    const painted = () => {
      host.cancel(timer);
      // Not in the drawing's own frame: a timer runs once that frame is done.
      const soon = host.later(cb, 0);
      cancel = () => host.cancel(soon);
    };
    const timer = host.later(() => {
      afterPaint.delete(painted);
      cancel = freeFrame(cb);
    }, SLEEPER_PAINT_WAIT_MS);
    afterPaint.add(painted);
    cancel = () => {
      afterPaint.delete(painted);
      host.cancel(timer);
    };
    return () => cancel();
  };
  const between = (cb: () => void, apart = false): (() => void) => {
    if (!running()) {
      const sleeping = host.now() - paintedClock;
      return sleeping >= 0 && sleeping <= SLEEPER_ON_MS ? afterSleeper(cb) : freeFrame(cb);
    }
    // A meter that paints every display frame (or stops) leaves none between: then the step waits no longer.
    const w: Waiting = { run: cb, timer: null, apart, overdue: false };
    // Overdue, a step goes with the next meter frame: run from a timer it would land in whichever update came next,
    // half the time beside the hi-fi cones, and one more rectangle far from their six costs more there than beside
    // the meter's canvas. A meter that stops leaves it to the timer.
    w.timer = host.later(() => {
      w.overdue = true;
      w.timer = host.later(() => settle(w), QUIET_MS);
    }, QUIET_MS);
    waiting.add(w);
    for (const wake of [...wakers]) wake();
    return () => {
      if (waiting.delete(w)) host.cancel(w.timer);
    };
  };
  return {
    running,
    waiting: () => waiting.size > 0,
    onWaiting(cb) {
      wakers.add(cb);
      return () => void wakers.delete(cb);
    },
    between,
    outside(cb) {
      if (running()) return between(cb, true);
      cb();
      return null;
    },
    frame(painted, stepped = false) {
      looked = host.now();
      // A step with another decoration's would make WebKit repaint the box around both: it takes the next free frame.
      if (painted || stepped) {
        if (painted) for (const w of [...waiting]) if (w.overdue) settle(w);
        return;
      }
      // The step that has waited longest goes first: one kept apart alone, else all the others together.
      const first = waiting.values().next().value;
      if (first?.apart) settle(first);
      else for (const w of [...waiting]) if (!w.apart) settle(w);
    },
    asked() { asked += 1; },
    answered() { asked = Math.max(0, asked - 1); },
    paintedIn(t) {
      paintedAt = t;
      paintedClock = host.now();
      const due = [...afterPaint];
      afterPaint.clear();
      for (const run of due) run();
    },
  };
}

const beat = createMeterBeat();

/** Runs `cb` in a display frame in which no theme meter paints (and, `apart`, no other step); the answer cancels it. */
export const betweenMeterFrames = (cb: () => void, apart = false): (() => void) => beat.between(cb, apart);

/**
 * Runs `cb` in a display frame in which no theme meter paints, nor any other step, while one runs, else at once;
 * the answer (null when it ran) cancels it.
 */
export const outsideMeterFrames = (cb: () => void): (() => void) | null => beat.outside(cb);

/** Whether a theme meter is running (it looked at a display frame just now). */
export const meterRunning = (): boolean => beat.running();

/** Whether a step waits for a display frame in which the running meter paints nothing. */
export const meterStepsWaiting = (): boolean => beat.waiting();

/** Calls `cb` each time a step starts waiting for a display frame without a meter frame; the answer stops it. */
export const onMeterStepWaiting = (cb: () => void): (() => void) => beat.onWaiting(cb);

/** Longest gap between the frames a meter looks at for it to count as running. */
export const METER_QUIET_MS = QUIET_MS;

/** Told by the meter loop at every display frame it looks at (`stepped`: what the meter drives moved in it). */
export const meterLooked = (painted: boolean, stepped = false): void => beat.frame(painted, stepped);

/**
 * Display frames for a drawing that sleeps between its own (the visualizer's loop): the steps above keep out of
 * the frames it asks for, and of those it says through `paintedIn` that it painted in.
 */
export function sleeperFrames(into: MeterBeat = beat) {
  const pending = new Set<number>();
  return {
    raf(cb: (t: number) => void): number {
      into.asked();
      const id = requestAnimationFrame((t) => {
        if (pending.delete(id)) into.answered();
        cb(t);
      });
      pending.add(id);
      return id;
    },
    cancel(id: number): void {
      if (pending.delete(id)) into.answered();
      cancelAnimationFrame(id);
    },
    paintedIn: (t: number) => into.paintedIn(t),
  };
}

/** A keyframe's easing that holds its values until the next keyframe. */
const HOLDS = /^(step-end|steps\(1(,\s*(end|jump-end))?\))$/;

/**
 * The times (ms from the animation's start) at which a one-off animation whose keyframes each hold until the next
 * (steps(1, end)) shows something new, or null when it may change at any time.
 */
export function heldKeyframeTimes(animation: Animation): number[] | null {
  const effect = animation.effect as KeyframeEffect | null;
  if (!effect || typeof effect.getKeyframes !== "function") return null;
  const timing = effect.getComputedTiming();
  const duration = Number(timing.duration);
  if (timing.iterations !== 1 || !(duration > 0) || (timing.easing ?? "linear") !== "linear") return null;
  const frames = effect.getKeyframes();
  if (frames.length === 0 || frames.slice(0, -1).some((k) => !HOLDS.test(k.easing ?? ""))) return null;
  const delay = Number(timing.delay ?? 0);
  return frames.map((k) => delay + Number(k.computedOffset) * duration);
}

/**
 * Plays a one-off animation in display frames without a meter frame: held, and moved on in such frames until it
 * ends. One whose keyframes each hold until the next is moved on only once one is due, not in every such frame.
 * The answer ends it at once.
 */
export function playBetweenMeterFrames(animation: Animation, now: () => number = () => performance.now(),
  between: (cb: () => void) => () => void = betweenMeterFrames,
  later: (cb: () => void, ms: number) => () => void = (cb, ms) => { const h = setTimeout(cb, ms); return () => clearTimeout(h); }): () => void {
  const changes = heldKeyframeTimes(animation);
  animation.pause();
  const end = Number(animation.effect?.getComputedTiming().endTime ?? 0);
  const start = now();
  let cancel = () => undefined as void;
  const step = () => {
    const t = now() - start;
    if (t >= end) {
      animation.finish();
      return;
    }
    animation.currentTime = t;
    const next = changes ? Math.min(end, ...changes.filter((c) => c > t)) : t;
    cancel = next > t ? later(() => { cancel = between(step); }, next - t) : between(step);
  };
  cancel = between(step);
  return () => {
    cancel();
    if (animation.playState !== "finished") animation.finish();
  };
}

/**
 * A host for stepped decorations (common/motion's stepAnimations) whose steps run between meter frames.
 */
export const betweenMeterFramesHost = {
  now: () => performance.now(),
  later: (cb: () => void, ms: number): unknown => setTimeout(cb, ms),
  cancel: (h: unknown) => clearTimeout(h as ReturnType<typeof setTimeout>),
  frame: (cb: () => void): unknown => betweenMeterFrames(cb),
  cancelFrame: (h: unknown) => (h as () => void)(),
};

/** `betweenMeterFramesHost` for a decoration whose steps run in frames of their own. */
export const apartFromMeterFramesHost = { ...betweenMeterFramesHost, frame: (cb: () => void): unknown => betweenMeterFrames(cb, true) };
