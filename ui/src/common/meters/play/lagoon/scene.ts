// Drawing the lagoon: sky, water surface, school and the three aero meters.
import { amber } from "../../../lagoon/daylight";
import { estuary, estuaryRipples } from "../../../lagoon/estuaryDisplay";
import { mix } from "../../../media/colour";
import type { Rows } from "../../layers";
import { strands, type Backdrop, type MeterContext, type MeterTools } from "../../tools";
import type { LagoonPlay } from "./lagoon";
import { turnScale, turnVariant, type Fish } from "./school";
import { SEGMENTS } from "./water";
import { sunX, sunY, TURBINE } from "./sky";


export const HORIZON = 0.3;
const FISH_COLOURS = { copper: "#f28c38", swallow: "#4fd1ff", veil: "#ff7aa8" } as const;

interface SceneContext extends MeterContext {
  drawImage?(image: CanvasImageSource, sx: number, sy: number, sw: number, sh: number, dx: number, dy: number, dw: number, dh: number): void;
  ellipse?(x: number, y: number, rx: number, ry: number, rotation: number, start: number, end: number): void;
}

const ellipse = (ctx: SceneContext, x: number, y: number, rx: number, ry: number) => {
  if (ctx.ellipse) ctx.ellipse(x, y, Math.max(0, rx), Math.max(0, ry), 0, 0, Math.PI * 2);
  else ctx.arc(x, y, Math.max(0, (rx + ry) / 2), 0, Math.PI * 2);
};
/** A pseudo-random but fixed value per index, for stars, trees and plankton. */
const fixed = (i: number, k = 1) => { const v = Math.sin(i * 12.9898 + k * 78.233) * 43758.5453; return v - Math.floor(v); };

const estuaryScale = (s: number) => Math.max(0.05, s / 1100);

type Box = Required<Rows>;
const apart = (a: Box, b: Box) => a.right <= b.left || b.right <= a.left || a.bottom <= b.top || b.bottom <= a.top;

/** Where the turning blades of the turbine draw. */
function bladesBox(w: number, h: number, s: number): Box {
  const reach = s * 0.05 + Math.max(1, s * 0.008) + 1;
  const x = TURBINE.x * w;
  const y = TURBINE.y * h;
  return { left: x - reach, right: x + reach, top: y - reach, bottom: y + reach };
}

/** Where the estuary's moving ripple bars draw. */
function ripplesBox(w: number, h: number, s: number): Box {
  const k = estuaryScale(s);
  const y = HORIZON * h - 1;
  return { left: w * 0.8 - 81 * k, right: w * 0.8 + 81 * k, top: y + 3 * k, bottom: y + 27 * k };
}

const CLOUD_PUFFS = [[-0.055, 0.008, 0.03], [0, -0.01, 0.042], [0.05, 0.006, 0.032], [0.02, 0.014, 0.03]] as const;

function cloudBox(lagoon: LagoonPlay, w: number, h: number): Box {
  const box = { left: Infinity, right: -Infinity, top: Infinity, bottom: -Infinity };
  for (const [dx, dy, k] of CLOUD_PUFFS) {
    const x = (lagoon.sky.cloud.x + dx) * w;
    const y = lagoon.sky.cloud.y * h + dy * h;
    const r = k * Math.max(w, h * 1.6) * 0.5 + 1;
    box.left = Math.min(box.left, x - r);
    box.right = Math.max(box.right, x + r);
    box.top = Math.min(box.top, y - r);
    box.bottom = Math.max(box.bottom, y + r);
  }
  return box;
}

/**
 * The cloud joins the backdrop while it stays as it is: no rain, no birds or glider passing under it, not held,
 * and clear of the blades and ripples that a frame draws before it.
 */
function cloudStill(lagoon: LagoonPlay, w: number, h: number, s: number): boolean {
  const sky = lagoon.sky;
  if (sky.rain > 0 || sky.flock > 0 || sky.flight > 0 || sky.held) return false;
  const cloud = cloudBox(lagoon, w, h);
  return apart(cloud, bladesBox(w, h, s)) && apart(cloud, ripplesBox(w, h, s));
}

