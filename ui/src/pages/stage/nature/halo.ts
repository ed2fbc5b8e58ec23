// The moon's halo breathes in the night air: a 4.2 s ease-in-out swell and
// back, as the keyframes "0 0 2px #fff3fa33" to "0 0 10px #fff3facc, 0 0 22px
// #ffb4d866" would, with each blur radius held to steps of a quarter and a
// whole pixel. WebKit draws a blur of a radius it has drawn the moon with
// before far more cheaply than a new one: swelling freely it met a new radius
// at every tick.
import { cubicBezier } from "../../../common/motion/follow";

export const BREATH_MS = 4200;
const ease = cubicBezier(0.42, 0, 0.58, 1);

/** How far the halo has swelled (0 to 1) `sinceLive` ms after the music went live. */
export function haloSwell(sinceLive: number): number {
  const t = Math.max(0, sinceLive) % (2 * BREATH_MS);
  return ease(t <= BREATH_MS ? t / BREATH_MS : 2 - t / BREATH_MS);
}

/** The steps the two blur radii are held to (px): finer for the small bright glow, where a step shows more. */
const NEAR_STEP = 0.25;
const FAR_STEP = 1;

const n = (x: number) => Number(x.toFixed(4));
const stepped = (x: number, step: number) => n(Math.round(x / step) * step);

/** The halo's text shadow at swell `p`: its colours where the keyframes put them, its blurs at the nearest step. */
export function haloShadow(p: number): string {
  return `0 0 ${stepped(2 + 8 * p, NEAR_STEP)}px rgba(255, 243, 250, ${n(0.2 + 0.6 * p)}), `
    + `0 0 ${stepped(22 * p, FAR_STEP)}px rgba(255, 180, 216, ${n(0.4 * p)})`;
}
