// Plain stand-ins for the theme meters, the compact visualizer and the
// reactive backdrop: level bars and a glow drawn from the store's frames.
import { useEffect, useRef } from "react";
import type { ControllerStore, Frame } from "../../common/controller/types";
import { useMotionAllowed } from "../../common/motion/allowed";

/** Calls draw with the current frame, paced (24 per second, 5 without motion), while not suspended. */
function useFrames(store: ControllerStore, suspended: boolean, draw: (frame: Frame) => void) {
  const motion = useMotionAllowed();
  const latest = useRef(draw);
  latest.current = draw;
  useEffect(() => {
    if (suspended || typeof requestAnimationFrame !== "function") return;
    const interval = 1000 / (motion ? 24 : 5);
    let last = -Infinity;
    let id = requestAnimationFrame(function tick(now) {
      id = requestAnimationFrame(tick);
      if (document.visibilityState === "hidden" || now - last < interval) return;
      last = now;
      latest.current(store.frame(now));
    });
    return () => cancelAnimationFrame(id);
  }, [store, suspended, motion]);
}

export interface LevelMeterProps {
  store: ControllerStore;
  label: string;
  /** Empty: the player's accent. */
  colour: string;
  suspended?: boolean;
  className?: string;
}

export function LevelMeter({ store, label, colour, suspended = false, className = "mini-meter" }: LevelMeterProps) {
  const canvas = useRef<HTMLCanvasElement>(null);
  const silent = useRef(false);
  const ink = useRef({ colour: "", frames: 0 });
  useFrames(store, suspended, (frame) => {
    const el = canvas.current;
    if (!el || el.clientWidth === 0 || el.clientHeight === 0) return;
    // Without a colour of its own the meter follows the player's accent (skins set it in CSS).
    if (!colour && ink.current.frames-- <= 0) {
      ink.current = { colour: getComputedStyle(el).getPropertyValue("--compact-accent").trim() || "#c6c4df", frames: 24 };
    }
    const quiet = !frame.bands.some((b) => b > 0.005);
    if (quiet && silent.current) return;
    silent.current = quiet;
    const ratio = Math.min(window.devicePixelRatio || 1, 1.5);
    const w = el.clientWidth;
    const h = el.clientHeight;
    if (el.width !== Math.round(w * ratio)) el.width = Math.round(w * ratio);
    if (el.height !== Math.round(h * ratio)) el.height = Math.round(h * ratio);
    const g = el.getContext("2d");
    if (!g) return;
    g.setTransform(ratio, 0, 0, ratio, 0, 0);
    g.clearRect(0, 0, w, h);
    const n = 24;
    const gap = 3;
    const bar = (w - gap * (n - 1)) / n;
    g.fillStyle = colour || ink.current.colour;
    for (let i = 0; i < n; i += 1) {
      const band = frame.bands[Math.floor((i / n) * frame.bands.length)] ?? 0;
      const level = quiet ? 0 : Math.sqrt(Math.min(1, Math.max(0, band)));
      const bh = Math.max(2, level * h * 0.92);
      g.globalAlpha = 0.35 + 0.65 * level;
      g.fillRect(i * (bar + gap), h - bh, bar, bh);
    }
    g.globalAlpha = 1;
  });
  return <canvas ref={canvas} className={className} role="img" aria-label={label} data-meter-frame="" />;
}

/** The reactive lighting behind the player: a glow that follows the low bands. */
export function ReactiveGlow({ store, suspended }: { store: ControllerStore; suspended: boolean }) {
  const el = useRef<HTMLDivElement>(null);
  useFrames(store, suspended, (frame) => {
    const low = frame.bands.slice(0, 6);
    const level = low.length ? Math.min(1, Math.sqrt(Math.max(...low))) : 0;
    el.current?.style.setProperty("--glow", level.toFixed(3));
  });
  return <div ref={el} className="mini-glow" aria-hidden="true" data-decorative="" />;
}
