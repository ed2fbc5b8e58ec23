// The Skyline city, the Telegraph tape, the scan history and its colour ramp.
import { BINS, districtOf, follow, project, two, Tape, type Sample, type ScanBank, type Site } from "./model";
import type { Inks } from "./strands";

// Drawn several times a second: the sites and dash patterns are kept rather than made for each paint.
const SITES: Site[] = [];
const LINK_DASH = [3, 4];
const NO_DASH: number[] = [];
const CONTACTS = [1, 2, 4, 8] as const;

/** The city on its 420 by 280 plan, scaled into w by h and centred. */
export function paintCity(ctx: CanvasRenderingContext2D, w: number, h: number, bins: readonly number[], theta: number, pick: number,
  phase: number, inks: Inks) {
  ctx.clearRect(0, 0, w, h);
  const k = Math.min(w / 420, h / 280);
  ctx.save();
  ctx.translate((w - 420 * k) / 2, (h - 280 * k) / 2);
  ctx.scale(k, k);
  ctx.strokeStyle = inks.second;
  ctx.globalAlpha = 0.25;
  for (let g = -3; g <= 3; g += 1) {
    ctx.beginPath();
    ctx.moveTo(210 + (-3 * Math.cos(theta) - g * Math.sin(theta)) * 43, 177 + (-3 * Math.sin(theta) + g * Math.cos(theta)) * 19);
    ctx.lineTo(210 + (3 * Math.cos(theta) - g * Math.sin(theta)) * 43, 177 + (3 * Math.sin(theta) + g * Math.cos(theta)) * 19);
    ctx.stroke();
  }
  ctx.globalAlpha = 1;
  const { sites } = project(bins, theta, SITES);
  const pickedDistrict = districtOf(pick);
  for (const s of sites) {
    const colour = s.i === pick ? "#ffffff" : districtOf(s.i) === pickedDistrict ? inks.accent : inks.second;
    const v = bins[s.i] ?? 0;
    ctx.fillStyle = colour;
    ctx.globalAlpha = 0.28 + 0.5 * v;
    ctx.fillRect(s.x - s.half, s.roof, s.half * 2, s.base - s.roof);
    ctx.globalAlpha = 0.9;
    ctx.strokeStyle = colour;
    ctx.strokeRect(s.x - s.half, s.roof, s.half * 2, s.base - s.roof);
    ctx.globalAlpha = 0.5;
    for (let y = s.roof + 6; y < s.base - 4; y += 7) ctx.fillRect(s.x - s.half + 3, y, s.half * 2 - 6, 1.5);
    ctx.globalAlpha = 0.35 + 0.65 * v;
    ctx.beginPath();
    ctx.moveTo(s.x, s.roof - 4);
    ctx.lineTo(s.x + s.half, s.roof);
    ctx.lineTo(s.x, s.roof + 4);
    ctx.lineTo(s.x - s.half, s.roof);
    ctx.closePath();
    ctx.fill();
    const d = districtOf(s.i);
    if (d === 2) ctx.fillRect(s.x - 0.75, s.roof - 14, 1.5, 10);
    if (d === 0) ctx.fillRect(s.x - s.half + 2, s.roof + 2, s.half * 2 - 4, 3);
    if (s.i % 5 === 0) ctx.fillRect(s.x + s.half - 3, s.roof - 9, 1, 9);
  }
  ctx.globalAlpha = 1;
  // The link to the next district's strongest tower.
  const next = follow(bins, pick, 1);
  let from: Site | undefined;
  let to: Site | undefined;
  for (const s of sites) {
    if (s.i === pick) from = s;
    if (s.i === next) to = s;
  }
  if (from && to) {
    const dim = (bins[next] ?? 0) < 0.004;
    ctx.strokeStyle = inks.accent;
    ctx.globalAlpha = dim ? 0.25 : 0.8;
    ctx.setLineDash(LINK_DASH);
    ctx.beginPath();
    const mx = (from.x + to.x) / 2;
    const my = Math.min(from.roof, to.roof) - 30;
    ctx.moveTo(from.x, from.roof);
    ctx.quadraticCurveTo(mx, my, to.x, to.roof);
    ctx.stroke();
    ctx.setLineDash(NO_DASH);
    if (!dim) {
      const t = (phase * 3) % 1;
      const x = (1 - t) ** 2 * from.x + 2 * (1 - t) * t * mx + t * t * to.x;
      const y = (1 - t) ** 2 * from.roof + 2 * (1 - t) * t * my + t * t * to.roof;
      ctx.fillStyle = "#ffffff";
      ctx.fillRect(x - 2, y - 2, 4, 4);
    }
    ctx.globalAlpha = 1;
  }
  ctx.fillStyle = "#000000aa";
  ctx.fillRect(180, 6, 60, 18);
  ctx.strokeStyle = inks.accent;
  ctx.strokeRect(180, 6, 60, 18);
  ctx.fillStyle = "#ffffff";
  ctx.font = "11px 'Cascadia Mono', Consolas, monospace";
  ctx.fillText(`T-${two(pick)}`, 194, 19);
  ctx.globalAlpha = 0.4;
  for (let y = 40; y < 260; y += 20) {
    ctx.fillRect(4, y, 6, 1);
    ctx.fillRect(410, y, 6, 1);
  }
  ctx.restore();
  ctx.globalAlpha = 1;
}

