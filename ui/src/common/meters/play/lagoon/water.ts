// The lagoon's water surface: 64 segments of a damped string the user can
// stir, pull down or disturb; it goes flat and sleeps when left alone.
export const SEGMENTS = 64;
const POINTS = SEGMENTS + 1;
const clamp = (v: number, lo: number, hi: number) => (v < lo ? lo : v > hi ? hi : v);

export class Water {
  readonly height = new Float32Array(POINTS);
  readonly velocity = new Float32Array(POINTS);
  anchor: { x: number; depth: number } | null = null;
  wash = 0;
  asleep = true;

  /** An impulse in the direction of a motion at (x, y), stronger near the surface. */
  displace(x: number, y: number, dx: number, dy: number, r: number): void {
    if (this.anchor) return;
    const centre = clamp(x, 0, 1) * SEGMENTS;
    const width = 1.9 + 8 * Math.max(0, r);
    const depth = Math.exp(-Math.max(0, y - 0.31) * 5);
    const push = clamp((dy * 2.4 + Math.abs(dx) * 0.8) * depth, -0.24, 0.24);
    for (let i = 0; i < POINTS; i += 1) {
      const g = Math.exp(-(((i - centre) / width) ** 2));
      if (g < 0.002) continue;
      this.velocity[i] = clamp(this.velocity[i] + push * g, -0.65, 0.65);
    }
    this.wash = 2.5;
    this.asleep = false;
  }

  /** Holds the surface down at x by 0.56 of the drag, within −0.055..0.145. */
  pull(x: number, depth: number): void {
    this.anchor = { x: clamp(x, 0, 1), depth: clamp(0.56 * depth, -0.055, 0.145) };
    this.asleep = false;
  }

  free(): void {
    if (this.anchor) this.wash = 2.5;
    this.anchor = null;
  }

  /** Raises the segments between x0 and x1 toward 0.045 + 0.09 y, with soft edges. */
  stir(x0: number, x1: number, y: number, pressed: boolean): void {
    const a = clamp(Math.min(x0, x1), 0, 1) * SEGMENTS;
    const b = clamp(Math.max(x0, x1), 0, 1) * SEGMENTS;
    const target = 0.045 + 0.09 * clamp(y, 0, 1);
    for (let i = 0; i < POINTS; i += 1) {
      const d = i < a ? a - i : i > b ? i - b : 0;
      const g = Math.exp(-((d / 2.2) ** 2));
      if (g < 0.002) continue;
      this.height[i] += (target - this.height[i]) * 0.35 * g;
      if (pressed) this.velocity[i] *= 1 - 0.6 * g;
    }
    this.wash = 2.5;
    this.asleep = false;
  }

  /** The surface height at x (0..1). */
  sample(x: number): number {
    const f = clamp(x, 0, 1) * SEGMENTS;
    const i = Math.min(SEGMENTS - 1, Math.floor(f));
    return this.height[i] + (this.height[i + 1] - this.height[i]) * (f - i);
  }

  /** Steps the surface; `quiet` is the time since the last contact (s). True while it moves. */
  advance(dt: number, motion: boolean, quiet: number): boolean {
    if (this.asleep) return false;
    this.wash = Math.max(0, this.wash - dt);
    const anchor = this.anchor;
    if (!anchor && this.wash === 0 && quiet > (motion ? 3.4 : 0.5)) { this.reset(); return true; }
    if (!motion) {
      // Without motion an anchor simply shapes the surface.
      for (let i = 0; i < POINTS; i += 1) {
        this.velocity[i] = 0;
        this.height[i] = anchor ? anchor.depth * Math.exp(-((i - anchor.x * SEGMENTS) ** 2) / 24) : this.height[i];
      }
      return true;
    }
    const steps = Math.max(1, Math.ceil(dt * 90));
    const h = dt / steps;
    const { height, velocity } = this;
    for (let s = 0; s < steps; s += 1) {
      for (let i = 0; i < POINTS; i += 1) {
        const left = height[i > 0 ? i - 1 : 0];
        const right = height[i < SEGMENTS ? i + 1 : SEGMENTS];
        const g = anchor ? Math.exp(-((i - anchor.x * SEGMENTS) ** 2) / 24) : 0;
        let acc = 360 * (left + right - 2 * height[i]) - 30 * height[i];
        if (anchor) acc += 550 * (anchor.depth - height[i]) * g;
        velocity[i] = (velocity[i] + acc * h) * Math.exp(-(3.3 + 28 * g) * h);
      }
      for (let i = 0; i < POINTS; i += 1) height[i] = clamp(height[i] + velocity[i] * h, -0.15, 0.15);
    }
    return true;
  }

  reset(): void {
    this.height.fill(0);
    this.velocity.fill(0);
    this.anchor = null;
    this.wash = 0;
    this.asleep = true;
  }
}
