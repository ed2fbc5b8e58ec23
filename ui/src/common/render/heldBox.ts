// A held box: an element kept at the size its content gives it while its inside
// lays out on its own (CSS size and layout containment). Without compositing,
// WebKit lays out the flex and grid boxes around a changed element again and
// repaints them whole, shadows and all; a seek row whose time and thumb move
// once a second repainted most of a room. Held, a change inside lays out and
// repaints only the box. The size is measured again whenever the box or one of
// its children changes size, so a new skin, font or width still shows as before.
import { useLayoutEffect, type RefObject } from "react";

const px = (text: string) => Number.parseFloat(text);

function release(style: CSSStyleDeclaration): void {
  style.removeProperty("contain");
  style.removeProperty("contain-intrinsic-size");
}

/**
 * The content-box width and height the element has with nothing held, or null when holding it does nothing:
 * not laid out, inline, or out of the flow (a change inside an absolutely placed box already stays inside it).
 */
function contentSize(element: HTMLElement): { width: number; height: number } | null {
  const cs = getComputedStyle(element);
  if (cs.display === "none" || cs.display === "contents" || cs.display === "inline") return null;
  if (cs.position === "absolute" || cs.position === "fixed") return null;
  let width = px(cs.width);
  let height = px(cs.height);
  if (cs.boxSizing === "border-box") {
    width -= px(cs.paddingLeft) + px(cs.paddingRight) + px(cs.borderLeftWidth) + px(cs.borderRightWidth);
    height -= px(cs.paddingTop) + px(cs.paddingBottom) + px(cs.borderTopWidth) + px(cs.borderBottomWidth);
  }
  return Number.isFinite(width) && Number.isFinite(height) && width >= 0 && height >= 0 ? { width, height } : null;
}

/**
 * Holds the element's height at its natural one. Only where its width comes from around it (a stretched or
 * filling box): held to a width of its own, a box in a shrinking row could no longer narrow, so one whose
 * width follows its content is left free. Returns the release.
 */
export function holdBox(element: HTMLElement): () => void {
  const style = element.style;
  const settle = () => {
    release(style);
    const natural = contentSize(element);
    if (!natural) return;
    style.setProperty("contain-intrinsic-size", `0px ${natural.height}px`);
    style.setProperty("contain", "size layout");
    const held = contentSize(element);
    if (!held || Math.abs(held.width - natural.width) > 0.01 || Math.abs(held.height - natural.height) > 0.01) release(style);
  };
  settle();
  if (typeof ResizeObserver !== "function") return () => release(style);
  const observer = new ResizeObserver(settle);
  observer.observe(element);
  for (const child of element.children) observer.observe(child);
  return () => {
    observer.disconnect();
    release(style);
  };
}

/** Holds the element of `ref` (see `holdBox`); a change of `shape` (children shown or hidden) measures it again. */
export function useHeldBox(ref: RefObject<HTMLElement | null>, shape: unknown = null): void {
  useLayoutEffect(() => {
    const element = ref.current;
    return element ? holdBox(element) : undefined;
  }, [ref, shape]);
}
