// Whether the main window is shown: the shell's "main-visibility" events and
// status answers, the newest of them winning.
import type { Bridge } from "../../shell/bridge";
import { visibilitySynchroniser } from "../../common/media/visibility";
import { release } from "../../common/media/surface";

import { WINDOW_HIDDEN_ATTRIBUTE, WINDOW_RESTORED_EVENT } from "../../common/render/hidden";

export const RESTORED_EVENT = WINDOW_RESTORED_EVENT;
export const HIDDEN_ATTRIBUTE = WINDOW_HIDDEN_ATTRIBUTE;

export interface WindowVisibility {
  dispose(): void;
}

/** Follows the window's visibility; `apply` is told every value (it may repeat). */
export function followVisibility(bridge: Bridge, apply: (visible: boolean) => void,
  win: Window = window): WindowVisibility {
  let disposed = false;
  let visible = true;
  let unlisten: (() => void) | null = null;
  const doc = win.document;
  const set = (next: boolean) => {
    if (disposed) return;
    const wasHidden = !visible;
    visible = next;
    doc.documentElement.toggleAttribute(HIDDEN_ATTRIBUTE, !next);
    apply(next);
    if (next && wasHidden) doc.dispatchEvent(new Event(RESTORED_EVENT));
  };
  const sync = visibilitySynchroniser(set);
  const status = () => void sync.synchronize(() => bridge.invoke("surface_window", { action: "status" }), true);
  bridge.listen<unknown>("main-visibility", (payload) => {
    if (typeof payload === "boolean") sync.event(payload);
  }).then((stop) => {
    if (disposed) release(stop);
    else unlisten = stop;
  }, () => undefined).finally(() => {
    if (!disposed) status();
  });
  win.addEventListener("focus", status);
  return {
    dispose() {
      disposed = true;
      sync.dispose();
      win.removeEventListener("focus", status);
      release(unlisten);
      doc.documentElement.removeAttribute(HIDDEN_ATTRIBUTE);
    },
  };
}
