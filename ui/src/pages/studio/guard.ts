// What the workspace keeps of Visualizer Studio on every page (the page
// itself loads on first use): the active look written before a checkpoint,
// an open draft holding the window, and the studio's notice-line texts.
import { useEffect, useSyncExternalStore } from "react";
import { activePreset } from "../../common/presets";
import { useWorkspace } from "../workspace/context";
import { studioSession } from "./session";

/**
 * Mounted by the workspace on every page: the active look is written before a
 * checkpoint, and an open draft (a name of the user's own, a frozen preview)
 * keeps the window from being retired, as does a library save that failed.
 */
export function StudioGuard() {
  const { registerFlush, blockCheckpoint } = useWorkspace();
  useEffect(() => registerFlush(() => activePreset().flush()), [registerFlush]);
  // A library the device refused is only in this window: keep the window too.
  const open = useSyncExternalStore(studioSession.subscribe,
    () => studioSession.draftOpen() || studioSession.get().libraryMessage !== "");
  useEffect(() => (open ? blockCheckpoint() : undefined), [open, blockCheckpoint]);
  return null;
}

/** The studio's texts for the workspace's notice line: the library first, then the active look. */
export function useStudioNotice(): string {
  // Only the texts matter here: typing or a slider drag in the studio must not redraw the whole workspace.
  const library = useSyncExternalStore(studioSession.subscribe, () => studioSession.get().libraryMessage);
  const store = activePreset();
  const held = useSyncExternalStore(store.subscribe, store.message);
  return library || held;
}
