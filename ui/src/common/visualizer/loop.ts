// The frame loop shared by the renderers, the signal sampler, the paint
// recorder and the idle-release timer.
import type { Frame } from "../controller/types";
import { BeatDetector, ColourMotion, type ColourSample, type Reaction } from "../reaction";
import { BANDS, budget, createPacer, frameRate, smoothFrame, type SmoothedFrame } from "../render";
import type { Preset } from "../presets";

export interface LoopPreset { quality?: string; resolution?: string; cap?: number }
export interface LoopHost {
  raf(cb: (now: number) => void): number;
  cancel(id: number): void;
  hidden(): boolean;
  reduced(): boolean;
  /** A clock and a timer: with them the loop sleeps until a frame is nearly due instead of waking every frame. */
  now?(): number;
  later?(cb: () => void, ms: number): unknown;
  clear?(timer: unknown): void;
}

/** The loop wakes this long before a frame is due and asks for the next animation frame. */
export const WAKE_MS = 10;
export interface PaintFrame { now: number; dirty: boolean }

/** Paces paints to the budget; stops while blocked, paints only dirty frames while paused. */
export class FrameLoop {
  private readonly pacer = createPacer();
  private id = 0;
  private timer: unknown = null;
  /** The last animation frame's time and the host clock then: the loop's clock runs on from the frame's. */
  private frameAt = 0;
  private clockAt: number | null = null;
  private dirty = true;
  private disposed = false;
  lost = false;
  suspended = false;
  paused = false;
  width = 0;
  height = 0;

  constructor(private readonly host: LoopHost, private preset: () => LoopPreset,
    private readonly paint: (frame: PaintFrame) => void) {}

  blocked(): boolean {
    return this.disposed || this.lost || this.suspended || this.host.hidden() || this.width < 1 || this.height < 1;
  }

  /** Asks for a repaint (resize, visibility, pause left, style change...). */
  invalidate(): void {
    this.dirty = true;
    this.request();
  }

  set(patch: Partial<Pick<FrameLoop, "lost" | "suspended" | "paused" | "width" | "height">>): void {
    const was = { s: this.suspended, p: this.paused, w: this.width, h: this.height };
    Object.assign(this, patch);
    if (was.s !== this.suspended || (was.p && !this.paused) || was.w !== this.width || was.h !== this.height) this.dirty = true;
    this.request();
  }

  request(): void {
    if (this.id || this.blocked()) return;
    if (this.paused && !this.dirty) return;
    // Every animation frame asked for makes the page run its rendering steps; between paced frames the loop sleeps.
    const { now, later } = this.host;
    const wait = this.dirty || !now || this.clockAt === null ? 0
      : this.pacer.due() - (this.frameAt + now() - this.clockAt) - WAKE_MS;
    if (wait > 1 && later) {
      this.timer ??= later(() => {
        this.timer = null;
        this.ask();
      }, wait);
      return;
    }
    this.ask();
  }

  private ask(): void {
    this.stopTimer();
    if (this.id || this.blocked() || (this.paused && !this.dirty)) return;
    this.id = this.host.raf((t) => this.tick(t));
  }

  private stopTimer(): void {
    if (this.timer !== null) this.host.clear?.(this.timer);
    this.timer = null;
  }

  private tick(now: number): void {
    this.id = 0;
    this.frameAt = now;
    this.clockAt = this.host.now?.() ?? null;
    if (this.blocked()) return;
    const b = budget(this.preset());
    const fps = frameRate(b.fps, this.preset().cap, this.host.reduced());
    if (this.dirty || (!this.paused && this.pacer.ready(now, fps))) {
      const dirty = this.dirty;
      this.dirty = false;
      this.paint({ now, dirty });
    }
    this.request();
  }

  dispose(): void {
    this.disposed = true;
    if (this.id) this.host.cancel(this.id);
    this.id = 0;
    this.stopTimer();
  }
}

export interface Sampled {
  frame: SmoothedFrame;
  input: Frame;
  time: number;
  step: number;
  reaction: Reaction;
}

