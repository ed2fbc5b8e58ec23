// Drawing the orbital sky: trails, linked stars and the relay light, stars,
// planets with procedural banded surfaces on lit spheres, rings, moons,
// dust and comets.
import { drawnOverCorners } from "../../layers";
import type { MeterContext, MeterTools } from "../../tools";
import { isPlanet, type Body } from "./galaxy";
import type { SkyPlay } from "./sky";

const TEXTURE_W = 512;
const TEXTURE_H = 256;
const BASES: readonly (readonly [number, number, number])[] = [[250, 180, 126], [79, 194, 246], [232, 176, 251]];
const SIZES = [384, 192, 96];

interface SkyContext extends MeterContext {
  drawImage?(image: CanvasImageSource, dx: number, dy: number, dw: number, dh: number): void;
  ellipse?(x: number, y: number, rx: number, ry: number, rotation: number, start: number, end: number): void;
}

/** A banded texture (RGB, 512 × 256) of base colour k; the first has a storm spot. */
export function bandedTexture(k: number): Uint8ClampedArray {
  const [r, g, b] = BASES[Math.min(2, k)];
  const out = new Uint8ClampedArray(TEXTURE_W * TEXTURE_H * 3);
  for (let v = 0; v < TEXTURE_H; v += 1) {
    const lat = v / TEXTURE_H;
    const band = 0.55 * Math.sin(lat * (18 + 5 * k) + Math.sin(lat * 7 + k) * 1.6) + 0.3 * Math.sin(lat * 47 + k * 3);
    for (let u = 0; u < TEXTURE_W; u += 1) {
      const lon = (u / TEXTURE_W) * Math.PI * 2;
      let shade = 1 + 0.16 * band + 0.05 * Math.sin(lon * 3 + lat * 20 + band * 2);
      if (k === 0) {
        const d = Math.hypot((u / TEXTURE_W - 0.3) * 3.2, (lat - 0.62) * 6);
        if (d < 1) shade = shade * (1 - 0.35 * (1 - d)) + 0.1 * (1 - d);
      }
      const i = (v * TEXTURE_W + u) * 3;
      out[i] = r * shade;
      out[i + 1] = g * shade * (k === 0 && shade < 0.9 ? 0.85 : 1);
      out[i + 2] = b * shade;
    }
  }
  return out;
}

/**
 * Projects a texture onto a sphere of `size` px lit from the upper left, turned by yaw and pitch; into
 * `out` when given (an earlier sphere's pixels of that size: the ones outside the disc stay clear).
 */
export function sphere(
  texture: Uint8ClampedArray,
  size: number,
  yaw: number,
  pitch: number,
  out: Uint8ClampedArray<ArrayBuffer> = new Uint8ClampedArray(size * size * 4),
): Uint8ClampedArray<ArrayBuffer> {
  const c = size / 2;
  const cp = Math.cos(pitch);
  const sp = Math.sin(pitch);
  const L = [-0.5, -0.6, 0.62];
  const ln = Math.hypot(L[0], L[1], L[2]);
  for (let py = 0; py < size; py += 1) {
    const ny = (py + 0.5 - c) / c;
    for (let px = 0; px < size; px += 1) {
      const nx = (px + 0.5 - c) / c;
      const rr = nx * nx + ny * ny;
      if (rr > 1) continue;
      const nz = Math.sqrt(1 - rr);
      const y2 = ny * cp - nz * sp;
      const z2 = ny * sp + nz * cp;
      const lat = Math.asin(Math.max(-1, Math.min(1, y2)));
      let lon = Math.atan2(nx, z2) + yaw;
      lon = ((lon / (Math.PI * 2)) % 1 + 1) % 1;
      const u = Math.min(TEXTURE_W - 1, Math.floor(lon * TEXTURE_W));
      const v = Math.min(TEXTURE_H - 1, Math.floor((lat / Math.PI + 0.5) * TEXTURE_H));
      const light = Math.max(0.12, (nx * L[0] + ny * L[1] + nz * L[2]) / ln);
      const t = (v * TEXTURE_W + u) * 3;
      const o = (py * size + px) * 4;
      out[o] = texture[t] * light;
      out[o + 1] = texture[t + 1] * light;
      out[o + 2] = texture[t + 2] * light;
      out[o + 3] = rr > 0.97 ? 255 * (1 - rr) / 0.03 : 255;
    }
  }
  return out;
}

const textures: (Uint8ClampedArray | null)[] = [null, null, null];
const texture = (k: number) => (textures[k] ??= bandedTexture(k));

