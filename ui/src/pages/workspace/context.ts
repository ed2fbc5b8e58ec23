// What the workspace offers the pages it shows. The pages reach it through
// this module, never through the workspace itself, so imports run one way.
import { createContext, useContext } from "react";
import type { Layout } from "../../common/layouts";
import type { Page } from "./pages";

export interface WorkspaceApi {
  page: Page;
  live: boolean;
  visible: boolean;
  /** The open full-screen player covers the pages: their drawings may stop as when the window is hidden. */
  covered?: boolean;
  navigate(page: string): void;
  openPlayer(): void;
  /** Opens the full-screen player on a Visualizer Studio preview layout. */
  openPreview(layout: Layout): void;
  report(text: string): void;
  homeFullscreen: boolean;
  setHomeFullscreen(on: boolean): void;
  /** Whether the shell confirmed the notification settings now in force. */
  preferencesConfirmed: boolean;
  /** Keeps checkpoints from being saved (an open editor, a draft, session-only data) until released. */
  blockCheckpoint(): () => void;
  /** Writes pending page data before a checkpoint; answers false when it could not. */
  registerFlush(flush: () => boolean): () => void;
  /** The player-transition check: opens and closes the full-screen player after `delayMs`. */
  checkTransition(delayMs: number): void;
  /** The check's report ("Checking player transition…" while it runs); empty before any run. */
  transitionReport: string;
  /** Player Studio's editor fills the window: the sidebar and player bar step aside. */
  setEditorExpanded(on: boolean): void;
}

export const WorkspaceContext = createContext<WorkspaceApi | null>(null);

/** The workspace's operations for the pages. */
export function useWorkspace(): WorkspaceApi {
  const api = useContext(WorkspaceContext);
  if (!api) throw new Error("useWorkspace outside the workspace");
  return api;
}
