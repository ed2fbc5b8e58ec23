// Openings in a wall painted under the whole window. Without compositing,
// WebKit paints every repaint inside an opaque room (a meter's frame, say)
// from the bottom up, the fixed wall and all its layers first, though none of
// it shows there. A room that covers the wall says so, and the wall is clipped
// to leave out what the room hides: a repaint inside it finds nothing of the
// wall to paint. The openings are whole device pixels inside the room's opaque
// box, clear of its rounded corners, so the picture stays the same.

export interface Box { left: number; top: number; right: number; bottom: number }

interface Cover { el: HTMLElement }

const covers = new Set<Cover>();
const watchers = new Set<(withdrawn: boolean) => void>();
const told = (withdrawn: boolean) => { for (const w of watchers) w(withdrawn); };

/**
 * Declares `el` opaque over its border box but for its rounded corners, for as long as it stays: the walls under
 * it leave that box out. The answer withdraws it.
 */
export function coverWall(el: HTMLElement): () => void {
  const cover = { el };
  covers.add(cover);
  told(false);
  return () => {
    if (covers.delete(cover)) told(true);
  };
}

const radius = (s: CSSStyleDeclaration) => Math.max(0, ...[s.borderTopLeftRadius, s.borderTopRightRadius, s.borderBottomLeftRadius,
  s.borderBottomRightRadius].map((v) => parseFloat(v) || 0));

/** The part of `box` clear of rounded corners of `corner` px: its rows between them. */
export const clearOfCorners = (box: Box, corner: number): Box => ({ ...box, top: box.top + corner, bottom: box.bottom - corner });

export const meet = (a: Box, b: Box): Box => ({
  left: Math.max(a.left, b.left), top: Math.max(a.top, b.top), right: Math.min(a.right, b.right), bottom: Math.min(a.bottom, b.bottom),
});

/** The whole device pixels inside `box`; null when none is left. */
export function opening(box: Box, ratio: number): Box | null {
  const r = ratio > 0 ? ratio : 1;
  const hole = {
    left: Math.ceil(box.left * r) / r, right: Math.floor(box.right * r) / r,
    top: Math.ceil(box.top * r) / r, bottom: Math.floor(box.bottom * r) / r,
  };
  return hole.right > hole.left && hole.bottom > hole.top ? hole : null;
}

/**
 * What of `el` shows, in the viewport: its box less its corners' rows, within every ancestor that clips it (a
 * scroller's padding box, less its own corners' rows). Past a clipping edge lies something else.
 */
export function shownBox(el: HTMLElement): Box {
  const b = el.getBoundingClientRect();
  let box = clearOfCorners({ left: b.left, top: b.top, right: b.right, bottom: b.bottom }, radius(getComputedStyle(el)));
  for (let e = el.parentElement; e && e !== document.documentElement; e = e.parentElement) {
    const s = getComputedStyle(e);
    if (s.overflowX === "visible" && s.overflowY === "visible") continue;
    const a = e.getBoundingClientRect();
    const left = a.left + e.clientLeft;
    const top = a.top + e.clientTop;
    box = meet(box, clearOfCorners({ left, top, right: left + e.clientWidth, bottom: top + e.clientHeight }, radius(s)));
  }
  return box;
}

/** Each held wall's openings now, in the viewport. */
const openings = new WeakMap<HTMLElement, readonly Box[]>();

/** Whether `box` (in the viewport) lies wholly inside an opening the wall is clipped to now: nothing of it shows. */
export function underCover(wall: HTMLElement, box: Box): boolean {
  return (openings.get(wall) ?? []).some((h) => box.left >= h.left && box.top >= h.top && box.right <= h.right && box.bottom <= h.bottom);
}

const px = (v: number) => `${+v.toFixed(3)}px`;

/**
 * The clip path of a wall with `holes` cut out ("none" without any). Every edge runs along an axis, so the
 * engine clips with boxes: a repaint inside a hole is all clipped at once.
 */
