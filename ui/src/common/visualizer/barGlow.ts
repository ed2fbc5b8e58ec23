// The glow under the rectangular bar styles, worked out in script. The bars
// are disjoint rectangles, so the blur of their union is the sum of their own
// blurs, and the blur of a rectangle is the product of two one-dimensional
// profiles: a strip of 48 bars costs a few multiply-adds a pixel, where a
// shadowed fill has the canvas blur every pixel of the bars' box (about a
// millisecond a frame in WebKit). The profile is the canvas's own: its shadow
// of a straight edge is read back once per blur, so the glow is the one a
// shadow gives.
import type { Draw } from "./canvas";
import { NATIVE_BLUR, type Box, type Surface } from "./glow";

/**
 * The blur of one column (or row) of full coverage, from -r to r pixels off it: `cumulative[d + r]` is the blur of
 * everything at or before it, the canvas's shadow of a straight edge `d` pixels away. `snap` says how the canvas
 * covers the pixels a bar's edge cuts, across and down: in proportion (0), or as if the edge lay on the nearest
 * 1/snap of a pixel (sampling rows of a pixel, as Skia fills paths down the page).
 */
export interface GlowKernel { blur: number; r: number; taps: Float64Array; cumulative: Float64Array; snap: { x: number; y: number } }

export function kernelOf(taps: ArrayLike<number>, blur: number, snap = { x: 0, y: 0 }): GlowKernel {
  const r = (taps.length - 1) / 2;
  const own = Float64Array.from(taps);
  const cumulative = new Float64Array(own.length);
  let sum = 0;
  for (let i = 0; i < own.length; i += 1) cumulative[i] = sum += own[i];
  return { blur, r, taps: own, cumulative, snap };
}

/** Where an edge lies as the canvas covers it: on the nearest 1/snap of a pixel, or where it is. */
export const snapEdge = (v: number, snap: number): number => (snap > 0 ? Math.round(v * snap) / snap : v);

/** Parts of a pixel an edge is set to cover when measured: each lies near a different 1/4 (and 1/2). */
const CUTS = [0.11, 0.36, 0.61, 0.86, 0.14, 0.39, 0.64, 0.89];
/** The ways of covering a cut pixel tried, in turn: in proportion, then edges on quarters. */
const SNAPS = [0, 4];

/**
 * The canvas's shadow of a straight edge, across and down, read back from a probe canvas: the shape is drawn
 * beyond the probe and its shadow offset into it, so only the shadow is read. Edges that cut a pixel tell how the
 * canvas covers it. Null when the canvas cannot be read or blurs in a way this does not model.
 */