/** The water surface's height at fraction f of the width. */
const surfaceOf = (lagoon: LagoonPlay, h: number, phase: number, bass: number) => (f: number) =>
  HORIZON * h + h * (0.012 * Math.sin(f * 9 + phase * 2) + 0.6 * lagoon.water.sample(f) - 0.03 * bass);
const surfacePoints = (lagoon: LagoonPlay) => (lagoon.water.asleep ? 17 : SEGMENTS + 1);

/**
 * The highest row a frame draws at below the sky (the surface, the fish and what floats); 0 when it may draw
 * anywhere (a fish held or chosen, the keyboard cursor shown).
 */
function waterTop(lagoon: LagoonPlay, h: number, s: number, variant: number, phase: number, bass: number): number {
  const school = lagoon.school;
  if (school.held || school.selected >= 0 || lagoon.cursorShown) return 0;
  const surface = surfaceOf(lagoon, h, phase, bass);
  const points = surfacePoints(lagoon);
  let high = HORIZON * h;
  for (let i = 0; i < points; i += 1) high = Math.min(high, surface(i / (points - 1)));
  // The surface's widest line reaches a pixel above it; Pearl chain's pearls bob over it.
  let top = Math.min(HORIZON * h - 3, high - 3, variant === 1 ? high - Math.max(1, h * 0.01) - s * 0.052 - 2 : high);
  for (const f of school.fish) {
    // A fish is at most 2.56 times as wide as high; its tail turns by up to 0.22 rad.
    const fh = f.r * s;
    let reach = 0.63 * fh + 2;
    if (f.pearl > 0) reach = Math.max(reach, fh * (0.6 + (1.98 - f.pearl) * 0.3) + Math.max(1.5, s * 0.012) + 1);
    top = Math.min(top, f.y * h - reach);
  }
  for (const c of school.crumbs) if (c.life > 0) top = Math.min(top, c.y * h - Math.max(1.2, s * 0.008) - 1);
  for (const seed of school.seeds) if (seed.life > 0) top = Math.min(top, seed.y * h - Math.max(2, s * 0.02) - 1);
  for (const b of school.bubbles) if (b.life > 0) top = Math.min(top, b.y * h - b.size * s * 2 - 2);
  return Math.max(0, Math.floor(top));
}

export interface LagoonPlan { backdrop: Backdrop; cloud: boolean }

/**
 * The lagoon's parts that change only with its light (water, sky, sun, hills, trees, shore, domes, the turbine's
 * mast) and, while it stays, the cloud. On the lagoon's own canvas a frame whose sky stays as the last one left it
 * lays again only the water below the highest row drawn there (this frame's or the last one's) and the blades.
 */
export function lagoonBackdrop(lagoon: LagoonPlay, own: boolean, w: number, h: number, variant: number, phase: number,
  bass: number): LagoonPlan {
  const s = Math.min(w, h);
  const cloud = cloudStill(lagoon, w, h, s);
  const key = `aero:${lagoon.sky.phase}${cloud ? `:${lagoon.sky.cloud.x}:${lagoon.sky.cloud.y}` : ""}`;
  // Reeds root in the bottom corners and the night veil spans the width: rounded corners are cut last.
  const backdrop: Backdrop = { key, paint: (t) => paintStill(t, lagoon, cloud), overCorners: true };
  if (own) {
    backdrop.areas = (full) => {
      const top = cloud ? waterTop(lagoon, h, s, variant, phase, bass) : 0;
      const last = lagoon.laid;
      const laid = `${full}:${w}x${h}`;
      lagoon.laid = { key: laid, top };
      const from = last?.key === laid ? Math.min(top, last.top) : 0;
      return from > 0 ? [bladesBox(w, h, s), { top: from, bottom: h }] : null;
    };
  }
  return { backdrop, cloud };
}