export function wallClip(holes: readonly Box[]): string {
  if (holes.length === 0) return "none";
  const points = ["0 0", "100% 0", "100% 100%", "0 100%", "0 0"];
  for (const h of holes) {
    // Out along the left edge and the hole's top row, round the hole, and back the same way.
    const [l, t, r, b] = [px(h.left), px(h.top), px(h.right), px(h.bottom)];
    points.push(`0 ${t}`, `${l} ${t}`, `${l} ${b}`, `${r} ${b}`, `${r} ${t}`, `${l} ${t}`, `0 ${t}`, "0 0");
  }
  return `polygon(evenodd, ${points.join(", ")})`;
}

/**
 * Whether an animation among `animations` moves `el` or something around it (its pseudo-elements aside): while
 * one runs or is held, what lies under `el` shows. `then` runs again once each has ended.
 */
export function movingAround(el: Element, animations: readonly Animation[], then: () => void): boolean {
  const moving = animations.filter((a) => {
    const effect = a.effect as KeyframeEffect | null;
    return (a.playState === "running" || a.playState === "paused") && !effect?.pseudoElement && !!effect?.target
      && effect.target.contains(el);
  });
  for (const a of moving) a.finished.then(then, then);
  return moving.length > 0;
}

/** Runs `schedule` on window resizes and on `events` caught anywhere under `target`; the answer stops. */
export function followLayout(target: EventTarget, events: readonly string[], schedule: () => void): () => void {
  window.addEventListener("resize", schedule);
  for (const e of events) target.addEventListener(e, schedule, { capture: true, passive: true });
  return () => {
    window.removeEventListener("resize", schedule);
    for (const e of events) target.removeEventListener(e, schedule, { capture: true });
  };
}

/**
 * Keeps `wall` clipped clear of every cover, following their sizes and places (scrolls, resizes, layout above
 * them). The answer stops and unclips it.
 */
export function holdWallHoles(wall: HTMLElement): () => void {
  let raf = 0;
  let stopped = false;
  let shown = "none";
  const show = (clip: string, holes: readonly Box[] = []) => {
    openings.set(wall, holes);
    if (clip === shown) return;
    shown = clip;
    if (clip === "none") wall.style.removeProperty("clip-path");
    else wall.style.setProperty("clip-path", clip);
  };
  const measure = () => {
    raf = 0;
    const corner = wall.getBoundingClientRect();
    const ratio = window.devicePixelRatio;
    const holes: Box[] = [];
    const animations = document.getAnimations?.() ?? [];
    for (const { el } of covers) {
      // A room fading or sliding in (a page change) shows what lies under it: its opening waits for the end.
      if (movingAround(el, animations, schedule)) continue;
      const b = shownBox(el);
      const hole = opening({ left: b.left - corner.left, top: b.top - corner.top, right: b.right - corner.left,
        bottom: b.bottom - corner.top }, ratio);
      if (hole) holes.push(hole);
    }
    show(wallClip(holes), holes.map((h) => ({ left: h.left + corner.left, top: h.top + corner.top, right: h.right + corner.left,
      bottom: h.bottom + corner.top })));
  };
  function schedule() { if (!raf && !stopped) raf = requestAnimationFrame(measure); }
  // A cover moves when it or anything around it changes size; watching its ancestors catches layout above it.
  const sizes = typeof ResizeObserver !== "undefined" ? new ResizeObserver(schedule) : null;
  const watch = (withdrawn = false) => {
    // A room that goes takes its openings with it at once, before anything is painted without it.
    if (withdrawn) show("none");
    sizes?.disconnect();
    for (const { el } of covers) {
      for (let e: HTMLElement | null = el; e && e !== document.body; e = e.parentElement) sizes?.observe(e);
    }
    schedule();
  };
  watchers.add(watch);
  const unfollow = followLayout(document, ["scroll", "animationstart", "transitionstart"], schedule);
  watch();
  return () => {
    stopped = true;
    watchers.delete(watch);
    sizes?.disconnect();
    unfollow();
    if (raf) cancelAnimationFrame(raf);
    show("none");
  };
}
