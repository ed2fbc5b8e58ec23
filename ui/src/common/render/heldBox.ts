// A held box: an element kept at the size its content gives it while its inside
// lays out on its own (CSS size and layout containment). Without compositing,
// WebKit lays out the flex and grid boxes around a changed element again and
// repaints them whole, shadows and all; a seek row whose time and thumb move
// once a second repainted most of a room. Held, a change inside lays out and
// repaints only the box. The size is measured again whenever the box or one of
// its children changes size, or its content lays out to another extent, so a
// new skin, font, width or text still shows as before.
import { useCallback, useInsertionEffect, useLayoutEffect, useState, type ReactNode, type RefObject } from "react";

const px = (text: string) => Number.parseFloat(text);
// Layout sizes come in 1/64 px: two that differ less than that are one.
const same = (a: number, b: number) => Math.abs(a - b) < 0.005;

interface Size { width: number; height: number }

function release(style: CSSStyleDeclaration): void {
  style.removeProperty("contain");
  style.removeProperty("contain-intrinsic-size");
}

function hold(style: CSSStyleDeclaration, width: number, height: number): void {
  style.setProperty("contain-intrinsic-size", `${width}px ${height}px`);
  style.setProperty("contain", "size layout");
}

/**
 * The width and height the element's style reports (border box or content box, as it is sized), with the padding
 * and border inside them, or null when holding it does nothing: not laid out, inline, or out of the flow (a change
 * inside an absolutely placed box already stays inside it).
 */
function usedSize(element: HTMLElement): (Size & { edgeX: number; edgeY: number }) | null {
  const cs = getComputedStyle(element);
  if (cs.display === "none" || cs.display === "contents" || cs.display === "inline") return null;
  if (cs.position === "absolute" || cs.position === "fixed") return null;
  const width = px(cs.width);
  const height = px(cs.height);
  const border = cs.boxSizing === "border-box";
  const edgeX = border ? px(cs.paddingLeft) + px(cs.paddingRight) + px(cs.borderLeftWidth) + px(cs.borderRightWidth) : 0;
  const edgeY = border ? px(cs.paddingTop) + px(cs.paddingBottom) + px(cs.borderTopWidth) + px(cs.borderBottomWidth) : 0;
  return Number.isFinite(width) && Number.isFinite(height) && width >= edgeX && height >= edgeY ? { width, height, edgeX, edgeY } : null;
}

/** The element's width with its width set to `value` (its own width is put back). */
function widthAs(element: HTMLElement, value: string): number {
  const style = element.style;
  const prior = style.getPropertyValue("width");
  const priority = style.getPropertyPriority("width");
  style.setProperty("width", value);
  const width = px(getComputedStyle(element).width);
  if (prior) style.setProperty("width", prior, priority);
  else style.removeProperty("width");
  return width;
}

/** The box around the element's content as laid out (its text and children), or null where it cannot be read. */
function contentExtent(element: HTMLElement): Size | null {
  if (typeof document.createRange !== "function") return null;
  const range = document.createRange();
  range.selectNodeContents(element);
  if (typeof range.getBoundingClientRect !== "function") return null;
  const box = range.getBoundingClientRect();
  return { width: box.width, height: box.height };
}

/**
 * Holds the element at its natural size. Where its width comes from around it (a stretched or filling box) only
 * its height is held. Where its width follows its content, the width is held too, but only when that content
 * cannot wrap (its narrowest and widest layouts are one): such a box has the same width in any space, while a
 * box that may wrap held to a width of its own could no longer narrow in a shrinking row, so it is left free.
 * A change of the content that lays it out to another extent (a longer text, another line) measures it again.
 * Returns the release.
 */
