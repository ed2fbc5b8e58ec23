// Runs an animation only while the page is visible and the system does not
// ask for reduced motion.
import { onReducedMotionChange, prefersReducedMotion } from "./allowed";

/** start() returns its stop function; the disposer stops it for good. */
export function animationGate(start: () => () => void, onReducedMotion?: () => void,
  doc: Document = document): () => void {
  let stop: (() => void) | null = null;
  let disposed = false;
  const check = () => {
    if (disposed) return;
    const reduced = prefersReducedMotion();
    const shown = doc.visibilityState !== "hidden";
    if (shown && !reduced) {
      if (!stop) stop = start();
      return;
    }
    if (stop) {
      const s = stop;
      stop = null;
      s();
      if (reduced) onReducedMotion?.();
    }
  };
  doc.addEventListener("visibilitychange", check);
  const stopWatching = onReducedMotionChange(check);
  check();
  return () => {
    disposed = true;
    doc.removeEventListener("visibilitychange", check);
    stopWatching();
    const s = stop;
    stop = null;
    s?.();
  };
}
