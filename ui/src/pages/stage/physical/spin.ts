// Where the record's spin is: its animation time at any moment while its rate eases up to speed, down to rest or
// is held still by hand. The page places the record's steps itself (in display frames no meter paints in).

/** The record turns in this many even steps a turn (the rotor's steps() in the style sheet). */
export const SPIN_STEPS = 48;

/** The ease of a change of rate: c(2 - c) of the way at a fraction c of its span. */
const eased = (c: number) => c * (2 - c);
/** The time the ease has covered at fraction c, in spans at the full change of rate: ∫ c(2 - c) dc. */
const covered = (c: number) => c * c - (c * c * c) / 3;

export class SpinClock {
  private base: number;
  private from: number;
  private to: number;
  private t0: number;
  private span = 0;

  /** At `now`, the spin is `time` ms into its animation and turns at `rate`. */
  constructor(time: number, rate: number, now: number) {
    this.base = time;
    this.from = rate;
    this.to = rate;
    this.t0 = now;
  }

  /** The animation time at `now` (not before the last change). */
  at(now: number): number {
    const t = Math.max(0, now - this.t0);
    if (this.span <= 0 || t >= this.span) {
      const settled = this.span > 0 ? this.from * this.span + (this.to - this.from) * this.span * covered(1) : 0;
      return this.base + settled + this.to * (t - Math.max(0, this.span));
    }
    const c = t / this.span;
    return this.base + this.from * t + (this.to - this.from) * this.span * covered(c);
  }

  rateAt(now: number): number {
    const t = Math.max(0, now - this.t0);
    if (this.span <= 0 || t >= this.span) return this.to;
    return this.from + (this.to - this.from) * eased(t / this.span);
  }

  /** Whether the rate is still changing at `now`. */
  easing(now: number): boolean {
    return this.span > 0 && now - this.t0 < this.span;
  }

  /** From `now`, eases to `rate` over `span` ms (at once with no span). */
  ease(now: number, rate: number, span: number): void {
    this.base = this.at(now);
    this.from = this.rateAt(now);
    this.to = rate;
    this.t0 = now;
    this.span = Math.max(0, span);
  }

  /** The ms from `now` until the spin enters its next step at `period` ms a turn, at the settled rate. */
  untilStep(now: number, period: number): number {
    const rate = this.rateAt(now);
    if (rate <= 0 || !(period > 0)) return Number.POSITIVE_INFINITY;
    const step = period / SPIN_STEPS;
    const time = this.at(now);
    return ((Math.floor(time / step) + 1) * step - time) / rate;
  }
}

/** The step of the spin shown at animation `time`, `period` ms a turn. */
export const stepAt = (time: number, period: number): number => Math.floor(time / (period / SPIN_STEPS));
