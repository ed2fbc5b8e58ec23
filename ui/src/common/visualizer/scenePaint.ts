// Paints a scene's segments on a 2D canvas: round caps, 33 precomputed
// colours, glow only on the brightest segments, then the edge fade.
import { sceneOf, type Preset } from "../presets";
import { EnergyClock, SpectralHistory, WaterEngine, mixHex, type ColourSample, type Reaction, type Ripple } from "../reaction";
import type { Draw } from "./canvas";
import { edgeFade, fullBox, type CanvasMemo } from "./canvas";
import type { Box, Surfaces } from "./glow";
import type { Sampled, SignalSampler } from "./loop";
import { buildScene, SEGMENT, SegmentBuffer } from "./scene";

export class SceneState {
  readonly water = new WaterEngine();
  readonly history = new SpectralHistory();
  readonly clock = new EnergyClock();
  readonly segments = new SegmentBuffer();
}

/** The scene record of a paint: detail scaled by quality, motion 1. */
export function sceneRecord(preset: Preset & { quality?: string }) {
  const s = sceneOf(preset);
  const q = preset.quality === "efficient" ? 0.62 : preset.quality === "high" ? 1 : 0.82;
  return { ...s, detail: s.detail * q, motion: 1 };
}

/** 33 colours from the first (0) to the second (1). */
export function colourSteps(a: string, b: string): string[] {
  return Array.from({ length: 33 }, (_, i) => mixHex(a, b, i / 32));
}

export interface ScenePaintInput { preset: Preset & { quality?: string }; palette: readonly string[]; w: number; h: number; paused: boolean; reduced: boolean }

export interface SceneFrame { segments: Float32Array; count: number; center: number; colour: ColourSample; attrs: Record<string, string> }

/** One frame of a scene: its reaction, geometry (into the state's reused store), colours and canvas attributes. */
export function sceneFrame(state: SceneState, sampler: SignalSampler, s: Sampled, p: ScenePaintInput): SceneFrame {
  const { preset, w, h } = p;
  const isWater = preset.style === "water";
  const held = p.paused || p.reduced;
  let reaction: Reaction = s.reaction;
  let ripples: readonly Ripple[] = [];
  if (isWater) {
    const ws = state.water.sample(true, s.input.bands, s.time, s.input.timestamp, p.paused, preset.water);
    if (ws) { reaction = { ...ws.reaction, energy: s.frame.energy }; ripples = ws.ripples; }
  }
  const scene = sceneRecord(preset);
  const clock = state.clock.sample(s.time, sceneOf(preset).motion, reaction.energy, held);
  const history = state.history.sample(s.frame.bands, s.input.timestamp, s.time, p.paused);
  const geo = buildScene({
    preset, scene, bands: s.frame.bands, waveform: s.frame.waveform, reaction, ripples, time: clock,
    aspect: w / Math.max(1, h), paused: held, history, into: state.segments,
  });
  // The colour motion already brightens artwork colours.
  const colour = sampler.colours(preset, p.palette, s.input.bands, s.time, p.reduced, reaction);
  const attrs: Record<string, string> = {
    color: colour.color, colorBurst: colour.burst > 0 ? "on" : "off", scenePrimitives: String(geo.count),
    onset: reaction.pulse > 0.05 || reaction.beat ? "hit" : "settling", beats: String(reaction.count),
  };
  if (isWater) attrs.waterDrops = String(ripples.length);
  return { segments: geo.segments, count: geo.count, center: geo.center, colour, attrs };
}

/**
 * Below this shadow blur (device pixels) a glow is narrower than a pixel's smoothing: the segment is drawn twice
 * instead, which is what a shadow of no blur is (the same shape, under it). WebKit's canvas takes tens of times
 * longer for a shadow blurred by under 4 px than for a plain stroke, and the home strip's glows are a quarter pixel.
 */
export const HAIRLINE_GLOW = 0.5;

/** Strokes segments [from, to) of a frame: y upwards from the centre, round caps. */
function strokeRange(ctx: Draw, f: SceneFrame, from: number, to: number, steps: readonly string[], glowAmount: number,
  w: number, h: number): void {
  const side = Math.min(w, h);
  const half = side / 2;
  ctx.save();
  ctx.lineCap = "round";
  // Each write of a style is parsed again by the canvas: only changes are written.
  let alpha = NaN; let blur = 0; let shade = ""; let ink = ""; let pen = ""; let line = NaN;
  ctx.shadowBlur = 0;
  const seg = f.segments;
  for (let i = from * SEGMENT; i < to * SEGMENT; i += SEGMENT) {
    const x1 = w / 2 + seg[i] * half;
    const y1 = h / 2 - seg[i + 1] * half;
    const x2 = w / 2 + seg[i + 2] * half;
    const y2 = h / 2 - seg[i + 3] * half;
    const width = seg[i + 4];
    const colourOf = steps[Math.round(seg[i + 6] * 32)];
    if (seg[i + 5] !== alpha) ctx.globalAlpha = alpha = seg[i + 5];
    const glow = seg[i + 7];
    const b = glow > 0.6 ? glowAmount * glow * side * 0.009 : 0;
    const twice = b > 0 && b < HAIRLINE_GLOW;
    const shadow = twice ? 0 : b;
    if (shadow !== blur) ctx.shadowBlur = blur = shadow;
    if (shadow > 0 && colourOf !== shade) ctx.shadowColor = shade = colourOf;
    if (x1 === x2 && y1 === y2) {
      if (colourOf !== ink) ctx.fillStyle = ink = colourOf;
      ctx.beginPath();
      ctx.arc(x1, y1, Math.max(0.35, width * side), 0, 2 * Math.PI);
      ctx.fill();
      if (twice) ctx.fill();
    } else {
      if (colourOf !== pen) ctx.strokeStyle = pen = colourOf;
      const lw = Math.max(0.55, 2 * width * side);
      if (lw !== line) ctx.lineWidth = line = lw;
      ctx.beginPath();
      ctx.moveTo(x1, y1);
      ctx.lineTo(x2, y2);
      ctx.stroke();
      if (twice) ctx.stroke();
    }
  }
  ctx.restore();
}