function paintStill(t: MeterTools, lagoon: LagoonPlay, cloud: boolean) {
  const { ctx, w, h, s } = t;
  const p = lagoon.sky.phase;
  const water = ctx.createLinearGradient(0, 0, 0, h);
  ["#009acb", "#85f5fe", "#e0fff4", "#29bedd", "#0066a8", "#024087"].forEach((c, i) => water.addColorStop(i / 5, c));
  t.box(0, 0, w, h, water);
  if (p > 0) {
    const dark = ctx.createLinearGradient(0, 0, 0, h);
    dark.addColorStop(0, "#0a2a55");
    dark.addColorStop(1, "#010a24");
    t.box(0, 0, w, h, dark, p * 0.85);
  }
  const dusk = amber(p);
  const horizon = HORIZON * h;
  const top = mix(mix("#2a9df4", "#071438", p), "#ff7b54", dusk * 0.5);
  const low = mix(mix("#c9f3ff", "#1c3d6e", p), "#ffc27a", dusk * 0.8);
  const g = ctx.createLinearGradient(0, 0, 0, horizon);
  g.addColorStop(0, top);
  g.addColorStop(1, low);
  t.box(0, 0, w, horizon + 2, g);
  if (p > 0.05) for (let i = 0; i < 76; i += 1) t.box(fixed(i) * w, fixed(i, 2) * horizon * 0.85, 1.4, 1.4, "#ffffff", p * (0.4 + 0.6 * fixed(i, 3)));
  const sx = sunX(p) * w;
  const sy = sunY(p) * h;
  const r = Math.max(3, s * 0.045);
  const glow = ctx.createRadialGradient(sx, sy, r * 0.5, sx, sy, r * 4);
  glow.addColorStop(0, mix("#fff6b0", "#dfe9ff", p) + "aa");
  glow.addColorStop(1, mix("#fff6b0", "#dfe9ff", p) + "00");
  t.circle(sx, sy, r * 4, glow);
  if (dusk > 0.01) {
    const set = ctx.createRadialGradient(sx, horizon, 0, sx, horizon, w * 0.5);
    set.addColorStop(0, `rgba(255, 140, 70, ${0.55 * dusk})`);
    set.addColorStop(1, "rgba(255, 140, 70, 0)");
    t.box(0, 0, w, horizon, set);
  }
  t.circle(sx, sy, r, mix("#fff3a0", "#f4f7ff", p));
  if (p > 0.63) t.circle(sx + r * 0.45, sy - r * 0.2, r * 0.85, top);
  // Rolling hills, trees and the shore.
  const hill = (k: number, colour: string, lift: number) => {
    ctx.beginPath();
    ctx.moveTo(0, horizon);
    for (let i = 0; i <= 24; i += 1) ctx.lineTo((i / 24) * w, horizon - h * (lift + 0.02 * Math.sin(i * 0.9 + k * 2)));
    ctx.lineTo(w, horizon);
    ctx.closePath();
    ctx.fillStyle = colour;
    ctx.fill();
  };
  hill(0, mix("#3aa57c", "#0d2c44", p), 0.05);
  hill(1, mix("#7fd36a", "#174a5c", p), 0.028);
  for (let i = 0; i < 21; i += 1) {
    const x = (0.2 + 0.6 * fixed(i, 5)) * w;
    const y = horizon - h * (0.04 + 0.015 * fixed(i, 6));
    t.box(x - 0.5, y, 1, h * 0.02, mix("#4a3a24", "#0b1a24", p));
    t.circle(x, y, Math.max(1.5, s * 0.016), mix("#2f8f50", "#0f3344", p));
  }
  t.box(0, horizon - 2, w, 3, mix("#f5e3a8", "#3b4a5c", p));
  estuary(ctx, w * 0.8, horizon - 1, estuaryScale(s), p, 0, false);
  t.line(TURBINE.x * w, TURBINE.y * h, TURBINE.x * w, horizon, "#f6fbff", Math.max(1, s * 0.006));
  if (cloud) paintCloud(t, lagoon);
}

function paintCloud(t: MeterTools, lagoon: LagoonPlay) {
  const { w, h } = t;
  const sky = lagoon.sky;
  const colour = mix(sky.rain > 0 ? "#c8d6e2" : "#ffffff", "#5d6f8c", sky.phase);
  const puffs: number[] = [];
  for (const [dx, dy, k] of CLOUD_PUFFS) puffs.push((sky.cloud.x + dx) * w, sky.cloud.y * h + dy * h, k * Math.max(w, h * 1.6) * 0.5);
  t.discs(puffs, colour);
}

