// The sidebar strip's moving drawing on one canvas. A step that changes a
// style inside an SVG makes WebKit lay the whole SVG out again; a canvas step
// is a few strokes and one copy of pixels. The canvas lies over the strip's
// empty SVG, which keeps the layout: the drawing takes that SVG's box and its
// viewBox's fit, and each device pixel lands where the SVG put it.
import { deviceRatio } from "../../common/scenery";
import { stepFrames, type Host } from "../../common/motion/stepped";

/** The drawing's own units, the SVG's viewBox. */
export const STRIP_W = 200;
export const STRIP_H = 120;

export interface StripDrawing {
  /** Steps a second while it moves. */
  fps: number;
  /**
   * Draws the strip `time` ms into its motion, or at rest when null, in the viewBox's units onto a clear canvas,
   * in the strip's `look`. The strip's own opacity is the drawing's to take in.
   */
  draw(ctx: CanvasRenderingContext2D, time: number | null, look: StripLook): void;
  /**
   * The part of the viewBox the drawing ever reaches, fringes and all: the canvas covers only that, and a step
   * repaints only that.
   */
  bounds?: Bounds;
  /** What the drawing shows at `time`, for a drawing that moves in steps: a step that shows the same is skipped. */
  shows?(time: number): string;
  /**
   * Its steps come round again (a turn in a few steps): each is drawn once for a place and a look, then copied,
   * as one copy of pixels costs far less than the drawing's clips and strokes.
   */
  repeats?: boolean;
  /** The same drawing as pieces that only change their opacity: each is drawn once and copied in at each step. */
  pieces?: Pieces;
}

/** A drawing's pieces, in the viewBox's units. */
export interface Pieces {
  count: number;
  /** Piece `i`'s opacity `time` ms into the motion, or at rest when null. */
  alpha(time: number | null, i: number): number;
  /** The rows piece `i` can reach, fringes and all: top and height. */
  rows(i: number): readonly [number, number];
  /** Sets what every piece is drawn with. */
  setup(ctx: CanvasRenderingContext2D, look: StripLook): void;
  /** Draws piece `i` opaque. */
  piece(ctx: CanvasRenderingContext2D, i: number, look: StripLook): void;
}

/** What the style sheet gives the strip's drawing. */
export interface StripLook {
  /** The colour its pieces are drawn in. */
  ink: string;
  /** The font of its text at `px` pixels: the strip's style, weight and family. */
  font(px: number): string;
}

/** Where the drawing lies on its canvas, in device pixels. */
export interface Placement {
  /** The canvas box in CSS pixels from the strip's corner, on whole device pixels. */
  left: number;
  top: number;
  width: number;
  height: number;
  /** The bitmap's size. */
  pixelsW: number;
  pixelsH: number;
  /** Device pixels per viewBox unit and the viewBox's corner on the bitmap. */
  scale: number;
  x: number;
  y: number;
  /** The SVG's box on the bitmap, outside which it shows nothing. */
  clip: [number, number, number, number];
}

interface Box { left: number; top: number; width: number; height: number }

/** A box in the viewBox's units: x, y, width, height. */
export type Bounds = readonly [number, number, number, number];

/**
 * The canvas over `svg` (boxes from the viewport, CSS px) inside `strip` at `ratio` device pixels per CSS pixel:
 * whole device pixels around the SVG's box (or the part of it `bounds` covers), with the viewBox fitted and
 * centred in that box as the SVG does.
 */
export function placement(strip: Box, svg: Box, ratio: number, bounds?: Bounds): Placement {
  const fit = Math.min(svg.width / STRIP_W, svg.height / STRIP_H);
  const ox = svg.left + (svg.width - STRIP_W * fit) / 2;
  const oy = svg.top + (svg.height - STRIP_H * fit) / 2;
  // Without bounds the whole SVG box: a drawing may reach past the viewBox into it.
  const [bx, by, bw, bh] = bounds ?? [-Infinity, -Infinity, Infinity, Infinity];
  const left = Math.max(svg.left, ox + bx * fit);
  const top = Math.max(svg.top, oy + by * fit);
  const right = Math.min(svg.left + svg.width, bounds ? ox + (bx + bw) * fit : Infinity);
  const bottom = Math.min(svg.top + svg.height, bounds ? oy + (by + bh) * fit : Infinity);
  const x0 = Math.floor(left * ratio);
  const y0 = Math.floor(top * ratio);
  const pixelsW = Math.max(0, Math.ceil(right * ratio) - x0);
  const pixelsH = Math.max(0, Math.ceil(bottom * ratio) - y0);
  return {
    left: x0 / ratio - strip.left,
    top: y0 / ratio - strip.top,
    width: pixelsW / ratio,
    height: pixelsH / ratio,
    pixelsW,
    pixelsH,
    scale: fit * ratio,
    x: ox * ratio - x0,
    y: oy * ratio - y0,
    clip: [svg.left * ratio - x0, svg.top * ratio - y0, svg.width * ratio, svg.height * ratio],
  };
}

