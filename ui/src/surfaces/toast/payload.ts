// The "desktop-toast" payload as the shell sends it. Nothing else is shown.
import { isRecord, validNotice } from "../../common/controller/checks";
import type { Notice } from "../../common/controller/types";

export interface ToastMotion {
  motion: boolean;
  motionMs: number;
  distance: number;
}

export interface ToastPayload {
  notice: Notice;
  /** Milliseconds since 1970 when the card starts to leave. */
  expires: number;
  preferences: ToastMotion;
}

/** The longest a payload may still have to run when it arrives. */
export const MAX_AHEAD_MS = 9000;

function validMotion(value: unknown): value is ToastMotion {
  if (!isRecord(value)) return false;
  const { motion, motionMs, distance } = value;
  return (
    typeof motion === "boolean" &&
    typeof motionMs === "number" && Number.isInteger(motionMs) && motionMs >= 100 && motionMs <= 600 &&
    typeof distance === "number" && Number.isFinite(distance) && distance >= 0 && distance <= 16
  );
}

/** True when `value` is a payload still to be shown at `now`. */
export function validToastPayload(value: unknown, now: number): value is ToastPayload {
  if (!isRecord(value)) return false;
  const { notice, expires, preferences } = value;
  return (
    validNotice(notice) &&
    typeof expires === "number" && Number.isSafeInteger(expires) && expires > now && expires - now <= MAX_AHEAD_MS &&
    validMotion(preferences)
  );
}

/** Only the fields the card uses, so nothing else of the message travels on. */
export function readToastPayload(value: ToastPayload): ToastPayload {
  const { id, key, title, detail, category, kind } = value.notice;
  const { motion, motionMs, distance } = value.preferences;
  return { notice: { id, key, title, detail, category, kind }, expires: value.expires, preferences: { motion, motionMs, distance } };
}