/** A run of leading segments this long or longer that stays the same from frame to frame is drawn once and kept. */
export const HELD_SEGMENTS = 48;

/**
 * The leading segments a scene draws the same in frame after frame (the radar's rings, the reels' rims), kept
 * drawn on a canvas of the scene's size and copied in as they are: on a cleared canvas the copy gives the same
 * pixels as drawing them again, for the cost of one copy instead of hundreds of strokes.
 */
export class HeldStrokes {
  private last = new Float32Array(0);
  private lastCount = 0;
  private held = new Float32Array(0);
  private count = 0;
  private key = "";

  /** How many leading segments of `f` were copied onto the cleared canvas from what is kept (0: none). */
  draw(ctx: Draw, f: SceneFrame, steps: readonly string[], glowAmount: number, w: number, h: number, surfaces: Surfaces,
    full: Box): number {
    // The colour steps follow from the two colours.
    const key = `${full.w}x${full.h}:${w}x${h}:${glowAmount}:${f.colour.color}:${f.colour.color2}`;
    const seg = f.segments;
    let n = 0;
    if (key === this.key && this.count > 0 && f.count >= this.count && same(seg, this.held, this.count)) n = this.count;
    const layer = surfaces.get(0, full.w, full.h);
    if (!n && layer) {
      // Kept anew from what this frame shares with the last.
      const shared = key === this.key || this.count === 0 ? common(seg, f.count, this.last, this.lastCount) : 0;
      this.count = 0;
      this.key = key;
      if (shared >= HELD_SEGMENTS) {
        const pen = layer.ctx;
        pen.save();
        pen.setTransform(1, 0, 0, 1, 0, 0);
        pen.clearRect(0, 0, full.w, full.h);
        pen.setTransform(surfaces.ratio, 0, 0, surfaces.ratio, 0, 0);
        strokeRange(pen, f, 0, shared, steps, glowAmount, w, h);
        pen.restore();
        this.held = seg.slice(0, shared * SEGMENT);
        this.count = n = shared;
      }
    }
    this.remember(seg, f.count);
    if (n && layer) {
      ctx.save();
      ctx.setTransform(1, 0, 0, 1, 0, 0);
      ctx.globalAlpha = 1;
      ctx.globalCompositeOperation = "source-over";
      ctx.shadowBlur = 0;
      ctx.drawImage(layer.source, 0, 0);
      ctx.restore();
    }
    return layer ? n : 0;
  }

  private remember(seg: Float32Array, count: number): void {
    if (this.last.length < count * SEGMENT) this.last = new Float32Array(count * SEGMENT * 2);
    this.last.set(seg.subarray(0, count * SEGMENT));
    this.lastCount = count;
  }
}

/** Whether the first `count` segments of a and b are the same numbers. */
function same(a: Float32Array, b: Float32Array, count: number): boolean {
  for (let i = 0; i < count * SEGMENT; i += 1) if (a[i] !== b[i]) return false;
  return true;
}

/** How many leading segments two lists share, number for number. */
function common(a: Float32Array, na: number, b: Float32Array, nb: number): number {
  const n = Math.min(na, nb);
  for (let k = 0; k < n; k += 1) {
    for (let i = k * SEGMENT; i < (k + 1) * SEGMENT; i += 1) if (a[i] !== b[i]) return k;
  }
  return n;
}

/** Strokes a scene frame on a 2D canvas: y upwards from the centre, round caps, then the edge fade. */
export function strokeScene(ctx: Draw, f: SceneFrame, glowAmount: number, w: number, h: number, ratio = 1,
  memo?: SceneMemo, surfaces?: Surfaces): void {
  const steps = memo ? memo.steps(f.colour.color, f.colour.color2) : colourSteps(f.colour.color, f.colour.color2);
  ctx.clearRect(0, 0, w, h);
  const from = memo && surfaces ? memo.held.draw(ctx, f, steps, glowAmount, w, h, surfaces, fullBox(w, h, ratio)) : 0;
  strokeRange(ctx, f, from, f.count, steps, glowAmount, w, h);
  edgeFade(ctx, w, h, 0.07, 0.07, ratio, undefined, memo);
  if (memo) memo.box = null;
}

/** A canvas memo that also keeps the 33 colour steps of the last pair of colours and the held leading strokes. */
export interface SceneMemo extends CanvasMemo { steps(a: string, b: string): string[]; held: HeldStrokes }

export function sceneMemo(memo: CanvasMemo): SceneMemo {
  let key = "";
  let list: string[] = [];
  return Object.assign(memo, {
    held: new HeldStrokes(),
    steps(a: string, b: string) {
      if (`${a}:${b}` !== key) { key = `${a}:${b}`; list = colourSteps(a, b); }
      return list;
    },
  });
}

/** A scene painted on a 2D canvas; answers the canvas attributes. */
export function paintScene(ctx: Draw, state: SceneState, sampler: SignalSampler, s: Sampled, p: ScenePaintInput): Record<string, string> {
  const f = sceneFrame(state, sampler, s, p);
  strokeScene(ctx, f, p.preset.glow, p.w, p.h);
  return f.attrs;
}
