// A value that eases toward a moving target the way a CSS transition does
// when its property is set again mid-flight: each new target starts a fresh
// transition from where the value is now, and a return to where the last
// one began is shortened by how far it had come. Run from a paced frame
// loop, it moves as the CSS transition would without making the page
// restyle and repaint on every display frame.

/** The timing function `cubic-bezier(x1, y1, x2, y2)`. */
export function cubicBezier(x1: number, y1: number, x2: number, y2: number): (x: number) => number {
  const cx = 3 * x1, bx = 3 * (x2 - x1) - cx, ax = 1 - cx - bx;
  const cy = 3 * y1, by = 3 * (y2 - y1) - cy, ay = 1 - cy - by;
  const curveX = (t: number) => ((ax * t + bx) * t + cx) * t;
  const curveY = (t: number) => ((ay * t + by) * t + cy) * t;
  const slopeX = (t: number) => (3 * ax * t + 2 * bx) * t + cx;
  return (x: number) => {
    if (x <= 0) return 0;
    if (x >= 1) return 1;
    // Newton's method is quick where the curve is steep; bisection holds where it is flat.
    let t = x;
    for (let i = 0; i < 8; i += 1) {
      const err = curveX(t) - x;
      if (Math.abs(err) < 1e-6) return curveY(t);
      const d = slopeX(t);
      if (Math.abs(d) < 1e-6) break;
      t -= err / d;
    }
    let lo = 0, hi = 1;
    t = x;
    for (let i = 0; i < 40 && hi - lo > 1e-7; i += 1) {
      if (curveX(t) < x) lo = t;
      else hi = t;
      t = (lo + hi) / 2;
    }
    return curveY(t);
  };
}

export class Follower {
  private from = 0;
  private to = 0;
  private start = 0;
  private span = 0;
  private turnFrom = 0;
  private factor = 1;

  constructor(private readonly duration: number, private readonly ease: (x: number) => number, value = 0) {
    this.from = this.to = this.turnFrom = value;
  }

  /** The value at `now`. */
  value(now: number): number {
    if (this.span <= 0 || now >= this.start + this.span) return this.to;
    return this.from + (this.to - this.from) * this.ease(Math.max(0, now - this.start) / this.span);
  }

  /** Whether it is still on its way at `now`. */
  moving(now: number): boolean {
    return this.span > 0 && now < this.start + this.span && this.from !== this.to;
  }

  /** Sets the target at `now` and answers the value shown then. */
  set(target: number, now: number): number {
    if (target === this.to) return this.value(now);
    const current = this.value(now);
    const running = this.moving(now);
    if (!running) {
      this.begin(current, target, now, 1);
      this.turnFrom = current;
    } else if (current === target) {
      this.settle(target);
    } else if (target === this.turnFrom) {
      const progress = this.ease(Math.max(0, now - this.start) / this.span);
      const factor = Math.min(1, Math.abs(progress * this.factor + 1 - this.factor));
      this.turnFrom = this.to;
      this.begin(current, target, now, factor);
    } else {
      this.begin(current, target, now, 1);
      this.turnFrom = current;
    }
    return this.value(now);
  }

  /** Goes to `target` at once. */
  settle(target: number): void {
    this.from = this.to = this.turnFrom = target;
    this.span = 0;
    this.factor = 1;
  }

  private begin(from: number, to: number, now: number, factor: number) {
    this.from = from;
    this.to = to;
    this.start = now;
    this.factor = factor;
    this.span = this.duration * factor;
  }
}