/** Rendered planet surfaces per object index, kept until the orientation or size changes. */
export class SurfaceCache {
  // A turning planet is drawn anew each frame: its pixels are written over the last ones, not into new memory.
  private entries = new Map<number, { key: string; canvas: HTMLCanvasElement; image: ImageData }>();
  get(index: number, b: Body, drawn: number, turning: boolean): HTMLCanvasElement | null {
    if (typeof document === "undefined") return null;
    const full = SIZES[Math.min(2, index)];
    const size = Math.max(8, Math.min(full, turning ? 176 : full, Math.ceil(drawn * 2 * Math.min(2, window.devicePixelRatio || 1))));
    const key = `${size}:${b.yaw.toFixed(3)}:${b.pitch.toFixed(3)}`;
    const had = this.entries.get(index);
    if (had?.key === key) return had.canvas;
    const canvas = had?.canvas ?? document.createElement("canvas");
    if (canvas.width !== size || canvas.height !== size) {
      canvas.width = size;
      canvas.height = size;
    }
    const ctx = canvas.getContext("2d");
    if (!ctx || typeof ImageData === "undefined") return null;
    const image = had?.image.width === size ? had.image : new ImageData(size, size);
    sphere(texture(Math.min(2, index)), size, b.yaw, b.pitch, image.data);
    ctx.putImageData(image, 0, 0);
    this.entries.set(index, { key, canvas, image });
    return canvas;
  }
}

function ellipse(ctx: SkyContext, x: number, y: number, rx: number, ry: number, rot: number, from = 0, to = Math.PI * 2) {
  if (ctx.ellipse) { ctx.ellipse(x, y, Math.max(0, rx), Math.max(0, ry), rot, from, to); return; }
  ctx.arc(x, y, Math.max(0, rx), from, to);
}

/** The sky of the orbital meter. */
export function paintSky(t: MeterTools, sky: SkyPlay, phase: number, time: number, cache: SurfaceCache) {
  const { w, h, s } = t;
  const ctx = t.ctx as SkyContext;
  const [, a, b, d] = t.ink;
  // No backdrop of its own: in a scene the observatory sky lies behind it, in a room the scope's case. Stars,
  // trails and comets reach the corners: where the canvas rounds its own, they are cut once all is drawn.
  ctx.clearRect(0, 0, w, h);
  drawnOverCorners(ctx);
  ctx.fillStyle = b;
  for (let i = 0; i < 60; i += 1) {
    const v = Math.sin(i * 91.7) * 1e4;
    const x = (v - Math.floor(v)) * w;
    const u = Math.sin(i * 37.3) * 1e4;
    ctx.globalAlpha = 0.25 + 0.2 * Math.sin(phase * 0.8 + i);
    ctx.fillRect(x, (u - Math.floor(u)) * h, 1, 1);
  }
  ctx.globalAlpha = 1;
  for (const tr of sky.trails) t.circle(tr.x * w, tr.y * h, Math.max(1, s * 0.01) * (tr.life / tr.span), "#afe3ff");
  const linked = sky.objects.filter((o, i) => i >= 3 && o.linked && !isPlanet(o));
  if (linked.length > 1) {
    ctx.globalAlpha = 0.5;
    ctx.strokeStyle = "#afe3ff";
    ctx.lineWidth = Math.max(1, s * 0.004);
    ctx.beginPath();
    linked.forEach((o, i) => (i === 0 ? ctx.moveTo(o.x * w, o.y * h) : ctx.lineTo(o.x * w, o.y * h)));
    ctx.stroke();
    ctx.globalAlpha = 1;
    const k = sky.relay(time);
    if (k >= 0) {
      const f = k * (linked.length - 1);
      const i = Math.min(linked.length - 2, Math.floor(f));
      const p = linked[i];
      const q = linked[i + 1];
      const x = (p.x + (q.x - p.x) * (f - i)) * w;
      const y = (p.y + (q.y - p.y) * (f - i)) * h;
      const glow = ctx.createRadialGradient(x, y, 0, x, y, s * 0.05);
      glow.addColorStop(0, "#ffffffee");
      glow.addColorStop(1, "#afe3ff00");
      t.circle(x, y, s * 0.05, glow);
    }
  }
  sky.objects.forEach((o, i) => {
    if (i < 3 || isPlanet(o)) return;
    const level = t.level((i % 12) / 11);
    const size = (o.linked ? 10 : 6) + 13 * level;
    const x = o.x * w;
    const y = o.y * h;
    const scale = Math.min(1, s / 160);
    const glow = ctx.createRadialGradient(x, y, 0, x, y, size * scale);
    glow.addColorStop(0, `${d}cc`);
    glow.addColorStop(1, `${d}00`);
    t.circle(x, y, size * scale, glow);
    const arm = Math.max(2, size * 0.45 * scale);
    t.line(x - arm, y, x + arm, y, b, 1);
    t.line(x, y - arm, x, y + arm, b, 1);
    if (sky.selected === i) t.circle(x, y, arm + 4, a, true, 1);
  });
  const order = sky.objects.map((o, i) => ({ o, i })).filter(({ o, i }) => i < 3 || isPlanet(o)).sort((p, q) => p.o.y - q.o.y);
  for (const { o, i } of order) planet(t, ctx, sky, o, i, phase, cache);
  for (const c of sky.comets) {
    const x = c.x * w;
    const y = c.y * h;
    const tail = ctx.createLinearGradient(x, y, x - c.vx * s * 0.4, y - c.vy * s * 0.4);
    tail.addColorStop(0, `rgba(255, 246, 236, ${c.life})`);
    tail.addColorStop(1, "rgba(255, 246, 236, 0)");
    t.line(x, y, x - c.vx * s * 0.4, y - c.vy * s * 0.4, tail, Math.max(1.5, s * 0.012));
    t.circle(x, y, Math.max(1.5, s * 0.01), "#fff6ec");
  }
  if (sky.status) t.glyph(sky.status, w / 2, h - Math.max(8, s * 0.06), Math.min(Math.max(9, s * 0.06), 14, h * 0.2), b);
}