/**
 * Each piece drawn opaque on a canvas of its own, as it lies on the strip's bitmap and under the same clip (a
 * fractional clip is smoothed once, and the canvas smooths a shape the same way under the same clip).
 */
function drawPieces(sprites: HTMLCanvasElement[], pieces: Pieces, p: Placement, look: StripLook, doc: Document): boolean {
  for (let i = 0; i < pieces.count; i += 1) {
    const sprite = (sprites[i] ??= doc.createElement("canvas"));
    sprite.width = p.pixelsW;
    sprite.height = p.pixelsH;
    const pen = sprite.getContext("2d");
    if (!pen) return false;
    pen.beginPath();
    pen.rect(...p.clip);
    pen.clip();
    pen.setTransform(p.scale, 0, 0, p.scale, p.x, p.y);
    pieces.setup(pen, look);
    pieces.piece(pen, i, look);
  }
  return true;
}

export interface StripCanvasOptions {
  /** Where the steps run: a host whose frames a meter leaves free, say. */
  host?: Host;
  /** The strip's look (a read of the style sheet, made again only after something above it changed). */
  look?: (svg: Element) => StripLook;
}

function copyOf(canvas: HTMLCanvasElement): HTMLCanvasElement {
  const copy = canvas.ownerDocument.createElement("canvas");
  copy.width = canvas.width;
  copy.height = canvas.height;
  copy.getContext("2d")?.drawImage(canvas, 0, 0);
  return copy;
}

function readLook(svg: Element): StripLook {
  const s = getComputedStyle(svg);
  const [style, weight, family] = [s.fontStyle, s.fontWeight, s.fontFamily];
  return { ink: s.color, font: (px) => `${style} ${weight} ${px}px ${family}` };
}

/**
 * Keeps `drawing` on `canvas`, laid over `svg` (an empty SVG of the strip's viewBox) inside `strip`: stepped
 * while it may move (not paused, motion and effects on in the document, the page in sight, the strip shown),
 * else drawn once at rest and left alone. The returned function stops it.
 */
