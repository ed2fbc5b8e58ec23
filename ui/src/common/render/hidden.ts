// Whether the page's window is out of sight: the document is hidden, or the
// shell has said the main window is hidden (the workspace marks the root).
// Nothing animated paints or asks for frames then.
export const WINDOW_HIDDEN_ATTRIBUTE = "data-window-hidden";
export const WINDOW_RESTORED_EVENT = "plinkard:main-restored";

export function windowHidden(doc: Document = document): boolean {
  return doc.visibilityState === "hidden" || doc.documentElement.hasAttribute(WINDOW_HIDDEN_ATTRIBUTE);
}

/** Calls back when the window may have come back into sight. */
export function onWindowShown(callback: () => void, doc: Document = document): () => void {
  doc.addEventListener("visibilitychange", callback);
  doc.addEventListener(WINDOW_RESTORED_EVENT, callback);
  return () => {
    doc.removeEventListener("visibilitychange", callback);
    doc.removeEventListener(WINDOW_RESTORED_EVENT, callback);
  };
}
