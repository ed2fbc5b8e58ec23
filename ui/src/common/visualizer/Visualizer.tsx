// The visualizer: smooths controller frames, reacts to beats and paints the
// preset's style on the GPU when it can (a shader pass, or instanced scene
// segments) and on a 2D canvas otherwise, recovering from a lost context.
import { useEffect, useMemo, useRef, useState } from "react";
import { controller } from "../controller";
import { useControllerValue } from "../controller/hooks";
import type { ControllerStore } from "../controller/types";
import { useArtworkPalette } from "../media";
import { motionAllowed, onMotionChange } from "../motion/allowed";
import {
  artworkColoursOnly, colorFlowOf, haloOf, sceneOf, isHaloLike, isSceneStyle, styleName, tuningOf, type Preset,
} from "../presets";
import { applyPolicy, browserFrames, budget, frameRate, onWindowShown, usePolicy, windowHidden, type RenderPolicy } from "../render";
import { canvasPixels, chooseRenderer, FrameLoop, idleRelease, notePaint, onScreenScale, SignalSampler } from "./loop";
import type { PaintInput } from "./canvas";
import { createPainter, type Painter } from "./painter";
import { READOUT_INTERVAL, SceneReadouts, updateReadouts } from "./readouts";
import { finiteSignal } from "./scene";
import { SceneState, sceneFrame } from "./scenePaint";
import { softwareRendering } from "../../shell/bridge";
import { sleeperFrames } from "../meters/between";
import "./visualizer.css";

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

/** Writes a data attribute only when it changes: the style sheets read them, and even a same-text write costs the page. */
function mark(el: HTMLElement, key: string, value: string): void {
  if (el.dataset[key] !== value) el.dataset[key] = value;
}

/** The badge's size on the parent, written only when it changes. */
function disc(canvas: HTMLCanvasElement, px: number): void {
  const parent = canvas.parentElement;
  const value = `${px.toFixed(1)}px`;
  if (parent && parent.style.getPropertyValue("--halo-disc") !== value) parent.style.setProperty("--halo-disc", value);
}

/** Reduced motion, or motion switched off in the settings: 5 frames a second and no time-driven motion. */
const stillness = () => !motionAllowed();

/** A lost GPU context that is not restored within this time falls back to the canvas. */
export const RECOVERY_MS = 5000;
/** How often a drawing looks again at its size on screen, which a scaled-down preview changes without a resize. */
export const SCALE_CHECK_MS = 1000;

/** After live playback stops the levels fall for this long, then the picture holds like a paused one. */
export const SETTLE_MS = 1500;

/** Live playback stopped long enough ago that the levels have fallen to the silence they show. */
function useSettledSilence(store: ControllerStore, playing: boolean): boolean {
  const silent = store.mode === "live" && !playing;
  const [settled, setSettled] = useState(false);
  useEffect(() => {
    setSettled(false);
    if (!silent) return undefined;
    const timer = setTimeout(() => setSettled(true), SETTLE_MS);
    return () => clearTimeout(timer);
  }, [silent]);
  return silent && settled;
}

