// The small glass-domed estuary ornament of the aero lagoon and the lake
// device, tinted by the lagoon's night value.
import type { MeterContext } from "../meters/tools";

type Rgb = readonly [number, number, number];
const BACK_DAY: Rgb = [5, 126, 132];
const BACK_NIGHT: Rgb = [11, 67, 94];
const FRONT_DAY: Rgb = [167, 237, 67];
const FRONT_NIGHT: Rgb = [49, 185, 206];

/** A day colour moved toward its night colour, each channel rounded. */
export function hillColour(day: Rgb, night: Rgb, t: number): string {
  const k = Math.min(1, Math.max(0, Number.isFinite(t) ? t : 0));
  const c = day.map((v, i) => Math.round(v + (night[i] - v) * k));
  return `rgb(${c[0]}, ${c[1]}, ${c[2]})`;
}
export const backHill = (night: number) => hillColour(BACK_DAY, BACK_NIGHT, night);
export const frontHill = (night: number) => hillColour(FRONT_DAY, FRONT_NIGHT, night);

/** Domes: horizontal offset and radius. */
export const DOMES: readonly (readonly [number, number])[] = [[-55, 25], [52, 33], [0, 55]];

interface EstuaryContext extends MeterContext {
  ellipse?(x: number, y: number, rx: number, ry: number, rotation: number, start: number, end: number, ccw?: boolean): void;
  clip?(): void;
}

function ellipse(ctx: EstuaryContext, x: number, y: number, rx: number, ry: number, rotation: number, from = 0, to = Math.PI * 2) {
  if (ctx.ellipse) { ctx.ellipse(x, y, rx, ry, rotation, from, to); return; }
  ctx.save();
  ctx.translate(x, y);
  ctx.rotate(rotation);
  ctx.scale(rx, ry);
  ctx.arc(0, 0, 1, from, to);
  ctx.restore();
}

/** Draws the ornament centred at (x, y) in units of `scale`; without `ripples` the moving ripple bars are left out. */
export function estuary(context: MeterContext, x: number, y: number, scale: number, night: number, phase: number,
  ripples = true): void {
  const ctx = context as EstuaryContext;
  ctx.save();
  ctx.translate(x, y);
  ctx.scale(scale, scale);
  for (const [dx, r] of DOMES) {
    const base = 3;
    const glass = ctx.createLinearGradient(0, base - r, 0, base);
    glass.addColorStop(0, "rgba(255, 255, 255, 0.74)");
    glass.addColorStop(0.33, "rgba(190, 248, 255, 0.33)");
    glass.addColorStop(0.76, "rgba(14, 84, 158, 0.67)");
    glass.addColorStop(1, "#b9f6ff");
    ctx.save();
    ctx.beginPath();
    ctx.arc(dx, base, r, Math.PI, 0);
    ctx.closePath();
    ctx.fillStyle = glass;
    ctx.fill();
    ctx.clip?.();
    ctx.strokeStyle = "rgba(255, 255, 255, 0.5)";
    ctx.lineWidth = 1;
    for (const k of [0.45, 0.83]) {
      ctx.beginPath();
      ellipse(ctx, dx, base, r * k, r, 0, Math.PI, Math.PI * 2);
      ctx.stroke();
    }
    ctx.fillStyle = backHill(night);
    ctx.beginPath();
    ellipse(ctx, dx - r * 0.3, base, r * 0.9, r * 0.42, 0, Math.PI, Math.PI * 2);
    ctx.fill();
    ctx.fillStyle = frontHill(night);
    ctx.beginPath();
    ellipse(ctx, dx + r * 0.35, base, r * 0.8, r * 0.26, 0, Math.PI, Math.PI * 2);
    ctx.fill();
    ctx.fillStyle = "rgba(255, 255, 255, 0.55)";
    ctx.beginPath();
    ellipse(ctx, dx - r * 0.42, base - r * 0.62, r * 0.12, r * 0.22, -0.6);
    ctx.fill();
    ctx.restore();
    ctx.strokeStyle = "#efffff";
    ctx.lineWidth = 1.4;
    ctx.beginPath();
    ctx.arc(dx, base, r, Math.PI, 0);
    ctx.stroke();
  }
  ctx.strokeStyle = "rgba(239, 255, 255, 0.7)";
  ctx.lineWidth = 1.2;
  ctx.beginPath();
  ellipse(ctx, 0, -27, 85, 12, -0.36);
  ctx.stroke();
  ctx.fillStyle = "#12769c";
  ctx.beginPath();
  ellipse(ctx, 0, -2, 98, 4, 0);
  ctx.fill();
  ctx.restore();
  if (ripples) estuaryRipples(context, x, y, scale, phase);
}

/** The ornament's eight ripple bars below its water, the only part that moves. */
export function estuaryRipples(ctx: MeterContext, x: number, y: number, scale: number, phase: number): void {
  ctx.save();
  ctx.translate(x, y);
  ctx.scale(scale, scale);
  for (let k = 0; k < 8; k += 1) {
    const half = 72 - 7 * k;
    ctx.fillStyle = k % 2 ? "#45d4ef" : "rgba(224, 255, 255, 0.8)";
    ctx.fillRect(Math.sin(5 * k + phase) * 8 - half, 4 + k * 3, half * 2, 1.4);
  }
  ctx.restore();
}
