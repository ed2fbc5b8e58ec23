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
    for (const [target, type, fn, capture] of listeners) target.removeEventListener(type, fn as EventListener, capture);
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
  const listeners: [EventTarget, string, (e: never) => void, boolean][] = [
    [window, "pointermove", onMove, true], [window, "pointerup", onUp, true], [window, "pointercancel", onCancel, true],
    [window, "keydown", onKey, true], [window, "blur", onCancel, false], [window, "resize", onCancel, false],
    [window, "scroll", onScroll, true], [document, "visibilitychange", onVisibility, false], [o.handle, "blur", onCancel, false],
  ];
  for (const [target, type, fn, capture] of listeners) target.addEventListener(type, fn as EventListener, capture);
  const observer = typeof ResizeObserver === "function" ? new ResizeObserver(moved) : null;
  const scene = o.handle.closest("[data-edit-space]");
  if (observer && scene) observer.observe(scene);
  return () => finish(false);
}
