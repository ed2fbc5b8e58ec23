// Meter text from a cache of small bitmaps. Drawing text costs WebKit's
// software canvas several times a bitmap copy, and the meters draw the same
// few glyphs in the same few colours hundreds of times a second.
import type { LayerContext, Matrix } from "./layers";
import type { MeterContext } from "./tools";

interface Sprite { el: HTMLCanvasElement; ox: number; oy: number }

const LIMIT = 600;
const sprites = new Map<string, Sprite | null>();

const fontOf = (size: number) => `bold ${Math.max(1, Math.round(size))}px monospace`;

function sprite(ctx: LayerContext, text: string, font: string, colour: string, ratio: number): Sprite | null {
  const key = `${ratio}|${font}|${colour}|${text}`;
  const had = sprites.get(key);
  if (had !== undefined) return had;
  if (sprites.size >= LIMIT) sprites.clear();
  const el = (ctx.canvas as HTMLCanvasElement).ownerDocument.createElement("canvas");
  const c = el.getContext("2d");
  let made: Sprite | null = null;
  if (c) {
    c.font = font;
    c.textAlign = "center";
    c.textBaseline = "middle";
    const m = c.measureText(text);
    // Bitmap pixels around the text's origin, with a pixel to spare for its smoothed edge.
    const left = Math.ceil(m.actualBoundingBoxLeft * ratio) + 1;
    const right = Math.ceil(m.actualBoundingBoxRight * ratio) + 1;
    const up = Math.ceil(m.actualBoundingBoxAscent * ratio) + 1;
    const down = Math.ceil(m.actualBoundingBoxDescent * ratio) + 1;
    el.width = Math.max(1, left + right);
    el.height = Math.max(1, up + down);
    c.setTransform(ratio, 0, 0, ratio, left, up);
    c.font = font;
    c.textAlign = "center";
    c.textBaseline = "middle";
    c.fillStyle = colour;
    c.fillText(text, 0, 0);
    made = { el, ox: left, oy: up };
  }
  sprites.set(key, made);
  return made;
}

/** The context's transform when text can be copied onto it from bitmaps, else null. */
export const glyphTransform = (ctx: MeterContext): Matrix | null => {
  const own = ctx as LayerContext;
  return own.canvas && own.getTransform && own.drawImage ? own.getTransform() : null;
};

/**
 * Bold monospace text centred on (x, y), in the meters' one text style. `transform` is the context's
 * (from `glyphTransform`, so that a frame asks once), or null to write the text.
 */
export function drawGlyph(ctx: MeterContext, text: string, x: number, y: number, size: number, colour: unknown,
  transform = glyphTransform(ctx)): void {
  const own = ctx as LayerContext;
  const font = fontOf(size);
  const m = typeof colour === "string" ? transform : null;
  // Only an unturned, unskewed transform maps the bitmap onto whole pixels.
  const s = m && m.b === 0 && m.c === 0 && m.a === m.d && m.a > 0 ? sprite(own, text, font, colour as string, m.a) : null;
  if (!m || !s) {
    ink(own.canvas, null);
    ctx.font = font;
    ctx.textAlign = "center";
    ctx.textBaseline = "middle";
    ctx.fillStyle = colour;
    ctx.fillText(text, x, y);
    return;
  }
  copy(own, s.el, Math.round(m.a * x + m.e) - s.ox, Math.round(m.d * y + m.f) - s.oy, m);
}

/** A box of device pixels, [left, right) × [top, bottom). */
interface Box { left: number; top: number; right: number; bottom: number }

/**
 * The device pixels of each canvas that glyphs were put on since it was last cleared (whole, or where they lay);
 * null once text was written where its bitmap's edges are not known.
 */
const drawnOn = new WeakMap<object, Box | null>();

