// Places the notice stack near its corner without covering a control: tries
// smaller sizes and nearby free spots before giving up and keeping the corner.
import { useEffect, type RefObject } from "react";

export interface Box { left: number; top: number; right: number; bottom: number }
export const SIZES = ["regular", "compact", "summary", "buttons"] as const;
export type NoticeSize = (typeof SIZES)[number];
export type Corner = "bottom-right" | "bottom-left" | "top-right";

const overlaps = (a: Box, b: Box) => a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
const pad = (b: Box, p: number): Box => ({ left: b.left - p, top: b.top - p, right: b.right + p, bottom: b.bottom + p });

export function naturalPosition(corner: Corner, w: number, h: number, area: Box): { x: number; y: number } {
  return {
    x: corner === "bottom-left" ? area.left : area.right - w,
    y: corner === "top-right" ? area.top : area.bottom - h,
  };
}

/** The free spot nearest to the natural position, or null. */
export function searchSpot(w: number, h: number, natural: { x: number; y: number }, obstacles: readonly Box[],
  area: Box): { x: number; y: number } | null {
  const fits = (x: number) => x >= area.left && x + w <= area.right;
  const xs = new Set<number>([Math.min(Math.max(natural.x, area.left), area.right - w), area.left, area.right - w]);
  for (const o of obstacles) {
    if (fits(o.left - w)) xs.add(o.left - w);
    if (fits(o.right)) xs.add(o.right);
  }
  const sorted = [...obstacles].sort((a, b) => a.top - b.top);
  let best: { x: number; y: number; d: number } | null = null;
  for (const x of xs) {
    if (!fits(x)) continue;
    const column = sorted.filter((o) => o.left < x + w && x < o.right);
    const starts = new Set<number>([area.top, Math.min(Math.max(natural.y, area.top), area.bottom - h), ...column.map((o) => o.bottom)]);
    for (const start of starts) {
      let y = start;
      for (const o of column) {
        if (overlaps({ left: x, top: y, right: x + w, bottom: y + h }, o)) y = o.bottom;
      }
      if (y < area.top || y + h > area.bottom) continue;
      const d = (x - natural.x) ** 2 + (y - natural.y) ** 2;
      if (!best || d < best.d) best = { x, y, d };
    }
  }
  return best ? { x: best.x, y: best.y } : null;
}

export interface Placement { size: NoticeSize; x: number; y: number }

/**
 * Tries each size; the first that avoids every obstacle wins, else the first
 * spot that avoids the hard ones (down to "compact"); null keeps the corner.
 */
export function placeNotices(corner: Corner, measure: (size: NoticeSize) => { w: number; h: number },
  hard: readonly Box[], soft: readonly Box[], area: Box): Placement | null {
  let fallback: Placement | null = null;
  for (const [index, size] of SIZES.entries()) {
    const { w, h } = measure(size);
    const natural = naturalPosition(corner, w, h, area);
    const all = searchSpot(w, h, natural, [...hard, ...soft], area);
    if (all) return { size, ...all };
    if (!fallback && index <= 1) {
      const spot = searchSpot(w, h, natural, hard, area);
      if (spot) fallback = { size, ...spot };
    }
  }
  return fallback;
}

const HARD = "button, input, select, textarea, summary, a[href], [role='button'], [role='slider'], [role='switch'], "
  + "[contenteditable]:not([contenteditable='false']), [draggable='true'], [tabindex], [data-drag-region], .playback-timeline";
const SOFT = "canvas, img, .home-credits, .brand, .track, .topbar, .fullscreen-brand, h1, h2, h3, h4";

function boxes(selector: string, region: HTMLElement, padding: number, win: Window, width: number, height: number): Box[] {
  const limit = width * height * 0.6;
  const out: Box[] = [];
  for (const el of win.document.querySelectorAll<HTMLElement>(selector)) {
    if (region.contains(el) || el.classList.contains("workspace-region")) continue;
    const r = el.getBoundingClientRect();
    if (r.width <= 0 || r.height <= 0 || r.width * r.height >= limit) continue;
    if (r.bottom <= 0 || r.right <= 0 || r.top >= height || r.left >= width) continue;
    if (win.getComputedStyle(el).visibility === "hidden") continue;
    out.push(pad({ left: r.left, top: r.top, right: r.right, bottom: r.bottom }, padding));
  }
  return out;
}

