// The record's spin steps as pictures. Without compositing, every step of the spin repaints the record from
// scratch: grooves, glare, the turned cover and their clips, several milliseconds a step. The same record is
// pictured once per step (by the same engine: its own markup and style rules inside an SVG image), at the
// device-pixel offset it has on the page, and a step is then one copy of pixels onto a canvas over it.
import { layersOf, loadPicture, type PictureLoader } from "../../../common/scenery";
import { SPIN_STEPS } from "./spin";
import { changedArea, changedBetween, unite, type Area } from "./stepChanges";

/** A box in CSS px from the viewport's corner. */
export interface Box { left: number; top: number; width: number; height: number }

/**
 * The device pixels a box covers, as CSS px: the canvas laid there is copied 1:1, and the picture is drawn with
 * the record at its fraction of a pixel from that corner, as the page paints it.
 */
export function pixelBox(box: Box, ratio: number): Box {
  const r = ratio > 0 ? ratio : 1;
  const x0 = Math.floor(box.left * r + 1e-6);
  const y0 = Math.floor(box.top * r + 1e-6);
  const x1 = Math.ceil((box.left + box.width) * r - 1e-6);
  const y1 = Math.ceil((box.top + box.height) * r - 1e-6);
  return { left: x0 / r, top: y0 / r, width: Math.max(1, x1 - x0) / r, height: Math.max(1, y1 - y0) / r };
}

/** A CSS `translate` value ("none", or lengths in px and % of the box) in px. */
export function translation(value: string, w: number, h: number): { x: number; y: number } | null {
  const v = value.trim();
  if (v === "" || v === "none") return { x: 0, y: 0 };
  const parts = v.split(/\s+/);
  if (parts.length > 3) return null;
  const length = (part: string | undefined, of: number) => {
    if (part === undefined) return 0;
    const m = /^(-?[\d.]+(?:e-?\d+)?)(px|%)$/.exec(part);
    if (!m) return part === "0" ? 0 : NaN;
    return m[2] === "%" ? (parseFloat(m[1]) / 100) * of : parseFloat(m[1]);
  };
  const x = length(parts[0], w);
  const y = length(parts[1], h);
  // A move in depth would change the picture's perspective: not pictured.
  if (parts[2] !== undefined && length(parts[2], 0) !== 0) return null;
  return Number.isFinite(x) && Number.isFinite(y) ? { x, y } : null;
}

const escapeXml = (text: string) => text.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;").replace(/"/g, "&quot;");

/**
 * The SVG of `markup` (XHTML of the record's hand grip box, its own style rules in `css`) inside a box laid as
 * its holder is on the page (untranslated box `holder`, then its CSS `translate`), all inside a `size` box.
 */
export function recordPicture(markup: string, css: string, holder: Box, translate: string, size: Box): string {
  // A translated holder is placed as the page places it (whole device pixels, then the translation).
  const place = `position:absolute;margin:0;padding:0;left:${holder.left}px;top:${holder.top}px;`
    + `width:${holder.width}px;height:${holder.height}px;translate:${translate}`;
  return `<svg xmlns="http://www.w3.org/2000/svg" width="${size.width}" height="${size.height}" viewBox="0 0 ${size.width} ${size.height}">`
    + `<foreignObject x="0" y="0" width="${size.width}" height="${size.height}">`
    + `<div xmlns="http://www.w3.org/1999/xhtml" style="position:relative;margin:0;width:${size.width}px;height:${size.height}px;overflow:hidden">`
    + `<style>${escapeXml(css)}</style>`
    + `<div style="${escapeXml(place)}">${markup}</div>`
    + "</div></foreignObject></svg>";
}

/** What a box paints under its content, as declarations: its background, and its corners with its shadows. */
export function paintedBox(style: CSSStyleDeclaration): { background: string; edge: string } {
  const corners = ["border-top-left-radius", "border-top-right-radius", "border-bottom-right-radius", "border-bottom-left-radius"];
  const list = (pairs: [string, string][]) => pairs.filter(([, v]) => v).map(([p, v]) => `${p}:${v}`).join(";");
  return {
    background: list(Object.entries(layersOf(style))),
    edge: list([...corners, "box-shadow"].map((p) => [p, style.getPropertyValue(p)])),
  };
}

/** A box of the still picture under the record: where it lies (CSS px, untranslated), its translation and paint. */
export interface StillPart { box: Box; translate: string; paint: { background: string; edge: string } }

/**
 * The SVG of what lies under the record and never moves: the deck (`deck`, placed from the picture's corner)
 * and the platter on it (`platter`, placed from the deck's corner and clipped by it as on the page), in a
 * `size` box.
 */
