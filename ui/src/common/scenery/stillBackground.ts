// Still backgrounds: an element's CSS background pictured once onto a canvas
// under its content. Without compositing, every repaint inside the element (a
// meter's canvas frame, say) paints its background again under the dirty
// rectangle from the root up, and a stack of gradients costs milliseconds a
// frame; a canvas is a copy of pixels. The picture is the same CSS drawn by the
// same engine: a box with the element's computed background inside an SVG
// image, so no gradient is parsed or redrawn by hand.

/** Set on the host while its picture is shown; the host's own background is then off. */
export const STILL_ATTRIBUTE = "data-still-background";

/** The computed background longhands that make up the picture. */
export const LAYER_PROPERTIES = [
  "background-image", "background-position", "background-size", "background-repeat", "background-origin",
  "background-clip", "background-color", "background-blend-mode",
] as const;

export type Layers = Partial<Record<(typeof LAYER_PROPERTIES)[number], string>>;

export function layersOf(style: CSSStyleDeclaration): Layers {
  const layers: Layers = {};
  for (const p of LAYER_PROPERTIES) {
    const v = style.getPropertyValue(p);
    if (v) layers[p] = v;
  }
  return layers;
}

const escapeXml = (text: string) => text.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;").replace(/"/g, "&quot;");

/**
 * The SVG of a w × h box painted with `layers`, or null when there is nothing worth picturing: no image layer
 * (a plain colour is a cheap fill) or one the picture could not show (an SVG image loads no outside resource,
 * and a fixed layer moves with the viewport, not the box).
 */
export function backgroundPicture(layers: Layers, w: number, h: number): string | null {
  const image = layers["background-image"] ?? "none";
  if (image === "none" || /\burl\(|\bimage-set\(|\belement\(/i.test(image) || !(w > 0 && h > 0)) return null;
  const style = [`width:${w}px`, `height:${h}px`, "margin:0", "padding:0", "border:0"];
  for (const p of LAYER_PROPERTIES) if (layers[p]) style.push(`${p}:${layers[p]}`);
  return `<svg xmlns="http://www.w3.org/2000/svg" width="${w}" height="${h}" viewBox="0 0 ${w} ${h}">`
    + `<foreignObject x="0" y="0" width="${w}" height="${h}">`
    + `<div xmlns="http://www.w3.org/1999/xhtml" style="${escapeXml(style.join(";"))}"></div>`
    + "</foreignObject></svg>";
}

export type PictureLoader = (url: string) => Promise<CanvasImageSource>;

export const loadPicture: PictureLoader = (url) => new Promise((resolve, reject) => {
  const img = new Image();
  img.onload = () => resolve(img);
  img.onerror = () => reject(new Error("the background picture did not load"));
  img.src = url;
});

export interface StillBackgroundOptions {
  /** Attributes of the document element whose change may change the background (a skin, a lens). */
  rootAttributes?: string[];
  /** How long a size must hold before it is pictured again; meanwhile the CSS background shows. */
  settleMs?: number;
  load?: PictureLoader;
}

export interface StillBackgroundHandle {
  /** Pictures the host's background anew (the CSS background shows until the picture is ready). */
  refresh(): void;
  dispose(): void;
}

/**
 * Keeps the host's background pictured on `canvas`, a child laid over the host's padding box at the bottom of
 * its stacking context (the host must be positioned, an isolated stacking context, without a border).
 */
export function stillBackground(host: HTMLElement, canvas: HTMLCanvasElement, options: StillBackgroundOptions = {}): StillBackgroundHandle {
  const load = options.load ?? loadPicture;
  const settleMs = options.settleMs ?? 160;
  let generation = 0;
  let pictured = { w: 0, h: 0 };
  let last: string | null = null;
  let settle: ReturnType<typeof setTimeout> | undefined;
  let disposed = false;

  const release = () => {
    generation += 1;
    clearTimeout(settle);
    settle = undefined;
    host.removeAttribute(STILL_ATTRIBUTE);
  };

  const refresh = () => {
    if (disposed) return;
    const shown = host.hasAttribute(STILL_ATTRIBUTE);
    // The host's own background is read with the picture off (before anything is painted again).
    host.removeAttribute(STILL_ATTRIBUTE);
    const w = host.clientWidth;
    const h = host.clientHeight;
    const svg = backgroundPicture(layersOf(getComputedStyle(host)), w, h);
    if (shown && svg === last && w === pictured.w && h === pictured.h) {
      host.setAttribute(STILL_ATTRIBUTE, "");
      return;
    }
    release();
    const mine = generation;
    pictured = { w, h };
    last = svg;
    if (!svg) {
      // Nothing to picture: the bitmap goes.
      canvas.width = 0;
      canvas.height = 0;
      return;
    }
    load(`data:image/svg+xml;charset=utf-8,${encodeURIComponent(svg)}`).then((picture) => {
      if (mine !== generation || disposed) return;
      const ratio = window.devicePixelRatio > 0 ? window.devicePixelRatio : 1;
      canvas.width = Math.max(1, Math.round(w * ratio));
      canvas.height = Math.max(1, Math.round(h * ratio));
      const ctx = canvas.getContext("2d");
      if (!ctx) return;
      ctx.drawImage(picture, 0, 0, canvas.width, canvas.height);
      host.setAttribute(STILL_ATTRIBUTE, "");
    }, () => undefined);
  };

  // A new size shows the CSS background at once and is pictured once it holds.
  const resized = () => {
    if (disposed || (host.clientWidth === pictured.w && host.clientHeight === pictured.h && settle === undefined)) return;
    release();
    settle = setTimeout(refresh, settleMs);
  };
  const sizes = typeof ResizeObserver !== "undefined" ? new ResizeObserver(resized) : null;
  sizes?.observe(host);
  const attributes = options.rootAttributes?.length && typeof MutationObserver !== "undefined"
    ? new MutationObserver(refresh) : null;
  attributes?.observe(document.documentElement, { attributes: true, attributeFilter: options.rootAttributes });

  return {
    refresh,
    dispose() {
      release();
      disposed = true;
      sizes?.disconnect();
      attributes?.disconnect();
    },
  };
}
