// The player-transition check: the full-screen player opens and is closed
// after a delay; once it has gone the workspace must look as it did.
export const CHECKING_TEXT = "Checking player transition…";
export const INTERRUPTED_TEXT = "Check interrupted manually.";
export const SETTLE_MS = 400;

const LEFTOVERS = "[data-fullscreen-player], [data-entry-veil], [data-exit-cover]";

export interface CheckRun {
  delayMs: number;
  width: number;
  height: number;
  /** The player's stage when the interruption fired; null while it has not. */
  stage: string | null;
}

export function startRun(delayMs: number, win: Pick<Window, "innerWidth" | "innerHeight"> = window): CheckRun {
  return { delayMs, width: win.innerWidth, height: win.innerHeight, stage: null };
}

/** The report once the player has closed and settled. */
export function runReport(run: CheckRun, region: HTMLElement | null, doc: Document = document,
  win: Pick<Window, "innerWidth" | "innerHeight"> = window): string {
  if (run.stage === null) return INTERRUPTED_TEXT;
  const restored = doc.querySelector(LEFTOVERS) === null
    && region !== null && region.closest("[inert]") === null
    && win.innerWidth === run.width && win.innerHeight === run.height;
  return `${run.delayMs} ms · ${run.stage} · ${restored ? "Workspace restored" : "Check window size and controls"}`;
}
