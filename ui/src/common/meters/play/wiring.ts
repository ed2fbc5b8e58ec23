// Pointer and keyboard wiring of an interactive meter canvas.
import type { Play, Point } from "./types";

export const LAGOON_DRAG = "data-lagoon-drag";

function pointOf(canvas: HTMLCanvasElement, e: { clientX: number; clientY: number }): Point & { px: number; py: number } {
  const r = canvas.getBoundingClientRect();
  const w = r.width || 1;
  const h = r.height || 1;
  const px = e.clientX - r.left;
  const py = e.clientY - r.top;
  return { x: Math.min(1, Math.max(0, px / w)), y: Math.min(1, Math.max(0, py / h)), px, py };
}

/** Wires a canvas to its play; `changed` asks the meter to draw. Returns the disposer. */
export function wirePlay(canvas: HTMLCanvasElement, play: Play, disabled: () => boolean, changed: () => void): () => void {
  let pointer: number | null = null;
  const now = () => performance.now();
  const cancel = () => {
    if (pointer !== null) {
      const id = pointer;
      pointer = null;
      play.release(now(), true);
      if (canvas.hasPointerCapture?.(id)) canvas.releasePointerCapture(id);
    }
    canvas.removeAttribute(LAGOON_DRAG);
    changed();
  };
  const leave = () => {
    cancel();
    play.hover(null);
    play.showCursor(false);
    changed();
  };
  const down = (e: PointerEvent) => {
    if (e.button !== 0 || disabled()) return;
    e.preventDefault();
    canvas.focus({ preventScroll: true });
    try { canvas.setPointerCapture(e.pointerId); } catch { /* capture is a nicety */ }
    pointer = e.pointerId;
    const p = pointOf(canvas, e);
    play.touch({ ...p, time: now(), press: true, shift: e.shiftKey });
    if (play.skyHeld) canvas.setAttribute(LAGOON_DRAG, "");
    canvas.style.cursor = play.cursor(p, true);
    changed();
  };
  const move = (e: PointerEvent) => {
    const p = pointOf(canvas, e);
    if (pointer === e.pointerId) play.touch({ ...p, time: now(), press: false, shift: e.shiftKey });
    else if (pointer === null) play.hover(p);
    canvas.style.cursor = play.cursor(p, pointer !== null);
    changed();
  };
  const up = (e: PointerEvent) => {
    if (pointer !== e.pointerId) return;
    pointer = null;
    play.release(now(), false);
    canvas.removeAttribute(LAGOON_DRAG);
    canvas.style.cursor = play.cursor(pointOf(canvas, e), false);
    changed();
  };
  const lost = (e: PointerEvent) => { if (pointer === e.pointerId) cancel(); };
  const swallow = (e: Event) => { e.stopPropagation(); e.preventDefault(); };
  const double = (e: MouseEvent) => {
    swallow(e);
    if (!disabled() && play.resetsOnDoubleClick) { play.reset(); changed(); }
  };
  const key = (e: KeyboardEvent) => {
    if (e.ctrlKey || e.metaKey || e.altKey || disabled()) return;
    if (e.key === "Escape") {
      if (pointer !== null) { cancel(); e.preventDefault(); e.stopPropagation(); }
      return;
    }
    play.showCursor(true);
    if (play.key(e.key, now(), e.repeat)) {
      e.preventDefault();
      e.stopPropagation();
    }
    changed();
  };
  const focus = () => { play.showCursor(true); changed(); };
  const hidden = () => { if (document.visibilityState === "hidden") leave(); };
  const listeners: [EventTarget, string, EventListener][] = [
    [canvas, "pointerdown", down as EventListener], [canvas, "pointermove", move as EventListener],
    [canvas, "pointerup", up as EventListener], [canvas, "pointercancel", lost as EventListener],
    [canvas, "lostpointercapture", lost as EventListener], [canvas, "pointerleave", () => { if (pointer === null) { play.hover(null); changed(); } }],
    [canvas, "click", swallow], [canvas, "dblclick", double as EventListener], [canvas, "keydown", key as EventListener],
    [canvas, "focus", focus], [canvas, "blur", leave], [window, "blur", leave], [document, "visibilitychange", hidden],
  ];
  for (const [target, type, fn] of listeners) target.addEventListener(type, fn);
  play.changed = changed;
  return () => {
    for (const [target, type, fn] of listeners) target.removeEventListener(type, fn);
    play.changed = undefined;
    if (pointer !== null) play.release(now(), true);
    canvas.removeAttribute(LAGOON_DRAG);
  };
}