export function underPicture(deck: StillPart, platter: StillPart, size: Box): string {
  const place = (p: StillPart, paint: string) => `position:absolute;margin:0;padding:0;border:0;box-sizing:border-box;`
    + `left:${p.box.left}px;top:${p.box.top}px;width:${p.box.width}px;height:${p.box.height}px;translate:${p.translate};${paint}`;
  const fill = "position:absolute;inset:0;margin:0;padding:0;border:0;";
  // The deck's background is pictured square: the deck's own rounded clip cuts it on the page, once. Its corners'
  // shadows are cut there a second time, a few levels at the most.
  return `<svg xmlns="http://www.w3.org/2000/svg" width="${size.width}" height="${size.height}" viewBox="0 0 ${size.width} ${size.height}">`
    + `<foreignObject x="0" y="0" width="${size.width}" height="${size.height}">`
    + `<div xmlns="http://www.w3.org/1999/xhtml" style="position:relative;margin:0;width:${size.width}px;height:${size.height}px;overflow:hidden">`
    + `<div style="${escapeXml(place(deck, deck.paint.background))}">`
    + `<div style="${escapeXml(`${fill}overflow:hidden;${deck.paint.edge}`)}">`
    + `<div style="${escapeXml(place(platter, `${platter.paint.background};${platter.paint.edge}`))}"></div></div></div>`
    + "</div></foreignObject></svg>";
}

/**
 * The record in layers, bottom up, each drawn unturned: what looks the same at every angle (the vinyl with its
 * grooves, the label's paper and rim), the label's hole, and the glare, which turns with the record (drawn with
 * its angle moved on instead: a transform inside an SVG image is not drawn reliably). The cover goes between the
 * paper and the hole, drawn turned by the canvas as the page turns it.
 */
const STILL = ".record-rotor{animation:none!important;transform:none!important}";
export const BASE_LAYER = `${STILL}.record-label img{visibility:hidden!important}.record-label::after,.record-vinyl::after{display:none!important}`;
const BARE = ".record-vinyl{background:none!important;box-shadow:none!important}";
export const HOLE_LAYER = `${STILL}${BARE}.record-label{background:none!important;box-shadow:none!important}`
  + ".record-label img{visibility:hidden!important}.record-vinyl::after{display:none!important}";
export const glareLayer = (image: string) => `${STILL}${BARE}.record-label{visibility:hidden!important}`
  + `.record-vinyl::after{background:${image}!important}`;

/** Whether a background image value is one function (no layers beside it). */
function oneLayer(image: string): boolean {
  let depth = 0;
  for (let i = 0; i < image.length; i += 1) {
    if (image[i] === "(") depth += 1;
    else if (image[i] === ")" && (depth -= 1) === 0 && i !== image.length - 1) return false;
    else if (depth < 0) return false;
  }
  return depth === 0 && image.endsWith(")");
}