function ink(canvas: unknown, box: Box | null) {
  if (!canvas || typeof canvas !== "object") return;
  const had = drawnOn.get(canvas);
  if (had === null) return;
  drawnOn.set(canvas, !box ? null : !had ? box : {
    left: Math.min(had.left, box.left), top: Math.min(had.top, box.top),
    right: Math.max(had.right, box.right), bottom: Math.max(had.bottom, box.bottom),
  });
}

/**
 * Clears the canvas behind `ctx` for a frame of glyphs: while it still holds the last frame (`held`) only the
 * device pixels glyphs were put on, else all of it. The rest is clear already, and WebKit shows again only what
 * the frame clears and draws.
 */
export function clearGlyphs(ctx: MeterContext, w: number, h: number, held: boolean): void {
  const own = ctx as LayerContext;
  const canvas = own.canvas;
  const box = canvas && typeof canvas === "object" ? drawnOn.get(canvas) : null;
  if (canvas && typeof canvas === "object") drawnOn.delete(canvas);
  if (!held || box === null || !own.setTransform) {
    ctx.clearRect(0, 0, w, h);
    return;
  }
  const { width, height } = canvas as HTMLCanvasElement;
  const left = Math.max(0, box?.left ?? 0);
  const top = Math.max(0, box?.top ?? 0);
  const right = Math.min(width, box?.right ?? 0);
  const bottom = Math.min(height, box?.bottom ?? 0);
  if (right <= left || bottom <= top) return;
  own.save();
  own.setTransform(1, 0, 0, 1, 0, 0);
  own.clearRect(left, top, right - left, bottom - top);
  own.restore();
}

/** Copies a bitmap onto the context's whole pixels (dx, dy), whatever its transform `m`. */
function copy(own: LayerContext, el: HTMLCanvasElement, dx: number, dy: number, m: Matrix) {
  ink(own.canvas, { left: dx, top: dy, right: dx + el.width, bottom: dy + el.height });
  if (m.a === 1 && m.e === 0 && m.f === 0) { own.drawImage!(el, dx, dy); return; }
  own.save();
  own.setTransform!(1, 0, 0, 1, 0, 0);
  own.drawImage!(el, dx, dy);
  own.restore();
}

export interface PlacedGlyph { text: string; x: number; y: number; colour: string }

interface Placed { s: Sprite; dx: number; dy: number }

const GROUP_LIMIT = 200;
/** Bitmaps of whole groups of glyphs by their glyphs and places; null for a group whose glyphs overlap. */
const groups = new Map<string, HTMLCanvasElement | null>();

const inked = (s: Sprite, x: number, y: number, w: number, h: number) => {
  const data = s.el.getContext("2d")?.getImageData(x, y, w, h).data;
  return data ? Array.from({ length: w * h }, (_, i) => data[i * 4 + 3] > 0) : null;
};

/** Whether two placed bitmaps have an inked pixel in the same place (unknown counts as yes). */
function overlap(p: Placed, q: Placed): boolean {
  const left = Math.max(p.dx, q.dx);
  const top = Math.max(p.dy, q.dy);
  const w = Math.min(p.dx + p.s.el.width, q.dx + q.s.el.width) - left;
  const h = Math.min(p.dy + p.s.el.height, q.dy + q.s.el.height) - top;
  if (w <= 0 || h <= 0) return false;
  const a = inked(p.s, left - p.dx, top - p.dy, w, h);
  const b = inked(q.s, left - q.dx, top - q.dy, w, h);
  return !a || !b || a.some((on, i) => on && b[i]);
}

function group(own: LayerContext, placed: readonly Placed[], left: number, top: number): HTMLCanvasElement | null {
  for (let i = 0; i < placed.length; i += 1) for (let j = i + 1; j < placed.length; j += 1) if (overlap(placed[i], placed[j])) return null;
  const el = (own.canvas as HTMLCanvasElement).ownerDocument.createElement("canvas");
  el.width = Math.max(...placed.map((p) => p.dx + p.s.el.width)) - left;
  el.height = Math.max(...placed.map((p) => p.dy + p.s.el.height)) - top;
  const c = el.getContext("2d");
  if (!c) return null;
  for (const p of placed) c.drawImage(p.s.el, p.dx - left, p.dy - top);
  return el;
}