/** The sky's moving parts; the cloud too unless the backdrop holds it. */
function paintSky(t: MeterTools, lagoon: LagoonPlay, time: number, cloud: boolean) {
  const { ctx, w, h, s } = t;
  const sky = lagoon.sky;
  const horizon = HORIZON * h;
  estuaryRipples(ctx, w * 0.8, horizon - 1, estuaryScale(s), time * 0.002);
  // Turbine and glider.
  const tx = TURBINE.x * w;
  const ty = TURBINE.y * h;
  const blade = s * 0.05;
  ctx.beginPath();
  for (let k = 0; k < 3; k += 1) {
    const a = sky.turbine + (k * Math.PI * 2) / 3;
    ctx.moveTo(tx, ty);
    ctx.lineTo(tx + Math.cos(a) * blade, ty + Math.sin(a) * blade);
  }
  ctx.strokeStyle = "#ffffff";
  ctx.lineWidth = Math.max(1, s * 0.008);
  ctx.stroke();
  if (sky.flight > 0) {
    const f = 1 - sky.flight / 7;
    const gx = (0.05 + 0.9 * f) * w;
    const gy = (0.12 + 0.04 * Math.sin(f * 9)) * h;
    t.line(gx - s * 0.05, gy, gx + s * 0.05, gy - s * 0.01, "#fefefe", Math.max(1, s * 0.007));
    t.line(gx, gy, gx - s * 0.02, gy + s * 0.012, "#fefefe", 1);
  }
  if (sky.flock > 0) {
    // Every wing as a line of its own, all in one path: a stroke per line costs more than its few pixels.
    const f = 1 - sky.flock / 8;
    ctx.beginPath();
    for (let i = 0; i < 7; i += 1) {
      const bx = (1.05 - 1.2 * f) * w + (i % 3) * s * 0.04 + i * s * 0.02;
      const by = (0.23 - 0.08 * f) * h + ((i * 7) % 5) * s * 0.012;
      const wing = Math.sin(time * 0.012 + i) * s * 0.008;
      ctx.moveTo(bx - s * 0.015, by - wing);
      ctx.lineTo(bx, by);
      ctx.moveTo(bx, by);
      ctx.lineTo(bx + s * 0.015, by - wing);
    }
    ctx.strokeStyle = "#1d3550";
    ctx.lineWidth = 1.2;
    ctx.stroke();
  }
  if (sky.rain > 0) {
    const a = Math.min(1, sky.rain / 2);
    ["#ff5b5b", "#ffb347", "#fff36b", "#6fe37a", "#62b6ff"].forEach((c, k) => {
      ctx.globalAlpha = 0.35 * a;
      ctx.strokeStyle = c;
      ctx.lineWidth = Math.max(1, s * 0.01);
      ctx.beginPath();
      ctx.arc(w * 0.62, horizon, w * (0.3 - k * 0.015), Math.PI, 0);
      ctx.stroke();
    });
    ctx.globalAlpha = 1;
    for (let i = 0; i < 25; i += 1) {
      const x = (sky.cloud.x + (fixed(i, 8) - 0.5) * 0.2) * w;
      const y = (sky.cloud.y * h + ((time * 0.4 + fixed(i, 9) * h) % (h * 0.35)));
      t.line(x, y, x - 1, y + s * 0.03, "#e8fbff", 1, 0.7 * a);
    }
  }
  if (!cloud) paintCloud(t, lagoon);
}

const REED_POINTS = 9;
const reedX = new Float64Array(REED_POINTS);
const reedY = new Float64Array(REED_POINTS);

const FISH_SIZES = 48;
interface Scaled { el: HTMLCanvasElement; image: ImageBitmap | null }
const scaled = new WeakMap<HTMLImageElement, Map<string, Scaled>>();

