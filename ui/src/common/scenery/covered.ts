// Decoration under opaque boxes. Without compositing, WebKit paints every
// repaint inside an opaque box (a meter's frame, say) from the bottom up, and
// the glyphs of a patterned wallpaper under it are drawn again though none of
// them shows there. Each part of the decoration that lies wholly inside an
// opaque cover is hidden: the picture stays the same.
import { followLayout, movingAround, shownBox, type Box } from "./wallHoles";

/** Set on each part hidden under a cover (the style sheet hides it). */
export const COVERED_ATTRIBUTE = "data-covered";

/** Whether a computed colour is fully opaque (WebKit and Chromium write opaque colours as rgb()). */
const opaque = (colour: string) => /^rgb\(/.test(colour);

/** Whether `el` paints an opaque box over what lies under it now: an opaque background, shown, not fading. */
export function coversUnder(el: HTMLElement): boolean {
  const s = getComputedStyle(el);
  return opaque(s.backgroundColor) && s.visibility === "visible" && s.opacity === "1" && (!s.filter || s.filter === "none")
    && (!s.mixBlendMode || s.mixBlendMode === "normal");
}

const inside = (b: Box, c: Box) => b.left >= c.left && b.top >= c.top && b.right <= c.right && b.bottom <= c.bottom;

/**
 * The parts (by index) whose box, grown by `reach` px on every side for what their ink may spill, lies wholly
 * inside one of the cover boxes.
 */
export function coveredParts(parts: readonly Box[], covers: readonly Box[], reach: number): boolean[] {
  return parts.map((p) => {
    const b = { left: p.left - reach, top: p.top - reach, right: p.right + reach, bottom: p.bottom + reach };
    return covers.some((c) => inside(b, c));
  });
}

/**
 * Keeps each of `host`'s children marked while it lies under one of the opaque `covers` (asked again at every
 * measure), following sizes, layout and the covers coming and going. A cover inside something that animates
 * (a section fading in) hides nothing until it ends. The answer stops and unmarks them all.
 */
export function holdCovered(host: HTMLElement, covers: () => readonly HTMLElement[], reach: number): () => void {
  let raf = 0;
  let stopped = false;
  const measure = () => {
    raf = 0;
    const animations = document.getAnimations?.() ?? [];
    const boxes: Box[] = [];
    for (const el of covers()) {
      if (!movingAround(el, animations, schedule) && coversUnder(el)) boxes.push(shownBox(el));
    }
    const parts = [...host.children] as HTMLElement[];
    const hidden = coveredParts(parts.map((p) => p.getBoundingClientRect()), boxes, reach);
    parts.forEach((p, i) => p.toggleAttribute(COVERED_ATTRIBUTE, hidden[i]));
  };
  function schedule() { if (!raf && !stopped) raf = requestAnimationFrame(measure); }
  const sizes = typeof ResizeObserver !== "undefined" ? new ResizeObserver(schedule) : null;
  const watch = () => {
    sizes?.disconnect();
    sizes?.observe(host);
    for (const el of covers()) sizes?.observe(el);
    schedule();
  };
  // Sections added, removed or moved bring other covers.
  const layout = typeof MutationObserver !== "undefined" ? new MutationObserver(watch) : null;
  const root = host.parentElement ?? host;
  layout?.observe(root, { childList: true, subtree: true });
  const unfollow = followLayout(root, ["animationstart", "transitionstart", "transitionend"], schedule);
  watch();
  return () => {
    stopped = true;
    sizes?.disconnect();
    layout?.disconnect();
    unfollow();
    if (raf) cancelAnimationFrame(raf);
    for (const p of host.children) p.removeAttribute(COVERED_ATTRIBUTE);
  };
}
