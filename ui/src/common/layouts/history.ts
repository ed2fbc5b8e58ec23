// Undo history: each change records the state before it; continuous edits
// with the same key within 600 ms are one step.

export const HISTORY_LIMIT = 50;
export const MERGE_MS = 600;

export interface History<T> {
  past: T[];
  future: T[];
  /** The key of the last recorded change, empty when it may not be joined. */
  key: string;
  time: number;
}

export const emptyHistory = <T>(): History<T> => ({ past: [], future: [], key: "", time: 0 });

/** Records a change from `before` to `after`; an unchanged state is not recorded. */
export function record<T>(h: History<T>, before: T, after: T, same: (a: T, b: T) => boolean,
  key = "", now = Date.now()): History<T> {
  if (same(before, after)) return h;
  if (key !== "" && key === h.key && now - h.time <= MERGE_MS && h.past.length > 0) {
    return { ...h, future: [], time: now };
  }
  const past = [...h.past, before].slice(-HISTORY_LIMIT);
  return { past, future: [], key, time: now };
}

export function undo<T>(h: History<T>, current: T): { history: History<T>; state: T } | null {
  if (h.past.length === 0) return null;
  const state = h.past[h.past.length - 1];
  return { history: { past: h.past.slice(0, -1), future: [current, ...h.future], key: "", time: 0 }, state };
}

export function redo<T>(h: History<T>, current: T): { history: History<T>; state: T } | null {
  if (h.future.length === 0) return null;
  const [state, ...future] = h.future;
  return { history: { past: [...h.past, current].slice(-HISTORY_LIMIT), future, key: "", time: 0 }, state };
}
