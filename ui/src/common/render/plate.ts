// The canvas plate: a plain 2D canvas for stages and art, sized within the
// pixel budget and painted only when a frame is due or something changed.
import { useCallback, useEffect, useRef } from "react";
import { controller } from "../controller";
import type { ControllerStore } from "../controller/types";
import { currentExperience, experience } from "../storage/experience";
import { onReducedMotionChange, prefersReducedMotion } from "../motion/allowed";
import { browserFrames, createPacer, FrameWake } from "./frame";
import { budget, renderPolicy, type Budget, type RenderPolicy } from "./policy";

export interface PlatePaint {
  ctx: CanvasRenderingContext2D;
  w: number;
  h: number;
  now: number;
  dt: number;
  moving: boolean;
  efficient: boolean;
  resize: boolean;
  dirty: boolean;
}

/** The lowest of the display's ratio, the budget's ratio and the ratio that keeps within the pixel budget. */
export function pixelRatio(w: number, h: number, devicePixelRatio: number, limits: Pick<Budget, "dpr" | "pixels">): number {
  const device = Number.isFinite(devicePixelRatio) && devicePixelRatio > 0 ? devicePixelRatio : 1;
  return Math.min(device, limits.dpr, Math.sqrt(limits.pixels / Math.max(1, w * h)));
}

export interface PlateBudget { efficient: boolean; fps: number; limits: Budget }

// Asked on every display frame of every plate: the answer is kept while the policy object stays the same.
let planned: { policy: RenderPolicy; plan: PlateBudget } | null = null;

/** Frame budget of a plate: 15 fps (efficient) or 24, lowered by the policy's cap. */
export function plateBudget(policy: RenderPolicy): Readonly<PlateBudget> {
  if (planned?.policy === policy) return planned.plan;
  const efficient = policy.quality === "efficient";
  const base = efficient ? 15 : 24;
  const plan = { efficient, fps: policy.cap ? Math.min(base, policy.cap) : base, limits: budget(policy) };
  planned = { policy, plan };
  return plan;
}

function effectsOn(): boolean {
  return typeof document === "undefined" || document.documentElement.dataset.fx !== "off";
}

export function useCanvasPlate(paused: boolean, paint: (frame: PlatePaint) => void, effects?: boolean,
  store: ControllerStore = controller): { ref: (el: HTMLCanvasElement | null) => void; invalidate: () => void } {
  const canvas = useRef<HTMLCanvasElement | null>(null);
  const paintRef = useRef(paint);
  paintRef.current = paint;
  const live = useRef({ paused, effects });
  live.current = { paused, effects };
  const kick = useRef<() => void>(() => undefined);
  const ref = useCallback((el: HTMLCanvasElement | null) => {
    canvas.current = el;
    kick.current();
  }, []);

  useEffect(() => {
    const pacer = createPacer();
    let dirty = true;
    let resize = false;
    let size = { w: 0, h: 0 };
    let last = -1;
    let painted = false;
    let disposed = false;
    const paintFrame = { w: 0, h: 0, now: 0, dt: 0, moving: false, efficient: false, resize: false, dirty: false } as PlatePaint;

    const moving = () => store.snapshot().playing && !live.current.paused && currentExperience().motion.enabled
      && !prefersReducedMotion() && (live.current.effects ?? effectsOn());
    const wake = new FrameWake(browserFrames, (now, due) => tick(now, due));
    const request = () => {
      if (!disposed) wake.request();
    };
    const measure = (el: HTMLCanvasElement) => {
      const w = el.clientWidth;
      const h = el.clientHeight;
      if (w === size.w && h === size.h) return;
      size = { w, h };
      if (w === 0 || h === 0) return;
      const ratio = pixelRatio(w, h, window.devicePixelRatio, plateBudget(renderPolicy.policy()).limits);
      el.width = Math.round(w * ratio);
      el.height = Math.round(h * ratio);
      el.getContext("2d")?.setTransform(ratio, 0, 0, ratio, 0, 0);
      resize = true;
      dirty = true;
    };
    function tick(now: number, due: boolean) {
      const el = canvas.current;
      if (!el || document.visibilityState === "hidden") return;
      measure(el);
      const move = moving();
      if (size.w > 0 && size.h > 0) {
        const plan = plateBudget(renderPolicy.policy());
        if (dirty || (move && pacer.ready(due ? Math.max(now, pacer.due()) : now, plan.fps))) {
          const ctx = el.getContext("2d");
          if (ctx) {
            const dt = last < 0 ? 0 : Math.min(110, Math.max(0, now - last));
            last = now;
            // One frame object per plate, filled anew for each paint: painters read it there and then.
            const frame = paintFrame;
            frame.ctx = ctx;
            frame.w = size.w;
            frame.h = size.h;
            frame.now = now;
            frame.dt = dt;
            frame.moving = move;
            frame.efficient = plan.efficient;
            frame.resize = resize;
            frame.dirty = dirty;
            dirty = false;
            resize = false;
            paintRef.current(frame);
            if (!painted && frame.resize) { painted = true; el.dataset.painted = "true"; }
          }
        }
      }
      // Between paced frames it sleeps until the next is due.
      if (move && !disposed) wake.request(pacer.due());
    }
    const invalidate = () => { dirty = true; request(); };
    kick.current = invalidate;

    const observer = typeof ResizeObserver !== "undefined" ? new ResizeObserver(invalidate) : null;
    if (canvas.current) observer?.observe(canvas.current);
    const stops = [
      // Playback starting sets it moving; while it moves the store's frames wait for the next paced one.
      store.subscribe(() => { if (!disposed && moving()) wake.request(pacer.due()); }),
      renderPolicy.subscribe(() => { size = { w: -1, h: -1 }; invalidate(); }),
      experience().subscribe(invalidate),
      onReducedMotionChange(invalidate),
    ];
    document.addEventListener("visibilitychange", invalidate);
    let mutations: MutationObserver | null = null;
    if (live.current.effects === undefined && typeof MutationObserver !== "undefined") {
      mutations = new MutationObserver(invalidate);
      mutations.observe(document.documentElement, { attributes: true, attributeFilter: ["data-fx", "data-variant", "data-skin", "style"] });
    }
    invalidate();
    return () => {
      disposed = true;
      wake.cancel();
      kick.current = () => undefined;
      observer?.disconnect();
      mutations?.disconnect();
      for (const stop of stops) stop();
      document.removeEventListener("visibilitychange", invalidate);
    };
  }, [store]);

  useEffect(() => { kick.current(); }, [paused, effects]);
  const invalidate = useCallback(() => kick.current(), []);
  return { ref, invalidate };
}