export function measureKernel(probe: Surface, blur: number): GlowKernel | null {
  const n = Math.ceil(2 * blur) + 2;
  const size = 2 * n + 1;
  const away = 8 * size;
  const pen = probe.ctx;
  // The shadow along a line through the probe's middle of a half-plane starting `cut` into pixel n.
  const profile = (across: boolean, cut = 0): number[] | null => {
    const at = n + away + cut;
    pen.save();
    pen.setTransform(1, 0, 0, 1, 0, 0);
    pen.clearRect(0, 0, size, size);
    pen.fillStyle = "#fff";
    pen.shadowColor = "#fff";
    pen.shadowBlur = blur;
    // A half-plane reaching far past the probe's other sides, in a path of two rectangles as the bars are:
    // the canvas blurs a lone rectangle its own way.
    pen.beginPath();
    if (across) {
      pen.shadowOffsetX = -away;
      pen.rect(at, -4 * size, 4 * size, 9 * size);
      pen.rect(n + away + 6 * size, -4 * size, size, size);
    } else {
      pen.shadowOffsetY = -away;
      pen.rect(-4 * size, at, 9 * size, 4 * size);
      pen.rect(-4 * size, n + away + 6 * size, size, size);
    }
    pen.fill();
    pen.restore();
    const px = pen.getImageData(across ? 0 : n, across ? n : 0, across ? size : 1, across ? 1 : size)?.data;
    if (!px || px.length < 4 * size) return null;
    const out: number[] = [];
    for (let i = 0; i < size; i += 1) out.push(px[4 * i + 3] / 255);
    return out;
  };
  const x = profile(true);
  const y = profile(false);
  if (!x || !y) return null;
  // An edge the canvas did not blur, or blurred beyond the probe, is not a profile to build on.
  if (x[0] > 0.01 || x[size - 1] < 0.99 || x[n] <= 0 || x[n] >= 1) return null;
  for (let i = 0; i < size; i += 1) if (Math.abs(x[i] - y[i]) > 1.5 / 255) return null;
  const step = x[n] - x[n - 1];
  const snapOf = (across: boolean): number | null => {
    const seen: Array<[number, number]> = [];
    for (const cover of CUTS) {
      const cut = profile(across, 1 - cover);
      if (!cut) return null;
      seen.push([cover, (cut[n] - x[n - 1]) / step]);
    }
    const fits = SNAPS.find((q) => seen.every(([cover, got]) => Math.abs(got - (q > 0 ? Math.round(cover * q) / q : cover)) < 0.05));
    return fits ?? null;
  };
  const sx = snapOf(true);
  const sy = snapOf(false);
  if (sx === null || sy === null) return null;
  // Pixel i holds the shadow of an edge i - n pixels before it: the taps are its steps, cut to those that count.
  const taps = x.map((v, i) => v - (i > 0 ? x[i - 1] : 0));
  taps[size - 1] += 1 - x[size - 1];
  let r = n;
  while (r > 1 && taps[n - r] === 0 && taps[n + r] === 0) r -= 1;
  return kernelOf(taps.slice(n - r, n + r + 1), blur, { x: sx, y: sy });
}

/**
 * How the canvas covers the pixels a filled bar's edges cut, across and down (as a snap of GlowKernel), read back
 * from a probe at least 3 x 3 pixels: a fill may lie its edges on a grid its shadow does not. Null when the canvas
 * cannot be read or covers them in a way this does not model.
 */
export function measureFill(probe: Surface): { x: number; y: number } | null {
  const pen = probe.ctx;
  const cover = (across: boolean, cut: number): number | null => {
    pen.save();
    pen.setTransform(1, 0, 0, 1, 0, 0);
    pen.clearRect(0, 0, 3, 3);
    pen.fillStyle = "#fff";
    pen.shadowBlur = 0;
    pen.globalAlpha = 1;
    pen.globalCompositeOperation = "source-over";
    // A path of two rectangles, as the bars are.
    pen.beginPath();
    if (across) pen.rect(1 + cut, -1, 9, 5); else pen.rect(-1, 1 + cut, 5, 9);
    pen.rect(40, 40, 1, 1);
    pen.fill();
    pen.restore();
    const px = pen.getImageData(1, 1, 1, 1)?.data;
    return px && px.length >= 4 ? px[3] / 255 : null;
  };
  const snapOf = (across: boolean): number | null => {
    const seen: Array<[number, number]> = [];
    for (const covered of CUTS) {
      const got = cover(across, 1 - covered);
      if (got === null) return null;
      seen.push([covered, got]);
    }
    return SNAPS.find((q) => seen.every(([covered, got]) => Math.abs(got - (q > 0 ? Math.round(covered * q) / q : covered)) < 0.03)) ?? null;
  };
  const x = snapOf(true);
  const y = snapOf(false);
  return x === null || y === null ? null : { x, y };
}

/** The kernel for a blur the canvas blurs quickly itself (a narrower one is built from copies), measured on `probe`. */
export function glowKernel(blur: number, probe: () => GlowKernel | null): GlowKernel | null {
  return blur >= NATIVE_BLUR ? probe() : null;
}

/**
 * Adds the blurred coverage of [lo, hi] (device px) at pixels start .. start + n - 1 to out[at .. at + n). Pixels
 * wholly inside count through the cumulative taps, the two partial ones through their own.
 */
