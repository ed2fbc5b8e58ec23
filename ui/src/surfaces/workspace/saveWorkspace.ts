// Whether the workspace may be saved as a checkpoint right now, and where it
// stands: only a quiet page in a settled state is worth restoring later.
import { watchOnce } from "../../common/controller/listeners";
import { MAX_SCROLL, type SavedWorkspace } from "./checkpoint";
import type { Page } from "../../pages/workspace/pages";

const SAVABLE: ReadonlySet<Page> = new Set(["home", "hotkeys", "volume"]);

/** Anything in the document that means the user is in the middle of something. */
export const UNSETTLED_SELECTORS = [
  ".app[inert]",
  "[role='dialog']",
  "dialog[open]",
  ".farewell",
  ".launch-intro",
  "[aria-modal='true']",
  "[role='alertdialog']",
  "[data-view-failed]",
  "[aria-busy='true']",
  ".workspace [aria-haspopup][aria-expanded='true']",
  "[data-hotkey-listening='true']",
  ".home-error",
  "[data-deck-extra='open']",
  "[data-sky-mode='compose']",
  ".workspace [data-dragging='true']",
  ".workspace [data-resizing='true']",
].join(", ");

export interface SaveInput {
  page: Page;
  region: HTMLElement | null;
  pointerHeld: boolean;
  checkpointReady: boolean;
  choicesReadable: boolean;
  anyHeld: boolean;
  tutorialUnsaved: boolean;
  /** The page's own reasons: full-screen player, home full screen, editor expanded, transition check, draft, session-only data. */
  blocked: boolean;
  preferencesConfirmed: boolean;
  miniConfirmed: boolean;
  /** Writes the active visualizer preset; false when it could not. */
  flush(): boolean;
}

function focusBlocks(doc: Document): boolean {
  const active = doc.activeElement as HTMLElement | null;
  if (!active || active === doc.body) return false;
  if (active.matches("input, textarea, select, [contenteditable]:not([contenteditable='false'])")) return true;
  if (active.isContentEditable) return true;
  return active.matches("[aria-haspopup][aria-pressed='true']");
}

export function documentUnsettled(doc: Document): boolean {
  const root = doc.documentElement;
  if (root.hasAttribute("data-ui-transition") || root.hasAttribute("data-route-transition")) return true;
  return doc.querySelector(UNSETTLED_SELECTORS) !== null || focusBlocks(doc);
}

export function saveWorkspace(input: SaveInput, doc: Document = document): SavedWorkspace | null {
  if (input.pointerHeld || !input.checkpointReady || !input.choicesReadable || input.anyHeld || input.tutorialUnsaved) return null;
  if (!SAVABLE.has(input.page) || input.blocked || !input.preferencesConfirmed || !input.miniConfirmed) return null;
  const region = input.region;
  if (!region || !region.isConnected || region.closest("[inert]")) return null;
  if (documentUnsettled(doc)) return null;
  const scrollTop = region.scrollTop;
  if (!Number.isFinite(scrollTop) || scrollTop < 0 || scrollTop > MAX_SCROLL) return null;
  if (!input.flush()) return null;
  return { page: input.page, scrollTop };
}

/** Pointers held down in the window, by id; forgotten on window focus. */
export function pointerTracker(win: Window = window): { held(): boolean; dispose(): void } {
  const down = new Set<number>();
  const press = (e: PointerEvent) => void down.add(e.pointerId);
  const lift = (e: PointerEvent) => void down.delete(e.pointerId);
  const forget = () => down.clear();
  win.addEventListener("pointerdown", press, true);
  win.addEventListener("pointerup", lift, true);
  win.addEventListener("pointercancel", lift, true);
  win.addEventListener("focus", forget);
  return {
    held: () => down.size > 0,
    dispose() {
      win.removeEventListener("pointerdown", press, true);
      win.removeEventListener("pointerup", lift, true);
      win.removeEventListener("pointercancel", lift, true);
      win.removeEventListener("focus", forget);
    },
  };
}

/** Fires once at the first pointer press, key press or input in the window; returns the remover. */
export function activityWatcher(fired: () => void, extra: ((fire: () => void) => () => void)[] = [],
  win: Window = window): () => void {
  return watchOnce((fire) => [
    ...(["pointerdown", "keydown", "input"] as const).map((type) => {
      win.addEventListener(type, fire, true);
      return () => win.removeEventListener(type, fire, true);
    }),
    ...extra.map((add) => add(fire)),
  ], fired);
}
