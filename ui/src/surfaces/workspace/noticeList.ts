// Which in-app notices are on screen: admission by the user's choices,
// replacement by key, expiry on a clock that hovering or reading holds.
import type { Notice } from "../../common/controller/types";
import type { NotificationSettings } from "../../common/storage/experience";

export interface Entry { notice: Notice; expires: number; closing: boolean }

export const CORNER_LIMIT = 3;

export function admitted(notice: Notice, settings: NotificationSettings): boolean {
  return settings.enabled && (notice.key === "test" || settings.categories[notice.category] === true);
}

/** The list after a new notice arrives (the caller has checked admission). */
export function addNotice(list: readonly Entry[], notice: Notice, now: number, durationMs: number, studio: boolean): Entry[] {
  const entry: Entry = { notice, expires: now + durationMs, closing: false };
  const kept = list.filter((e) => e.notice.key !== notice.key && e.expires > now);
  if (studio) {
    const standing = kept.filter((e) => !e.closing && e.notice.kind === "error").at(-1);
    return standing && notice.kind !== "error" ? [standing] : [entry];
  }
  return [...kept, entry].slice(-CORNER_LIMIT);
}

/** Entering a studio keeps one notice: a standing error, else the newest. */
export function trimForStudio(list: readonly Entry[]): Entry[] {
  if (list.length <= 1) return list as Entry[];
  const open = list.filter((e) => !e.closing);
  const keep = open.filter((e) => e.notice.kind === "error").at(-1) ?? open.at(-1);
  return keep ? [keep] : [];
}

/** Marks the notices whose time has passed as closing. */
export function closeExpired(list: readonly Entry[], now: number): Entry[] {
  return list.some((e) => !e.closing && e.expires <= now)
    ? list.map((e) => (!e.closing && e.expires <= now ? { ...e, closing: true } : e))
    : (list as Entry[]);
}

export function nextExpiry(list: readonly Entry[]): number | null {
  const open = list.filter((e) => !e.closing).map((e) => e.expires);
  return open.length ? Math.min(...open) : null;
}

/** The newest open error, else the newest open notice, else the newest. */
export function primary(list: readonly Entry[]): Entry | null {
  const open = list.filter((e) => !e.closing);
  return open.filter((e) => e.notice.kind === "error").at(-1) ?? open.at(-1) ?? list.at(-1) ?? null;
}

/** A monotonic clock that stands still while anything holds it. */
export function holdClock(now: () => number = () => performance.now()) {
  let holds = 0;
  let heldAt = 0;
  let lost = 0;
  const listeners = new Set<() => void>();
  return {
    now: () => (holds > 0 ? heldAt : now()) - lost,
    held: () => holds > 0,
    hold(): () => void {
      holds += 1;
      if (holds === 1) {
        heldAt = now();
        for (const l of [...listeners]) l();
      }
      let done = false;
      return () => {
        if (done) return;
        done = true;
        holds -= 1;
        if (holds === 0) {
          lost += now() - heldAt;
          for (const l of [...listeners]) l();
        }
      };
    },
    /** Told when the clock starts or stops standing still. */
    onChange(listener: () => void) {
      listeners.add(listener);
      return () => void listeners.delete(listener);
    },
  };
}
export type HoldClock = ReturnType<typeof holdClock>;