export function addProfile(k: GlowKernel, lo: number, hi: number, start: number, n: number, out: Float64Array, at = 0): void {
  if (!(hi > lo)) return;
  const first = Math.floor(lo);
  const last = Math.ceil(hi) - 1;
  const { r, taps, cumulative } = k;
  const tap = (d: number) => (d < -r || d > r ? 0 : taps[d + r]);
  const upTo = (d: number) => (d < -r ? 0 : d > r ? 1 : cumulative[d + r]);
  if (first === last) {
    const cover = hi - lo;
    for (let i = 0; i < n; i += 1) out[at + i] += cover * tap(start + i - first);
    return;
  }
  const a = 1 - (lo - first);
  const b = hi - last;
  for (let i = 0; i < n; i += 1) {
    const p = start + i;
    // Full pixels first + 1 .. last - 1: the blur of everything up to last - 1 less that up to first.
    out[at + i] += a * tap(p - first) + b * tap(p - last) + upTo(p - first - 1) - upTo(p - last);
  }
}

/** A bar in device pixels: its columns [x0, x1] and its spans of rows, [y0, y1] pairs (one, or a segmented bar's blocks). */
export interface GlowBar { x0: number; x1: number; spans: number[] }

/**
 * Per-painter buffers, kept between frames: each bar's profiles across and down, one row of sums (small enough to
 * stay in the processor's nearest cache, where sums over the whole box would not) and the picture they become.
 */
export class BarGlow {
  private image: ImageData | null = null;
  private pixels: Uint32Array | null = null;
  private row = new Float64Array(0);
  private across = new Float64Array(0);
  private down = new Float64Array(0);
  private spans = new Int32Array(0);

