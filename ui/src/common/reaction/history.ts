// A rolling spectral history and an energy-weighted clock for the scenes.
import type { Source } from "./beat";
import { clamp01 } from "./util";

export const HISTORY_ROWS = 48;
export const HISTORY_COLUMNS = 32;

export class SpectralHistory {
  private readonly rows: Float32Array[] = Array.from({ length: HISTORY_ROWS }, () => new Float32Array(HISTORY_COLUMNS));
  private lastSource: Source | null = null;
  private lastStored = Number.NEGATIVE_INFINITY;

  /** Rows newest first; the row buffers are reused, so copy a row to keep it. */
  sample(bands: ArrayLike<number>, source: Source, now: number, paused: boolean): readonly Float32Array[] {
    if (paused || source === this.lastSource) return this.rows;
    this.lastSource = source;
    if (now - this.lastStored < 55) return this.rows;
    this.lastStored = now;
    const row = this.rows.pop()!;
    this.rows.unshift(row);
    const n = bands.length;
    for (let c = 0; c < HISTORY_COLUMNS; c += 1) {
      if (n === 0) {
        row[c] = 0;
        continue;
      }
      const at = n === 1 ? 0 : (c / (HISTORY_COLUMNS - 1)) * (n - 1);
      const i = Math.floor(at);
      const j = Math.min(n - 1, i + 1);
      const a = bands[i] || 0;
      const b = bands[j] || 0;
      row[c] = clamp01(a + (b - a) * (at - i));
    }
    return this.rows;
  }
}

/** Time that runs with the music: faster with a and b, held while paused. */
export class EnergyClock {
  private last: number | null = null;
  private elapsed = 0;

  sample(now: number, a: number, b: number, paused: boolean): number {
    const dt = this.last === null ? 0 : Math.max(0, now - this.last);
    this.last = now;
    if (!paused) this.elapsed += Math.min(dt, 100) * clamp01(a) * (0.2 + 0.8 * clamp01(b));
    return this.elapsed;
  }
}