/**
 * Glyphs of one size, drawn as `drawGlyph` draws them one after another. Glyphs whose bitmaps share no inked
 * pixel are copied together from one bitmap of the whole group, made once: the same pixels in one copy.
 */
export function drawGlyphs(ctx: MeterContext, glyphs: readonly PlacedGlyph[], size: number, transform = glyphTransform(ctx)): void {
  const own = ctx as LayerContext;
  const m = transform;
  const font = fontOf(size);
  const placed: Placed[] = [];
  if (glyphs.length > 1 && m && m.b === 0 && m.c === 0 && m.a === m.d && m.a > 0) {
    for (const g of glyphs) {
      const s = sprite(own, g.text, font, g.colour, m.a);
      if (!s) break;
      placed.push({ s, dx: Math.round(m.a * g.x + m.e) - s.ox, dy: Math.round(m.d * g.y + m.f) - s.oy });
    }
  }
  if (!m || placed.length < glyphs.length || placed.length < 2) {
    for (const g of glyphs) drawGlyph(ctx, g.text, g.x, g.y, size, g.colour, transform);
    return;
  }
  const left = Math.min(...placed.map((p) => p.dx));
  const top = Math.min(...placed.map((p) => p.dy));
  let key = `${m.a}|${font}`;
  glyphs.forEach((g, i) => { key += `|${g.colour}|${placed[i].dx - left},${placed[i].dy - top},${g.text.length}:${g.text}`; });
  let el = groups.get(key);
  if (el === undefined) {
    if (groups.size >= GROUP_LIMIT) groups.clear();
    el = group(own, placed, left, top);
    groups.set(key, el);
  }
  if (el) copy(own, el, left, top, m);
  else for (const p of placed) copy(own, p.s.el, p.dx, p.dy, m);
}

/**
 * Glyphs of one size that share one x (given at x = 0), drawn at any x as `drawGlyphs` draws them there: their
 * bitmaps, places and group are found once, each drawing only rounds its x. For columns of the same glyphs.
 */
export function glyphColumn(ctx: MeterContext, column: readonly PlacedGlyph[], size: number,
  transform = glyphTransform(ctx)): (x: number) => void {
  const m = transform;
  const plain = (x: number) => drawGlyphs(ctx, column.map((g) => ({ ...g, x })), size, m);
  if (column.length === 0 || !m || m.b !== 0 || m.c !== 0 || m.a !== m.d || !(m.a > 0)) return plain;
  const own = ctx as LayerContext;
  const font = fontOf(size);
  const found: Sprite[] = [];
  for (const g of column) {
    const s = sprite(own, g.text, font, g.colour, m.a);
    if (!s) return plain;
    found.push(s);
  }
  // Each glyph's corner less the column's whole-pixel x, as `drawGlyphs` places it.
  const dxs = found.map((s) => -s.ox);
  const dys = column.map((g, i) => Math.round(m.d * g.y + m.f) - found[i].oy);
  let el: HTMLCanvasElement | null = null;
  const left = Math.min(...dxs);
  const top = Math.min(...dys);
  if (column.length > 1) {
    let key = `${m.a}|${font}`;
    column.forEach((g, i) => { key += `|${g.colour}|${dxs[i] - left},${dys[i] - top},${g.text.length}:${g.text}`; });
    const had = groups.get(key);
    if (had === undefined) {
      if (groups.size >= GROUP_LIMIT) groups.clear();
      el = group(own, found.map((s, i) => ({ s, dx: dxs[i], dy: dys[i] })), left, top);
      groups.set(key, el);
    } else el = had;
  }
  return (x) => {
    const base = Math.round(m.a * x + m.e);
    if (el) copy(own, el, base + left, top, m);
    else for (let i = 0; i < found.length; i += 1) copy(own, found[i].el, base + dxs[i], dys[i], m);
  };
}
