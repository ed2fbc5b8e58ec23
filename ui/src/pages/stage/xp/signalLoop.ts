// One canvas loop per desktop or scene over every signal tool canvas in it:
// shared band levels and history, frame pacing within the render budget and a
// pixel budget split across the canvases.
import type { ControllerStore } from "../../../common/controller/types";
import { motionAllowed, onMotionChange } from "../../../common/motion";
import { budget, createPacer, frameRate, renderPolicy, resample, type RenderPolicy } from "../../../common/render";
import { paintGarden, paintPulse, type GardenMode, type PulseMode } from "./waveGarden";

export const BANDS = 36;
export const LAYERS = 24;
const ATTACK = 30;
const RELEASE = 180;
const MAX_DT = 90;
const PUSH_MS = 58;
const MAX_CANVAS_PIXELS = 900_000;

/** Moves the levels towards the frame's bands: attack 30 ms, release 180 ms. */
export function stepLevels(levels: Float32Array, bands: readonly number[], dt: number, intensity: number): void {
  const t = Math.min(MAX_DT, Math.max(0, dt));
  const up = 1 - Math.exp(-t / ATTACK);
  const down = 1 - Math.exp(-t / RELEASE);
  for (let k = 0; k < BANDS; k += 1) {
    const band = Math.max(0, bands[k] ?? 0);
    const target = Math.min(1, Math.sqrt(band) * 1.6 * intensity);
    const v = levels[k];
    levels[k] = v + (target - v) * (target > v ? up : down);
  }
}

export function isQuiet(levels: Float32Array, waveform: readonly number[]): boolean {
  for (let k = 0; k < levels.length; k += 1) if (levels[k] >= 0.001) return false;
  return waveform.every((v) => Math.abs(v) < 1e-3);
}

/** The Wave Garden history: 24 layers of 36 levels, newest last. */
export interface History { layers: Float32Array[]; pushed: number; started: boolean }

export function createHistory(): History {
  return { layers: Array.from({ length: LAYERS }, () => new Float32Array(BANDS)), pushed: -Infinity, started: false };
}

/** Without motion, at the start or when quiet every layer takes the levels; else a layer is pushed at most every 58 ms. */
export function stepHistory(h: History, levels: Float32Array, now: number, motion: boolean, quiet: boolean): void {
  if (!motion || !h.started || quiet) {
    for (const layer of h.layers) layer.set(levels);
    h.started = true;
    h.pushed = now;
    return;
  }
  if (now - h.pushed < PUSH_MS) return;
  const oldest = h.layers.shift()!;
  oldest.set(levels);
  h.layers.push(oldest);
  h.pushed = now;
}

/** The ratio a canvas is drawn at: the display's, the quality's, and the pixel budget's share. */
export function canvasRatio(w: number, h: number, device: number, quality: { dpr: number; pixels: number }, count: number): number {
  const area = Math.max(1, w * h);
  const share = Math.min(MAX_CANVAS_PIXELS, quality.pixels / Math.max(1, count));
  const d = Number.isFinite(device) && device > 0 ? device : 1;
  return Math.min(d, quality.dpr, Math.sqrt(share / area));
}

/** Frames per second: at most min(quality, 30) and the cap; 5 without motion. */
export function signalFps(policy: RenderPolicy, motion: boolean): number {
  return frameRate(Math.min(budget(policy).fps, 30), policy.cap, !motion);
}

export type SignalView =
  | { tool: "garden"; mode: GardenMode; held: boolean; covered: boolean }
  | { tool: "pulse"; mode: PulseMode; held: boolean; covered: boolean };

interface Entry {
  view: SignalView;
  size: string;
  mode: string;
  /** What a held canvas keeps drawing. */
  kept: { layers: Float32Array[]; levels: Float32Array; waveform: number[]; time: number } | null;
  quietDrawn: boolean;
}

export interface SignalLoopDeps {
  store: ControllerStore;
  intensity?: () => number;
  motion?: () => boolean;
  suspended?: () => boolean;
  policy?: () => RenderPolicy;
  raf?: (cb: (now: number) => void) => number;
  caf?: (id: number) => void;
}

export interface SignalLoop {
  add(canvas: HTMLCanvasElement, view: SignalView): { update(view: SignalView): void; remove(): void };
  /** Redraws every canvas on the next frame (a resize, visibility, hold or mode change). */
  force(): void;
  stop(): void;
}

const effectsOn = () => typeof document === "undefined" || document.documentElement.getAttribute("data-fx") !== "off";

