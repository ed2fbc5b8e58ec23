// The Crosscurrent field: 36 strands drawn as a rotatable ring, with the band
// ring, the held trace, the relief history and the probe.
import { BINS, reliefLayer, registered, two, type Plate, type Sample } from "./model";

export interface View { yaw: number; tilt: number; lens: number; mesh: boolean }
export interface Inks { accent: string; second: string }

export interface FieldInput {
  sample: Sample;
  view: View;
  focus: number;
  held: Sample | null;
  cut: number | null;
  relief: boolean;
  history: readonly Sample[];
  pinned: number;
  plate: Plate | null;
  efficient: boolean;
  inks: Inks;
}

export const ringRadius = (w: number, h: number) => Math.min(w * 0.331, h * 0.397, Math.max(35, h * 0.5 - 45));

export const STRAND_POINTS = 97;

/** The 97 points of strand e, centred on the origin, as x, y pairs in `out`. The field paints dozens of strands a
 * frame, so the points go into one buffer instead of thousands of small arrays the collector would have to keep up with. */
export function strandPoints(s: Sample, e: number, view: View, R: number, w: number, h: number,
  out = new Float64Array(STRAND_POINTS * 2)): Float64Array {
  const v = s.bins[e] ?? 0;
  const hh = (e / 35 - 0.5) * (1.5 + 4 * s.twist) + s.phase;
  const m = Math.cos(hh);
  const r = Math.sin(hh);
  const p = Math.sin(hh + s.phase);
  const q = Math.cos(hh + s.phase);
  const c = Math.min(0.43 * w, 0.48 * h);
  const cy = Math.cos(view.yaw);
  const sy = Math.sin(view.yaw);
  for (let k = 0; k < STRAND_POINTS; k += 1) {
    const a = (Math.PI * k) / 48;
    const n = s.bins[Math.floor((Math.abs(k - 48) * 35) / 48)] ?? 0;
    const B = 0.61 + 0.16 * m + 0.13 * v + 0.09 * n + 0.11 * (Math.sin(3 * a) * m + Math.cos(3 * a) * r);
    const E = B * Math.sin(a) * (0.36 + 0.54 * s.fold) + 0.2 * m + 0.2 * (Math.sin(2 * a) * q + Math.cos(2 * a) * p);
    const F = 0.34 * r + 0.25 * (Math.cos(2 * a) * m - Math.sin(2 * a) * r);
    const X = B * Math.cos(a) + 0.22 * r;
    const Y = E * Math.cos(view.tilt) - F * Math.sin(view.tilt);
    const depth = 0.38 * view.lens * (E * Math.sin(view.tilt) + F * Math.cos(view.tilt));
    const H = (R * (0.91 + 0.18 * view.lens)) / (1 - depth);
    const wq = (H / c) ** 2 * (X * X + Y * Y);
    const soft = H / (1 + wq ** 4) ** (1 / 8);
    const x = X * soft;
    const y = Y * soft;
    out[2 * k] = x * cy - y * sy;
    out[2 * k + 1] = x * sy + y * cy;
  }
  return out;
}

const points = new Float64Array(STRAND_POINTS * 2);
const DASHED = [4, 4];
const SOLID: number[] = [];

function strokeStrands(ctx: CanvasRenderingContext2D, s: Sample, input: FieldInput, R: number, w: number, h: number,
  colour: ((e: number) => string) | null, every: number, dashed: boolean) {
  const count = input.efficient ? 24 : 36;
  for (let j = 0; j < count; j += 1) {
    const e = Math.round((j * (BINS - 1)) / (count - 1));
    if (j % every !== 0) continue;
    const probed = e === input.focus;
    const v = s.bins[e] ?? 0;
    const pts = strandPoints(s, e, input.view, R, w, h, points);
    let alpha = (e % 8 !== 0 ? 0.21 : 0.52) + 0.35 * v;
    if (input.focus >= 0 && !probed) alpha *= 0.3;
    const ink = probed ? "#ffffff" : colour ? colour(e) : e < 19 ? input.inks.accent : input.inks.second;
    ctx.globalAlpha = Math.min(1, alpha);
    ctx.strokeStyle = ink;
    ctx.fillStyle = ink;
    if (!input.view.mesh || probed) {
      ctx.lineWidth = probed ? 2.1 : e % 8 === 0 ? 1.6 : 1;
      ctx.setLineDash(dashed ? DASHED : SOLID);
      ctx.beginPath();
      ctx.moveTo(pts[0], pts[1]);
      for (let k = 1; k < STRAND_POINTS; k += 1) ctx.lineTo(pts[2 * k], pts[2 * k + 1]);
      ctx.closePath();
      ctx.stroke();
    }
    if (!input.view.mesh || !probed) {
      const step = input.view.mesh ? 2 : 12;
      for (let k = 0; k < STRAND_POINTS; k += step) {
        const n = s.bins[Math.floor((Math.abs(k - 48) * 35) / 48)] ?? 0;
        const size = probed ? 3 : 1.2 + 1.65 * n;
        ctx.fillRect(pts[2 * k] - size / 2, pts[2 * k + 1] - size / 2, size, size);
      }
    }
  }
  ctx.setLineDash(SOLID);
  ctx.globalAlpha = 1;
}

