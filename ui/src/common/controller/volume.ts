// The volume sender: paces a dragged slider's values and keeps at most one
// request in flight, always sending the newest value next.
import { errorText } from "./checks";
import type { ControllerAction } from "./types";
import type { TrackedWork } from "./work";

export const VOLUME_PACE_MS = 40;

export interface VolumeSender {
  push(value: number, notify?: boolean): void;
  dispose(): void;
}

export function createVolumeSender(
  dispatch: (action: ControllerAction) => Promise<void>,
  work: TrackedWork,
  onError: (text: string) => void,
  now: () => number = () => Date.now(),
): VolumeSender {
  let pending: { value: number; notify: boolean } | null = null;
  let timer: ReturnType<typeof setTimeout> | null = null;
  let sending = false;
  let lastSent = -Infinity;
  let end: (() => void) | null = null;
  let disposed = false;

  const settle = () => {
    if (!pending && !sending && !timer && end) {
      end();
      end = null;
    }
  };

  // A drag's first value waits the pace; values that queued behind a send
  // go out once the pace since that send has passed.
  const schedule = (afterSend: boolean) => {
    if (timer || sending || !pending) return;
    if (pending.notify) {
      send();
      return;
    }
    const wait = afterSend ? Math.max(0, lastSent + VOLUME_PACE_MS - now()) : VOLUME_PACE_MS;
    timer = setTimeout(() => {
      timer = null;
      send();
    }, wait);
  };

  const send = () => {
    if (!pending || sending) return settle();
    const { value, notify } = pending;
    pending = null;
    sending = true;
    lastSent = now();
    dispatch({ type: "volume", value, notify }).then(
      () => {
        sending = false;
        if (disposed) return settle();
        schedule(true);
        settle();
      },
      (error) => {
        sending = false;
        pending = null;
        if (!disposed) onError(errorText(error));
        settle();
      },
    );
  };

  return {
    push(value, notify = false) {
      if (disposed || typeof value !== "number" || !Number.isFinite(value)) return;
      const percent = Math.min(100, Math.max(0, Math.round(value)));
      end ??= work.begin();
      pending = { value: percent, notify };
      if (notify) {
        if (timer) clearTimeout(timer);
        timer = null;
        if (!sending) send();
        return;
      }
      schedule(false);
    },
    dispose() {
      disposed = true;
      if (timer) clearTimeout(timer);
      timer = null;
      pending = null;
      settle();
    },
  };
}
