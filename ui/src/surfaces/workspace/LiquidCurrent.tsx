// The pointer atmosphere's "light" mode over the interface: the liquid
// current's three blobs, drawn at most 30 times a second and only while moving.
import { useEffect, useRef } from "react";
import { controller } from "../../common/controller";
import { useMotionAllowed } from "../../common/motion";
import { effectiveAppearance, useAppearance, useFinish, useTheme } from "../../common/theme";
import { bandsOf } from "./atmosphere";
import { blob, flow, FRAME_MS, settled, START, type Liquid } from "./liquid";

export function LiquidCurrent({ suspended }: { suspended: boolean }) {
  const theme = useTheme();
  const finish = useFinish(theme);
  const [record] = useAppearance();
  const motion = useMotionAllowed();
  const a = effectiveAppearance(record, theme, finish);
  const strength = a.flowStrength ?? 0.5;
  const on = a.flowEnabled === true && (a.flowMode ?? "light") === "light" && strength > 0;
  const speed = a.flowSpeed ?? 1;
  const audio = a.flowAudio !== false;
  const layer = useRef<HTMLDivElement>(null);

  useEffect(() => {
    const el = layer.current;
    if (!on || !el || typeof requestAnimationFrame !== "function") return undefined;
    const blobs = [...el.children] as HTMLElement[];
    let state: Liquid = START;
    let pointer: { x: number; y: number } | null = null;
    let id: number | null = null;
    let last = 0;
    const draw = () => {
      blobs.forEach((b, i) => {
        const { transform, opacity } = blob(state, i, window.innerWidth, window.innerHeight, strength);
        b.style.transform = transform;
        b.style.opacity = opacity.toFixed(3);
      });
    };
    const tick = (now: number) => {
      id = null;
      if (now - last < FRAME_MS) {
        id = requestAnimationFrame(tick);
        return;
      }
      const dt = last === 0 ? FRAME_MS : Math.min(200, now - last);
      last = now;
      const bands = audio && motion ? controller.frame(now).bands : [];
      const b = bandsOf(bands);
      const level = bands.length ? (b.bass + b.mid + b.high) / 3 + 0.55 * Math.max(0, b.bass - b.mid) : 0;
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
      pointer = { x: e.clientX / Math.max(1, window.innerWidth), y: e.clientY / Math.max(1, window.innerHeight) };
      if (!motion) state = { ...state, x1: pointer.x, y1: pointer.y };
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
  }, [on, strength, speed, audio, motion, suspended]);

  if (!on) return null;
  return (
    <div ref={layer} className="liquid-current" aria-hidden="true" data-reduced={motion ? undefined : "true"}>
      <i /><i /><i />
    </div>
  );
}