  /**
   * Puts the glow of the bars in `colour` ("#rrggbb") into `box` of the canvas (width x height device px): every
   * pixel of the box, whatever it held. `before` runs once it is sure to, just before the picture goes in. Answers
   * false (having run nothing) when no picture buffer could be had.
   */
  paint(ctx: Draw, width: number, height: number, box: Box, bars: readonly GlowBar[], k: GlowKernel, colour: string,
    before?: () => void, finish?: GlowFinish): boolean {
    if (box.w <= 0 || box.h <= 0) {
      before?.();
      return true;
    }
    if (!this.image || this.image.width !== width || this.image.height !== height) {
      this.image = ctx.createImageData(width, height);
      if (!this.image?.data) {
        this.image = null;
        return false;
      }
      this.pixels = new Uint32Array(this.image.data.buffer, this.image.data.byteOffset, width * height);
      this.row = new Float64Array(width);
    }
    const pad = Math.ceil(k.r) + 1;
    const bx0 = box.x; const bx1 = box.x + box.w;
    const by0 = box.y; const by1 = box.y + box.h;
    // Per bar: its columns c0..c1 and rows r0..r1 within the box, and where its profiles start in the flat lists.
    const spans = this.spans.length >= 6 * bars.length ? this.spans : (this.spans = new Int32Array(6 * bars.length));
    let acrossLength = 0; let downLength = 0;
    bars.forEach((bar, i) => {
      let top = Infinity; let bottom = -Infinity;
      for (let s = 0; s + 1 < bar.spans.length; s += 2) { top = Math.min(top, bar.spans[s]); bottom = Math.max(bottom, bar.spans[s + 1]); }
      const c0 = Math.max(bx0, Math.floor(bar.x0) - pad);
      const c1 = Math.min(bx1, Math.ceil(bar.x1) + pad);
      const r0 = Math.max(by0, Math.floor(top) - pad);
      const r1 = Math.min(by1, Math.ceil(bottom) + pad);
      const empty = !(c1 > c0 && r1 > r0);
      const o = 6 * i;
      spans[o] = c0; spans[o + 1] = empty ? c0 : c1; spans[o + 2] = r0; spans[o + 3] = empty ? r0 : r1;
      spans[o + 4] = acrossLength; spans[o + 5] = downLength;
      if (!empty) { acrossLength += c1 - c0; downLength += r1 - r0; }
    });
    if (this.across.length < acrossLength) this.across = new Float64Array(2 * acrossLength);
    if (this.down.length < downLength) this.down = new Float64Array(2 * downLength);
    const across = this.across; const down = this.down;
    bars.forEach((bar, i) => {
      const o = 6 * i;
      const c0 = spans[o]; const c1 = spans[o + 1]; const r0 = spans[o + 2]; const r1 = spans[o + 3];
      if (c1 === c0) return;
      across.fill(0, spans[o + 4], spans[o + 4] + c1 - c0);
      addProfile(k, bar.x0, bar.x1, c0, c1 - c0, across, spans[o + 4]);
      down.fill(0, spans[o + 5], spans[o + 5] + r1 - r0);
      for (let s = 0; s + 1 < bar.spans.length; s += 2) addProfile(k, bar.spans[s], bar.spans[s + 1], r0, r1 - r0, down, spans[o + 5]);
    });
    // Row by row, the sums change only where a bar's profile down changes (near its ends): the rest of a row is
    // the row above, copied.
    const pixels = this.pixels as Uint32Array;
    const row = this.row;
    row.fill(0, bx0, bx1);
    const rgb = colourWord(colour);
    const n = bars.length;
    for (let y = by0; y < by1; y += 1) {
      const base = y * width;
      if (y > by0) pixels.copyWithin(base + bx0, base - width + bx0, base - width + bx1);
      let lo = y === by0 ? bx0 : bx1;
      let hi = y === by0 ? bx1 : bx0;
      for (let i = 0; i < n; i += 1) {
        const o = 6 * i;
        const r0 = spans[o + 2]; const r1 = spans[o + 3];
        if (y < r0 || y > r1 || r1 === r0) continue;
        const d = spans[o + 5] - r0;
        const v = (y < r1 ? down[d + y] : 0) - (y > r0 ? down[d + y - 1] : 0);
        if (v === 0) continue;
        const c0 = spans[o]; const c1 = spans[o + 1]; const a = spans[o + 4] - c0;
        for (let x = c0; x < c1; x += 1) row[x] += across[a + x] * v;
        // Converted per run of changed columns: neighbouring bars' runs overlap, far ones are converted apart.
        if (c0 > hi) {
          for (let x = lo; x < hi; x += 1) { const s = row[x]; pixels[base + x] = rgb | ((s >= 1 ? 255 : s > 0 ? (s * 255 + 0.5) | 0 : 0) << ALPHA_SHIFT); }
          lo = c0;
        } else if (c0 < lo) lo = c0;
        if (c1 > hi) hi = c1;
      }
      for (let x = lo; x < hi; x += 1) { const s = row[x]; pixels[base + x] = rgb | ((s >= 1 ? 255 : s > 0 ? (s * 255 + 0.5) | 0 : 0) << ALPHA_SHIFT); }
    }
    if (finish?.fill) fillBars(pixels, width, box, finish.fill, rgb);
    if (finish?.fade) this.fade(pixels, width, height, box, finish.fade, rgb);
    before?.();
    ctx.putImageData(this.image, 0, 0, box.x, box.y, box.w, box.h);
    return true;
  }

  /** Each column's and row's share the edge fade keeps, for one canvas size and fade. */
  private fades: { key: string; x: Float64Array; y: Float64Array } = { key: "", x: new Float64Array(0), y: new Float64Array(0) };

  /**
   * Darkens the box towards the canvas's edges as the painter's edge fade does: its masks are gradients over the
   * whole canvas, read at pixel centres in 8-bit steps, each taking away its share of what is there.
   */
  private fade(pixels: Uint32Array, width: number, height: number, box: Box, fade: { x: number; y: number }, rgb: number): void {
    const key = `${width}x${height}:${fade.x}:${fade.y}`;
    if (this.fades.key !== key) this.fades = { key, x: keptShares(width, fade.x), y: keptShares(height, fade.y) };
    const { x: across, y: down } = this.fades;
    const left = Math.ceil(fade.x * width); const right = Math.floor((1 - fade.x) * width);
    const top = Math.ceil(fade.y * height); const bottom = Math.floor((1 - fade.y) * height);
    const bx0 = box.x; const bx1 = box.x + box.w;
    const keep = (i: number, share: number) => {
      const a = (pixels[i] >>> ALPHA_SHIFT) & 255;
      if (a > 0) pixels[i] = rgb | (((a * share + 0.5) | 0) << ALPHA_SHIFT);
    };
    for (let y = box.y; y < box.y + box.h; y += 1) {
      const base = y * width;
      if (y < top || y >= bottom) {
        const share = down[y];
        for (let x = bx0; x < bx1; x += 1) keep(base + x, share * across[x]);
        continue;
      }
      for (let x = bx0; x < Math.min(bx1, left); x += 1) keep(base + x, across[x]);
      for (let x = Math.max(bx0, right); x < bx1; x += 1) keep(base + x, across[x]);
    }
  }
}

