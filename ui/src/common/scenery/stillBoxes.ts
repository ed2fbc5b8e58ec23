// Still boxes: a host's own background and shadows, and those of boxes inside
// it, pictured once onto a canvas at the bottom of the host's stacking context.
// Without compositing, every repaint inside the host (a disc's turning film,
// say) paints each of those gradients and blurred shadows again under its dirty
// rectangle; the canvas is one copy of pixels. The picture is the same CSS
// drawn by the same engine (boxes in an SVG image), set on whole device pixels
// with each box at its own fraction of a pixel.
import { LAYER_PROPERTIES, deviceRatio, escapeXml, htmlPicture, loadPicture, paintPicture, type PictureLoader } from "./stillBackground";

/** Set on the host and each pictured box while the picture shows: their backgrounds, shadows and borders are then off. */
export const STILL_BOXES_ATTRIBUTE = "data-still-boxes";

/** What a box paints under its content, copied from its computed style: its border too, painted with its
 * background as one (round a rounded corner the engine keeps the background from bleeding past the border). */
const BOX_PROPERTIES = [
  ...LAYER_PROPERTIES, "box-shadow", "border-top-left-radius", "border-top-right-radius", "border-bottom-right-radius",
  "border-bottom-left-radius",
  ...["top", "right", "bottom", "left"].flatMap((side) => ["width", "style", "color"].map((p) => `border-${side}-${p}`)),
] as const;

export interface StillBox {
  /** The box's border box, in CSS px from the picture's corner. */
  left: number;
  top: number;
  width: number;
  height: number;
  style: CSSStyleDeclaration;
  /** Pictured without its rounded corners (a host's own clip rounds the picture). */
  square?: boolean;
}

/** How far outer shadows reach past a box: offset, blur and spread of the farthest. */
export function shadowReach(boxShadow: string): number {
  if (!boxShadow || boxShadow === "none") return 0;
  let reach = 0;
  // Colours are written out before the lengths (rgb(...) or a name), so only lengths end in "px".
  for (const shadow of boxShadow.split(/,(?![^(]*\))/)) {
    if (/\binset\b/.test(shadow)) continue;
    const [x = 0, y = 0, blur = 0, spread = 0] = [...shadow.matchAll(/(-?\d*\.?\d+)px/g)].map((m) => parseFloat(m[1]));
    reach = Math.max(reach, Math.max(Math.abs(x), Math.abs(y)) + Math.abs(blur) + Math.max(0, spread));
  }
  return reach;
}

/** The SVG of `boxes` (in painting order) in a w × h picture. */
export function boxesPicture(boxes: readonly StillBox[], w: number, h: number): string {
  const inner = boxes.map((b) => {
    const style = ["position:absolute", "margin:0", "padding:0", "border:0", "box-sizing:border-box",
      `left:${b.left}px`, `top:${b.top}px`, `width:${b.width}px`, `height:${b.height}px`,
      ...BOX_PROPERTIES.filter((p) => !(b.square && p.endsWith("-radius")))
        .map((p) => `${p}:${b.style.getPropertyValue(p)}`).filter((d) => !d.endsWith(":"))];
    return `<div style="${escapeXml(style.join(";"))}"></div>`;
  });
  return htmlPicture(w, h, `position:relative;margin:0;width:${w}px;height:${h}px`, inner.join(""));
}

export interface StillBoxesHandle {
  refresh(): void;
  /** While held the boxes paint live (their host turns, say); releasing pictures them again. */
  hold(held: boolean): void;
  dispose(): void;
}

/** How long to wait before looking again at a host that is turned or scaled (an entrance, a turn by hand). */
const MOVING_RETRY_MS = 400;

/**
 * Keeps `host` and `parts` (boxes inside it without borders, in painting order) pictured on `canvas`, a child of
 * the host; the host must be positioned and an isolated stacking context. The live boxes show until the picture
 * is ready, while held and while the host is turned or scaled.
 */
