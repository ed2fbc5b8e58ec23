// An edition drawing pictured once onto a canvas. Under a moving drawing (the
// sidebar strip's bubbles) every step repaints what lies beneath it, and the
// drawing's gradients, clouds and paths, clipped round and faded as a layer,
// cost far more than a copy of their pixels.
import { deviceRatio, escapeXml, htmlPicture, loadPicture, onScaleChange, paintPicture, type PictureLoader } from "../scenery";

/** Set on the art's box while its picture is shown: the live drawing is then hidden, and the box's own fade and
 * rounded clip are in the picture. */
export const STILL_ART_ATTRIBUTE = "data-still-art";

/** What the box brings to the picture around its drawing. */
const BOX_PROPERTIES = ["border-radius", "overflow", "opacity"] as const;

/** An attribute written with custom properties. */
const VARIABLE = /var\(/;

/**
 * The markup of `svg` standing alone: attributes written with custom properties carry the values the page
 * computed for them (a picture sees none of the page's properties), and it is sized to its own box.
 */
export function standalone(svg: SVGSVGElement, w: number, h: number): string {
  const copy = svg.cloneNode(true) as SVGSVGElement;
  const live = [svg, ...svg.querySelectorAll("*")];
  const copies = [copy, ...copy.querySelectorAll("*")];
  live.forEach((el, k) => {
    for (const { name, value } of [...el.attributes]) {
      if (VARIABLE.test(value)) copies[k].setAttribute(name, getComputedStyle(el).getPropertyValue(name));
    }
  });
  copy.removeAttribute("class");
  copy.setAttribute("width", String(w));
  copy.setAttribute("height", String(h));
  copy.setAttribute("style", "display:block");
  return new XMLSerializer().serializeToString(copy);
}

/**
 * The SVG of the art's w × h box at (x, y) inside a pw × ph picture, with the box's own clip and fade; the box
 * keeps the fraction of a pixel it sits at, so its edges fall on the same pixels as when painted live.
 */
export function artPicture(box: CSSStyleDeclaration, art: string, x: number, y: number, w: number, h: number,
  pw: number, ph: number): string {
  const style = ["position:absolute", "margin:0", "padding:0", `left:${x}px`, `top:${y}px`, `width:${w}px`, `height:${h}px`,
    ...BOX_PROPERTIES.map((p) => `${p}:${box.getPropertyValue(p)}`).filter((d) => !d.endsWith(":"))];
  return htmlPicture(pw, ph, "position:relative;margin:0;padding:0", `<div style="${escapeXml(style.join(";"))}">${art}</div>`);
}

/**
 * Keeps the drawing of `box` (its one SVG child) pictured on `canvas`, a child of the box, again at each new
 * size; the live drawing shows until the picture is ready and while the box is not shown.
 */
export function stillArt(box: HTMLElement, canvas: HTMLCanvasElement, load: PictureLoader = loadPicture): () => void {
  let generation = 0;
  let last = "";
  const refresh = () => {
    generation += 1;
    const mine = generation;
    const svg = box.querySelector<SVGSVGElement>(":scope > svg");
    // The box's look is read with the picture off.
    box.removeAttribute(STILL_ART_ATTRIBUTE);
    const rect = box.getBoundingClientRect();
    if (!svg || !(rect.width > 0 && rect.height > 0)) {
      last = "";
      return;
    }
    const ratio = deviceRatio();
    // The picture starts and ends on whole device pixels.
    const left = Math.floor(rect.left * ratio) / ratio;
    const top = Math.floor(rect.top * ratio) / ratio;
    const w = Math.ceil(rect.right * ratio) / ratio - left;
    const h = Math.ceil(rect.bottom * ratio) / ratio - top;
    const picture = artPicture(getComputedStyle(box), standalone(svg, rect.width, rect.height),
      rect.left - left, rect.top - top, rect.width, rect.height, w, h);
    const key = `${picture} ${ratio}`;
    if (key === last) {
      box.setAttribute(STILL_ART_ATTRIBUTE, "");
      return;
    }
    last = "";
    load(`data:image/svg+xml;charset=utf-8,${encodeURIComponent(picture)}`).then((image) => {
      if (mine !== generation) return;
      Object.assign(canvas.style, { left: `${left - rect.left}px`, top: `${top - rect.top}px`, width: `${w}px`, height: `${h}px` });
      if (paintPicture(canvas, image, w, h, ratio)) {
        last = key;
        box.setAttribute(STILL_ART_ATTRIBUTE, "");
      }
    }, () => undefined);
  };
  const sizes = typeof ResizeObserver !== "undefined" ? new ResizeObserver(refresh) : null;
  sizes?.observe(box);
  // Its fraction of a pixel follows the place of the box above it.
  if (box.parentElement) sizes?.observe(box.parentElement);
  // The drawing may arrive later (its code is loaded the first time it is shown) or be drawn anew.
  const drawings = typeof MutationObserver !== "undefined" ? new MutationObserver(refresh) : null;
  drawings?.observe(box, { childList: true, subtree: true });
  const unscale = onScaleChange(refresh);
  refresh();
  return () => {
    generation += 1;
    sizes?.disconnect();
    drawings?.disconnect();
    unscale();
    box.removeAttribute(STILL_ART_ATTRIBUTE);
  };
}