function relief(ctx: CanvasRenderingContext2D, input: FieldInput, R: number) {
  const hist = input.history;
  const count = hist.length;
  if (count === 0) return;
  ctx.save();
  ctx.beginPath();
  ctx.arc(0, 0, R, 0, Math.PI * 2);
  ctx.clip();
  const layers = Math.min(36, count);
  const psi = 0.24 * input.view.yaw;
  const { fold, twist } = input.sample;
  const line = (s: Sample, age: number, colour: string, alpha: number, width: number, dots: boolean) => {
    const { y: ly } = reliefLayer(age, count);
    ctx.globalAlpha = alpha;
    ctx.strokeStyle = colour;
    ctx.fillStyle = colour;
    ctx.lineWidth = width;
    ctx.beginPath();
    for (let d = 0; d < BINS; d += 1) {
      const M = (d / 35 - 0.5) * 1.53;
      const x = M * Math.cos(psi) + ly * Math.sin(psi);
      const depth = ly * Math.cos(psi) - M * Math.sin(psi);
      const height = (0.34 - (s.bins[d] ?? 0)) * (0.45 + 0.6 * fold) - depth * (0.53 + 0.33 * input.view.tilt) + twist * M * depth * 0.34;
      const k = R / (1 + depth * input.view.lens * 0.32);
      if (d) ctx.lineTo(x * k, height * k); else ctx.moveTo(x * k, height * k);
      if (dots && d % 3 === 0) ctx.fillRect(x * k - 1.5, height * k - 1.5, 3, 3);
    }
    ctx.stroke();
  };
  for (let j = layers - 1; j >= 0; j -= 1) {
    const age = layers > 1 ? Math.round((j * (count - 1)) / (layers - 1)) : 0;
    const s = hist[age];
    if (!s || age === input.pinned) continue;
    const f = reliefLayer(age, count);
    line(s, age, age < count / 3 ? input.inks.accent : input.inks.second, f.opacity, 1, false);
  }
  if (input.pinned >= 0 && hist[input.pinned]) line(hist[input.pinned], input.pinned, "#ffdc88", 1, 2, true);
  ctx.restore();
  ctx.globalAlpha = 1;
}

