// Focus hand-off for a button that disappears when the mini player is turned off.
import { miniFeatureOn } from "../controller/surface";

const FOCUSABLE = "button:not(:disabled), a[href]";

export function focusHandOff(element: HTMLElement | null | undefined,
  miniOn: () => boolean = miniFeatureOn): (() => void) | undefined {
  if (!element) return undefined;
  return () => {
    const parent = element.parentElement;
    if (miniOn() || !parent || element.ownerDocument.activeElement !== element) return;
    const candidates = [...parent.querySelectorAll<HTMLElement>(FOCUSABLE)].filter((c) => c !== element);
    const after = candidates.find((c) => element.compareDocumentPosition(c) & Node.DOCUMENT_POSITION_FOLLOWING);
    const before = candidates.filter((c) => element.compareDocumentPosition(c) & Node.DOCUMENT_POSITION_PRECEDING).pop();
    (after ?? before)?.focus({ preventScroll: true });
  };
}
