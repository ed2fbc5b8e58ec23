// The wall's ringed world pictured once: behind a meter's canvas every frame
// repaints the wall under it, and the world's gradient, glow and two rotated
// rings cost far more to paint than a copy of their pixels. The moon stays live.
import { deviceRatio, escapeXml, htmlPicture, loadPicture, paintPicture, type PictureLoader } from "../scenery";

/** Set on the planet while its picture is shown: its still parts are then not painted. */
export const STILL_PLANET_ATTRIBUTE = "data-still-planet";

/** What each still part paints, copied from its computed style. */
const PART_PROPERTIES = [
  "left", "top", "width", "height", "box-sizing", "border-top", "border-right", "border-bottom", "border-left",
  "border-radius", "background-image", "background-color", "box-shadow", "transform", "transform-origin", "opacity",
  "clip-path",
] as const;

/**
 * The SVG of the parts (in their order) with the planet's corner at (x, y) in a w × h picture; the parts keep
 * the fraction of a pixel the planet sits at, so their edges fall on the same pixels as when painted live.
 */
export function planetPicture(parts: readonly CSSStyleDeclaration[], x: number, y: number, w: number, h: number): string {
  const boxes = parts.map((s) => {
    const style = ["position:absolute", "margin:0", "padding:0",
      ...PART_PROPERTIES.map((p) => `${p}:${s.getPropertyValue(p)}`).filter((d) => !d.endsWith(":"))];
    return `<div style="${escapeXml(style.join(";"))}"></div>`;
  });
  return htmlPicture(w, h, `position:absolute;margin:0;left:${x}px;top:${y}px`, boxes.join(""));
}

/**
 * Keeps the planet's `parts` pictured on `canvas` (a child of the planet), again at each new size or sky;
 * the live parts show until the picture is ready and whenever the planet is not shown.
 */
export function stillPlanet(planet: HTMLElement, canvas: HTMLCanvasElement, parts: readonly HTMLElement[],
  load: PictureLoader = loadPicture): () => void {
  let generation = 0;
  let last = "";
  const refresh = () => {
    generation += 1;
    const mine = generation;
    const box = planet.getBoundingClientRect();
    const w0 = planet.clientWidth;
    if (getComputedStyle(planet).display === "none" || !(w0 > 0)) {
      planet.removeAttribute(STILL_PLANET_ATTRIBUTE);
      last = "";
      return;
    }
    // Room for the rings past the box and the world's glow; the picture starts on a whole pixel.
    const margin = Math.ceil(w0 / 8 + 48);
    const left = Math.floor(box.left) - margin;
    const top = Math.floor(box.top) - margin;
    const w = Math.ceil(box.right) + margin - left;
    const h = Math.ceil(box.bottom) + margin - top;
    const ratio = deviceRatio();
    const svg = planetPicture(parts.map((p) => getComputedStyle(p)), box.left - left, box.top - top, w, h);
    const key = `${svg} ${ratio}`;
    if (key === last && planet.hasAttribute(STILL_PLANET_ATTRIBUTE)) return;
    planet.removeAttribute(STILL_PLANET_ATTRIBUTE);
    last = key;
    load(`data:image/svg+xml;charset=utf-8,${encodeURIComponent(svg)}`).then((picture) => {
      if (mine !== generation) return;
      Object.assign(canvas.style, { left: `${left - box.left}px`, top: `${top - box.top}px`, width: `${w}px`, height: `${h}px` });
      if (paintPicture(canvas, picture, w, h, ratio)) planet.setAttribute(STILL_PLANET_ATTRIBUTE, "");
    }, () => undefined);
  };
  const sizes = typeof ResizeObserver !== "undefined" ? new ResizeObserver(refresh) : null;
  sizes?.observe(planet);
  // The planet's place follows the sky's height too, which leaves its own size alone.
  if (planet.parentElement) sizes?.observe(planet.parentElement);
  const skies = typeof MutationObserver !== "undefined" ? new MutationObserver(refresh) : null;
  skies?.observe(document.documentElement, { attributes: true, attributeFilter: ["data-sky"] });
  refresh();
  return () => {
    generation += 1;
    sizes?.disconnect();
    skies?.disconnect();
    planet.removeAttribute(STILL_PLANET_ATTRIBUTE);
  };
}
