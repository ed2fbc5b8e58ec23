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
    ctx.font = font;
    ctx.textAlign = "center";
    ctx.textBaseline = "middle";
    ctx.fillStyle = colour;
    ctx.fillText(text, x, y);
    return;
  }
  const dx = Math.round(m.a * x + m.e) - s.ox;
  const dy = Math.round(m.d * y + m.f) - s.oy;
  if (m.a === 1 && m.e === 0 && m.f === 0) { own.drawImage!(s.el, dx, dy); return; }
  own.save();
  own.setTransform!(1, 0, 0, 1, 0, 0);
  own.drawImage!(s.el, dx, dy);
  own.restore();
}