/** Paints the whole field into a w by h box. */
export function paintField(ctx: CanvasRenderingContext2D, w: number, h: number, input: FieldInput) {
  ctx.clearRect(0, 0, w, h);
  const R = ringRadius(w, h);
  ctx.save();
  ctx.translate(w / 2, h / 2);
  // Tick ring and band ring.
  ctx.strokeStyle = input.inks.second;
  ctx.globalAlpha = 0.45;
  ctx.lineWidth = 1;
  for (let t = 0; t < 120; t += 1) {
    const a = (t / 120) * Math.PI * 2;
    const inner = R + (t % 5 === 0 ? 4 : 7);
    ctx.beginPath();
    ctx.moveTo(Math.cos(a) * inner, Math.sin(a) * inner);
    ctx.lineTo(Math.cos(a) * (R + 10), Math.sin(a) * (R + 10));
    ctx.stroke();
  }
  for (let i = 0; i < BINS; i += 1) {
    const v = input.sample.bins[i] ?? 0;
    const a0 = (i / BINS) * Math.PI * 2 - Math.PI / 2;
    const probed = i === input.focus;
    ctx.globalAlpha = probed ? 1 : 0.28 + 0.59 * v;
    ctx.strokeStyle = probed ? "#ffffff" : i < 19 ? input.inks.accent : input.inks.second;
    ctx.lineWidth = probed ? 6 : 1.5 + 3 * v;
    ctx.beginPath();
    ctx.arc(0, 0, R + 14, a0 + 0.01, a0 + (Math.PI * 2) / BINS - 0.01);
    ctx.stroke();
  }
  ctx.globalAlpha = 0.8;
  ctx.fillStyle = input.inks.accent;
  for (let a = input.view.yaw, n = 0; n < 2; a += Math.PI, n += 1) ctx.fillRect(Math.cos(a) * (R + 22) - 2, Math.sin(a) * (R + 22) - 2, 4, 4);
  ctx.globalAlpha = 1;

  // Overlay plate ring.
  if (input.plate && input.plate.dock === 1) {
    const reg = registered(input.plate);
    ctx.strokeStyle = "#f5db9a";
    ctx.globalAlpha = 0.7;
    ctx.beginPath();
    reg.bins.forEach((b, i) => {
      const a = (i / BINS) * Math.PI * 2 - Math.PI / 2;
      const r = R * (0.67 + 0.22 * b);
      if (i) ctx.lineTo(Math.cos(a) * r, Math.sin(a) * r); else ctx.moveTo(Math.cos(a) * r, Math.sin(a) * r);
    });
    ctx.closePath();
    ctx.stroke();
    reg.bins.forEach((b, i) => {
      const a = (i / BINS) * Math.PI * 2 - Math.PI / 2;
      ctx.globalAlpha = i === input.focus ? 1 : 0.35;
      ctx.beginPath();
      ctx.moveTo(Math.cos(a) * R * 0.67, Math.sin(a) * R * 0.67);
      ctx.lineTo(Math.cos(a) * R * (0.67 + 0.22 * b), Math.sin(a) * R * (0.67 + 0.22 * b));
      ctx.stroke();
    });
    ctx.globalAlpha = 1;
  }

  ctx.globalCompositeOperation = "lighter";
  const split = input.cut !== null && input.held !== null && !input.relief ? (input.cut / 100) * w - w / 2 : null;
  if (input.held && !input.relief) {
    if (split !== null) {
      ctx.save();
      ctx.beginPath();
      ctx.rect(-w / 2, -h / 2, split + w / 2, h);
      ctx.clip();
      ctx.fillStyle = "#f5db9a14";
      ctx.fillRect(-w / 2, -h / 2, w, h);
      strokeStrands(ctx, input.held, input, R, w, h, () => "#f5db9a", 2, false);
      ctx.restore();
    } else {
      strokeStrands(ctx, input.held, input, R, w, h, () => "#f5db9a", 5, true);
    }
  }
  ctx.save();
  if (split !== null) {
    ctx.beginPath();
    ctx.rect(split, -h / 2, w, h);
    ctx.clip();
  }
  if (input.relief) relief(ctx, input, R);
  else strokeStrands(ctx, input.sample, input, R, w, h, null, 1, false);
  ctx.restore();
  ctx.globalCompositeOperation = "source-over";

  // The probe arm and readout.
  if (input.focus >= 0) {
    const a = (input.focus / BINS) * Math.PI * 2 - Math.PI / 2;
    ctx.strokeStyle = "#ffffff";
    ctx.lineWidth = 1;
    ctx.beginPath();
    ctx.moveTo(Math.cos(a) * (R + 24), Math.sin(a) * (R + 24));
    ctx.lineTo(Math.cos(a) * R * 0.8, Math.sin(a) * R * 0.8);
    ctx.stroke();
    ctx.fillStyle = "#ffffff";
    ctx.font = "11px 'Cascadia Mono', Consolas, monospace";
    ctx.fillText(`STRAND ${two(input.focus)}`, -w / 2 + 12, -h / 2 + 20);
    const v = input.sample.bins[input.focus] ?? 0;
    for (let k = 0; k < 16; k += 1) {
      ctx.globalAlpha = k < Math.round(v * 16) ? 1 : 0.2;
      ctx.fillRect(-w / 2 + 12 + k * 6, -h / 2 + 28, 4, 6);
    }
    ctx.globalAlpha = 1;
  }
  ctx.restore();
}