/** The tape on its 324 by 100 plan: 18 columns, four contact rows. */
export function paintTape(ctx: CanvasRenderingContext2D, w: number, h: number, tape: Tape, held: number | null, tower: number, gate: number,
  inks: Inks) {
  ctx.clearRect(0, 0, w, h);
  const k = Math.min(w / 324, h / 100);
  ctx.save();
  ctx.translate((w - 324 * k) / 2, (h - 100 * k) / 2);
  ctx.scale(k, k);
  ctx.fillStyle = "#f3ead5";
  ctx.globalAlpha = 0.12;
  ctx.fillRect(0, 0, 324, 100);
  for (let c = 0; c < Tape.COLUMNS; c += 1) {
    if (!tape.exists(c)) continue;
    const x = 9 + c * 18;
    const isHeld = held === c;
    ctx.fillStyle = "#ffffff";
    ctx.globalAlpha = isHeld ? 1 : 0.45;
    ctx.fillRect(x - 0.5, 2, 1, 8);
    ctx.fillRect(x - 0.5, 90, 1, 8);
    const bits = tape.contacts(c, tower, gate);
    for (let row = 0; row < CONTACTS.length; row += 1) {
      const bit = CONTACTS[row];
      const y = 20 + row * 20;
      if (bits & bit) {
        ctx.globalAlpha = 1;
        ctx.fillStyle = bit === 8 ? inks.accent : "#f3ead5";
        ctx.fillRect(x - 5, y - 5, 10, 10);
      } else {
        ctx.globalAlpha = 0.4;
        ctx.fillStyle = "#f3ead5";
        ctx.fillRect(x - 3, y - 0.5, 6, 1);
      }
    }
  }
  ctx.restore();
  ctx.globalAlpha = 1;
}

const hexRgb = (hex: string): [number, number, number] => {
  const m = /^#?([0-9a-f]{6})$/i.exec(hex.trim());
  const n = m ? parseInt(m[1], 16) : 0xffffff;
  return [(n >> 16) & 255, (n >> 8) & 255, n & 255];
};

/** 256 steps: #07131b to the second colour (0..107), to the accent (108..208), to white (209..255). */
export function scanRamp(inks: Inks): Uint8ClampedArray {
  const out = new Uint8ClampedArray(256 * 3);
  const stops: [number, [number, number, number]][] = [[0, [7, 19, 27]], [107, hexRgb(inks.second)], [208, hexRgb(inks.accent)], [255, [255, 255, 255]]];
  for (let i = 0; i < 256; i += 1) {
    let s = 0;
    while (s < stops.length - 2 && i > stops[s + 1][0]) s += 1;
    const [a, ca] = stops[s];
    const [b, cb] = stops[s + 1];
    const t = b === a ? 0 : Math.min(1, Math.max(0, (i - a) / (b - a)));
    for (let c = 0; c < 3; c += 1) out[i * 3 + c] = ca[c] + (cb[c] - ca[c]) * t;
  }
  return out;
}

/** The scan history as a 96 by 36 image: column 95 − age, row 35 − bin. */
export function scanImage(bank: ScanBank, ramp: Uint8ClampedArray, out: Uint8ClampedArray): Uint8ClampedArray {
  out.fill(0);
  for (let age = 0; age < bank.count; age += 1) {
    const s: Sample | null = bank.back(age);
    if (!s) continue;
    const col = 95 - age;
    for (let bin = 0; bin < BINS; bin += 1) {
      const v = Math.round(Math.min(1, Math.max(0, s.bins[bin] ?? 0)) * 255);
      const p = ((35 - bin) * 96 + col) * 4;
      out[p] = ramp[v * 3];
      out[p + 1] = ramp[v * 3 + 1];
      out[p + 2] = ramp[v * 3 + 2];
      out[p + 3] = 255;
    }
  }
  return out;
}
