// Bitmaps kept beside a meter canvas. WebKit's software canvas charges every
// gradient draw and every path by the rows it covers, while copying a bitmap
// of the canvas's size costs little: parts that rarely change are painted once
// and copied in each frame, and many shapes sharing one gradient are drawn
// solid into a mask that the gradient fills once. A layer that stays as it is
// is copied from a bitmap made of it: copying a canvas makes WebKit take a
// snapshot of its pixels on every draw.
import type { MeterContext, MeterFill } from "./tools";

export interface Matrix { a: number; b: number; c: number; d: number; e: number; f: number }

/** What a real 2D context adds to `MeterContext` for layers. */
export interface LayerContext extends MeterContext {
  canvas?: unknown;
  globalCompositeOperation?: string;
  getTransform?(): Matrix;
  setTransform?(a: number, b: number, c: number, d: number, e: number, f: number): void;
  clip?(): void;
  drawImage?(image: CanvasImageSource, dx: number, dy: number): void;
  drawImage?(image: CanvasImageSource, sx: number, sy: number, sw: number, sh: number, dx: number, dy: number, dw: number, dh: number): void;
}

/** A band of rows in CSS pixels, [top, bottom), across the whole width or only [left, right). */
export interface Rows { top: number; bottom: number; left?: number; right?: number }

interface Layer {
  el: HTMLCanvasElement; ctx: LayerContext; key: string; w: number; h: number; bw: number; bh: number;
  /** The bitmap of the current paint once made; `made` counts paints so a late bitmap of an old one is dropped. */
  image: ImageBitmap | null; made: number; asked: number;
}

const layers = new WeakMap<object, Map<string, Layer | null>>();

function canvasOf(ctx: LayerContext): HTMLCanvasElement | null {
  const c = ctx.canvas;
  return typeof HTMLCanvasElement !== "undefined" && c instanceof HTMLCanvasElement && ctx.getTransform && ctx.drawImage ? c : null;
}

/** What the last frame on each canvas laid under: its backdrop's key and the sizes. */
const framed = new WeakMap<object, string>();

/**
 * Whether the canvas behind `ctx` still holds the last frame, laid under the same `key` at the same size; records
 * this frame's. False without a canvas to match.
 */
export function holdsFrame(ctx: MeterContext, w: number, h: number, key: string): boolean {
  const canvas = canvasOf(ctx as LayerContext);
  if (!canvas) return false;
  const now = `${key}:${w}x${h}:${canvas.width}x${canvas.height}`;
  const was = framed.get(canvas);
  framed.set(canvas, now);
  return was === now;
}

/** Sizing a canvas clears it: its next frame holds nothing of the last. */
export function canvasCleared(canvas: object): void {
  framed.delete(canvas);
}

/** Forgets the bitmap of a layer's last paint. */
function repainted(found: Layer): void {
  found.made += 1;
  found.image?.close();
  found.image = null;
}

/**
 * What to copy of a layer used again unchanged: its bitmap, or the canvas while the bitmap is being made in
 * the background (a layer painted anew every frame never gets one).
 */
function kept(found: Layer): CanvasImageSource {
  if (found.image) return found.image;
  const made = found.made;
  if (found.asked !== made && typeof createImageBitmap === "function") {
    found.asked = made;
    createImageBitmap(found.el).then((image) => {
      if (found.made === made) found.image = image;
      else image.close();
    }, () => undefined);
  }
  return found.el;
}

/**
 * The bitmap `slot` of the canvas behind `ctx`, the canvas's size and drawn in its CSS pixels; `paint` runs
 * again only when `key` or the size changes (every time with `fresh`, on a cleared bitmap). Null when the
 * context has no canvas to match (a recording in tests) or no second canvas can be made.
 */
