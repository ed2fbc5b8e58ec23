import { useEffect, useState } from "react";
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

/** Whether the window is out of sight, following the shell's mark and the document's visibility. */
export function useWindowHidden(): boolean {
  const [hidden, setHidden] = useState(() => typeof document !== "undefined" && windowHidden());
  useEffect(() => {
    const update = () => setHidden(windowHidden());
    const observer = new MutationObserver(update);
    observer.observe(document.documentElement, { attributes: true, attributeFilter: [WINDOW_HIDDEN_ATTRIBUTE] });
    document.addEventListener("visibilitychange", update);
    update();
    return () => {
      observer.disconnect();
      document.removeEventListener("visibilitychange", update);
    };
  }, []);
  return hidden;
}