export function stripCanvas(strip: HTMLElement, svg: Element, canvas: HTMLCanvasElement, drawing: StripDrawing,
  paused: boolean, options: StripCanvasOptions = {}): () => void {
  const ctx = canvas.getContext("2d");
  if (!ctx) return () => undefined;
  const host = options.host;
  const read = options.look ?? readLook;
  const doc = canvas.ownerDocument;
  const root = doc.documentElement;
  let place: (Placement & { ratio: number }) | null = null;
  let look: StripLook | null = null;
  let stop: (() => void) | null = null;
  let clock = 0;
  let rest: unknown = null;
  // What the canvas shows now, when the drawing says (undefined after anything that changes it otherwise).
  let showing: string | undefined;
  // The steps a repeating drawing has shown, for this place and look.
  const pictures = new Map<string, HTMLCanvasElement>();
  // The pieces, drawn for this placement and look.
  const sprites: HTMLCanvasElement[] = [];
  let drawn: { place: Placement; look: StripLook } | null = null;

  const measure = () => {
    const ratio = deviceRatio();
    const p = placement(strip.getBoundingClientRect(), svg.getBoundingClientRect(), ratio, drawing.bounds);
    // Only what changed is written: the same value written again would still restyle the canvas.
    const s = canvas.style;
    const was = place;
    if (p.left !== was?.left) s.left = `${p.left}px`;
    if (p.top !== was?.top) s.top = `${p.top}px`;
    if (p.width !== was?.width) s.width = `${p.width}px`;
    if (p.height !== was?.height) s.height = `${p.height}px`;
    if (canvas.width !== p.pixelsW) canvas.width = p.pixelsW;
    if (canvas.height !== p.pixelsH) canvas.height = p.pixelsH;
    place = { ...p, ratio };
    pictures.clear();
  };
  const paint = (time: number | null) => {
    if (!place || place.ratio !== deviceRatio()) measure();
    const p = place!;
    if (!p.pixelsW || !p.pixelsH) return;
    showing = time === null ? undefined : drawing.shows?.(time);
    look ??= read(svg);
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    ctx.globalAlpha = 1;
    ctx.globalCompositeOperation = "source-over";
    ctx.clearRect(0, 0, canvas.width, canvas.height);
    const kept = showing === undefined || !drawing.repeats ? undefined : pictures.get(showing);
    if (kept) {
      ctx.drawImage(kept, 0, 0);
      return;
    }
    const pieces = drawing.pieces;
    if (pieces && (drawn?.place !== p || drawn.look !== look)) {
      drawn = drawPieces(sprites, pieces, p, look, doc) ? { place: p, look } : null;
    }
    if (pieces && drawn) {
      // A shape at an opacity is the opaque one copied in at that opacity; each copy holds the rows its piece reaches.
      for (let i = 0; i < pieces.count; i += 1) {
        const alpha = pieces.alpha(time, i);
        if (!(alpha > 0)) continue;
        const [top, height] = pieces.rows(i);
        const y0 = Math.max(0, Math.floor(p.y + top * p.scale));
        const y1 = Math.min(p.pixelsH, Math.ceil(p.y + (top + height) * p.scale));
        if (y1 <= y0) continue;
        ctx.globalAlpha = alpha;
        ctx.drawImage(sprites[i], 0, y0, p.pixelsW, y1 - y0, 0, y0, p.pixelsW, y1 - y0);
      }
      ctx.globalAlpha = 1;
      return;
    }
    ctx.save();
    ctx.beginPath();
    ctx.rect(...p.clip);
    ctx.clip();
    ctx.setTransform(p.scale, 0, 0, p.scale, p.x, p.y);
    drawing.draw(ctx, time, look);
    ctx.restore();
    if (showing !== undefined && drawing.repeats) pictures.set(showing, copyOf(canvas));
  };
  // The strip's SVG has no box while the strip is hidden (a narrow or short window).
  const shown = () => svg.getClientRects().length > 0;
  const moving = () => !paused && root.getAttribute("data-motion") === "on" && root.getAttribute("data-fx") !== "off"
    && doc.visibilityState !== "hidden" && shown();
  const frame = (cb: () => void) => (host ? host.frame(cb) : requestAnimationFrame(cb));
  const cancelFrame = (h: unknown) => (host ? host.cancelFrame(h) : cancelAnimationFrame(h as number));
  const update = () => {
    if (moving()) {
      if (rest !== null) cancelFrame(rest);
      rest = null;
      stop ??= stepFrames((t) => {
        clock = t;
        if (showing === undefined || drawing.shows?.(t) !== showing) paint(t);
      }, drawing.fps, host);
      return;
    }
    stop?.();
    stop = null;
    if (rest !== null || !shown()) return;
    rest = frame(() => {
      rest = null;
      paint(null);
    });
  };

  // A new size clears the bitmap: it is drawn again before the page is painted.
  const sizes = typeof ResizeObserver === "function" ? new ResizeObserver(() => {
    place = null;
    update();
    if (shown()) paint(stop ? clock : null);
  }) : null;
  sizes?.observe(strip);
  sizes?.observe(svg);
  // Whatever above the strip changes (the theme, the accent, the motion setting) may change its colour, its place
  // or whether it moves: they are read again at the next drawing.
  const above = typeof MutationObserver === "function" ? new MutationObserver(() => {
    look = null;
    place = null;
    showing = undefined;
    update();
  }) : null;
  for (let el = strip.parentElement; el; el = el.parentElement) above?.observe(el, { attributes: true });
  doc.addEventListener("visibilitychange", update);
  if (shown()) paint(moving() ? 0 : null);
  update();
  return () => {
    stop?.();
    stop = null;
    for (const sprite of sprites) sprite.width = sprite.height = 0;
    sprites.length = 0;
    drawn = null;
    if (rest !== null) cancelFrame(rest);
    rest = null;
    sizes?.disconnect();
    above?.disconnect();
    doc.removeEventListener("visibilitychange", update);
  };
}