export function layer(ctx: MeterContext, w: number, h: number, slot: string, key: string,
  paint: (layer: MeterContext) => void, fresh = false, rows?: Rows): CanvasImageSource | null {
  const own = ctx as LayerContext;
  const canvas = canvasOf(own);
  if (!canvas) return null;
  let slots = layers.get(canvas);
  if (!slots) layers.set(canvas, (slots = new Map()));
  let found = slots.get(slot);
  if (found === null) return null;
  const bw = canvas.width;
  const bh = canvas.height;
  if (!found || found.bw !== bw || found.bh !== bh) {
    const el = found?.el ?? canvas.ownerDocument.createElement("canvas");
    el.width = bw;
    el.height = bh;
    const made = el.getContext("2d") as unknown as LayerContext | null;
    if (!made?.setTransform) { slots.set(slot, null); return null; }
    if (found) repainted(found);
    found = { el, ctx: made, key: "", w: -1, h: -1, bw, bh, image: null, made: 0, asked: -1 };
    slots.set(slot, found);
  } else if (!fresh && found.key === key && found.w === w && found.h === h) return kept(found);
  else if (fresh && rows) found.ctx.clearRect(0, rows.top, w, rows.bottom - rows.top);
  else found.ctx.clearRect(0, 0, w, h);
  const m = own.getTransform!();
  found.ctx.setTransform!(m.a, m.b, m.c, m.d, m.e, m.f);
  found.key = key;
  found.w = w;
  found.h = h;
  repainted(found);
  paint(found.ctx);
  return found.el;
}

/** The whole device pixels of the canvas behind `own` that the band `rows` touches, or null when none. */
function deviceRows(own: LayerContext, rows: Rows): { x: number; y: number; w: number; h: number } | null {
  const m = own.getTransform!();
  const { width, height } = own.canvas as HTMLCanvasElement;
  const top = Math.max(0, Math.floor(m.d * rows.top + m.f));
  const bottom = Math.min(height, Math.ceil(m.d * rows.bottom + m.f));
  const left = rows.left === undefined ? 0 : Math.max(0, Math.floor(m.a * rows.left + m.e));
  const right = rows.right === undefined ? width : Math.min(width, Math.ceil(m.a * rows.right + m.e));
  return bottom > top && right > left ? { x: left, y: top, w: right - left, h: bottom - top } : null;
}

/** Copies a bitmap of the canvas's size onto it pixel for pixel (only the band `rows` when given), at `alpha`. */
export function blit(ctx: MeterContext, el: CanvasImageSource, rows?: Rows, alpha = 1): void {
  const own = ctx as LayerContext;
  const part = rows ? deviceRows(own, rows) : null;
  if (rows && !part) return;
  own.save();
  own.setTransform!(1, 0, 0, 1, 0, 0);
  own.globalAlpha = alpha;
  if (!part) own.drawImage!(el, 0, 0);
  else own.drawImage!(el, part.x, part.y, part.w, part.h, part.x, part.y, part.w, part.h);
  own.restore();
}

/** Clears the band `rows` of the canvas behind `ctx` to whole device pixels: a clear at a fraction leaves part of a pixel. */
export function clearRows(ctx: MeterContext, rows: Rows): void {
  const own = ctx as LayerContext;
  const part = deviceRows(own, rows);
  if (!part) return;
  own.save();
  own.setTransform!(1, 0, 0, 1, 0, 0);
  own.clearRect(part.x, part.y, part.w, part.h);
  own.restore();
}

/** Fills the whole device pixels under each of `parts` with `colour`: no edge is blended with what was there. */
export function fillRows(ctx: MeterContext, parts: readonly Rows[], colour: MeterFill): void {
  const own = ctx as LayerContext;
  own.save();
  own.fillStyle = colour;
  for (const rows of parts) {
    const part = deviceRows(own, rows);
    if (!part) continue;
    own.setTransform!(1, 0, 0, 1, 0, 0);
    own.fillRect(part.x, part.y, part.w, part.h);
  }
  own.restore();
}

/**
 * Saves the context and clips what is drawn next to the band `rows`, to whole device pixels like `blit` lays it;
 * the caller restores. False, with nothing saved, when the band touches no pixel.
 */
export function clipRows(ctx: MeterContext, rows: Rows): boolean {
  const own = ctx as LayerContext;
  const part = deviceRows(own, rows);
  if (!part) return false;
  const m = own.getTransform!();
  own.save();
  own.setTransform!(1, 0, 0, 1, 0, 0);
  own.beginPath();
  own.rect(part.x, part.y, part.w, part.h);
  own.clip!();
  own.setTransform!(m.a, m.b, m.c, m.d, m.e, m.f);
  return true;
}

