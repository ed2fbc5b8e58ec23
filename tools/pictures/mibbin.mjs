// Mibbin, the mascot: a round-faced bunny in headphones, listening.
import { circle, clamp01, ellipse, hex, mixRgb, render } from "./raster.mjs";

export function drawMibbin(size = 512) {
  const s = size / 512;
  const fur = (x, y) => mixRgb(hex("#fbf7f2"), hex("#d9d2e6"), clamp01((y / s - 200) / 300 + (x / s - 256) / 900));
  const pink = () => hex("#f6b6c8");
  const ink = () => hex("#1d1b26");
  const band = (x) => mixRgb(hex("#8f7bff"), hex("#3fd1ad"), clamp01(x / size));
  const cup = (_x, y) => mixRgb(hex("#2d2a3d"), hex("#5b5478"), clamp01(1 - y / size));
  const earL = (x, y) => ellipse(x, y, 186 * s, 132 * s, 46 * s, 118 * s, -0.22);
  const earR = (x, y) => ellipse(x, y, 330 * s, 126 * s, 46 * s, 118 * s, 0.3);
  const head = (x, y) => ellipse(x, y, 256 * s, 298 * s, 150 * s, 136 * s);
  const layers = [
    { shape: earL, paint: fur },
    { shape: (x, y) => ellipse(x, y, 188 * s, 142 * s, 22 * s, 86 * s, -0.22), paint: pink },
    { shape: earR, paint: fur },
    { shape: (x, y) => ellipse(x, y, 328 * s, 136 * s, 22 * s, 86 * s, 0.3), paint: pink },
    { shape: (x, y) => ellipse(x, y, 256 * s, 470 * s, 120 * s, 60 * s), paint: fur },
    { shape: head, paint: fur },
    // The headphone band over the crown, then the cups over the cheeks.
    {
      shape: (x, y) => Math.max(Math.abs(circle(x, y, 256 * s, 300 * s, 166 * s)) - 11 * s, y - 270 * s),
      paint: (x) => band(x),
    },
    { shape: (x, y) => ellipse(x, y, 104 * s, 312 * s, 34 * s, 58 * s), paint: cup },
    { shape: (x, y) => ellipse(x, y, 408 * s, 312 * s, 34 * s, 58 * s), paint: cup },
    { shape: (x, y) => ellipse(x, y, 96 * s, 312 * s, 12 * s, 30 * s), paint: () => hex("#3fd1ad") },
    { shape: (x, y) => ellipse(x, y, 416 * s, 312 * s, 12 * s, 30 * s), paint: () => hex("#8f7bff") },
    // Closed, happy eyes: two short arcs.
    { shape: (x, y) => Math.max(Math.abs(circle(x, y, 200 * s, 300 * s, 24 * s)) - 6 * s, y - 306 * s), paint: ink },
    { shape: (x, y) => Math.max(Math.abs(circle(x, y, 312 * s, 300 * s, 24 * s)) - 6 * s, y - 306 * s), paint: ink },
    { shape: (x, y) => ellipse(x, y, 176 * s, 352 * s, 26 * s, 16 * s), paint: () => [...hex("#f49ab4"), 0.7] },
    { shape: (x, y) => ellipse(x, y, 336 * s, 352 * s, 26 * s, 16 * s), paint: () => [...hex("#f49ab4"), 0.7] },
    { shape: (x, y) => ellipse(x, y, 256 * s, 342 * s, 15 * s, 11 * s), paint: () => hex("#e2798f") },
    // A small "w" of a mouth under the nose.
    { shape: (x, y) => Math.max(Math.min(Math.abs(circle(x, y, 243 * s, 352 * s, 13 * s)), Math.abs(circle(x, y, 269 * s, 352 * s, 13 * s))) - 3.5 * s, 352 * s - y), paint: ink },
  ];
  return render(size, size, layers);
}