/** Places the region now; writes data-size, --notice-x, --notice-y and data-positioned. */
export function placeRegion(region: HTMLElement, win: Window = window): void {
  const corner = (["bottom-right", "bottom-left", "top-right"] as const)
    .find((c) => region.classList.contains(`toast-${c}`)) ?? "bottom-right";
  // The reserved scrollbar gutter covers fixed content: keep out of it.
  const root = win.document.documentElement;
  const inner = root.getBoundingClientRect().right;
  const width = Math.min(root.clientWidth || win.innerWidth, inner > 0 ? inner : Infinity);
  const height = root.clientHeight || win.innerHeight;
  const area: Box = { left: 8, top: 8, right: width - 8, bottom: height - 8 };
  const hard = boxes(HARD, region, 6, win, width, height);
  const soft = boxes(SOFT, region, 2, win, width, height);
  const measure = (size: NoticeSize) => {
    region.setAttribute("data-size", size);
    const r = region.getBoundingClientRect();
    return { w: r.width, h: r.height };
  };
  const placed = placeNotices(corner, measure, hard, soft, area);
  if (!placed) {
    region.setAttribute("data-size", "regular");
    region.removeAttribute("data-positioned");
    region.style.removeProperty("--notice-x");
    region.style.removeProperty("--notice-y");
    return;
  }
  region.setAttribute("data-size", placed.size);
  region.setAttribute("data-positioned", "true");
  region.style.setProperty("--notice-x", `${Math.round(placed.x)}px`);
  region.style.setProperty("--notice-y", `${Math.round(placed.y)}px`);
}

/** Re-places the region on the next frame after anything that can move it. */
export function usePlacement(ref: RefObject<HTMLElement | null>, active: boolean): void {
  useEffect(() => {
    const region = ref.current;
    if (!region || !active) return undefined;
    let frame: number | null = null;
    let lastSize = { w: -1, h: -1 };
    const schedule = () => {
      if (frame !== null) return;
      frame = requestAnimationFrame(() => {
        frame = null;
        placeRegion(region);
      });
    };
    schedule();
    window.addEventListener("resize", schedule);
    document.addEventListener("visibilitychange", schedule);
    // The pointer coming onto or leaving an obstacle (a hover can reveal or move one).
    let overObstacle: Element | null = null;
    const onPointer = (e: Event) => {
      const target = e.target instanceof Element && !region.contains(e.target) ? e.target.closest(`${HARD}, ${SOFT}`) : null;
      if (target === overObstacle) return;
      overObstacle = target;
      schedule();
    };
    window.addEventListener("pointermove", onPointer, { passive: true });
    document.addEventListener("pointerleave", onPointer);
    const mutations = typeof MutationObserver === "function" ? new MutationObserver((records) => {
      if (records.some((r) => !region.contains(r.target))) schedule();
    }) : null;
    mutations?.observe(document.body, { subtree: true, childList: true, attributes: true, attributeFilter: ["inert", "hidden", "class"] });
    const resize = typeof ResizeObserver === "function" ? new ResizeObserver(() => {
      const r = region.getBoundingClientRect();
      if (Math.abs(r.width - lastSize.w) > 1 || Math.abs(r.height - lastSize.h) > 1) {
        lastSize = { w: r.width, h: r.height };
        schedule();
      }
    }) : null;
    resize?.observe(region);
    return () => {
      if (frame !== null) cancelAnimationFrame(frame);
      window.removeEventListener("resize", schedule);
      document.removeEventListener("visibilitychange", schedule);
      window.removeEventListener("pointermove", onPointer);
      document.removeEventListener("pointerleave", onPointer);
      mutations?.disconnect();
      resize?.disconnect();
    };
  }, [ref, active]);
}