/**
 * What the picture takes in besides the glow: the bars filled over it in its colour (their edges where the
 * canvas's fill lies them), and the painter's edge fade.
 */
export interface GlowFinish { fill?: readonly GlowBar[]; fade?: { x: number; y: number } }

/**
 * Fills the bars over the glow in its own colour: a pixel a bar covers by c keeps 1 - c of the glow under it, as
 * a fill over it does.
 */
function fillBars(pixels: Uint32Array, width: number, box: Box, bars: readonly GlowBar[], rgb: number): void {
  const bx0 = box.x; const bx1 = box.x + box.w;
  const by0 = box.y; const by1 = box.y + box.h;
  for (const bar of bars) {
    const c0 = Math.max(bx0, Math.floor(bar.x0));
    const c1 = Math.min(bx1, Math.ceil(bar.x1));
    for (let s = 0; c1 > c0 && s + 1 < bar.spans.length; s += 2) {
      const y0 = bar.spans[s]; const y1 = bar.spans[s + 1];
      const r1 = Math.min(by1, Math.ceil(y1));
      for (let y = Math.max(by0, Math.floor(y0)); y < r1; y += 1) {
        const down = Math.min(y1, y + 1) - Math.max(y0, y);
        if (!(down > 0)) continue;
        const cut = down < 1;
        const base = y * width;
        for (let x = c0; x < c1; x += 1) {
          const cover = (Math.min(bar.x1, x + 1) - Math.max(bar.x0, x)) * down * 255;
          // The canvas takes a pixel all but covered as covered, and one barely touched in a row an end cuts as untouched.
          if (cut ? !(cover >= SLIVER) : !(cover > 0)) continue;
          const a = (pixels[base + x] >>> ALPHA_SHIFT) & 255;
          pixels[base + x] = rgb | (cover > 255 - SLIVER ? FULL : ((a + ((255 - a) * cover) / 255 + 0.5) | 0) << ALPHA_SHIFT);
        }
      }
    }
  }
}

/**
 * The share of each of `n` pixels an edge fade keeps: its mask is opaque at both ends and clear from `edge` of
 * the length to 1 - edge, read at the pixel's centre and stored in 8 bits.
 */
function keptShares(n: number, edge: number): Float64Array {
  const out = new Float64Array(n);
  for (let i = 0; i < n; i += 1) {
    const t = (i + 0.5) / n;
    const mask = t < edge ? 1 - t / edge : t > 1 - edge ? (t - (1 - edge)) / edge : 0;
    out[i] = 1 - Math.round(Math.max(0, Math.min(1, mask)) * 255) / 255;
  }
  return out;
}

/** Colours the glow can be put in: the painter's own "#rrggbb". */
export const plainColour = (colour: string): boolean => /^#[0-9a-f]{6}$/i.test(colour);

const LITTLE_ENDIAN = new Uint8Array(new Uint32Array([1]).buffer)[0] === 1;
const ALPHA_SHIFT = LITTLE_ENDIAN ? 24 : 0;
/** A bar's coverage of a pixel (of 255) below which the canvas may leave it alone, and above 255 less which it fills it. */
const SLIVER = 8;
const FULL = 255 << ALPHA_SHIFT;

/** The colour's red, green and blue as an RGBA word in memory order, alpha 0. */
function colourWord(colour: string): number {
  const v = plainColour(colour) ? parseInt(colour.slice(1), 16) : 0;
  const r = (v >> 16) & 255; const g = (v >> 8) & 255; const b = v & 255;
  return LITTLE_ENDIAN ? r | (g << 8) | (b << 16) : (r << 24) | (g << 16) | (b << 8);
}
