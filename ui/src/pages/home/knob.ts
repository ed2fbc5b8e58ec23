// The receiver knob's geometry: where its marker points and how a drag turns
// into a volume level.

export const KNOB_DESCRIPTION =
  "Turn the rim clockwise or drag the center up or right to raise volume. Home and End set the limits.";

/** Degrees of the marker for a level 0..100 (−135 at 0, +135 at 100). */
export const markerAngle = (level: number) => level * 2.7 - 135;

export const clampLevel = (level: number) => Math.min(100, Math.max(0, Math.round(level)));

export interface KnobBox { cx: number; cy: number; radius: number; viewportHeight: number }

export type KnobDrag =
  | { mode: "turn"; level: number; angle: number }
  | { mode: "slide"; start: number; x: number; y: number; axis: "x" | "y" | null; down: number };

const DRAG_SPAN = 126;

/** Starts a drag: on the rim it turns, anywhere else it slides along one axis. */
export function startDrag(box: KnobBox, x: number, y: number, level: number): KnobDrag {
  const dx = x - box.cx;
  const dy = y - box.cy;
  const distance = Math.hypot(dx, dy) / box.radius;
  if (distance >= 0.42 && distance <= 1.15) return { mode: "turn", level, angle: Math.atan2(dy, dx) };
  const room = box.viewportHeight - y - 14;
  return { mode: "slide", start: level, x, y, axis: null, down: Math.min(DRAG_SPAN, Math.max(30, room)) };
}

/** Moves a drag; answers the new drag and the rounded level (null: no change yet). */
export function moveDrag(box: KnobBox, drag: KnobDrag, x: number, y: number): [KnobDrag, number | null] {
  if (drag.mode === "turn") {
    const dx = x - box.cx;
    const dy = y - box.cy;
    // Near the centre the angle jumps about: ignore it there.
    if (Math.hypot(dx, dy) < 0.3 * box.radius) return [drag, null];
    const angle = Math.atan2(dy, dx);
    let delta = angle - drag.angle;
    if (delta > Math.PI) delta -= 2 * Math.PI;
    if (delta < -Math.PI) delta += 2 * Math.PI;
    const level = Math.min(100, Math.max(0, drag.level + (delta * 100) / (1.5 * Math.PI)));
    return [{ ...drag, level, angle }, clampLevel(level)];
  }
  const dx = x - drag.x;
  const dy = y - drag.y;
  let axis = drag.axis;
  if (axis === null) {
    if (Math.max(Math.abs(dx), Math.abs(dy)) < 2) return [drag, null];
    axis = Math.abs(dx) >= Math.abs(dy) ? "x" : "y";
  }
  const level = axis === "x"
    ? drag.start + (100 * dx) / DRAG_SPAN
    : drag.start - (100 * dy) / (dy < 0 ? DRAG_SPAN : drag.down);
  return [{ ...drag, axis }, clampLevel(level)];
}
