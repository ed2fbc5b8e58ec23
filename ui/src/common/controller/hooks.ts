import { useCallback, useSyncExternalStore } from "react";
import { onWindowShown, WINDOW_HIDDEN_ATTRIBUTE, windowHidden } from "../render/hidden";
import type { ControllerState, ControllerStore } from "./types";

/**
 * Calls `listener` on every change of the store while the window is in sight;
 * changes made while it is hidden (the position ticks on while playing) are told
 * once, when it comes back, so a hidden page does not render them.
 */
export function subscribeWhileShown(store: ControllerStore, listener: () => void, doc: Document = document): () => void {
  let held = false;
  const stop = store.subscribe(() => {
    if (windowHidden(doc)) held = true;
    else listener();
  });
  const shown = () => {
    if (!held || windowHidden(doc)) return;
    held = false;
    listener();
  };
  const stopShown = onWindowShown(shown, doc);
  // The shell's mark may go without the restored event (a page that never saw itself hidden).
  const marks = typeof MutationObserver === "undefined" ? null : new MutationObserver(shown);
  marks?.observe(doc.documentElement, { attributes: true, attributeFilter: [WINDOW_HIDDEN_ATTRIBUTE] });
  return () => {
    stop();
    stopShown();
    marks?.disconnect();
  };
}

export function useControllerState(store: ControllerStore): ControllerState {
  const subscribe = useCallback((listener: () => void) => subscribeWhileShown(store, listener), [store]);
  const snapshot = useCallback(() => store.snapshot(), [store]);
  return useSyncExternalStore(subscribe, snapshot, snapshot);
}
