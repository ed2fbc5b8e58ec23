// The mini player's reactive lighting: a glow drawn from the store's frames.
// (Its meters are the shared theme meters.)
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
