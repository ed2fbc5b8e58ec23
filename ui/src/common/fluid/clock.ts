// The fluid current's fixed-step clock, its pointer path and its grid size:
// the parts of the water surface that do not need a GPU.

export const STEP = 1 / 60;

/** Fixed 1/60 s steps: dt clamped to 0..0.15 s, speed to 0.2..2, the remainder to 0.3 s. */
export class FixedClock {
  remainder = 0;
  time = 0;
  advance(dt: number, speed: number): { steps: number; blend: number } {
    const d = Math.min(0.15, Math.max(0, Number.isFinite(dt) ? dt : 0));
    const s = Math.min(2, Math.max(0.2, Number.isFinite(speed) ? speed : 0.7));
    this.remainder = Math.min(0.3, this.remainder + d * s);
    const steps = Math.min(18, Math.floor(this.remainder * 60 + 1e-9));
    this.remainder = Math.max(0, this.remainder - steps * STEP);
    this.time += steps * STEP;
    return { steps, blend: this.remainder * 60 };
  }
}

export interface Segment { x0: number; y0: number; x1: number; y1: number }

/** Up to six pending pointer segments; a move that continues straight on extends the last. */
export class PointerPath {
  readonly segments: Segment[] = [];
  private last: { x: number; y: number } | null = null;

  move(x: number, y: number): void {
    const from = this.last;
    this.last = { x, y };
    if (!from || (from.x === x && from.y === y)) return;
    const prev = this.segments[this.segments.length - 1];
    if (prev && prev.x1 === from.x && prev.y1 === from.y) {
      const ax = prev.x1 - prev.x0, ay = prev.y1 - prev.y0, bx = x - from.x, by = y - from.y;
      const dot = ax * bx + ay * by;
      const cross = Math.abs(ax * by - ay * bx);
      if (dot > 0 && cross < 0.001 * (Math.hypot(ax, ay) + Math.hypot(bx, by))) {
        prev.x1 = x;
        prev.y1 = y;
        return;
      }
    }
    this.segments.push({ x0: from.x, y0: from.y, x1: x, y1: y });
    if (this.segments.length > 6) this.segments.shift();
  }

  /** The pointer left (or the window lost focus): the stroke ends. */
  end(): void {
    this.last = null;
  }

  /** The part of every segment that step `i` of `n` applies, y flipped to the GPU's upward axis. */
  share(i: number, n: number): Segment[] {
    const a = i / n, b = (i + 1) / n;
    return this.segments.map((s) => ({
      x0: s.x0 + (s.x1 - s.x0) * a, y0: 1 - (s.y0 + (s.y1 - s.y0) * a),
      x1: s.x0 + (s.x1 - s.x0) * b, y1: 1 - (s.y0 + (s.y1 - s.y0) * b),
    }));
  }

  clear(): void {
    this.segments.length = 0;
  }
}

/** The canvas is the box times the ratio (at least 2 x 2); the grid's longer side follows the pixel budget. */
export function fluidSizes(w: number, h: number, device: number, resolutionRatio: number, pixels: number) {
  const d = Math.min(device > 0 ? device : 1, resolutionRatio, Math.sqrt(pixels / Math.max(1, w * h)));
  const cw = Math.max(2, Math.round(w * d));
  const ch = Math.max(2, Math.round(h * d));
  const longest = pixels >= 3_000_000 ? 960 : pixels >= 2_000_000 ? 768 : 576;
  const k = Math.min(1, longest / Math.max(cw, ch));
  const round16 = (v: number) => Math.max(16, Math.round(v / 16) * 16);
  return { canvas: { width: cw, height: ch }, grid: { width: round16(cw * k), height: round16(ch * k) } };
}