/**
 * The picture already scaled to `width` × `height` bitmap pixels: shrinking a large picture costs far more
 * in every frame than copying one of its drawn size, and copying a canvas more than copying a bitmap made
 * of it (made in the background; the canvas serves until then). Null when no canvas can be made.
 */
function fishAt(picture: HTMLImageElement, width: number, height: number): HTMLCanvasElement | ImageBitmap | null {
  const w = Math.max(1, Math.round(width));
  const h = Math.max(1, Math.round(height));
  let sizes = scaled.get(picture);
  if (!sizes) scaled.set(picture, (sizes = new Map()));
  const key = `${w}x${h}`;
  const had = sizes.get(key);
  if (had) return had.image ?? had.el;
  if (sizes.size >= FISH_SIZES) {
    for (const old of sizes.values()) old.image?.close();
    sizes.clear();
  }
  const el = picture.ownerDocument.createElement("canvas");
  el.width = w;
  el.height = h;
  const c = el.getContext("2d");
  if (!c) return null;
  c.drawImage(picture, 0, 0, w, h);
  const entry: Scaled = { el, image: null };
  sizes.set(key, entry);
  if (typeof createImageBitmap === "function") {
    const all = sizes;
    createImageBitmap(el).then((image) => {
      if (all.get(key) === entry) entry.image = image;
      else image.close();
    }, () => undefined);
  }
  return el;
}

function paintFish(t: MeterTools, lagoon: LagoonPlay, f: Fish, index: number) {
  const { w, h, s } = t;
  const ctx = t.ctx as SceneContext;
  const variant = turnVariant(f.facing);
  const scale = turnScale(f.facing, variant);
  const fw = 2 * f.r * s * scale;
  const fh = f.r * s;
  const x = f.x * w;
  const y = f.y * h;
  const school = lagoon.school;
  const chosen = school.selected === index || school.held?.index === index;
  if (chosen) {
    const g = ctx.createRadialGradient(x, y, 0, x, y, fw * 0.7);
    g.addColorStop(0, "rgba(255, 255, 255, 0.45)");
    g.addColorStop(1, "rgba(255, 255, 255, 0)");
    t.circle(x, y, fw * 0.7, g);
  }
  ctx.save();
  ctx.globalAlpha = 1 - 0.058 * (index % 5);
  ctx.translate(x, y);
  if (f.facing < 0) ctx.scale(-1, 1);
  const original = school.picture(f.kind, variant);
  const canvas = (ctx as { canvas?: unknown }).canvas;
  const ratio = typeof HTMLCanvasElement !== "undefined" && canvas instanceof HTMLCanvasElement ? canvas.width / w : 0;
  const picture = original && original.naturalWidth > 0 && ratio > 0 ? fishAt(original, fw * ratio, fh * ratio) ?? original : original;
  if (picture && original && ctx.drawImage && original.naturalWidth > 0) {
    const pw = picture === original ? original.naturalWidth : picture.width;
    const ph = picture === original ? original.naturalHeight : picture.height;
    if (variant === 0) {
      // The rear 18 % wags with the tail.
      const cut = pw * 0.18;
      ctx.drawImage(picture, cut, 0, pw - cut, ph, -fw / 2 + fw * 0.18, -fh / 2, fw * 0.82, fh);
      ctx.save();
      ctx.translate(-fw / 2 + fw * 0.18, 0);
      ctx.rotate(Math.sin(f.tail) * 0.22);
      ctx.drawImage(picture, 0, 0, cut, ph, -fw * 0.18, -fh / 2, fw * 0.18 + 0.5, fh);
      ctx.restore();
    } else ctx.drawImage(picture, 0, 0, pw, ph, -fw / 2, -fh / 2, fw, fh);
  } else {
    const colour = FISH_COLOURS[f.kind];
    ctx.fillStyle = colour;
    ctx.beginPath();
    ellipse(ctx, 0, 0, fw * 0.36, fh * 0.32);
    ctx.fill();
    ctx.beginPath();
    ctx.moveTo(-fw * 0.3, 0);
    ctx.lineTo(-fw * 0.5, -fh * 0.28 + Math.sin(f.tail) * fh * 0.08);
    ctx.lineTo(-fw * 0.5, fh * 0.28 + Math.sin(f.tail) * fh * 0.08);
    ctx.closePath();
    ctx.fill();
    t.circle(fw * 0.2, -fh * 0.06, Math.max(1, fh * 0.06), "#10223a");
  }
  ctx.restore();
  if (f.bite > 0) t.circle(x + f.heading * fw * 0.45, y, fh * 0.12 * (f.bite / 0.64), "#ffffff");
  if (f.pearl > 0) t.circle(x, y - fh * (0.6 + (1.98 - f.pearl) * 0.3), Math.max(1.5, s * 0.012), "#fff8ef");
  if (school.selected === index) {
    const top = y - fh * 0.75;
    t.line(x - 5, top - 5, x, top, "#ffffff", 2);
    t.line(x, top, x + 5, top - 5, "#ffffff", 2);
  }
}

