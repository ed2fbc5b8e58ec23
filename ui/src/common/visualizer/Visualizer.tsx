// The visualizer: smooths controller frames, reacts to beats and paints the
// preset's style on a 2D canvas (scenes as glowing segments).
import { useEffect, useMemo, useRef, useState } from "react";
import { controller } from "../controller";
import { useControllerState } from "../controller/hooks";
import type { ControllerStore } from "../controller/types";
import { useArtworkPalette } from "../media";
import { onReducedMotionChange, prefersReducedMotion } from "../motion/allowed";
import {
  artworkColoursOnly, colorFlowOf, haloOf, sceneOf, isHaloLike, isSceneStyle, styleName, tuningOf, type Preset,
} from "../presets";
import { applyPolicy, budget, frameRate, usePolicy, type RenderPolicy } from "../render";
import { paintCanvas, type Draw } from "./canvas";
import { canvasPixels, chooseRenderer, FrameLoop, idleRelease, notePaint, SignalSampler } from "./loop";
import { READOUT_INTERVAL, SceneReadouts, updateReadouts } from "./readouts";
import { SceneState, paintScene } from "./scenePaint";

import { EMPTY_ARTWORK, MASCOT_PICTURE as MASCOT } from "../media/pictures";

export { EMPTY_ARTWORK, MASCOT };
export const FALLBACK_DESCRIPTION = "GPU unavailable. Using Canvas fallback.";

export interface VisualizerProps {
  preset: Preset;
  paused?: boolean;
  suspended?: boolean;
  compact?: boolean;
  /** Diagnostic policy that replaces the page's. */
  renderPolicy?: RenderPolicy;
  store?: ControllerStore;
}

export type EffectivePreset = ReturnType<typeof effectivePreset>;

/** The preset with the policy applied; a hollow halo centre forces a palette rim and artwork colours. */
export function effectivePreset(preset: Preset, policy: RenderPolicy, compact: boolean) {
  const out = applyPolicy(preset, policy, compact);
  if (artworkColoursOnly(preset)) {
    out.halo = { ...haloOf(preset), rim: "palette" };
    out.colorFlow = { ...colorFlowOf(preset), source: "artwork", burst: "off" };
  }
  return out;
}

export function accessibleName(preset: Preset, mode: ControllerStore["mode"]): string {
  return `${styleName(preset.style)} visualizer using ${mode === "live" ? "Spotify audio" : "simulated audio"}`;
}

export function badgePicture(preset: Preset, artwork: string | undefined): string | null {
  if (!isHaloLike(preset.style)) return null;
  const center = haloOf(preset).center;
  if (center === "bunny") return MASCOT;
  if (center === "artwork") return artwork || EMPTY_ARTWORK;
  return null;
}

