// The meter component factory: sizing within the pixel budget, frame pacing,
// levels, silence handling and colours around a painter.
import { createElement, useEffect, useRef, type ComponentType } from "react";
import { controller } from "../controller";
import { pageTarget } from "../controller/surface";
import type { ControllerStore } from "../controller/types";
import { onReducedMotionChange, prefersReducedMotion } from "../motion/allowed";
import { browserFrames, createPacer, FrameWake } from "../render/frame";
import { renderPolicy } from "../render/policy";
import { currentExperience, experience } from "../storage/experience";
import { themeStore } from "../theme/store";
import type { ThemeId } from "../theme/themes";
import { METER_QUIET_MS, meterLooked, meterStepsWaiting, onMeterStepWaiting } from "./between";
import { METER_NAMES, meterVariant } from "./choice";
import { paintCompact, type Painter } from "./compact";
import { bitmapSize, METER_QUALITY, meterRate, type MeterQuality } from "./engine";
import { meterInk, type Ink, type InkOptions } from "./ink";
import type { Attachments } from "./attachments";
import { canvasCleared, cutFrameCorners, roundCorners } from "./layers";
import { MeterState } from "./state";
import type { MeterContext } from "./tools";
import { wirePlay, type Play } from "./play";

export interface MeterProps {
  skin: ThemeId;
  variant?: number;
  suspended?: boolean;
  freeze?: boolean;
  gain?: number;
  band?: number;
  speed?: number;
  neutral?: boolean;
  interactive?: boolean;
  lowLight?: boolean;
  motion?: boolean;
  lens?: "ice" | "amber";
  className?: string;
  store?: ControllerStore;
}

/** Per-skin additions: interactive play, its help text and attachments updated every frame. */
export interface MeterExtras {
  play?(skin: ThemeId, variant: number): { description: string; help: string } | null;
  /** Makes the play state of one mounted canvas (drawn by the painter, driven by input when interactive). */
  playFor?(skin: ThemeId, variant: number): Play | null;
  /** Makes the attachments of one mounted canvas; each call answers whether they still move. */
  attachFor?(): Attachments;
}

export const MAIN_RESTORED_EVENT = "plinkard:main-restored";
/** How long a touched play keeps moving while the music is paused (ms). */
export const PLAY_AWAKE_MS = 8000;
/** A meter sleeps between its frames only when they come closer than this (ms), with a display frame to spare. */
const SLEEP_MAX_MS = METER_QUIET_MS - 8;

/** The accessible label of a meter canvas. */
export function meterLabel(skin: ThemeId, variant: number, play?: { description: string; help: string } | null): string {
  const name = `${METER_NAMES[skin][meterVariant(skin, variant)]} audio visualizer`;
  return play ? `${name}, ${play.description}. ${play.help}` : name;
}

function quality(): { quality: MeterQuality; resolution: MeterQuality; cap?: number } {
  if (pageTarget() === "mini") return { quality: "efficient", resolution: "efficient" };
  const p = renderPolicy.policy();
  const q: MeterQuality = p.quality in METER_QUALITY ? p.quality : "balanced";
  const r = p.resolution && p.resolution !== "auto" && p.resolution in METER_QUALITY ? p.resolution as MeterQuality : q;
  return { quality: q, resolution: r, cap: p.cap };
}

function motionAllowed(override: boolean | undefined, reduced: boolean): boolean {
  if (!currentExperience().motion.enabled || reduced) return false;
  return override ?? document.documentElement.getAttribute("data-fx") !== "off";
}