/** A conic gradient turned by `angle` degrees (its start moved on), or null for anything else. */
export function turnedConic(image: string, angle: number): string | null {
  const m = /^(repeating-)?conic-gradient\(\s*(from\s+(-?[\d.]+)deg\s*)?/i.exec(image.trim());
  if (!m || !oneLayer(image.trim())) return null;
  const from = (m[3] ? parseFloat(m[3]) : 0) + angle;
  const rest = image.trim().slice(m[0].length);
  // "from" and "at" share the first argument; colour stops follow a comma.
  const joint = m[2] ? "" : /^at\s/i.test(rest) ? " " : ", ";
  return `${m[1] ?? ""}conic-gradient(from ${from}deg${m[2] ? " " : joint}${rest}`;
}

/** The page's top-level style rules that draw the record (its hand grip box and everything inside it). */
export function recordRules(sheets: Iterable<CSSStyleSheet>, match: RegExp = /\.record-(?:hand|disc|rotor|vinyl|label)\b/): string {
  const rules: string[] = [];
  for (const sheet of sheets) {
    let list: CSSRuleList;
    try { list = sheet.cssRules; } catch { continue; }
    for (const rule of Array.from(list)) {
      // Only plain rules: the exchange's animations live in media rules and stay with the live record.
      if (rule instanceof CSSStyleRule && match.test(rule.selectorText)) rules.push(rule.cssText);
    }
  }
  return rules.join("\n");
}

/** The cover on the label: the loaded picture, fitted as `object-fit: cover` into the label's box. */
export interface Cover { image: CanvasImageSource & { naturalWidth: number; naturalHeight: number }; label: Box }

export interface StepSource {
  /** The record's markup (XHTML) and its rules, its holder's place in the picture and the picture's box (CSS px). */
  markup: string;
  css: string;
  holder: Box;
  translate: string;
  /** The record's centre (CSS px of the picture), which the cover turns about. */
  centre: { x: number; y: number };
  size: Box;
  ratio: number;
  /** The glare's background image (a conic gradient, or "none"). */
  glare: string;
  cover: Cover;
  /** What lies under the record (an SVG of `underPicture`) and its box (CSS px), pictured once beside the steps. */
  under?: { svg: string; size: Box };
}

/** Draws the cover turned by `angle` degrees about the record's centre `c` (all in CSS px of the picture). */
export function drawCover(ctx: CanvasRenderingContext2D, cover: Cover, c: { x: number; y: number }, angle: number, ratio: number) {
  const { label, image } = cover;
  const nw = image.naturalWidth;
  const nh = image.naturalHeight;
  if (!(nw > 0 && nh > 0)) return;
  const scale = Math.max(label.width / nw, label.height / nh);
  const w = nw * scale;
  const h = nh * scale;
  ctx.save();
  ctx.scale(ratio, ratio);
  ctx.translate(c.x, c.y);
  ctx.rotate((angle * Math.PI) / 180);
  ctx.translate(-c.x, -c.y);
  ctx.beginPath();
  ctx.ellipse(label.left + label.width / 2, label.top + label.height / 2, label.width / 2, label.height / 2, 0, 0, 2 * Math.PI);
  ctx.clip();
  ctx.drawImage(image, label.left + (label.width - w) / 2, label.top + (label.height - h) / 2, w, h);
  ctx.restore();
}

/** The device pixels the turned cover may cover at any angle: its label's box turned about the record's centre. */
export function coverArea(cover: Cover, c: { x: number; y: number }, ratio: number, w: number, h: number): Area {
  const { left, top, width, height } = cover.label;
  const reach = Math.hypot(left + width / 2 - c.x, top + height / 2 - c.y) + Math.max(width, height) / 2;
  // A pixel to spare for the clip's edge.
  return {
    x0: Math.max(0, Math.floor((c.x - reach) * ratio) - 1), y0: Math.max(0, Math.floor((c.y - reach) * ratio) - 1),
    x1: Math.min(w, Math.ceil((c.x + reach) * ratio) + 1), y1: Math.min(h, Math.ceil((c.y + reach) * ratio) + 1),
  };
}

/**
 * The 48 pictures of one record at one size, made one at a time between the page's own frames; `ready` once
 * all are. `dispose` drops them (a new size or cover makes a new set).
 */
export class StepPictures {
  readonly pictures: (HTMLCanvasElement | null)[] = Array.from({ length: SPIN_STEPS }, () => null);
  /** What differs between step k - 1 and step k (device pixels), once known; null draws every step whole. */
  changes: (Area | null)[] | null = null;
  /** The picture of what lies under the record, once made. */
  under: CanvasImageSource | null = null;
  ready = false;
  private disposed = false;
  /** The step a canvas was last drawn with. */
  private held: { canvas: HTMLCanvasElement; step: number } | null = null;

  constructor(private readonly source: StepSource, private readonly load: PictureLoader = loadPicture,
    private readonly pause: (cb: () => void) => void = (cb) => { setTimeout(cb, 0); }) {}

  private picture(css: string): Promise<CanvasImageSource> {
    const { markup, holder, translate, size } = this.source;
    const svg = recordPicture(markup, this.source.css + css, holder, translate, size);
    return this.load(`data:image/svg+xml;charset=utf-8,${encodeURIComponent(svg)}`);
  }

  /** Makes every step's picture; resolves whether all were made. */
  async make(): Promise<boolean> {
    const { centre, size, ratio, glare, cover } = this.source;
    const w = Math.round(size.width * ratio);
    const h = Math.round(size.height * ratio);
    const turned = (angle: number) => (glare === "none" ? null : turnedConic(glare, angle));
    if (glare !== "none" && turned(0) === null) return false;
    try {
      const under = this.source.under;
      if (under) this.under = await this.load(`data:image/svg+xml;charset=utf-8,${encodeURIComponent(under.svg)}`);
      const base = await this.picture(BASE_LAYER);
      const hole = await this.picture(HOLE_LAYER);
      // The base and the hole are the same at every step: a step differs from the last where the glare does, and
      // where the cover turns.
      const label = coverArea(cover, centre, ratio, w, h);
      const glares = new GlareChanges(w, h, glare !== "none");
      for (let k = 0; k < SPIN_STEPS; k += 1) {
        if (this.disposed) return false;
        const angle = (360 * k) / SPIN_STEPS;
        const image = turned(angle);
        const shine = image ? await this.picture(glareLayer(image)) : null;
        if (this.disposed) return false;
        const canvas = document.createElement("canvas");
        canvas.width = w;
        canvas.height = h;
        const ctx = canvas.getContext("2d");
        if (!ctx) return false;
        ctx.drawImage(base, 0, 0, w, h);
        drawCover(ctx, cover, centre, angle, ratio);
        ctx.drawImage(hole, 0, 0, w, h);
        if (shine) ctx.drawImage(shine, 0, 0, w, h);
        glares.add(shine);
        this.pictures[k] = canvas;
        // One picture at a time: the page's own frames go on meanwhile.
        await new Promise<void>((resolve) => this.pause(resolve));
      }
      const changes = glares.done();
      this.changes = changes && changes.map((c) => unite(c, label));
    } catch {
      return false;
    }
    this.ready = !this.disposed;
    return this.ready;
  }
  /** Shows step `step` (any whole number: taken round the turn) on `canvas`; whether it could. */
  show(canvas: HTMLCanvasElement, step: number): boolean {
    const k = ((step % SPIN_STEPS) + SPIN_STEPS) % SPIN_STEPS;
    const picture = this.ready ? this.pictures[k] : null;
    const ctx = picture ? canvas.getContext("2d") : null;
    if (!picture || !ctx) return false;
    const last = this.held?.canvas === canvas ? this.held.step : null;
    this.held = { canvas, step: k };
    if (canvas.width !== picture.width || canvas.height !== picture.height) {
      canvas.width = picture.width;
      canvas.height = picture.height;
    } else if (last !== null && this.changes) {
      // The canvas holds the last step: only what differs is drawn again (and repainted).
      const area = changedBetween(this.changes, last, k);
      if (area) {
        const { x0, y0 } = area;
        const [aw, ah] = [area.x1 - x0, area.y1 - y0];
        ctx.clearRect(x0, y0, aw, ah);
        ctx.drawImage(picture, x0, y0, aw, ah, x0, y0, aw, ah);
      }
      return true;
    } else {
      ctx.clearRect(0, 0, canvas.width, canvas.height);
    }
    ctx.drawImage(picture, 0, 0);
    return true;
  }

  /** Draws what lies under the record on `canvas`, whole device pixels of its box; whether it could. */
  showUnder(canvas: HTMLCanvasElement): boolean {
    const { under } = this.source;
    const ctx = this.ready && this.under && under ? canvas.getContext("2d") : null;
    if (!ctx || !under || !this.under) return false;
    canvas.width = Math.round(under.size.width * this.source.ratio);
    canvas.height = Math.round(under.size.height * this.source.ratio);
    ctx.drawImage(this.under, 0, 0, canvas.width, canvas.height);
    return true;
  }

  dispose(): void {
    this.disposed = true;
    this.ready = false;
    this.under = null;
    this.held = null;
    this.pictures.fill(null);
  }
}

/**
 * The glare of each step read back as it is made, and where each differs from the one before; none at all when the
 * engine will not read a picture back (null: every step is drawn whole).
 */
class GlareChanges {
  private readonly changes: (Area | null)[] = [];
  private first: Uint8ClampedArray | null = null;
  private last: Uint8ClampedArray | null = null;
  private failed = false;
  private readonly scratch: CanvasRenderingContext2D | null;

  constructor(private readonly w: number, private readonly h: number, glaring: boolean) {
    const canvas = glaring ? document.createElement("canvas") : null;
    if (canvas) {
      canvas.width = w;
      canvas.height = h;
    }
    this.scratch = canvas?.getContext("2d", { willReadFrequently: true }) ?? null;
    if (glaring && !this.scratch) this.failed = true;
  }

  add(shine: CanvasImageSource | null): void {
    if (this.failed) return;
    const { scratch, w, h } = this;
    if (!scratch || !shine) {
      this.changes.push(null);
      return;
    }
    try {
      scratch.clearRect(0, 0, w, h);
      scratch.drawImage(shine, 0, 0, w, h);
      const now = scratch.getImageData(0, 0, w, h).data;
      this.changes.push(this.last ? changedArea(this.last, now, w, h) : null);
      this.first ??= now;
      this.last = now;
    } catch {
      this.failed = true;
    }
  }

  /** Each step's change from the one before, round the turn. */
  done(): (Area | null)[] | null {
    if (this.failed || this.changes.length !== SPIN_STEPS) return null;
    if (this.first && this.last) this.changes[0] = changedArea(this.last, this.first, this.w, this.h);
    return this.changes;
  }
}