export function Visualizer({ preset, paused: held = false, suspended = false, compact = false, renderPolicy, store = controller }: VisualizerProps) {
  const pagePolicy = usePolicy();
  const policy = renderPolicy ?? pagePolicy;
  // Only what it shows: the whole state comes every second while playing and would render it again each time.
  const playing = useControllerValue(store, (s) => s.playing);
  const artwork = useControllerValue(store, (s) => s.artwork);
  // Nothing plays: once the levels have settled nothing moves, so only changes are painted.
  const silent = useSettledSilence(store, playing);
  const paused = held || silent;
  const palette = useArtworkPalette(artwork);
  const effective = useMemo(() => effectivePreset(preset, policy, compact), [preset, policy, compact]);
  const [released, setReleased] = useState(false);
  const [badgeFailed, setBadgeFailed] = useState<string | null>(null);
  // Kept per instance and cleared when the effective renderer setting changes.
  const [failure, setFailure] = useState<{ renderer: string } | null>(null);
  const rendererSetting = effective.renderer ?? "auto";
  const failed = failure !== null && failure.renderer === rendererSetting;
  const canvasRef = useRef<HTMLCanvasElement | null>(null);
  const live = useRef({ effective, paused, palette, store });
  live.current = { effective, paused, palette, store };
  const loopRef = useRef<FrameLoop | null>(null);
  const halo = isHaloLike(preset.style);
  const scene = isSceneStyle(preset.style);
  const choice = chooseRenderer(scene, rendererSetting, failed, softwareRendering());
  const painterKey = `${choice.kind}:${choice.canvasMode ? "2d" : "gl"}`;

  const timer = useMemo(() => idleRelease(() => setReleased(true)), []);
  useEffect(() => {
    if (!suspended) setReleased(false);
    timer.sync(!compact, paused, suspended);
  }, [timer, compact, paused, suspended]);
  useEffect(() => () => timer.cancel(), [timer]);

  useEffect(() => {
    const canvas = canvasRef.current;
    if (!canvas || released) return;
    const fail = () => setFailure({ renderer: live.current.effective.renderer ?? "auto" });
    let painter: Painter;
    try {
      painter = createPainter(choice.kind, choice.canvasMode, canvas);
    } catch {
      if (!choice.canvasMode) fail();
      return;
    }
    const rendererName = painter.gpu ? "webgl2" : "canvas2d";
    const sampler = new SignalSampler();
    const sceneState = new SceneState();
    let readoutAt = Number.NEGATIVE_INFINITY;
    let lostTimer: ReturnType<typeof setTimeout> | null = null;
    // Read on dirty frames and once a second, not every frame: the read makes the page lay itself out.
    let scale = 1;
    let scaleAt = Number.NEGATIVE_INFINITY;
    // What each frame hands on, refilled instead of made anew: the frame reader, the pixel size, the paint's input.
    const read = (t: number) => live.current.store.frame(t);
    const px = { width: 1, height: 1, ratio: 1 };
    let input: PaintInput | null = null;
    // The page's stepped decorations keep out of the display frames this paints in: one update holding both would
    // repaint everything between them.
    const frames = sleeperFrames();
    const host = { ...browserFrames, raf: frames.raf, cancel: frames.cancel, hidden: () => windowHidden(), reduced: stillness };
    const loop = new FrameLoop(host, () => live.current.effective, ({ now, dirty }) => {
      const { effective: p, paused: frozen, palette: colours } = live.current;
      const w = loop.width;
      const h = loop.height;
      if (dirty || now - scaleAt >= SCALE_CHECK_MS) {
        scale = onScreenScale(canvas, w);
        scaleAt = now;
      }
      canvasPixels(w, h, window.devicePixelRatio * scale, budget(p), px);
      const reduced = stillness();
      const s = sampler.sample(read, now, frozen, p, tuningOf(p));
      try {
        if (!finiteSignal(s.input.bands, s.input.waveform)) painter.clear(px);
        else if (isSceneStyle(p.style)) {
          const f = sceneFrame(sceneState, sampler, s, { preset: p, palette: colours, w, h, paused: frozen, reduced });
          painter.scene(f, p.glow, w, h, px);
          for (const key in f.attrs) mark(canvas, key, f.attrs[key]);
          if (isHaloLike(p.style)) disc(canvas, f.center * Math.min(w, h));
          mark(canvas, "quality", p.quality);
          mark(canvas, "fpsCeiling", String(frameRate(budget(p).fps, p.cap, reduced)));
          if (frozen || now - readoutAt >= READOUT_INTERVAL) {
            readoutAt = now;
            updateReadouts(canvas.parentElement, canvas.dataset.color ?? p.color, sceneOf(p).atmosphere, s.reaction);
          }
        } else {
          const colour = sampler.colours(p, colours, s.input.bands, s.time, reduced, s.reaction);
          const hollow = artworkColoursOnly(p);
          if (!input) {
            input = { preset: p, w, h, bands: s.frame.bands, waveform: s.frame.waveform, energy: s.frame.energy,
              reaction: s.reaction, colours: colour, time: s.time, reduced, hollow };
          } else {
            input.preset = p; input.w = w; input.h = h; input.bands = s.frame.bands; input.waveform = s.frame.waveform;
            input.energy = s.frame.energy; input.reaction = s.reaction; input.colours = colour; input.time = s.time;
            input.reduced = reduced; input.hollow = hollow;
          }
          const out = painter.classic(input, px);
          mark(canvas, "color", colour.color);
          mark(canvas, "colorBurst", colour.burst > 0 ? "on" : "off");
          if (isHaloLike(p.style)) {
            mark(canvas, "beats", String(s.reaction.count));
            mark(canvas, "pulse", s.reaction.pulse.toFixed(3));
            mark(canvas, "haloPeak", (out.haloPeak ?? 0).toFixed(3));
            disc(canvas, out.disc ?? 0);
          }
        }
      } catch {
        if (painter.gpu) { loop.dispose(); fail(); }
        return;
      }
      mark(canvas, "renderer", rendererName);
      notePaint(canvas, now, w, h);
      frames.paintedIn(now);
    });
    loopRef.current = loop;
    loop.set({ paused: live.current.paused, suspended });
    const measure = () => loop.set({ width: canvas.clientWidth, height: canvas.clientHeight });
    const observer = typeof ResizeObserver !== "undefined" ? new ResizeObserver(measure) : null;
    observer?.observe(canvas);
    const stopShown = onWindowShown(() => loop.invalidate());
    const stopReduced = onMotionChange(() => loop.invalidate());
    const stopStore = store.subscribe(() => loop.request());
    // A lost context stops the loop and shows "recovering"; restored in time it is rebuilt, else the canvas takes over.
    const onLost = (e: Event) => {
      e.preventDefault();
      loop.set({ lost: true });
      painter.drop();
      canvas.dataset.renderer = "recovering";
      if (lostTimer === null) lostTimer = setTimeout(() => { lostTimer = null; fail(); }, RECOVERY_MS);
    };
    const onRestored = () => {
      if (lostTimer !== null) clearTimeout(lostTimer);
      lostTimer = null;
      try {
        painter.rebuild();
      } catch {
        fail();
        return;
      }
      canvas.dataset.renderer = rendererName;
      loop.set({ lost: false });
      loop.invalidate();
    };
    if (painter.gpu) {
      canvas.addEventListener("webglcontextlost", onLost);
      canvas.addEventListener("webglcontextrestored", onRestored);
    }
    measure();
    return () => {
      loop.dispose();
      loopRef.current = null;
      if (lostTimer !== null) clearTimeout(lostTimer);
      canvas.removeEventListener("webglcontextlost", onLost);
      canvas.removeEventListener("webglcontextrestored", onRestored);
      painter.dispose();
      observer?.disconnect();
      stopShown();
      stopReduced();
      stopStore();
    };
    // The painter is made once per canvas element; the key below gives each renderer its own.
  }, [released, store, painterKey]);

  useEffect(() => { loopRef.current?.set({ paused, suspended }); }, [paused, suspended, released, painterKey]);
  useEffect(() => { loopRef.current?.invalidate(); }, [preset.style]);
  useEffect(() => { if (paused) loopRef.current?.invalidate(); }, [effective, palette]);

  const quality = effective.quality;
  const picture = badgePicture(effective, artwork);
  const shown = picture && badgeFailed === picture ? EMPTY_ARTWORK : picture;
  return (
    <div className="visualizer-shell" data-suspended={String(suspended)} data-paused={String(held)} data-quality={quality}
      data-render-policy={effective.renderer} data-centerpiece={halo ? preset.style : undefined}>
      {released ? null : (
        <canvas key={painterKey} ref={canvasRef} className="visualizer" role="img" aria-label={accessibleName(preset, store.mode)}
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
