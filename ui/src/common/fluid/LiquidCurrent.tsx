// The pointer atmosphere's "light" mode: the liquid current's three blobs over
// the interface (the whole window) or a player surface (its own box), drawn at
// most 30 times a second (or the render cap) and only while moving.
import { useEffect, useRef, type CSSProperties } from "react";
import { controller } from "../controller";
import { useMotionAllowed } from "../motion";
import { bandLevels } from "../reaction";
import { usePolicy } from "../render";
import { blob, flow, FRAME_MS, settled, START, type Liquid } from "./liquid";
import "./fluid.css";

export interface LiquidCurrentProps {
  surface: "interface" | "player";
  strength: number;
  speed: number;
  /** Whether the music may move it. */
  audio: boolean;
  suspended?: boolean;
  /** The blobs' colours; without them the application's accent tokens. */
  colors?: { a: string; b: string };
}

export function LiquidCurrent({ surface, strength, speed, audio, suspended = false, colors }: LiquidCurrentProps) {
  const motion = useMotionAllowed();
  const cap = usePolicy().cap;
  const layer = useRef<HTMLDivElement>(null);

  useEffect(() => {
    const el = layer.current;
    if (!el || typeof requestAnimationFrame !== "function") return undefined;
    const blobs = [...el.children] as HTMLElement[];
    const frameMs = cap && cap > 0 ? Math.max(FRAME_MS, 1000 / cap) : FRAME_MS;
    // The interface follows the pointer over the window, a player over its own box.
    const area = surface === "player" && el.parentElement ? el.parentElement : null;
    const box = () => {
      if (!area) return { left: 0, top: 0, width: window.innerWidth, height: window.innerHeight };
      const r = area.getBoundingClientRect();
      return { left: r.left, top: r.top, width: r.width, height: r.height };
    };
    const levels = { bass: 0, mid: 0, high: 0, energy: 0 };
    let state: Liquid = START;
    let pointer: { x: number; y: number } | null = null;
    let id: number | null = null;
    let last = 0;
    const draw = () => {
      const { width, height } = box();
      blobs.forEach((b, i) => {
        const { transform, opacity } = blob(state, i, width, height, strength);
        b.style.transform = transform;
        b.style.opacity = opacity.toFixed(3);
      });
    };
    const tick = (now: number) => {
      id = null;
      if (now - last < frameMs) {
        id = requestAnimationFrame(tick);
        return;
      }
      const dt = last === 0 ? frameMs : Math.min(200, now - last);
      last = now;
      const bands = audio && motion ? controller.frame(now).bands : [];
      const l = bandLevels(bands, bands.length, levels);
      const level = bands.length ? l.energy + 0.55 * Math.max(0, l.bass - l.mid) : 0;
      const next = motion ? flow(state, pointer, level, dt, speed) : { ...state, x2: state.x1, y2: state.y1 };
      const rest = settled(state, next) && (pointer === null || !motion);
      state = next;
      draw();
      // Resting when settled; a pointer move or the music wakes it again.
      if (!rest || (audio && motion && level > 0.01)) id = requestAnimationFrame(tick);
    };
    const wake = () => {
      if (id === null && !suspended && document.visibilityState !== "hidden") id = requestAnimationFrame(tick);
    };
    const onMove = (e: PointerEvent) => {
      const b = box();
      const x = (e.clientX - b.left) / Math.max(1, b.width);
      const y = (e.clientY - b.top) / Math.max(1, b.height);
      pointer = x >= 0 && x <= 1 && y >= 0 && y <= 1 ? { x, y } : null;
      if (pointer && !motion) state = { ...state, x1: pointer.x, y1: pointer.y };
      wake();
    };
    const onLeave = () => {
      pointer = null;
      wake();
    };
    draw();
    window.addEventListener("pointermove", onMove, { passive: true });
    document.documentElement.addEventListener("pointerleave", onLeave);
    if (audio) wake();
    return () => {
      if (id !== null) cancelAnimationFrame(id);
      window.removeEventListener("pointermove", onMove);
      document.documentElement.removeEventListener("pointerleave", onLeave);
    };
  }, [surface, strength, speed, audio, motion, suspended, cap]);

  const style = colors ? ({ "--liquid-a": colors.a, "--liquid-b": colors.b } as CSSProperties) : undefined;
  return (
    <div ref={layer} className={`liquid-current liquid-current-${surface} liquid-light`} aria-hidden="true" style={style}
      data-reduced={motion ? undefined : "true"}>
      <i /><i /><i />
    </div>
  );
}
