// The shader renderer's copy into the shown 2D canvas: the GL pixels of the
// box a frame drew are read and put in with putImageData. Without compositing
// a drawImage of a WebGL canvas costs the page more than reading the box and
// putting it in (measured in WebKitGTK), but putImageData takes straight
// alpha: each pixel goes in as the value the canvas stores as exactly the
// premultiplied one GL drew.
import type { PixelBox } from "./shader";

/** How the 2D canvas stores a straight-alpha channel value `u` under alpha `a`, as a premultiplied one. */
export type Premultiply = (u: number, a: number) => number;

/**
 * For each alpha a and premultiplied value p (at a * 256 + p), a straight value that the canvas stores as p;
 * values above a (never drawn) take a's. Null when some p <= a has none, so no exact copy is possible this way.
 */
export function unpremultiplyTable(stored: Premultiply): Uint8Array | null {
  const table = new Uint8Array(65536);
  const found = new Uint8Array(65536);
  for (let a = 0; a < 256; a += 1) {
    for (let u = 0; u < 256; u += 1) {
      const p = stored(u, a);
      if (!Number.isInteger(p) || p < 0 || p > a) return null;
      if (!found[a * 256 + p]) {
        found[a * 256 + p] = 1;
        table[a * 256 + p] = u;
      }
    }
    for (let p = 0; p <= a; p += 1) if (!found[a * 256 + p]) return null;
    for (let p = a + 1; p < 256; p += 1) table[a * 256 + p] = table[a * 256 + a];
  }
  return table;
}

/**
 * What this engine's putImageData stores for every straight value under every alpha, seen by drawing the
 * put pixels over opaque black (which leaves a premultiplied pixel's channels as they are); null without a
 * 2D canvas that can be read.
 */
function probeCanvas(doc: Document): Premultiply | null {
  const put = doc.createElement("canvas");
  const seen = doc.createElement("canvas");
  try {
    put.width = put.height = seen.width = seen.height = 256;
    const into = put.getContext("2d");
    const back = seen.getContext("2d", { willReadFrequently: true });
    if (!into?.createImageData || !back?.getImageData) return null;
    const image = into.createImageData(256, 256);
    for (let a = 0; a < 256; a += 1) {
      for (let u = 0; u < 256; u += 1) image.data.set([u, u, u, a], (a * 256 + u) * 4);
    }
    into.putImageData(image, 0, 0);
    back.fillStyle = "#000";
    back.fillRect(0, 0, 256, 256);
    back.drawImage(put, 0, 0);
    const data = back.getImageData(0, 0, 256, 256).data;
    return (u, a) => data[(a * 256 + u) * 4];
  } catch {
    return null;
  } finally {
    put.width = put.height = seen.width = seen.height = 0;
  }
}

// One probe a page: every shader painter shares it.
let probed: Uint8Array | null | undefined;

/** The table for this page's 2D canvases (unpremultiplyTable), worked out the first time it is asked for. */
export function pageUnpremultiply(doc: Document): Uint8Array | null {
  if (probed === undefined) {
    const stored = probeCanvas(doc);
    probed = stored ? unpremultiplyTable(stored) : null;
  }
  return probed;
}

/** Reads boxes of a GL drawing buffer into a 2D canvas; one for each shown canvas, its buffers reused. */
export class BoxCopy {
  private image: ImageData | null = null;
  private rows = new Uint8Array(0);

  constructor(private readonly shown: CanvasRenderingContext2D, private readonly table: Uint8Array) {}

  /** Copies `box` (top-down drawing-buffer pixels) of the GL drawing into the same box of the shown canvas. */
  copy(gl: WebGL2RenderingContext, box: PixelBox, width: number, height: number): void {
    if (box.w <= 0 || box.h <= 0) return;
    let image = this.image;
    if (!image || image.width !== width || image.height !== height) image = this.image = this.shown.createImageData(width, height);
    const size = box.w * box.h * 4;
    if (this.rows.length < size) this.rows = new Uint8Array(size);
    const rows = this.rows;
    // GL counts rows from the bottom: the box's last row comes first.
    gl.readPixels(box.x, height - box.y - box.h, box.w, box.h, gl.RGBA, gl.UNSIGNED_BYTE, rows);
    const data = image.data;
    const table = this.table;
    const stride = box.w * 4;
    for (let r = 0; r < box.h; r += 1) {
      const from = (box.h - 1 - r) * stride;
      const at = ((box.y + r) * width + box.x) * 4;
      data.set(rows.subarray(from, from + stride), at);
      for (let o = at + 3, end = at + stride; o < end; o += 4) {
        const a = data[o];
        if (a === 0 || a === 255) continue;
        const k = a << 8;
        data[o - 3] = table[k | data[o - 3]];
        data[o - 2] = table[k | data[o - 2]];
        data[o - 1] = table[k | data[o - 1]];
      }
    }
    this.shown.putImageData(image, 0, 0, box.x, box.y, box.w, box.h);
  }
}
