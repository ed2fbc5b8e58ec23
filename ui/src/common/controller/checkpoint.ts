// The main window may save a checkpoint only while the controller is idle.
import { watchOnce } from "./listeners";
import type { ControllerStore } from "./types";
import type { TrackedWork } from "./work";

export function canCheckpoint(store: ControllerStore, work: TrackedWork): boolean {
  return store.mode === "live" && (store.checkpointReady?.() ?? false) && !work.busy();
}

/** Calls `invalidate` once, at the first change after which a checkpoint is no longer allowed. */
export function watchCheckpoint(store: ControllerStore, work: TrackedWork, invalidate: () => void): () => void {
  return watchOnce(
    (fire) => {
      const check = () => {
        if (!canCheckpoint(store, work)) fire();
      };
      return [store.subscribe(check), work.onWorkStart(check)];
    },
    () => {
      try {
        invalidate();
      } catch {
        console.error("Controller checkpoint invalidation failed.");
      }
    },
  );
}