export function createSignalLoop(deps: SignalLoopDeps): SignalLoop {
  const raf = deps.raf ?? ((cb) => requestAnimationFrame(cb));
  const caf = deps.caf ?? ((id) => cancelAnimationFrame(id));
  // The motion rule asks a media query: it is read when the first canvas
  // comes and then followed, not asked again on every frame.
  let allowed = false;
  let unfollow: (() => void) | null = null;
  const follow = () => {
    if (deps.motion || unfollow) return;
    allowed = motionAllowed();
    unfollow = onMotionChange(() => { allowed = motionAllowed(); });
  };
  const motion = deps.motion ?? (() => allowed && effectsOn());
  const intensity = deps.intensity ?? (() => 0.75);
  const suspended = deps.suspended ?? (() => false);
  const policy = deps.policy ?? (() => renderPolicy.policy());
  const entries = new Map<HTMLCanvasElement, Entry>();
  const levels = new Float32Array(BANDS);
  const history = createHistory();
  const pacer = createPacer();
  let waveform: number[] = [];
  let time = 0;
  let last = -1;
  let frameId = 0;
  let stopped = false;

  const live = () => !stopped && !suspended() && (typeof document === "undefined" || document.visibilityState !== "hidden");
  const schedule = () => { if (!frameId && live() && entries.size) frameId = raf(tick); };

  function draw(canvas: HTMLCanvasElement, e: Entry, quiet: boolean, forced: boolean, pol: RenderPolicy) {
    if (e.view.covered) return;
    const w = canvas.clientWidth;
    const h = canvas.clientHeight;
    if (w <= 0 || h <= 0) return;
    const ratio = canvasRatio(w, h, window.devicePixelRatio, budget(pol), entries.size);
    const size = `${Math.round(w * ratio)}x${Math.round(h * ratio)}`;
    const modeKey = `${e.view.tool}:${e.view.mode}`;
    const changed = size !== e.size || modeKey !== e.mode;
    if (!changed && !forced && (e.view.held || (quiet && e.quietDrawn))) return;
    if (size !== e.size) {
      canvas.width = Math.round(w * ratio);
      canvas.height = Math.round(h * ratio);
      e.size = size;
    }
    e.mode = modeKey;
    const ctx = canvas.getContext("2d");
    if (!ctx) return;
    ctx.setTransform(ratio, 0, 0, ratio, 0, 0);
    const src = e.view.held && e.kept ? e.kept : { layers: history.layers, levels, waveform, time };
    const efficient = pol.quality === "efficient";
    if (e.view.tool === "garden") paintGarden(ctx, w, h, src.layers, e.view.mode, src.time, efficient);
    else paintPulse(ctx, w, h, src.levels, src.waveform, e.view.mode, intensity());
    e.quietDrawn = quiet;
    if (!canvas.dataset.painted) canvas.dataset.painted = "true";
  }

  let forcedAll = true;
  function tick(now: number) {
    frameId = 0;
    if (!live()) return;
    const pol = policy();
    const moving = motion();
    if (!forcedAll && !pacer.ready(now, signalFps(pol, moving))) { schedule(); return; }
    const dt = last < 0 ? 0 : Math.min(MAX_DT, now - last);
    last = now;
    const frame = deps.store.frame(now);
    stepLevels(levels, resample(frame.bands, BANDS, 0, 1), dt, intensity());
    waveform = Array.isArray(frame.waveform) ? frame.waveform : [];
    const quiet = isQuiet(levels, waveform);
    stepHistory(history, levels, now, moving, quiet);
    let loudest = 0;
    for (let k = 0; k < BANDS; k += 1) loudest = Math.max(loudest, levels[k]);
    time += dt * 0.001 * loudest;
    const forced = forcedAll;
    forcedAll = false;
    for (const [canvas, e] of entries) draw(canvas, e, quiet, forced, pol);
    // Quiet with the music paused and every shown canvas drawn so: no frames until the store or a view changes.
    const resting = quiet && !deps.store.snapshot().playing && [...entries].every(([canvas, e]) =>
      e.view.covered || e.view.held || e.quietDrawn || canvas.clientWidth <= 0 || canvas.clientHeight <= 0);
    if (!resting) schedule();
  }
  const unsubscribe = deps.store.subscribe(schedule);

  const keep = (): Entry["kept"] => ({
    layers: history.layers.map((l) => Float32Array.from(l)), levels: Float32Array.from(levels), waveform: [...waveform], time,
  });

  return {
    add(canvas, view) {
      follow();
      const entry: Entry = { view, size: "", mode: "", kept: view.held ? keep() : null, quietDrawn: false };
      entries.set(canvas, entry);
      forcedAll = true;
      schedule();
      return {
        update(next) {
          const held = next.held && !entry.view.held;
          if (held) entry.kept = keep();
          if (!next.held) entry.kept = null;
          const redraw = next.mode !== entry.view.mode || next.held !== entry.view.held || next.covered !== entry.view.covered;
          entry.view = next;
          if (redraw) { entry.size = ""; schedule(); }
        },
        remove() { entries.delete(canvas); },
      };
    },
    force() { forcedAll = true; for (const e of entries.values()) e.size = ""; schedule(); },
    stop() { stopped = true; unfollow?.(); unfollow = null; if (frameId) caf(frameId); frameId = 0; entries.clear(); unsubscribe(); },
  };
}
