// The cassette deck's tape counter and marks.
import { formatTime } from "../../../common/timeline";

export const NOT_AVAILABLE = "–:––";
export const MAX_MARKS = 3;
const MARK_GAP = 0.5;

/** Whole seconds since the zero ("−" before), or the seconds left; a reading of zero is never signed. */
export function counterText(available: boolean, mode: "count" | "left", position: number, zero: number, duration: number): string {
  if (!available) return NOT_AVAILABLE;
  const reading = mode === "left" ? Math.max(0, Math.trunc(duration - position)) : Math.trunc(position - zero);
  return reading < 0 ? `−${formatTime(-reading)}` : formatTime(reading);
}

export const canMark = (marks: readonly number[], position: number) =>
  marks.length < MAX_MARKS && marks.every((m) => Math.abs(m - position) >= MARK_GAP);

export const addMark = (marks: readonly number[], position: number): number[] =>
  canMark(marks, position) ? [...marks, position] : [...marks];