export function holdBox(element: HTMLElement): () => void {
  const style = element.style;
  // What the held size follows: the content's height, or its width and height; null while free.
  let held: "height" | "both" | null = null;
  let extent: Size | null = null;
  const settle = () => {
    release(style);
    held = null;
    extent = null;
    const natural = usedSize(element);
    if (!natural) return;
    held = heldAt(natural);
    extent = contentExtent(element);
  };
  const heldAt = (natural: NonNullable<ReturnType<typeof usedSize>>): typeof held => {
    if (fit(natural, false)) return "height";
    release(style);
    if (!same(widthAs(element, "min-content"), widthAs(element, "max-content"))) return null;
    if (fit(natural, true)) return "both";
    release(style);
    return null;
  };
  // Held at the content size the style gives; layout rounds sizes to its own units, so a size that comes out a
  // unit off is mended by that difference.
  const fit = (natural: NonNullable<ReturnType<typeof usedSize>>, width: boolean): boolean => {
    let w = width ? natural.width - natural.edgeX : 0;
    let h = natural.height - natural.edgeY;
    for (let tries = 0; tries < 3; tries++) {
      hold(style, Math.max(0, w), Math.max(0, h));
      const now = usedSize(element);
      if (!now) return false;
      const dw = natural.width - now.width;
      const dh = natural.height - now.height;
      if (!width && !same(dw, 0)) return false;
      if (same(dw, 0) && same(dh, 0)) return true;
      if (width) w += dw;
      h += dh;
    }
    return false;
  };
  settle();
  const resizes = typeof ResizeObserver === "function" ? new ResizeObserver(settle) : null;
  resizes?.observe(element);
  for (const child of element.children) resizes?.observe(child);
  // A text or a child that changes lays out inside the held box: measured again only when it takes another extent.
  const changes = typeof MutationObserver === "function" ? new MutationObserver((records) => {
    for (const r of records) {
      if (r.target !== element) continue;
      for (const node of r.addedNodes) if (node instanceof Element) resizes?.observe(node);
      for (const node of r.removedNodes) if (node instanceof Element) resizes?.unobserve(node);
    }
    const now = contentExtent(element);
    // Held at its height, the box's width does not follow its content.
    if (!now || !extent || !same(now.height, extent.height) || (held !== "height" && !same(now.width, extent.width))) settle();
  }) : null;
  changes?.observe(element, { subtree: true, childList: true, characterData: true });
  const fonts = typeof document !== "undefined" ? document.fonts : undefined;
  fonts?.addEventListener?.("loadingdone", settle);
  return () => {
    resizes?.disconnect();
    changes?.disconnect();
    fonts?.removeEventListener?.("loadingdone", settle);
    release(style);
  };
}

/**
 * Lays out the element of `ref` as soon as its component has changed it, before the changes of the components
 * after it: for a box that is a layout of its own (a held box, an SVG picture). WebKit lays out such a box on its
 * own only while it is the only one waiting: with two changed in one update it lays out the whole page, and every
 * grid and flex box on the way repaints whole. The box should be most of what the calling component renders.
 */
export function useLaidOutAlone(ref: RefObject<Element | null>): void {
  useInsertionEffect(() => void ref.current?.getBoundingClientRect());
}

/** Lays out a held box at once; one left free lays out with the page, and is left to it. */
function layOutHeld(element: HTMLElement | null): void {
  if (element?.style.getPropertyValue("contain")) element.getBoundingClientRect();
}

/**
 * Holds the element of `ref` (see `holdBox`) and lays it out alone (as `useLaidOutAlone`); a change of `shape`
 * (children shown or hidden) measures it again.
 */
export function useHeldBox(ref: RefObject<HTMLElement | null>, shape: unknown = null): void {
  useLayoutEffect(() => {
    const element = ref.current;
    return element ? holdBox(element) : undefined;
  }, [ref, shape]);
  useInsertionEffect(() => layOutHeld(ref.current));
}

/**
 * A held box inside a larger component: `children` renders the element with the given ref. Its own component,
 * it is laid out before the changes of whatever comes after it.
 */
export function HeldBox({ shape = null, children }: { shape?: unknown; children: (ref: (element: HTMLElement | null) => void) => ReactNode }) {
  const [element, setElement] = useState<HTMLElement | null>(null);
  const ref = useCallback((el: HTMLElement | null) => setElement(el), []);
  useLayoutEffect(() => (element ? holdBox(element) : undefined), [element, shape]);
  useInsertionEffect(() => layOutHeld(element));
  return children(ref);
}
