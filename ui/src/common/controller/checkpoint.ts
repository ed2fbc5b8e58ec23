// The main window may save a checkpoint only while the controller is idle.
import type { ControllerStore } from "./types";
import type { TrackedWork } from "./work";

export function canCheckpoint(store: ControllerStore, work: TrackedWork): boolean {
  return store.mode === "live" && (store.checkpointReady?.() ?? false) && !work.busy();
}

/** Calls `invalidate` once, at the first change after which a checkpoint is no longer allowed. */
export function watchCheckpoint(store: ControllerStore, work: TrackedWork, invalidate: () => void): () => void {
  let active = true;
  const stops: (() => void)[] = [];
  const stop = () => {
    active = false;
    for (const s of stops.splice(0)) s();
  };
  const check = () => {
    if (!active || canCheckpoint(store, work)) return;
    stop();
    try {
      invalidate();
    } catch {
      console.error("Controller checkpoint invalidation failed.");
    }
  };
  stops.push(store.subscribe(check), work.onWorkStart(check));
  return stop;
}
