// Tonearm geometry of the record console (units of its 368 × 250 drawing)
// and the pure steps of a cue gesture: where the arm points for a progress,
// which progress an angle cues, how a drag moves the arm and what a release
// means.

const RAD = Math.PI / 180;
export const CENTRE = { x: 124.86, y: 125 } as const;
export const PIVOT = { x: 294, y: 65 } as const;
/** The stylus seen from the pivot with the arm at rest (it hooks a little towards the record). */
export const STYLUS = { x: 3 + 15 * Math.sin(44 * RAD), y: 135 + 15 * Math.cos(44 * RAD) } as const;
const D = Math.hypot(PIVOT.x - CENTRE.x, PIVOT.y - CENTRE.y);
export const ARM_LENGTH = Math.hypot(STYLUS.x, STYLUS.y);
const PHI = Math.atan2(STYLUS.x, STYLUS.y) / RAD;
const BETA = Math.atan2(PIVOT.x - CENTRE.x, CENTRE.y - PIVOT.y) / RAD;
const L = ARM_LENGTH;

export const OUTER_GROOVE = 102;
export const RUN_OUT = 51;

const unit = (p: number) => (Number.isFinite(p) ? Math.min(1, Math.max(0, p)) : 0);

export const grooveRadius = (p: number) => OUTER_GROOVE - (OUTER_GROOVE - RUN_OUT) * unit(p);

/** Arm angle in degrees (clockwise from rest) that sets the stylus on the groove of progress p. */
export function armAngle(p: number): number {
  const r = grooveRadius(p);
  const c = Math.min(1, Math.max(-1, (D * D + L * L - r * r) / (2 * D * L)));
  return BETA - PHI - Math.acos(c) / RAD;
}

export const ARM_START = armAngle(0);
export const ARM_END = armAngle(1);

/**
 * The progress an arm angle cues. The angle is held to the record's span
 * first: past the run-out the groove radius would start growing again and a
 * far swing would cue the start of the record.
 */
export function progressAt(angle: number): number {
  const a = Number.isFinite(angle) ? Math.min(ARM_END, Math.max(ARM_START, angle)) : ARM_START;
  const gamma = (BETA - PHI - a) * RAD;
  const r = Math.sqrt(Math.max(0, D * D + L * L - 2 * D * L * Math.cos(gamma)));
  return unit((OUTER_GROOVE - r) / (OUTER_GROOVE - RUN_OUT));
}

/** The stylus tip in drawing units for an arm angle. */
export function stylusAt(angle: number): { x: number; y: number } {
  const a = (angle + PHI) * RAD;
  return { x: PIVOT.x - L * Math.sin(a), y: PIVOT.y + L * Math.cos(a) };
}

export const SNAP = 0.72;
export const SNAP_LOCKED = 1.1;
export const FINE_DEAD = 7;

/** Shift-drag: one second per 5 px of horizontal travel (leftwards ahead), none within 7 px. */
export function fineTarget(seconds: number, dx: number, duration: number): number | null {
  if (Math.abs(dx) <= FINE_DEAD) return null;
  const t = seconds + Math.sign(dx) * Math.round((Math.abs(dx) - 3) / 5);
  return Math.min(Math.max(0, duration - 1), Math.max(0, t));
}

/**
 * A pointer movement (client px) projected on the arm's swing at the origin
 * angle, with a dead zone and a soft start, as a new angle. `scale` is client
 * px per drawing unit.
 */
export function swingAngle(origin: number, dx: number, dy: number, scale: number): number {
  const s = scale > 0 && Number.isFinite(scale) ? scale : 1;
  const dead = Math.max(3, 7 * s);
  const soft = Math.min(55, Math.max(12, 24 * s));
  const travel = Math.hypot(dx, dy);
  if (travel <= dead) return origin;
  const ease = Math.min(1, (travel - dead) / soft);
  const k = ease * ease * (3 - 2 * ease) * ((travel - dead) / travel);
  // Tangent of the stylus path for a growing angle, in drawing units.
  const a = (origin + PHI) * RAD;
  const along = (dx / s) * -Math.cos(a) + (dy / s) * -Math.sin(a);
  return origin + ((along * k) / L) / RAD;
}

export interface Settled { angle: number; rest: boolean; locked: boolean }

/** Parks below half the outer-groove angle, clamps to the record and snaps to the held groove. */
export function settleAngle(angle: number, heldAngle: number | null, locked: boolean): Settled {
  if (angle < ARM_START / 2) return { angle: 0, rest: true, locked: false };
  const a = Math.min(ARM_END, Math.max(ARM_START, angle));
  if (heldAngle !== null && Math.abs(a - heldAngle) <= (locked ? SNAP_LOCKED : SNAP)) return { angle: heldAngle, rest: false, locked: true };
  return { angle: a, rest: false, locked: false };
}

export type Release = "park" | "lift" | "lower" | "seek";

export function decideRelease(c: { rest: boolean; target: number | null; seconds: number | null; wasPlaying: boolean; departed: boolean }): Release {
  if (c.rest) return "park";
  if (c.target === null) return c.wasPlaying && !c.departed ? "lift" : "lower";
  if (c.seconds !== null && Math.abs(c.target - c.seconds) <= 0.5) return "lower";
  return "seek";
}