export function Visualizer({ preset, paused = false, suspended = false, compact = false, renderPolicy, store = controller }: VisualizerProps) {
  const pagePolicy = usePolicy();
  const policy = renderPolicy ?? pagePolicy;
  const state = useControllerState(store);
  const palette = useArtworkPalette(state.artwork);
  const effective = useMemo(() => effectivePreset(preset, policy, compact), [preset, policy, compact]);
  const [released, setReleased] = useState(false);
  const [badgeFailed, setBadgeFailed] = useState<string | null>(null);
  const canvasRef = useRef<HTMLCanvasElement | null>(null);
  const live = useRef({ effective, paused, palette, store });
  live.current = { effective, paused, palette, store };
  const loopRef = useRef<FrameLoop | null>(null);
  const halo = isHaloLike(preset.style);
  const scene = isSceneStyle(preset.style);

  const timer = useMemo(() => idleRelease(() => setReleased(true)), []);
  useEffect(() => {
    if (!suspended) setReleased(false);
    timer.sync(!compact, paused, suspended);
  }, [timer, compact, paused, suspended]);
  useEffect(() => () => timer.cancel(), [timer]);

  useEffect(() => {
    const canvas = canvasRef.current;
    if (!canvas || released) return;
    const sampler = new SignalSampler();
    const sceneState = new SceneState();
    let readoutAt = Number.NEGATIVE_INFINITY;
    const loop = new FrameLoop({
      raf: (cb) => requestAnimationFrame(cb),
      cancel: (id) => cancelAnimationFrame(id),
      hidden: () => document.visibilityState === "hidden",
      reduced: prefersReducedMotion,
    }, () => live.current.effective, ({ now }) => {
      const { effective: p, paused: frozen, palette: colours, store: source } = live.current;
      const ctx = canvas.getContext("2d") as Draw | null;
      if (!ctx) return;
      const w = loop.width;
      const h = loop.height;
      const px = canvasPixels(w, h, window.devicePixelRatio, budget(p));
      if (canvas.width !== px.width) canvas.width = px.width;
      if (canvas.height !== px.height) canvas.height = px.height;
      (ctx as CanvasRenderingContext2D).setTransform?.(px.ratio, 0, 0, px.ratio, 0, 0);
      const reduced = prefersReducedMotion();
      const s = sampler.sample((t) => source.frame(t), now, frozen, p, tuningOf(p));
      if (isSceneStyle(p.style)) {
        const out = paintScene(ctx, sceneState, sampler, s, { preset: p, palette: colours, w, h, paused: frozen, reduced });
        Object.assign(canvas.dataset, out);
        canvas.dataset.quality = p.quality;
        canvas.dataset.fpsCeiling = String(frameRate(budget(p).fps, p.cap, reduced));
        if (frozen || now - readoutAt >= READOUT_INTERVAL) {
          readoutAt = now;
          updateReadouts(canvas.parentElement, canvas.dataset.color ?? p.color, sceneOf(p).atmosphere, s.reaction);
        }
      } else {
        const colour = sampler.colours(p, colours, s.input.bands, s.time, reduced, s.reaction);
        const hollow = artworkColoursOnly(p);
        const out = paintCanvas(ctx, {
          preset: p, w, h, bands: s.frame.bands, waveform: s.frame.waveform, energy: s.frame.energy,
          reaction: s.reaction, colours: colour, time: s.time, reduced, hollow,
        });
        canvas.dataset.color = colour.color;
        canvas.dataset.colorBurst = colour.burst > 0 ? "on" : "off";
        if (isHaloLike(p.style)) {
          canvas.dataset.beats = String(s.reaction.count);
          canvas.dataset.pulse = s.reaction.pulse.toFixed(3);
          canvas.dataset.haloPeak = (out.haloPeak ?? 0).toFixed(3);
          canvas.parentElement?.style.setProperty("--halo-disc", `${((out.disc ?? 0)).toFixed(1)}px`);
        }
      }
      canvas.dataset.renderer = "canvas2d";
      notePaint(canvas, now, w, h);
    });
    loopRef.current = loop;
    const measure = () => loop.set({ width: canvas.clientWidth, height: canvas.clientHeight });
    const observer = typeof ResizeObserver !== "undefined" ? new ResizeObserver(measure) : null;
    observer?.observe(canvas);
    const onVisible = () => loop.invalidate();
    document.addEventListener("visibilitychange", onVisible);
    const stopReduced = onReducedMotionChange(() => loop.invalidate());
    const stopStore = store.subscribe(() => loop.request());
    measure();
    return () => {
      loop.dispose();
      loopRef.current = null;
      observer?.disconnect();
      document.removeEventListener("visibilitychange", onVisible);
      stopReduced();
      stopStore();
    };
  }, [released, store, scene]);

  useEffect(() => { loopRef.current?.set({ paused, suspended }); }, [paused, suspended, released]);
  useEffect(() => { loopRef.current?.invalidate(); }, [preset.style]);
  useEffect(() => { if (paused) loopRef.current?.invalidate(); }, [effective, palette]);

  // No shader renderer yet: the shader choice draws through the canvas painter, without the fallback mark.
  const choice = chooseRenderer(scene, effective.renderer, false);
  const quality = effective.quality;
  const picture = badgePicture(effective, state.artwork);
  const shown = picture && badgeFailed === picture ? EMPTY_ARTWORK : picture;
  return (
    <div className="visualizer-shell" data-suspended={String(suspended)} data-paused={String(paused)} data-quality={quality}
      data-render-policy={effective.renderer} data-centerpiece={halo ? preset.style : undefined}>
      {released ? null : (
        <canvas ref={canvasRef} className="visualizer" role="img" aria-label={accessibleName(preset, store.mode)}
          aria-description={choice.fallback ? FALLBACK_DESCRIPTION : undefined}
          data-quality={quality} />
      )}
      {scene ? <SceneReadouts style={preset.style} live={store.mode === "live"} /> : null}
      {shown ? (
        <div className="halo-badge" aria-hidden="true">
          <img src={shown} alt="" onError={() => { if (picture && badgeFailed !== picture) setBadgeFailed(picture); }} />
        </div>
      ) : null}
    </div>
  );
}
