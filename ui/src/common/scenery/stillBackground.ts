// Still backgrounds: an element's CSS background pictured once onto a canvas
// under its content. Without compositing, every repaint inside the element (a
// meter's canvas frame, say) paints its background again under the dirty
// rectangle from the root up, and a stack of gradients costs milliseconds a
// frame; a canvas is a copy of pixels. The picture is the same CSS drawn by the
// same engine: a box with the element's computed background inside an SVG
// image, so no gradient is parsed or redrawn by hand.

/** Set on the host while its picture is shown (its value names the pseudo-elements pictured with it); the
 * host's own background and those pseudo-elements are then off. */
export const STILL_ATTRIBUTE = "data-still-background";

/** The computed background longhands that make up the picture. */
export const LAYER_PROPERTIES = [
  "background-image", "background-position", "background-size", "background-repeat", "background-origin",
  "background-clip", "background-color", "background-blend-mode",
] as const;

/** What a pseudo-element over the host brings to the picture besides its background. */
const OVERLAY_PROPERTIES = ["opacity", "mix-blend-mode"] as const;

type Property = (typeof LAYER_PROPERTIES)[number] | (typeof OVERLAY_PROPERTIES)[number];
export type Layers = Partial<Record<Property, string>>;

/** A pseudo-element's box over the host (CSS px from the host's corner) and what it paints. */
export interface Overlay {
  pseudo: string;
  left: number;
  top: number;
  width: number;
  height: number;
  layers: Layers;
}

export function layersOf(style: CSSStyleDeclaration, properties: readonly Property[] = LAYER_PROPERTIES): Layers {
  const layers: Layers = {};
  for (const p of properties) {
    const v = style.getPropertyValue(p);
    if (v) layers[p] = v;
  }
  return layers;
}

