// A host's CSS background pictured once and shown as its own background image.
// Where `stillBackground` lays the picture on a canvas over the padding box,
// this keeps the host's border, corners and clip as they are, for a host
// whose gradient runs under its border: every repaint inside it then copies
// pixels instead of drawing the gradient again under the dirty rectangle.
import { backgroundPicture, deviceRatio, layersOf, loadPicture, onScaleChange, paintPicture, type PictureLoader } from "./stillBackground";

/** Set on the host while its picture shows. */
export const OWN_BACKGROUND_ATTRIBUTE = "data-own-background";

export interface OwnBackgroundOptions {
  /** How long a size must hold before it is pictured again; meanwhile the CSS background shows. */
  settleMs?: number;
  load?: PictureLoader;
  /** A still bitmap's address (a PNG); the default draws the picture onto a canvas. */
  bitmap?: (picture: CanvasImageSource, w: number, h: number, ratio: number) => string | null;
}

const canvasBitmap = (picture: CanvasImageSource, w: number, h: number, ratio: number): string | null => {
  const canvas = document.createElement("canvas");
  return paintPicture(canvas, picture, w, h, ratio) ? canvas.toDataURL("image/png") : null;
};

/** The inline background that shows the bitmap `url` over a w × h border box, one bitmap pixel a device pixel. */
export const ownBackground = (url: string, w: number, h: number) =>
  `url("${url}") 0px 0px / ${w}px ${h}px no-repeat border-box border-box`;

/**
 * Keeps `host`'s background (an SVG-picturable one, over its border box) pictured as its own inline background
 * from the next settled size on; the answer stops and gives the CSS background back.
 */
export function keepOwnBackground(host: HTMLElement, options: OwnBackgroundOptions = {}): () => void {
  const load = options.load ?? loadPicture;
  const bitmap = options.bitmap ?? canvasBitmap;
  const settleMs = options.settleMs ?? 160;
  let generation = 0;
  let pictured = "";
  let settle: ReturnType<typeof setTimeout> | undefined;
  let stopped = false;

  const release = () => {
    generation += 1;
    pictured = "";
    clearTimeout(settle);
    settle = undefined;
    if (!host.hasAttribute(OWN_BACKGROUND_ATTRIBUTE)) return;
    host.removeAttribute(OWN_BACKGROUND_ATTRIBUTE);
    host.style.removeProperty("background");
  };

  const refresh = () => {
    if (stopped) return;
    release();
    const box = host.getBoundingClientRect();
    const ratio = deviceRatio();
    const svg = backgroundPicture(layersOf(getComputedStyle(host)), box.width, box.height);
    if (!svg) return;
    const mine = generation;
    pictured = `${box.width}x${box.height}@${ratio}`;
    load(`data:image/svg+xml;charset=utf-8,${encodeURIComponent(svg)}`).then((picture) => {
      if (mine !== generation || stopped) return;
      const url = bitmap(picture, box.width, box.height, ratio);
      if (!url) return;
      host.style.setProperty("background", ownBackground(url, box.width, box.height));
      host.setAttribute(OWN_BACKGROUND_ATTRIBUTE, "");
    }, () => undefined);
  };

  // A new size shows the CSS background at once and is pictured once it holds.
  const resized = () => {
    const box = host.getBoundingClientRect();
    if (stopped || (`${box.width}x${box.height}@${deviceRatio()}` === pictured && settle === undefined)) return;
    release();
    settle = setTimeout(refresh, settleMs);
  };
  const sizes = typeof ResizeObserver !== "undefined" ? new ResizeObserver(resized) : null;
  sizes?.observe(host);
  const unscale = onScaleChange(refresh);
  refresh();
  return () => {
    stopped = true;
    sizes?.disconnect();
    unscale();
    release();
  };
}