/** One per visualizer: keeps the levels so a paused repaint does not advance smoothing. */
export class SignalSampler {
  input: Frame | null = null;
  time = 0;
  step = 33;
  private lastPaint: number | null = null;
  readonly levels: number[] = new Array<number>(BANDS).fill(0);
  readonly previous: number[] = new Array<number>(BANDS).fill(0);
  readonly beats = new BeatDetector();
  readonly colour = new ColourMotion();

  sample(read: (now: number) => Frame, now: number, paused: boolean, preset: Preset, tuning: Parameters<typeof smoothFrame>[4]): Sampled {
    if (!paused || this.input === null) {
      this.time = now;
      this.step = this.lastPaint === null ? 33 : now - this.lastPaint;
      this.input = read(now);
      for (let i = 0; i < BANDS; i += 1) this.previous[i] = this.levels[i];
    } else {
      for (let i = 0; i < BANDS; i += 1) this.levels[i] = this.previous[i];
    }
    this.lastPaint = now;
    const frame = smoothFrame(this.input, this.levels, preset.smoothing, this.step, tuning);
    const reaction = this.beats.sample(this.input.bands, this.time, this.input.timestamp);
    return { frame, input: this.input, time: this.time, step: this.step, reaction };
  }

  colours(preset: Preset, palette: readonly string[], bands: ArrayLike<number>, now: number, reduced: boolean,
    reaction: Reaction): ColourSample {
    return this.colour.sample(preset, palette, bands, now, reduced, reaction);
  }
}

const recordings = new WeakMap<object, number[]>();
const lastSize = new WeakMap<object, [number, number]>();

/** Starts collecting paint times of a canvas; the returned function stops and returns them. */
export function startRecording(canvas: object): () => number[] {
  const times: number[] = [];
  recordings.set(canvas, times);
  return () => {
    if (recordings.get(canvas) === times) recordings.delete(canvas);
    return times;
  };
}

export function notePaint(canvas: object, now: number, w: number, h: number): void {
  recordings.get(canvas)?.push(now);
  lastSize.set(canvas, [w, h]);
}

/** Whether the last paint of the canvas had this size (rounded). */
export function paintedAt(canvas: object, w: number, h: number): boolean {
  const s = lastSize.get(canvas);
  return Boolean(s && Math.round(s[0]) === Math.round(w) && Math.round(s[1]) === Math.round(h));
}

export const IDLE_RELEASE_MS = 30_000;

/** Arms a 30 s timer while active, not paused and suspended; fires the release once. */
export function idleRelease(release: () => void, delay = IDLE_RELEASE_MS) {
  let timer: ReturnType<typeof setTimeout> | null = null;
  const cancel = () => {
    if (timer !== null) clearTimeout(timer);
    timer = null;
  };
  return {
    sync(active: boolean, paused: boolean, suspended: boolean): void {
      if (active && !paused && suspended) {
        if (timer === null) timer = setTimeout(() => { timer = null; release(); }, delay);
      } else cancel();
    },
    cancel,
  };
}

/** Canvas pixel size within the budget; drawing stays in CSS pixels. */
export function canvasPixels(w: number, h: number, device: number, b: { dpr: number; pixels: number }) {
  const ratio = Math.min(device > 0 ? device : 1, b.dpr, Math.sqrt(b.pixels / Math.max(1, w * h)));
  return { ratio, width: Math.max(1, Math.round(w * ratio)), height: Math.max(1, Math.round(h * ratio)) };
}

export type RendererKind = "scene" | "canvas" | "shader";

/**
 * Which renderer draws: scenes always the scene renderer (canvas mode when asked or after a failure). Without a
 * GPU the automatic choice takes the canvas, as WebGL there runs on the CPU at about twice the canvas's cost; an
 * explicit "gpu" still gets WebGL.
 */
export function chooseRenderer(scene: boolean, renderer: string, failed: boolean, software = false): { kind: RendererKind; canvasMode: boolean; fallback: boolean } {
  const canvas = renderer === "canvas" || (renderer === "auto" && software);
  if (scene) return { kind: "scene", canvasMode: canvas || failed, fallback: false };
  if (canvas || failed) return { kind: "canvas", canvasMode: true, fallback: failed };
  return { kind: "shader", canvasMode: false, fallback: false };
}