export function stillBoxes(host: HTMLElement, canvas: HTMLCanvasElement, parts: readonly HTMLElement[],
  options: { rootAttributes?: string[]; load?: PictureLoader } = {}): StillBoxesHandle {
  const load = options.load ?? loadPicture;
  const all = [host, ...parts];
  let generation = 0;
  let last = "";
  let held = false;
  let pending = false;
  let disposed = false;
  let retry: ReturnType<typeof setTimeout> | undefined;

  const live = () => {
    generation += 1;
    last = "";
    pending = false;
    for (const el of all) el.removeAttribute(STILL_BOXES_ATTRIBUTE);
  };

  const refresh = () => {
    clearTimeout(retry);
    retry = undefined;
    if (disposed) return;
    if (held) return live();
    const shown = host.hasAttribute(STILL_BOXES_ATTRIBUTE);
    // The boxes' own look is read with the picture off (before anything is painted again).
    for (const el of all) el.removeAttribute(STILL_BOXES_ATTRIBUTE);
    const rects = all.map((el) => el.getBoundingClientRect());
    const corner = rects[0];
    if (!(host.offsetWidth > 0 && host.offsetHeight > 0)) {
      last = "";
      return;
    }
    // A turned or scaled host would be pictured askew: it is looked at again once it has settled.
    if (Math.abs(corner.width - host.offsetWidth) > 1 || Math.abs(corner.height - host.offsetHeight) > 1) {
      live();
      retry = setTimeout(refresh, MOVING_RETRY_MS);
      return;
    }
    const styles = all.map((el) => getComputedStyle(el));
    const margin = Math.ceil(Math.max(...styles.map((s) => shadowReach(s.boxShadow)))) + 1;
    // The picture starts on a whole pixel; every box keeps its fraction of a pixel inside it.
    const left = Math.floor(corner.left) - margin;
    const top = Math.floor(corner.top) - margin;
    const w = Math.ceil(Math.max(...rects.map((r) => r.right))) + margin - left;
    const h = Math.ceil(Math.max(...rects.map((r) => r.bottom))) + margin - top;
    // A host clipping what overflows it rounds the picture, a child, with that clip: rounded again, its
    // antialiased rim would be laid twice.
    const clips = [styles[0].overflowX, styles[0].overflowY].some((v) => v && v !== "visible");
    const boxes = rects.map((r, i) => ({ left: r.left - left, top: r.top - top, width: r.width, height: r.height, style: styles[i],
      square: i === 0 && clips }));
    const svg = boxesPicture(boxes, w, h);
    const ratio = deviceRatio();
    const key = `${svg} ${ratio}`;
    // The same picture at the same place: keep the one shown or on its way.
    if (key === last && (shown || pending)) {
      if (shown) for (const el of all) el.setAttribute(STILL_BOXES_ATTRIBUTE, "");
      return;
    }
    generation += 1;
    const mine = generation;
    last = key;
    pending = true;
    load(`data:image/svg+xml;charset=utf-8,${encodeURIComponent(svg)}`).then((picture) => {
      if (mine !== generation || disposed) return;
      pending = false;
      Object.assign(canvas.style, { left: `${left - corner.left}px`, top: `${top - corner.top}px`, width: `${w}px`, height: `${h}px` });
      if (paintPicture(canvas, picture, w, h, ratio)) for (const el of all) el.setAttribute(STILL_BOXES_ATTRIBUTE, "");
    }, () => {
      if (mine !== generation) return;
      pending = false;
      last = "";
    });
  };

  const sizes = typeof ResizeObserver !== "undefined" ? new ResizeObserver(() => refresh()) : null;
  for (const el of all) sizes?.observe(el);
  // The host's place in its parent follows the parent's size too.
  if (host.parentElement) sizes?.observe(host.parentElement);
  const attributes = options.rootAttributes?.length && typeof MutationObserver !== "undefined" ? new MutationObserver(() => refresh()) : null;
  attributes?.observe(document.documentElement, { attributes: true, attributeFilter: options.rootAttributes });

  return {
    refresh,
    hold(next: boolean) {
      if (next === held) return;
      held = next;
      refresh();
    },
    dispose() {
      disposed = true;
      clearTimeout(retry);
      sizes?.disconnect();
      attributes?.disconnect();
      live();
    },
  };
}