/**
 * Paints what changes only with `key` (and the size) once, then copies it in; without a layer it paints directly.
 * `areas` (asked with the key) may name the only parts the canvas needs again: the rest still holds this
 * backdrop from the last frame, and WebKit shows again only the parts drawn over.
 */
export function backdrop(ctx: MeterContext, w: number, h: number, key: string, paint: (layer: MeterContext) => void,
  areas?: (key: string, held: boolean) => readonly Rows[] | null, overCorners = false): void {
  const canvas = canvasOf(ctx as LayerContext);
  const radius = canvas ? Math.min(corners.get(canvas) ?? 0, w / 2, h / 2) : 0;
  // A painter drawing over the corners has them cut from its whole frame instead (cutFrameCorners).
  const r = overCorners ? 0 : radius;
  const laid = r > 0 ? `${key}:round${r}` : key;
  const held = holdsFrame(ctx, w, h, laid);
  const el = layer(ctx, w, h, "backdrop", laid, r > 0 ? (c) => { paint(c); cutCorners(c, w, h, r); } : paint);
  if (!el) { paint(ctx); return; }
  const parts = areas?.(key, held);
  if (canvas && radius > 0 && overCorners) uncut.set(canvas, parts ?? null);
  if (parts) for (const part of parts) blit(ctx, el, part);
  else {
    // The backdrop's clear corners are laid over the last frame: what was there goes first.
    if (r > 0) for (const [left, top] of [[0, 0], [w - r, 0], [0, h - r], [w - r, h - r]]) clearRows(ctx, { left, right: left + r, top, bottom: top + r });
    blit(ctx, el);
  }
}

/** Radii (CSS px) of the corners meter canvases round themselves, where a rounded clip would cost every repaint. */
const corners = new WeakMap<object, number>();

/**
 * Makes the backdrops laid on `canvas` leave its corners clear outside a quarter circle of `radius` (none at 0),
 * as a rounded clip around it would: the painters draw nothing there over the backdrop.
 */
export function roundCorners(canvas: object, radius: number): void {
  if (radius > 0) corners.set(canvas, radius);
  else corners.delete(canvas);
}

/** The radius (CSS px) of the corners the canvas behind `ctx` rounds itself at `w` × `h`, 0 when it rounds none. */
export function frameCorners(ctx: MeterContext, w: number, h: number): number {
  const canvas = canvasOf(ctx as LayerContext);
  return canvas ? Math.min(corners.get(canvas) ?? 0, w / 2, h / 2) : 0;
}

/** Canvases whose frame is drawn over uncut corners, with the parts its backdrop laid (null: all of it). */
const uncut = new WeakMap<object, readonly Rows[] | null>();

/**
 * Cuts the corners of a frame drawn over them (its backdrop said `overCorners`), as a rounded clip around the
 * canvas would: only inside the parts laid again this frame, as the rest still holds the last frame's cut. Each
 * corner is cut on its own: WebKit shows again the box around what a fill draws.
 */
export function cutFrameCorners(ctx: MeterContext, w: number, h: number): void {
  const own = ctx as LayerContext;
  const canvas = canvasOf(own);
  if (!canvas || !uncut.has(canvas)) return;
  const parts = uncut.get(canvas)!;
  uncut.delete(canvas);
  const r = Math.min(corners.get(canvas) ?? 0, w / 2, h / 2);
  if (r <= 0) return;
  CORNERS.forEach((corner, i) => {
    const box = cornerBox(corner, w, h, r);
    const meeting = parts?.filter((p) => meets(p, box, w)) ?? null;
    if (meeting?.length === 0) return;
    const whole = !meeting || meeting.some((p) => holds(p, box, w));
    if (!whole) {
      // Clipped to the whole device pixels `blit` laid: pixels left as they were keep their one cut.
      const m = own.getTransform!();
      // Device rows are read through the frame's own transform, before it is set aside for the clip.
      const laid = meeting.map((part) => deviceRows(own, part));
      own.save();
      own.setTransform!(1, 0, 0, 1, 0, 0);
      own.beginPath();
      for (const d of laid) if (d) own.rect(d.x, d.y, d.w, d.h);
      own.clip!();
      own.setTransform!(m.a, m.b, m.c, m.d, m.e, m.f);
    }
    cutCorners(ctx, w, h, r, i);
    if (!whole) own.restore();
  });
}