/** An SVG image shows no outside resource: only gradients and pictures inlined as data. */
const picturable = (image: string) => !/\b(?:image-set|element|cross-fade|paint)\(/i.test(image)
  && [...image.matchAll(/\burl\(\s*(["']?)([^"')\s]*)/gi)].every((m) => /^data:/i.test(m[2]));

const px = (v: string) => (/^-?\d+(?:\.\d+)?px$/.test(v) ? parseFloat(v) : NaN);

/**
 * The host's `pseudo` element as a still overlay, null when it paints nothing, or undefined when it cannot be
 * pictured and must stay live: it moves, is not a positioned box below the host's content, or shows something
 * an SVG image cannot.
 */
export function overlayOf(host: Element, pseudo: string, hostBox: { left: number; top: number }): Overlay | null | undefined {
  const s = getComputedStyle(host, pseudo);
  if (s.display === "none" || s.content === "none" || s.content === "normal") return null;
  if (s.visibility !== "visible" || !["absolute", "fixed"].includes(s.position) || !(parseInt(s.zIndex, 10) < 0)) return undefined;
  if ((s.animationName && s.animationName !== "none") || (s.transform && s.transform !== "none")) return undefined;
  // A filtered layer stays live: a blur is a passing state (a picture until its blurred copy is made) and the
  // dearest thing to picture.
  if (s.filter && s.filter !== "none") return undefined;
  const layers = layersOf(s, [...LAYER_PROPERTIES, ...OVERLAY_PROPERTIES]);
  if (!picturable(layers["background-image"] ?? "none")) return undefined;
  const [left, top, width, height] = [s.left, s.top, s.width, s.height].map(px);
  if (![left, top, width, height].every(Number.isFinite)) return undefined;
  // A fixed box is placed from the viewport.
  const fixed = s.position === "fixed";
  return { pseudo, left: fixed ? left - hostBox.left : left, top: fixed ? top - hostBox.top : top, width, height, layers };
}

export const escapeXml = (text: string) => text.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;").replace(/"/g, "&quot;");

const declarations = (layers: Layers) => Object.entries(layers).map(([p, v]) => `${p}:${v}`);

/**
 * The SVG of a w × h box painted with `layers` and then `overlays`, or null when there is nothing worth
 * picturing (a plain colour alone is a cheap fill) or the box shows something the picture could not.
 */
export function backgroundPicture(layers: Layers, w: number, h: number, overlays: readonly Overlay[] = []): string | null {
  const image = layers["background-image"] ?? "none";
  if ((image === "none" && overlays.length === 0) || !(w > 0 && h > 0)) return null;
  if (![image, ...overlays.map((o) => o.layers["background-image"] ?? "none")].every(picturable)) return null;
  const box = [`width:${w}px`, `height:${h}px`, "margin:0", "padding:0", "border:0", "position:relative", "overflow:hidden",
    ...declarations(layers)];
  const over = overlays.map((o) => {
    const style = ["position:absolute", `left:${o.left}px`, `top:${o.top}px`, `width:${o.width}px`, `height:${o.height}px`,
      "margin:0", "padding:0", "border:0", ...declarations(o.layers)];
    return `<div style="${escapeXml(style.join(";"))}"></div>`;
  });
  return htmlPicture(w, h, box.join(";"), over.join(""));
}

/** A w × h SVG picture of one HTML box styled `style` holding `inner`. */
export function htmlPicture(w: number, h: number, style: string, inner: string): string {
  return `<svg xmlns="http://www.w3.org/2000/svg" width="${w}" height="${h}" viewBox="0 0 ${w} ${h}">`
    + `<foreignObject x="0" y="0" width="${w}" height="${h}">`
    + `<div xmlns="http://www.w3.org/1999/xhtml" style="${escapeXml(style)}">${inner}</div>`
    + "</foreignObject></svg>";
}

/** Draws `picture` over the whole of `canvas`, sized for a w × h box at `ratio`; false without a 2D context. */
export function paintPicture(canvas: HTMLCanvasElement, picture: CanvasImageSource, w: number, h: number, ratio: number): boolean {
  canvas.width = Math.max(1, Math.round(w * ratio));
  canvas.height = Math.max(1, Math.round(h * ratio));
  const ctx = canvas.getContext("2d");
  if (!ctx) return false;
  ctx.drawImage(picture, 0, 0, canvas.width, canvas.height);
  return true;
}

/** The display's device pixels per CSS pixel, 1 where the engine reports none. */
export const deviceRatio = (): number => (window.devicePixelRatio > 0 ? window.devicePixelRatio : 1);

/** Calls `callback` after each change of the display scale; the returned function stops. */
export function onScaleChange(callback: () => void): () => void {
  // A resolution query only matches one scale, so it is asked anew after each change.
  let scale: MediaQueryList | null = null;
  const changed = () => {
    watch();
    callback();
  };
  const watch = () => {
    scale?.removeEventListener("change", changed);
    scale = typeof window.matchMedia === "function" ? window.matchMedia(`(resolution: ${deviceRatio()}dppx)`) : null;
    scale?.addEventListener("change", changed);
  };
  watch();
  return () => scale?.removeEventListener("change", changed);
}

export type PictureLoader = (url: string) => Promise<CanvasImageSource>;

export const loadPicture: PictureLoader = (url) => new Promise((resolve, reject) => {
  const img = new Image();
  img.onload = () => resolve(img);
  img.onerror = () => reject(new Error("the picture did not load"));
  img.src = url;
});

export interface StillBackgroundOptions {
  /** Attributes of the document element whose change may change the background (a skin, a lens). */
  rootAttributes?: string[];
  /** The host's pseudo-elements ("::before", "::after") to picture over its background where they can be: each
   * must be one of the host's lowest layers, under everything else below its content. */
  pseudo?: string[];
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
  let pictured = { w: 0, h: 0, ratio: 0 };
  let last: string | null = null;
  let pending = false;
  let settle: ReturnType<typeof setTimeout> | undefined;
  let disposed = false;

  const release = () => {
    generation += 1;
    pending = false;
    clearTimeout(settle);
    settle = undefined;
    host.removeAttribute(STILL_ATTRIBUTE);
  };

  const refresh = () => {
    if (disposed) return;
    const shown = host.getAttribute(STILL_ATTRIBUTE);
    // The host's own look is read with the picture off (before anything is painted again).
    host.removeAttribute(STILL_ATTRIBUTE);
    const w = host.clientWidth;
    const h = host.clientHeight;
    const ratio = deviceRatio();
    const corner = host.getBoundingClientRect();
    const overlays = (options.pseudo ?? []).map((p) => overlayOf(host, p, corner)).filter((o): o is Overlay => !!o);
    const folded = overlays.map((o) => o.pseudo.replace(/^:+/, "")).join(" ");
    const svg = backgroundPicture(layersOf(getComputedStyle(host)), w, h, overlays);
    // The same picture at the same size: keep the one shown or on its way.
    if (svg === last && w === pictured.w && h === pictured.h && ratio === pictured.ratio && (shown !== null || pending)) {
      if (shown !== null) host.setAttribute(STILL_ATTRIBUTE, shown);
      return;
    }
    release();
    const mine = generation;
    pictured = { w, h, ratio };
    last = svg;
    if (!svg) {
      // Nothing to picture: the bitmap goes.
      canvas.width = 0;
      canvas.height = 0;
      return;
    }
    pending = true;
    load(`data:image/svg+xml;charset=utf-8,${encodeURIComponent(svg)}`).then((picture) => {
      if (mine !== generation || disposed) return;
      pending = false;
      if (paintPicture(canvas, picture, w, h, ratio)) host.setAttribute(STILL_ATTRIBUTE, folded);
    }, () => {
      if (mine === generation) pending = false;
    });
  };

  // A new size shows the CSS background at once and is pictured once it holds.
  const resized = () => {
    if (disposed || (host.clientWidth === pictured.w && host.clientHeight === pictured.h && settle === undefined)) return;
    release();
    settle = setTimeout(refresh, settleMs);
  };
  const sizes = typeof ResizeObserver !== "undefined" ? new ResizeObserver(resized) : null;
  sizes?.observe(host);
  // A new display scale (the window moved to another screen, say) draws the picture again at the new density.
  const unscale = onScaleChange(refresh);
  const attributes = options.rootAttributes?.length && typeof MutationObserver !== "undefined"
    ? new MutationObserver(refresh) : null;
  attributes?.observe(document.documentElement, { attributes: true, attributeFilter: options.rootAttributes });
  // The host's classes and properties may change its look (a picture shown over the wall, say).
  const own = typeof MutationObserver !== "undefined" ? new MutationObserver(refresh) : null;
  own?.observe(host, { attributes: true, attributeFilter: ["class", "style"] });

  return {
    refresh,
    dispose() {
      release();
      disposed = true;
      sizes?.disconnect();
      unscale();
      attributes?.disconnect();
      own?.disconnect();
    },
  };
}