/** The lagoon over its backdrop (`lagoonBackdrop`, already laid; `cloud` when it holds the cloud), then the meter of `variant`. */
export function paintLagoon(t: MeterTools, variant: number, phase: number, lagoon: LagoonPlay, time: number, cloud = false) {
  const { ctx, w, h, s, ink: [, a, b, d] } = t;
  const night = lagoon.sky.phase;
  paintSky(t, lagoon, time, cloud);
  const base = HORIZON * h;
  const surface = surfaceOf(lagoon, h, phase, t.bass);
  // Sun reflection and light shafts.
  const sx = sunX(night) * w;
  t.box(sx - s * 0.04, base + 2, s * 0.08, h * 0.05, "#ffffff", 0.25 * (1 - night * 0.6));
  // The shafts lie apart: one path.
  ctx.beginPath();
  for (let k = 0; k < 3; k += 1) {
    const x0 = (0.25 + 0.22 * k) * w + Math.sin(phase + k) * 6;
    ctx.moveTo(x0, base);
    ctx.lineTo(x0 + w * 0.05, base);
    ctx.lineTo(x0 + w * 0.12, h);
    ctx.lineTo(x0 + w * 0.02, h);
    ctx.closePath();
  }
  ctx.globalAlpha = 0.08 * (1 - night);
  ctx.fillStyle = "#ffffff";
  ctx.fill();
  ctx.globalAlpha = 1;
  // The surface bends only at the water's points (flat while it sleeps); its slow waves stray less than a
  // tenth of a pixel from straight lines between those, or between 17 points across. The three lines lie
  // apart and share a colour: one path of 1 px strands.
  const points = surfacePoints(lagoon);
  ctx.beginPath();
  let surfacePen = 1;
  for (let k = 0; k < 3; k += 1) {
    const drop = k * Math.max(2, h * 0.012);
    surfacePen = Math.max(surfacePen, t.wide((f) => surface(f) + drop, points, 2 - k * 0.5));
  }
  ctx.strokeStyle = b;
  ctx.lineWidth = surfacePen;
  ctx.stroke();
  if (night > 0.5) {
    const plankton: number[] = [];
    for (let i = 0; i < 32; i += 1) {
      const lv = t.levels[i % 36] ?? 0;
      plankton.push(fixed(i, 11) * w, (HORIZON + 0.08 + 0.6 * fixed(i, 12)) * h, 0.8 + 3 * lv);
    }
    t.discs(plankton, "#9ffcff");
  }
  // Reeds and pearls each as one path; each reed bends from its foot to its tip as a quadratic curve, here
  // at REED_POINTS points (within a tenth of a pixel of it) to be added as strands.
  ctx.beginPath();
  const reed = Math.max(1.2, s * 0.008);
  let pen = 1;
  for (let i = 0; i < 14; i += 1) {
    const x = i < 7 ? (i / 7) * w * 0.12 + 3 : w - ((i - 7) / 7) * w * 0.12 - 3;
    const sway = Math.sin(phase * 1.5 + i) * s * 0.03;
    const top = h * (0.66 + 0.04 * (i % 3));
    for (let k = 0; k < REED_POINTS; k += 1) {
      const u = k / (REED_POINTS - 1);
      reedX[k] = x + u * u * sway;
      reedY[k] = (1 - u) * (1 - u) * h + 2 * u * (1 - u) * h * 0.82 + u * u * top;
    }
    pen = strands(ctx, reedX, reedY, REED_POINTS, reed);
  }
  ctx.strokeStyle = mix(d, "#0f6b4a", 0.3);
  ctx.lineWidth = pen;
  ctx.stroke();
  const pearls = Math.max(6, Math.min(26, Math.floor(w / 24)));
  const bed: number[] = [];
  for (let i = 0; i < pearls; i += 1) bed.push(((i + 0.5) / pearls) * w, h * 0.955, Math.max(1.5, s * 0.014));
  t.discs(bed, "#f4fbff");
  const school = lagoon.school;
  for (const c of school.crumbs) if (c.life > 0) t.circle(c.x * w, c.y * h, Math.max(1.2, s * 0.008), "#ffd27a");
  for (const seed of school.seeds) {
    if (seed.life <= 0) continue;
    t.circle(seed.x * w, seed.y * h, Math.max(2, s * (seed.open ? 0.02 : 0.012)), "#c8ff8c");
  }
  for (const bubble of school.bubbles) if (bubble.life > 0) t.circle(bubble.x * w, bubble.y * h, bubble.size * s * 2, "#ffffff", true, 1);
  school.fish.forEach((f, i) => paintFish(t, lagoon, f, i));
  if (variant === 0) {
    // The lines bend at the levels' own points; between two of them the slow wave strays less than half a
    // pixel from a straight line. The outer two share a colour: one path.
    const wave = (k: number) => (f: number) => h * (0.5 + 0.12 * k) - t.level(f) * h * 0.14 * Math.sin(f * 7 + phase + k);
    ctx.beginPath();
    t.wide(wave(0), t.levels.length, t.pen);
    ctx.lineWidth = t.wide(wave(2), t.levels.length, t.pen);
    ctx.strokeStyle = a;
    ctx.stroke();
    ctx.beginPath();
    ctx.lineWidth = t.wide(wave(1), t.levels.length, t.pen);
    ctx.strokeStyle = d;
    ctx.stroke();
  } else if (variant === 1) {
    // The pearls lie apart, so all of them and then all their highlights make two paths.
    const chain: number[] = [];
    const shine: number[] = [];
    t.columns(14, (c) => {
      const y = surface(c.x / w) + Math.sin(phase * 2 + c.i) * Math.max(1, h * 0.01);
      chain.push(c.x, y, s * (0.012 + 0.04 * c.peak));
      shine.push(c.x - s * 0.006, y - s * 0.006, s * 0.006);
    });
    t.discs(chain, "#ffffff");
    t.discs(shine, "#e6f8ff");
  } else {
    // Rings of one size in every column make one path; the sets lie apart.
    const y = (i: number) => h * (0.62 + 0.06 * (i % 2));
    ctx.strokeStyle = b;
    ctx.lineWidth = Math.max(1, t.pen);
    for (let k = 1; k <= 3; k += 1) {
      ctx.globalAlpha = 1 - k * 0.22;
      ctx.beginPath();
      t.columns(6, (c) => {
        const rx = s * (0.03 * k + 0.1 * c.peak);
        ctx.moveTo(c.x + rx, y(c.i));
        ellipse(ctx as SceneContext, c.x, y(c.i), rx, s * (0.01 * k + 0.03 * c.peak));
      });
      ctx.stroke();
    }
    ctx.globalAlpha = 1;
    const centres: number[] = [];
    t.columns(6, (c) => { centres.push(c.x, y(c.i), s * 0.018); });
    t.discs(centres, "#ffffff");
  }
  if (lagoon.sky.night) {
    const veil = ctx.createLinearGradient(0, h * 0.45, 0, h);
    veil.addColorStop(0, "rgba(1, 8, 30, 0)");
    veil.addColorStop(1, `rgba(1, 8, 30, ${0.55 * night})`);
    t.box(0, h * 0.45, w, h * 0.55, veil);
  }
}