export function createMeter(painter: Painter, extras: MeterExtras = {}): ComponentType<MeterProps> {
  function Meter(props: MeterProps) {
    const canvas = useRef<HTMLCanvasElement | null>(null);
    const live = useRef(props);
    live.current = props;
    const kick = useRef<() => void>(() => undefined);
    const variant = meterVariant(props.skin, props.variant ?? 0);
    const store = props.store ?? controller;

    useEffect(() => {
      const found = canvas.current;
      if (!found) return undefined;
      const el: HTMLCanvasElement = found;
      const state = new MeterState(props.skin, variant);
      const pacer = createPacer();
      const attach = extras.attachFor?.();
      const play = extras.playFor?.(props.skin, variant) ?? null;
      let size = { w: 0, h: 0 };
      let last = -1;
      let disposed = false;

      const hidden = () => document.visibilityState === "hidden"
        || (!!live.current.suspended && document.documentElement.hasAttribute("data-window-hidden"));
      let resting = false;
      let touchedAt = Number.NEGATIVE_INFINITY;
      // Each display frame asked for makes the page run its rendering steps: between its own frames the meter sleeps
      // unless a step waits for a frame without a meter frame, or its attachments have ever moved (the hi-fi cones
      // show their drive in the frames between).
      const frames = new FrameWake(browserFrames, (now, asDue) => tick(now, asDue));
      let attached = false;
      const request = () => { if (!disposed) frames.request(); };
      const wake = () => { resting = false; request(); };
      let bitmap = { w: 0, h: 0 };
      // Asking the media query and the policy costs more than a small meter's frame: both are kept and renewed on change.
      let reduced = prefersReducedMotion();
      let q = quality();
      let painted = "";
      // The colours are worked out again only when one of their inputs changes.
      let inked: { inputs: unknown[]; ink: Ink | null } | null = null;
      const inkFor = (skin: ThemeId, finish: InkOptions["finish"], palette: readonly string[], p: MeterProps) => {
        const inputs = [skin, finish, palette, p.lowLight, p.neutral, p.lens];
        if (!inked || inputs.some((v, i) => v !== inked!.inputs[i])) {
          inked = { inputs, ink: meterInk(skin, { finish, palette, lowLight: p.lowLight, neutral: p.neutral, lens: p.lens }) };
        }
        return inked.ink;
      };
      const measure = () => {
        let w = el.clientWidth;
        let h = el.clientHeight;
        if (w === size.w && h === size.h) return;
        // A canvas its mount does not size takes its bitmap's size, which would grow it by the pixel ratio on
        // every measure. When the new size is the bitmap's, try a 1 × 1 bitmap: if the size follows, keep the old one.
        if (size.w > 0 && w === bitmap.w && h === bitmap.h) {
          el.width = 1;
          el.height = 1;
          if (el.clientWidth !== w || el.clientHeight !== h) {
            el.style.width = `${size.w}px`;
            el.style.height = `${size.h}px`;
            w = size.w;
            h = size.h;
          }
        }
        size = { w, h };
        painted = `${Math.round(w)}x${Math.round(h)}`;
        const b = bitmapSize(w, h, window.devicePixelRatio, METER_QUALITY[q.resolution]);
        el.width = b.width;
        el.height = b.height;
        canvasCleared(el);
        // Where the box around it is clear, the style sheet may have the meter round its own corners.
        roundCorners(el, parseFloat(getComputedStyle(el).getPropertyValue("--meter-corners")) || 0);
        bitmap = { w: b.width, h: b.height };
        el.getContext("2d")?.setTransform(b.ratio, 0, 0, b.ratio, 0, 0);
        play?.resize(w, h);
        state.dirty = true;
      };
      function tick(now: number, asDue = false) {
        if (hidden()) return;
        // Reading the size makes the page lay itself out: only when the observer (or a change) says it may differ.
        if (!observer || state.dirty) measure();
        const p = live.current;
        const motion = motionAllowed(p.motion, reduced);
        const still = !!p.suspended || !!p.freeze;
        if (still && !state.dirty) { attach?.rest(); return; }
        const rate = meterRate(q.quality, q.cap, motion);
        // A frame asked for as due is painted though it may land a little before the due time.
        const due = state.dirty || pacer.ready(asDue ? Math.max(now, pacer.due()) : now, rate);
        let drew = false;
        let stepped = false;
        if (due && size.w > 0 && size.h > 0) {
          const dt = last < 0 ? 0 : now - last;
          last = now;
          const frame = store.frame(now);
          // A still meter's play jumps to where it is going (a light chosen elsewhere applies at once). The play
          // moves while the music plays, or for a while after the user touched it.
          const awake = store.snapshot().playing || now - touchedAt < PLAY_AWAKE_MS;
          const animating = play ? play.update(now, motion && !still && awake, state.drawn, state.pulse) : false;
          const paint = state.advance(frame, now, dt, { motion, gain: p.gain, band: p.band, speed: p.speed, animating });
          const ctx = el.getContext("2d") as unknown as MeterContext | null;
          if (paint && ctx) {
            const ink = inkFor(p.skin, themeStore().finish(p.skin), themeStore().artworkPalette(), p);
            painter(ctx, size.w, size.h, p.skin, variant, state.drawn, state.waveform, state.phase, state.pulse, ink, play?.view);
            // What the overlay drew goes with the next frame only if that one lays the whole canvas again.
            if (play?.overlay(ctx, size.w, size.h)) canvasCleared(el);
            cutFrameCorners(ctx, size.w, size.h);
            el.dataset.painted = painted;
            drew = true;
          }
          const moving = attach?.(el, p.skin, variant, state.drawn, motion, now) ?? false;
          attached ||= moving;
          // Settled in silence with the music paused: no more frames until the store or an input changes.
          resting = !paint && !animating && !moving && !store.snapshot().playing;
        } else {
          stepped = attach?.between(now) ?? false;
          attached ||= stepped;
        }
        meterLooked(drew, stepped);
        if (still || resting) attach?.rest();
        // Slower than every so often, steps would take it for stopped: it looks at every display frame.
        else if (attached || meterStepsWaiting() || 1000 / rate > SLEEP_MAX_MS) request();
        else frames.request(pacer.due());
      }
      const invalidate = () => { state.dirty = true; wake(); };
      kick.current = invalidate;
      const observer = typeof ResizeObserver !== "undefined" ? new ResizeObserver(invalidate) : null;
      observer?.observe(el);
      const stops = [onMeterStepWaiting(request), renderPolicy.subscribe(() => { q = quality(); size = { w: -1, h: -1 }; invalidate(); }),
        experience().subscribe(invalidate), onReducedMotionChange(() => { reduced = prefersReducedMotion(); invalidate(); }),
        themeStore().onFinish(invalidate),
        store.subscribe(wake)];
      document.addEventListener("visibilitychange", invalidate);
      document.addEventListener(MAIN_RESTORED_EVENT, invalidate);
      if (play?.observePreferences) stops.push(play.observePreferences(el, invalidate));
      if (play && live.current.interactive && extras.play?.(props.skin, variant)) {
        stops.push(wirePlay(el, play, () => !!live.current.suspended, () => { touchedAt = performance.now(); invalidate(); }));
      }
      invalidate();
      return () => {
        disposed = true;
        frames.cancel();
        attach?.stop();
        kick.current = () => undefined;
        observer?.disconnect();
        for (const stop of stops) stop();
        document.removeEventListener("visibilitychange", invalidate);
        document.removeEventListener(MAIN_RESTORED_EVENT, invalidate);
      };
    }, [props.skin, variant, store, !!props.interactive]);

    useEffect(() => { kick.current(); }, [props.suspended, props.freeze, props.gain, props.band, props.speed, props.neutral,
      props.lowLight, props.motion, props.lens]);

    const play = props.interactive ? extras.play?.(props.skin, variant) ?? null : null;
    return createElement("canvas", {
      ref: canvas,
      className: props.className,
      "data-meter-frame": "",
      role: play ? "application" : "img",
      tabIndex: play ? 0 : undefined,
      "aria-label": meterLabel(props.skin, variant, play),
    });
  }
  return Meter;
}

/** The meter of "modern" and "y2k". */
export const CompactMeter = createMeter(paintCompact);