/** A frame drawn whole without a backdrop, over the corners too: cutFrameCorners cuts all four. */
export function drawnOverCorners(ctx: MeterContext): void {
  const canvas = canvasOf(ctx as LayerContext);
  if (canvas && (corners.get(canvas) ?? 0) > 0) uncut.set(canvas, null);
}

/** The canvas's corners: where each lies and where its quarter circle starts. */
const CORNERS = [[0, 0, Math.PI], [1, 0, -Math.PI / 2], [1, 1, 0], [0, 1, Math.PI / 2]] as const;
const cornerBox = ([x, y]: readonly number[], w: number, h: number, r: number): Required<Rows> =>
  ({ left: x ? w - r : 0, right: x ? w : r, top: y ? h - r : 0, bottom: y ? h : r });
const meets = (p: Rows, b: Required<Rows>, w: number) =>
  p.top < b.bottom && b.top < p.bottom && (p.left ?? 0) < b.right && b.left < (p.right ?? w);
const holds = (p: Rows, b: Required<Rows>, w: number) =>
  p.top <= b.top && b.bottom <= p.bottom && (p.left ?? 0) <= b.left && b.right <= (p.right ?? w);

/** Clears each corner of the layer (only corner `only` when given) outside the quarter circle of radius `r` inside it. */
function cutCorners(c: MeterContext, w: number, h: number, r: number, only?: number): void {
  const own = c as LayerContext;
  own.globalCompositeOperation = "destination-out";
  c.beginPath();
  CORNERS.forEach(([x, y, start], i) => {
    if (only !== undefined && i !== only) return;
    const cx = x ? w - r : r;
    const cy = y ? h - r : r;
    c.moveTo(x * w, y * h);
    c.lineTo(cx + r * Math.cos(start), cy + r * Math.sin(start));
    c.arc(cx, cy, r, start, start + Math.PI / 2);
    c.closePath();
  });
  c.fillStyle = "#000000";
  c.fill();
  own.globalCompositeOperation = "source-over";
}

/**
 * Shapes filled or stroked with one gradient: `shapes` draws them in the paint it is given, which is solid
 * white on a mask that the gradient (made by `fill`, kept while `key` holds) then fills in one draw. Without
 * layers the shapes get the gradient itself. The shapes must not overlap where the gradient is translucent.
 */
export function masked(ctx: MeterContext, w: number, h: number, slot: string, key: string,
  fill: (layer: MeterContext) => MeterFill, shapes: (target: MeterContext, paint: MeterFill) => void): void {
  const done = stencil(ctx, w, h, slot, key, (c) => { c.fillStyle = fill(c); c.fillRect(0, 0, w, h); }, (c) => shapes(c, "#ffffff"));
  if (!done) shapes(ctx, fill(ctx));
}

/**
 * Copies onto the canvas the part of a picture (painted by `sheet` once while `key` holds) that this frame's
 * `cover`, drawn in solid white on a cleared mask, covers. Answers false, drawing nothing, without layers.
 * Each pass over a whole bitmap costs about as much as a large shape, so with `rows` (which the cover must
 * not leave) only that band is cleared, laid and copied; the picture must then be opaque, as it is laid with
 * "source-atop": "source-in" makes WebKit pass over the whole bitmap whatever part it draws. The result is
 * copied at `alpha`, only the part `into` when given.
 */
export function stencil(ctx: MeterContext, w: number, h: number, slot: string, key: string,
  sheet: (layer: MeterContext) => void, cover: (mask: MeterContext) => void, rows?: Rows, alpha = 1, into = rows): boolean {
  const picture = layer(ctx, w, h, `${slot}:fill`, key, sheet);
  const mask = picture && layer(ctx, w, h, `${slot}:mask`, key, (c) => {
    cover(c);
    const own = c as LayerContext;
    own.globalCompositeOperation = rows ? "source-atop" : "source-in";
    blit(c, picture, rows);
    own.globalCompositeOperation = "source-over";
  }, true, rows);
  if (mask) blit(ctx, mask, into, alpha);
  return !!mask;
}
