// What the workspace keeps of Visualizer Studio on every page (the page
// itself loads on first use): the active look written before a checkpoint,
// an open draft holding the window, and the studio's notice-line texts.
import { useEffect } from "react";
import { activePreset, useActivePreset } from "../../common/presets";
import { useWorkspace } from "../workspace/context";
import { studioSession, useStudioSession } from "./session";

/**
 * Mounted by the workspace on every page: the active look is written before a
 * checkpoint, and an open draft (a name of the user's own, a frozen preview)
 * keeps the window from being retired, as does a library save that failed.
 */
export function StudioGuard() {
  const { registerFlush, blockCheckpoint } = useWorkspace();
  const session = useStudioSession();
  useEffect(() => registerFlush(() => activePreset().flush()), [registerFlush]);
  // A library the device refused is only in this window: keep the window too.
  const open = studioSession.draftOpen() || session.libraryMessage !== "";
  useEffect(() => (open ? blockCheckpoint() : undefined), [open, blockCheckpoint]);
  return null;
}

/** The studio's texts for the workspace's notice line: the library first, then the active look. */
export function useStudioNotice(): string {
  const session = useStudioSession();
  useActivePreset();
  return session.libraryMessage || activePreset().message();
}
