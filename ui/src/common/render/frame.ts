// Turning controller frames into 64 steady bands, and pacing frames.
export interface BandTuning {
  gain: number;
  floor: number;
  bass: number;
  treble: number;
  attack: number;
  release: number;
}

export const DEFAULT_TUNING: Readonly<BandTuning> = Object.freeze({ gain: 1, floor: 0, bass: 0, treble: 0, attack: 30, release: 180 });
export const BANDS = 64;

const clamp = (v: number, lo: number, hi: number) => Math.min(hi, Math.max(lo, v));

const finiteAt = (src: readonly number[], i: number) => (Number.isFinite(src[i]) ? src[i] : 0);

/**
 * n values read by linear interpolation across the input; non-finite inputs count as 0. Written into `out` when
 * given (a painter's own list, refilled each frame), else into a new list.
 */
export function resample(values: readonly number[] | null | undefined, n: number, low: number, high: number,
  out: number[] = []): number[] {
  const count = Math.max(0, n);
  if (out.length !== count) out.length = count;
  const src = Array.isArray(values) ? values : null;
  if (!src || src.length === 0) return out.fill(clamp(0, low, high));
  for (let i = 0; i < n; i += 1) {
    const pos = n === 1 ? 0 : (i / (n - 1)) * (src.length - 1);
    const a = Math.floor(pos);
    const b = Math.min(src.length - 1, a + 1);
    const v = finiteAt(src, a) + (finiteAt(src, b) - finiteAt(src, a)) * (pos - a);
    out[i] = clamp(v, low, high);
  }
  return out;
}

export interface SmoothedFrame { bands: number[]; waveform: number[]; energy: number }

// The frame's bands before smoothing, read and used within one call.
const resampled: number[] = [];

/**
 * Moves the stored band levels towards the frame (attack up, release down) and returns them. With `out` (a
 * sampler's own, used again each frame) the waveform and the answer are written there instead of made anew.
 */
export function smoothFrame(frame: { bands?: readonly number[]; waveform?: readonly number[] } | null | undefined,
  bands: number[], smoothing: number, dt: number, tuning?: Partial<BandTuning>, out?: SmoothedFrame): SmoothedFrame {
  const gain = tuning?.gain ?? DEFAULT_TUNING.gain;
  const floor = tuning?.floor ?? DEFAULT_TUNING.floor;
  const bass = tuning?.bass ?? DEFAULT_TUNING.bass;
  const treble = tuning?.treble ?? DEFAULT_TUNING.treble;
  const attack = tuning?.attack ?? DEFAULT_TUNING.attack;
  const release = tuning?.release ?? DEFAULT_TUNING.release;
  const s = Number.isFinite(smoothing) ? smoothing : 0;
  const step = clamp(Number.isFinite(dt) ? dt : 0, 1, 100);
  const up = 1 - Math.exp(-step / (attack * (0.7 + 0.6 * s)));
  const down = 1 - Math.exp(-step / (release * (0.7 + 0.8 * s)));
  const input = resample(frame?.bands, BANDS, 0, 1, resampled);
  if (bands.length !== BANDS) bands.length = BANDS;
  let sum = 0;
  for (let r = 0; r < BANDS; r += 1) {
    const x = r / (BANDS - 1);
    const tilt = 1 + bass * (1 - x) ** 2 + treble * x ** 2;
    const target = clamp(((input[r] - floor) / Math.max(0.01, 1 - floor)) * gain * tilt, 0, 1);
    const level = Number.isFinite(bands[r]) ? bands[r] : 0;
    bands[r] = level + (target - level) * (target > level ? up : down);
    sum += bands[r];
  }
  const waveform = resample(frame?.waveform, BANDS, -1, 1, out?.waveform);
  if (gain !== 1) for (let i = 0; i < BANDS; i += 1) waveform[i] = clamp(waveform[i] * gain, -1, 1);
  if (!out) return { bands, waveform, energy: sum / BANDS };
  out.bands = bands;
  out.waveform = waveform;
  out.energy = sum / BANDS;
  return out;
}

export interface FramePacer {
  ready(now: number, fps: number): boolean;
  /** When the next frame falls due (-Infinity before the first). */
  due(): number;
}

/** Answers whether a frame is due; a late frame never brings a burst of catch-up frames. */
export function createPacer(): FramePacer {
  let due = -Infinity;
  let rate = 0;
  return {
    ready(now, fps) {
      const interval = 1000 / Math.max(1e-3, fps);
      if (fps !== rate || due < now - interval) { rate = fps; due = now; }
      if (now + 0.25 < due) return false;
      due += interval;
      return true;
    },
    due: () => due,
  };
}

export interface FrameHost {
  raf(cb: (now: number) => void): number;
  cancel(id: number): void;
  /** A clock and a timer: with them the wake sleeps until a frame falls due instead of asking for every frame. */
  now?(): number;
  later?(cb: () => void, ms: number): unknown;
  clear?(timer: unknown): void;
}

export const browserFrames: FrameHost = {
  raf: (cb) => requestAnimationFrame(cb),
  cancel: (id) => cancelAnimationFrame(id),
  now: () => performance.now(),
  later: (cb, ms) => setTimeout(cb, ms),
  clear: (t) => clearTimeout(t as ReturnType<typeof setTimeout>),
};

/** A paced drawing wakes this long before its frame is due and asks for the display's next frame. */
export const WAKE_MS = 10;

/**
 * Asks for animation frames for a paced drawing. Every animation frame asked for makes the page run its rendering
 * steps, so between paced frames it sleeps on a timer until its next frame is nearly due, then asks for the
 * display's next frame. That frame is passed on as due: it lands a little before or after the due time, and asking
 * again for a later one would run the page's rendering steps twice for one paint.
 */
export class FrameWake {
  private id = 0;
  private timer: unknown = null;
  private asDue = false;
  /** The last animation frame's time and the host clock then: due times are on the frames' clock. */
  private frameAt = 0;
  private clockAt: number | null = null;

  constructor(private readonly host: FrameHost, private readonly tick: (now: number, due: boolean) => void) {}

  /** A frame at once, or with `dueAt` (frames' clock) the display's frame that lands nearest to it. */
  request(dueAt?: number): void {
    if (this.id) return;
    const { now, later } = this.host;
    if (dueAt === undefined || !now || this.clockAt === null) {
      this.ask(false);
      return;
    }
    const wait = dueAt - (this.frameAt + now() - this.clockAt) - WAKE_MS;
    if (wait <= 1) this.ask(true);
    else if (later) {
      this.timer ??= later(() => {
        this.timer = null;
        this.ask(true);
      }, wait);
    } else this.ask(false);
  }

  /** Whether a frame or a wake is waiting. */
  pending(): boolean {
    return this.id !== 0 || this.timer !== null;
  }

  cancel(): void {
    if (this.id) this.host.cancel(this.id);
    this.id = 0;
    if (this.timer !== null) this.host.clear?.(this.timer);
    this.timer = null;
  }

  private ask(asDue: boolean): void {
    if (this.timer !== null) this.host.clear?.(this.timer);
    this.timer = null;
    if (this.id) return;
    this.asDue = asDue;
    this.id = this.host.raf((t) => {
      this.id = 0;
      this.frameAt = t;
      this.clockAt = this.host.now?.() ?? null;
      this.tick(t, this.asDue);
    });
  }
}
