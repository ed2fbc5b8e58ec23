// The frame loop shared by the renderers, the signal sampler, the paint
// recorder and the idle-release timer.
import type { Frame } from "../controller/types";
import { BeatDetector, ColourMotion, type ColourSample, type Reaction } from "../reaction";
import { BANDS, budget, createPacer, FrameWake, frameRate, smoothFrame, type FrameHost, type SmoothedFrame } from "../render";
import type { Preset } from "../presets";
import type { PixelSize } from "./webgl";

export interface LoopPreset { quality?: string; resolution?: string; cap?: number }
export interface LoopHost extends FrameHost {
  hidden(): boolean;
  reduced(): boolean;
}

export interface PaintFrame { now: number; dirty: boolean }

/** Paces paints to the budget; stops while blocked, paints only dirty frames while paused. */
export class FrameLoop {
  private readonly pacer = createPacer();
  private readonly wake: FrameWake;
  private dirty = true;
  private disposed = false;
  lost = false;
  suspended = false;
  paused = false;
  width = 0;
  height = 0;

  constructor(private readonly host: LoopHost, private preset: () => LoopPreset,
    private readonly paint: (frame: PaintFrame) => void) {
    this.wake = new FrameWake(host, (now, due) => this.tick(now, due));
  }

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
    if (this.blocked()) return;
    if (this.dirty) this.wake.request();
    else if (!this.paused) this.wake.request(this.pacer.due());
  }

  private tick(now: number, due: boolean): void {
    if (this.blocked()) return;
    const b = budget(this.preset());
    const fps = frameRate(b.fps, this.preset().cap, this.host.reduced());
    // The display's frame asked for as due is painted though it may land a little before the due time.
    const at = due ? Math.max(now, this.pacer.due()) : now;
    if (this.dirty || (!this.paused && this.pacer.ready(at, fps))) {
      const dirty = this.dirty;
      this.dirty = false;
      this.paint({ now, dirty });
    }
    this.request();
  }

  dispose(): void {
    this.disposed = true;
    this.wake.cancel();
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
  // What sample() answers, refilled each frame: the painter reads it before the next frame is sampled.
  private readonly smoothed: SmoothedFrame = { bands: this.levels, waveform: [], energy: 0 };
  private sampled: Sampled | null = null;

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
    const frame = smoothFrame(this.input, this.levels, preset.smoothing, this.step, tuning, this.smoothed);
    const reaction = this.beats.sample(this.input.bands, this.time, this.input.timestamp);
    const out = this.sampled ??= { frame, input: this.input, time: 0, step: 0, reaction };
    out.frame = frame;
    out.input = this.input;
    out.time = this.time;
    out.step = this.step;
    out.reaction = reaction;
    return out;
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

/**
 * How many screen pixels one layout pixel of the element covers: below 1 inside a scaled-down preview (the player
 * studio lays a whole player out at its own size and scales it to the frame). The backing store follows the box
 * on screen, so a scaled-down canvas is not drawn at its layout size.
 */
export function onScreenScale(el: Element, layoutWidth: number): number {
  const shown = el.getBoundingClientRect().width;
  return layoutWidth > 0 && shown > 0 ? shown / layoutWidth : 1;
}

/** Canvas pixel size within the budget; drawing stays in CSS pixels. Written into `out` when given (a loop's own). */
export function canvasPixels(w: number, h: number, device: number, b: { dpr: number; pixels: number },
  out: PixelSize = { width: 0, height: 0, ratio: 1 }): PixelSize {
  const ratio = Math.min(device > 0 ? device : 1, b.dpr, Math.sqrt(b.pixels / Math.max(1, w * h)));
  out.ratio = ratio;
  out.width = Math.max(1, Math.round(w * ratio));
  out.height = Math.max(1, Math.round(h * ratio));
  return out;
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
