// The signal display of a mini device: one canvas, paced by timers, that
// stops while paused, held or hidden and redraws when its look changes.
import { useEffect, useRef } from "react";
import type { ControllerStore } from "../../../common/controller/types";
import { usePolicy } from "../../../common/render";
import { CALM_FPS, canvasScale, flashing, flattenGarden, LIVE_FPS, newSignal, paint, pushGarden, stepLevels } from "./signal";

export interface SignalDisplayProps {
  device: string;
  store: ControllerStore;
  variant: number;
  playing: boolean;
  /** Motion allowed and the finish's effects on. */
  lively: boolean;
  hidden: boolean;
  held?: boolean;
  /** cyberpunk: the isolated band, 1 to 36. */
  band?: number;
  /** anime: Cinematic Edit and Impact Frame. */
  edit?: boolean;
  impact?: boolean;
  gardenMode?: number;
  /** anime: the film's bearing follows the levels under Cinematic Edit. */
  onBearing?(percent: number): void;
}

const GARDEN_PUSH_MS = 58;

export function SignalDisplay(props: SignalDisplayProps) {
  const canvas = useRef<HTMLCanvasElement>(null);
  const signal = useRef(newSignal());
  const latest = useRef(props);
  latest.current = props;
  const policy = usePolicy();
  const { device, variant, playing, lively, hidden, held = false, band = 5, edit = false, impact = false, gardenMode = 0 } = props;
  const cap = typeof policy.cap === "number" && policy.cap > 0 ? policy.cap : LIVE_FPS;
  const fps = lively ? Math.min(LIVE_FPS, cap) : CALM_FPS;

  useEffect(() => {
    const el = canvas.current;
    if (!el) return;
    const ctx = el.getContext("2d");
    if (!ctx) return;
    const s = signal.current;
    // Read once per start: the skin can change them only through a restart.
    const style = getComputedStyle(el);
    const ink = style.color || "#e8f0ff";
    const accent = style.borderTopColor || ink;
    let timer: ReturnType<typeof setTimeout> | undefined;
    let last = performance.now();
    let lastPush = last;

    const size = () => {
      const box = el.getBoundingClientRect();
      const scale = canvasScale(box.width, box.height, window.devicePixelRatio);
      const w = Math.max(1, Math.round(box.width * scale));
      const h = Math.max(1, Math.round(box.height * scale));
      if (el.width !== w || el.height !== h) {
        el.width = w;
        el.height = h;
      }
    };
    const draw = (now: number) => {
      const p = latest.current;
      const flash = device === "anime" ? flashing(s, now, impact) : false;
      paint(device, s, { ctx, w: el.width, h: el.height, ink, accent, variant, band, edit, flash, gardenMode });
      if (device === "anime" && edit) p.onBearing?.(-8 * ((s.levels[2] + s.levels[6] + s.levels[11]) / 3));
    };
    const frame = () => {
      const now = performance.now();
      const dt = Math.min(0.25, (now - last) / 1000);
      last = now;
      const updates = playing && !held && (device !== "anime" || edit || impact);
      if (updates) stepLevels(s.levels, latest.current.store.frame(now).bands);
      if (lively) s.time += dt;
      if (device === "xp") {
        if (playing && lively && !held) {
          if (now - lastPush >= GARDEN_PUSH_MS || s.garden.length === 0) {
            pushGarden(s);
            lastPush = now;
          }
        } else flattenGarden(s);
      }
      draw(now);
      if (playing && !held && !hidden) timer = setTimeout(frame, 1000 / fps);
    };
    size();
    frame();

    const redraw = () => {
      size();
      draw(performance.now());
    };
    const resize = new ResizeObserver(redraw);
    resize.observe(el);
    // A new skin, finish or low-vinyl mode restyles the canvas.
    const restyle = new MutationObserver(redraw);
    restyle.observe(document.documentElement, { attributes: true, attributeFilter: ["style", "class", "data-theme", "data-skin", "data-vinyl-low"] });
    return () => {
      if (timer !== undefined) clearTimeout(timer);
      resize.disconnect();
      restyle.disconnect();
    };
  }, [device, variant, playing, lively, hidden, held, band, edit, impact, gardenMode, fps]);

  return <canvas ref={canvas} className="p-signal-canvas" aria-hidden="true" />;
}
