// A small signed-distance rasteriser for the pictures the project draws at
// build time (the icon, the mascot, the meter fish), and the PNG writer they
// share. Shapes are distance functions in pixels; coverage gives one pixel of
// anti-aliasing, so the output is crisp at any size without supersampling.
import { deflateSync } from "node:zlib";

const CRC_TABLE = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});

function crc32(buf) {
  let c = 0xffffffff;
  for (const b of buf) c = CRC_TABLE[(c ^ b) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

function chunk(type, data) {
  const len = Buffer.alloc(4);
  len.writeUInt32BE(data.length);
  const body = Buffer.concat([Buffer.from(type, "ascii"), data]);
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(body));
  return Buffer.concat([len, body, crc]);
}

/** An 8-bit RGBA PNG of `rgba` (width x height x 4 bytes, straight alpha). */
export function encodePng(width, height, rgba) {
  const raw = Buffer.alloc((width * 4 + 1) * height);
  for (let y = 0; y < height; y++) {
    raw[y * (width * 4 + 1)] = 0; // no filter
    rgba.copy(raw, y * (width * 4 + 1) + 1, y * width * 4, (y + 1) * width * 4);
  }
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header[8] = 8; // bit depth
  header[9] = 6; // RGBA
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk("IHDR", header),
    chunk("IDAT", deflateSync(raw, { level: 9 })),
    chunk("IEND", Buffer.alloc(0)),
  ]);
}

export const clamp01 = (v) => Math.min(1, Math.max(0, v));
export const mix = (a, b, t) => a + (b - a) * t;
export const mixRgb = (a, b, t) => [mix(a[0], b[0], t), mix(a[1], b[1], t), mix(a[2], b[2], t)];
export const coverage = (d) => clamp01(0.5 - d);
export const smoothstep = (a, b, v) => {
  const t = clamp01((v - a) / (b - a));
  return t * t * (3 - 2 * t);
};

/** "#rrggbb" to [r, g, b] in 0..255. */
export const hex = (text) => [1, 3, 5].map((i) => parseInt(text.slice(i, i + 2), 16));

// Distance functions (negative inside).
export function roundedRect(x, y, cx, cy, hw, hh, r) {
  const qx = Math.abs(x - cx) - hw + r;
  const qy = Math.abs(y - cy) - hh + r;
  return Math.hypot(Math.max(qx, 0), Math.max(qy, 0)) + Math.min(Math.max(qx, qy), 0) - r;
}

export const circle = (x, y, cx, cy, r) => Math.hypot(x - cx, y - cy) - r;

/** An ellipse turned by `angle` radians (a close approximation of the true distance). */
export function ellipse(x, y, cx, cy, rx, ry, angle = 0) {
  const c = Math.cos(angle);
  const s = Math.sin(angle);
  const px = (x - cx) * c + (y - cy) * s;
  const py = -(x - cx) * s + (y - cy) * c;
  const k0 = Math.hypot(px / rx, py / ry);
  const k1 = Math.hypot(px / (rx * rx), py / (ry * ry));
  return k1 === 0 ? -Math.min(rx, ry) : (k0 * (k0 - 1)) / k1;
}

/** A stroke of radius r from (ax, ay) to (bx, by), with round ends. */
export function capsule(x, y, ax, ay, bx, by, r) {
  const pax = x - ax;
  const pay = y - ay;
  const bax = bx - ax;
  const bay = by - ay;
  const h = clamp01((pax * bax + pay * bay) / (bax * bax + bay * bay || 1));
  return Math.hypot(pax - bax * h, pay - bay * h) - r;
}

/** A closed polygon given as [[x, y], …]. */
const boxes = new WeakMap();

export function polygon(x, y, points) {
  let box = boxes.get(points);
  if (!box) {
    box = [Infinity, Infinity, -Infinity, -Infinity];
    for (const [px, py] of points) box = [Math.min(box[0], px), Math.min(box[1], py), Math.max(box[2], px), Math.max(box[3], py)];
    boxes.set(points, box);
  }
  // Far outside the bounds the distance to the box is a safe stand-in (and much cheaper).
  const outside = Math.max(box[0] - x, x - box[2], box[1] - y, y - box[3]);
  if (outside > 2) return outside;
  let d = Infinity;
  let sign = 1;
  for (let i = 0, j = points.length - 1; i < points.length; j = i, i++) {
    const [ax, ay] = points[j];
    const [bx, by] = points[i];
    d = Math.min(d, capsule(x, y, ax, ay, bx, by, 0));
    const c1 = y >= ay;
    const c2 = y < by;
    const c3 = (bx - ax) * (y - ay) > (by - ay) * (x - ax);
    if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) sign = -sign;
  }
  return sign * d;
}

/** Points of a smooth closed curve through the given anchors (Catmull-Rom). */
export function smoothOutline(anchors, steps = 10) {
  const out = [];
  const n = anchors.length;
  for (let i = 0; i < n; i++) {
    const p0 = anchors[(i - 1 + n) % n];
    const p1 = anchors[i];
    const p2 = anchors[(i + 1) % n];
    const p3 = anchors[(i + 2) % n];
    for (let s = 0; s < steps; s++) {
      const t = s / steps;
      const t2 = t * t;
      const t3 = t2 * t;
      out.push(
        [0, 1].map(
          (k) =>
            0.5 *
            (2 * p1[k] + (-p0[k] + p2[k]) * t + (2 * p0[k] - 5 * p1[k] + 4 * p2[k] - p3[k]) * t2 + (-p0[k] + 3 * p1[k] - 3 * p2[k] + p3[k]) * t3),
        ),
      );
    }
  }
  return out;
}

/**
 * Paints layers back to front: each layer is {shape(x, y) → distance, paint(x, y) → [r, g, b] or
 * [r, g, b, alpha]}, composited "over" on a transparent picture. Returns the PNG.
 */
export function render(width, height, layers) {
  const rgba = Buffer.alloc(width * height * 4);
  for (let y = 0; y < height; y++) {
    for (let x = 0; x < width; x++) {
      const px = x + 0.5;
      const py = y + 0.5;
      let r = 0;
      let g = 0;
      let b = 0;
      let a = 0;
      for (const layer of layers) {
        const cover = coverage(layer.shape(px, py));
        if (cover <= 0) continue;
        const c = layer.paint(px, py);
        const alpha = cover * (c[3] ?? 1);
        r = c[0] * alpha + r * (1 - alpha);
        g = c[1] * alpha + g * (1 - alpha);
        b = c[2] * alpha + b * (1 - alpha);
        a = alpha + a * (1 - alpha);
      }
      const i = (y * width + x) * 4;
      rgba[i] = a > 0 ? Math.round(Math.min(255, r / a)) : 0;
      rgba[i + 1] = a > 0 ? Math.round(Math.min(255, g / a)) : 0;
      rgba[i + 2] = a > 0 ? Math.round(Math.min(255, b / a)) : 0;
      rgba[i + 3] = Math.round(255 * a);
    }
  }
  return encodePng(width, height, rgba);
}