function planet(t: MeterTools, ctx: SkyContext, sky: SkyPlay, o: Body, i: number, phase: number, cache: SurfaceCache) {
  const { w, h, s } = t;
  const [, a, , d] = t.ink;
  const x = o.x * w;
  const y = o.y * h;
  const r = sky.radius(o);
  const level = t.peak(Math.min(2, i), 3);
  const halo = ctx.createRadialGradient(x, y, r * 0.9, x, y, r * 1.6);
  halo.addColorStop(0, `rgba(255, 212, 148, ${(0.4 + 0.6 * level) * 0.5})`);
  halo.addColorStop(1, "rgba(255, 212, 148, 0)");
  t.circle(x, y, r * 1.6, halo);
  const ring = (front: boolean) => {
    if (!o.ring) return;
    ctx.lineWidth = Math.max(0.6, r * 0.012);
    for (let k = 0; k < 25; k += 1) {
      const rr = r * (1.25 + (0.9 * k) / 24);
      ctx.globalAlpha = 0.18 + 0.3 * Math.sin((k / 24) * Math.PI);
      ctx.strokeStyle = k % 4 === 0 ? d : a;
      ctx.beginPath();
      ellipse(ctx, x, y, rr, rr * 0.22, sky.tilt, front ? 0 : Math.PI, front ? Math.PI : Math.PI * 2);
      ctx.stroke();
    }
    ctx.globalAlpha = 1;
    if (sky.dust && front) {
      const c = Math.cos(sky.tilt);
      const sn = Math.sin(sky.tilt);
      ctx.fillStyle = "#fff6ec";
      ctx.globalAlpha = 0.6;
      for (let k = 0; k < 60; k += 1) {
        const ang = (k / 60) * Math.PI * 2 + phase * 0.2;
        const rr = r * (1.3 + 0.8 * ((k * 37) % 60) / 60);
        const ex = Math.cos(ang) * rr;
        const ey = Math.sin(ang) * rr * 0.22;
        ctx.fillRect(x + ex * c - ey * sn, y + ex * sn + ey * c, 1, 1);
      }
      ctx.globalAlpha = 1;
    }
  };
  const moonAngle = phase * 0.9 + i;
  const moonBehind = Math.sin(moonAngle) < 0;
  const moon = () => {
    if (!o.moon) return;
    const mr = Math.max(1.5, r * 0.18);
    t.circle(x + Math.cos(moonAngle) * r * 1.7, y + Math.sin(moonAngle) * r * 0.4, mr, "#dfe6f5");
  };
  ring(false);
  if (moonBehind) moon();
  const surface = cache.get(i, o, r, sky.turning);
  if (surface && ctx.drawImage) ctx.drawImage(surface, x - r, y - r, r * 2, r * 2);
  else {
    const [pr, pg, pb] = BASES[Math.min(2, i)];
    t.circle(x, y, r, `rgb(${pr}, ${pg}, ${pb})`);
  }
  ring(true);
  if (!moonBehind) moon();
  if (sky.selected === i) t.circle(x, y, r + Math.max(3, s * 0.015), a, true, 1);
}
