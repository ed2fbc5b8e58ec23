// Paints a scene's segments on a 2D canvas: round caps, 33 precomputed
// colours, glow only on the brightest segments, then the edge fade.
import { sceneOf, type Preset } from "../presets";
import { EnergyClock, SpectralHistory, WaterEngine, mixHex, type ColourSample, type Reaction, type Ripple } from "../reaction";
import type { Draw } from "./canvas";
import { edgeFade, type CanvasMemo } from "./canvas";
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

/** Strokes a scene frame on a 2D canvas: y upwards from the centre, round caps, then the edge fade. */
export function strokeScene(ctx: Draw, f: SceneFrame, glowAmount: number, w: number, h: number, ratio = 1,
  memo?: SceneMemo): void {
  const steps = memo ? memo.steps(f.colour.color, f.colour.color2) : colourSteps(f.colour.color, f.colour.color2);
  const side = Math.min(w, h);
  const half = side / 2;
  ctx.clearRect(0, 0, w, h);
  ctx.save();
  ctx.lineCap = "round";
  // Each write of a style is parsed again by the canvas: only changes are written.
  let alpha = NaN; let blur = 0; let shade = ""; let ink = ""; let pen = ""; let line = NaN;
  ctx.shadowBlur = 0;
  const seg = f.segments;
  for (let i = 0; i < f.count * SEGMENT; i += SEGMENT) {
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
  edgeFade(ctx, w, h, 0.07, 0.07, ratio, undefined, memo);
  if (memo) memo.box = null;
}

/** A canvas memo that also keeps the 33 colour steps of the last pair of colours. */
export interface SceneMemo extends CanvasMemo { steps(a: string, b: string): string[] }

export function sceneMemo(memo: CanvasMemo): SceneMemo {
  let key = "";
  let list: string[] = [];
  return Object.assign(memo, {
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
