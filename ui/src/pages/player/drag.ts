// A part drag: pointer travel as percent of the scene box, the draft shown
// once per frame, committed on release when it changed, and cancelled by
// anything that would make the result a surprise.
import { moveRect, resizeRect, sameRect, travel, type Rect } from "../../common/layouts";

export type Gesture = "move" | "resize";

export interface DragOptions {
  gesture: Gesture;
  start: Rect;
  box: () => DOMRect | null;
  snap: boolean;
  clamp(r: Rect): Rect;
  show(r: Rect | null): void;
  commit(r: Rect): void;
  handle: HTMLElement;
}

const CANCEL_KEYS = new Set(["z", "y", "s"]);

/** Starts a drag from a pointer press; answers the stop function, or null when no drag starts. */
export function startDrag(event: PointerEvent, o: DragOptions): (() => void) | null {
  if (event.button !== 0 || !event.isPrimary) return null;
  const first = o.box();
  if (!first || first.width <= 0 || first.height <= 0) return null;
  const x0 = event.clientX;
  const y0 = event.clientY;
  let latest = o.start;
  let frame = 0;
  let done = false;

  const compute = (e: PointerEvent) => {
    const { dx, dy } = travel(e.clientX - x0, e.clientY - y0, first);
    const snap = o.snap && !e.altKey;
    if (dx === 0 && dy === 0) return o.start;
    return o.gesture === "move" ? moveRect(o.start, dx, dy, snap, o.clamp) : resizeRect(o.start, dx, dy, snap, o.clamp);
  };
  const onMove = (e: PointerEvent) => {
    if (e.pointerId !== event.pointerId) return;
    latest = compute(e);
    if (frame) return;
    frame = requestAnimationFrame(() => {
      frame = 0;
      if (!done) o.show(latest);
    });
  };
  const finish = (commit: boolean) => {
    if (done) return;
    done = true;
    cancelAnimationFrame(frame);
    window.removeEventListener("pointermove", onMove, true);
    window.removeEventListener("pointerup", onUp, true);
    window.removeEventListener("pointercancel", onCancel, true);
    window.removeEventListener("keydown", onKey, true);
    window.removeEventListener("blur", onCancel);
    window.removeEventListener("resize", onCancel);
    window.removeEventListener("scroll", onScroll, true);
    document.removeEventListener("visibilitychange", onVisibility);
    o.handle.removeEventListener("blur", onCancel);
    observer?.disconnect();
    o.show(null);
    if (commit && !sameRect(latest, o.start)) o.commit(latest);
  };
  const onUp = (e: PointerEvent) => {
    if (e.pointerId !== event.pointerId) return;
    latest = compute(e);
    finish(true);
  };
  const onCancel = () => finish(false);
  const onKey = (e: KeyboardEvent) => {
    if (e.key === "Escape" || e.key === "Tab" || ((e.ctrlKey || e.metaKey) && CANCEL_KEYS.has(e.key.toLowerCase()))) {
      if (e.key === "Escape") {
        e.preventDefault();
        e.stopPropagation();
      }
      finish(false);
    }
  };
  const moved = () => {
    const now = o.box();
    if (!now || Math.abs(now.left - first.left) >= 0.25 || Math.abs(now.top - first.top) >= 0.25
      || Math.abs(now.width - first.width) >= 0.25 || Math.abs(now.height - first.height) >= 0.25) finish(false);
  };
  const onScroll = () => moved();
  const onVisibility = () => {
    if (document.visibilityState === "hidden") finish(false);
  };
  window.addEventListener("pointermove", onMove, true);
  window.addEventListener("pointerup", onUp, true);
  window.addEventListener("pointercancel", onCancel, true);
  window.addEventListener("keydown", onKey, true);
  window.addEventListener("blur", onCancel);
  window.addEventListener("resize", onCancel);
  window.addEventListener("scroll", onScroll, true);
  document.addEventListener("visibilitychange", onVisibility);
  o.handle.addEventListener("blur", onCancel);
  const observer = typeof ResizeObserver === "function" ? new ResizeObserver(moved) : null;
  const scene = o.handle.closest("[data-edit-space]");
  if (observer && scene) observer.observe(scene);
  return () => finish(false);
}
