// Skin attachments updated with every meter frame: the retro amplifier
// drivers and the risograph print.
import { cubicBezier, Follower } from "../motion/follow";
import type { ThemeId } from "../theme/themes";

const clamp01 = (v: number) => (v > 1 ? 1 : v > 0 ? v : 0);

function rms(levels: ArrayLike<number>, from: number, to: number): number {
  let sum = 0;
  for (let i = from; i <= to; i += 1) sum += (levels[i] || 0) ** 2;
  return Math.sqrt(sum / (to - from + 1));
}

/** Cone bands (woofer, middle, tweeter) and their falling time constants. */
export const CONE_BANDS: readonly [number, number][] = [[0, 8], [9, 23], [24, 35]];
const FALL = [100, 76, 52];

/** A band's root mean square mapped onto cone travel. */
export const coneTarget = (l: number) => (l < 0.002 ? 0 : Math.min(1, (2.1 * l) / (1 + 1.1 * l)));
/** Cone travel quantised to 64 steps and scaled by a travel percentage. */
export const coneValue = (level: number, travel = 100) => (Math.round(clamp01(level) * 64) / 64) * (travel / 100);

export class AmpDrivers {
  readonly cones = [0, 0, 0];
  step(levels: ArrayLike<number>, dt: number, motion: boolean): number[] {
    for (let k = 0; k < 3; k += 1) {
      if (!motion) { this.cones[k] = 0; continue; }
      const [from, to] = CONE_BANDS[k];
      const target = coneTarget(rms(levels, from, to));
      const v = this.cones[k];
      this.cones[k] = v + (target - v) * (1 - Math.exp(-dt / (target > v ? 15 : FALL[k])));
      if (this.cones[k] < 0.002 && target === 0) this.cones[k] = 0;
    }
    return this.cones;
  }
}

/** How a cone follows its drive: the same lag and easing at every frame rate. */
export const CONE_MS = 520;
export const CONE_EASE = cubicBezier(0.3, 0.06, 0.2, 1);

const CONE_PARTS = ["woofer", "middle", "tweeter"] as const;

/**
 * The cones of every ".amp-tower" of the stack, eased toward their drive in the meter's own frames. A CSS transition
 * set again at every frame would run at the display rate and repaint the towers on every display frame. Each cone
 * takes its own value, so a change restyles the cone alone rather than its tower.
 */
export class ConeTowers {
  private readonly cones = [0, 1, 2].map(() => new Follower(CONE_MS, CONE_EASE));
  /** Writes the cones at `now`; answers whether one is still on its way. Without motion they stand at their drive. */
  write(stack: Element, drive: readonly number[], now: number, motion = true): boolean {
    const travel = Number.parseFloat((stack as HTMLElement).dataset?.travel ?? "");
    const pct = Number.isFinite(travel) ? travel : 100;
    const shown = this.cones.map((cone, k) => {
      const target = coneValue(drive[k], pct);
      if (!motion) cone.settle(target);
      return String(Math.round(cone.set(target, now) * 10000) / 10000);
    });
    CONE_PARTS.forEach((part, k) => {
      for (const cone of Array.from(stack.querySelectorAll<HTMLElement>(`.amp-tower .amp-${part}`))) cone.style.setProperty(`--${part}`, shown[k]);
    });
    return this.cones.some((cone) => cone.moving(now));
  }
}

/** One ".amp-probe": a cone as "--energy" and its falling peak hold as "--peak" (a percentage). */
export class ProbeState {
  energy = 0;
  peak = 0;
  step(cones: readonly number[], dt: number, opts: { probe: number; zoom: boolean; slow: boolean; latch: boolean }): void {
    const i = Number.isInteger(opts.probe) && opts.probe >= 0 && opts.probe <= 2 ? opts.probe : 0;
    const target = Math.min(1, (cones[i] || 0) * (opts.zoom ? 2 : 1));
    this.energy = opts.slow ? this.energy + (target - this.energy) * (1 - Math.exp(-dt / 220)) : target;
    const held = opts.latch ? this.peak : Math.max(0, this.peak - 0.022 * dt);
    this.peak = Math.max(held, this.energy * 100);
  }
}

/** Steps and writes every probe; answers whether one still moves (its energy or a peak that is not latched). */
export function writeProbes(stack: Element, cones: readonly number[], dt: number, states: WeakMap<Element, ProbeState>): boolean {
  let moving = false;
  for (const probe of Array.from(stack.querySelectorAll<HTMLElement>(".amp-probe"))) {
    let state = states.get(probe);
    if (!state) { state = new ProbeState(); states.set(probe, state); }
    const d = probe.dataset;
    const latch = d.latch === "true";
    state.step(cones, dt, { probe: Number(d.probe ?? 0), zoom: d.zoom === "true", slow: d.slow === "true", latch });
    probe.style.setProperty("--energy", String(Math.round(state.energy * 1000) / 1000));
    probe.style.setProperty("--peak", `${Math.round(state.peak * 10) / 10}%`);
    moving ||= state.energy > 0 || (!latch && state.peak > 0);
  }
  return moving;
}

/** Six print stroke widths 2..9 from the highest level of each sixth of the bands. */
export function printWidths(levels: ArrayLike<number>): number[] {
  const n = levels.length;
  const out: number[] = [];
  for (let k = 0; k < 6; k += 1) {
    let top = 0;
    for (let i = Math.floor((k * n) / 6); i < Math.floor(((k + 1) * n) / 6); i += 1) top = Math.max(top, levels[i] || 0);
    out.push(Math.round(2 + 7 * Math.min(1, top)));
  }
  return out;
}
export const validPrintWidths = (v: unknown): v is number[] =>
  Array.isArray(v) && v.length === 6 && v.every((x) => Number.isInteger(x) && x >= 2 && x <= 9);

/** Sets the print's path widths when the studio room is shown and the print is not fixed; answers whether it wrote. */
export function writePrint(canvas: Element, levels: ArrayLike<number>, motion: boolean): boolean {
  const studio = canvas.closest<HTMLElement>(".listening-studio");
  const print = studio?.querySelector<HTMLElement>(".studio-print");
  if (!studio || !print || !motion || studio.dataset.room !== "true" || print.dataset.fixed === "true") return false;
  if (studio.querySelector(".studio-box[open], .studio-box[data-open='true']")) return false;
  const widths = printWidths(levels);
  Array.from(print.querySelectorAll("path")).forEach((path, i) => path.setAttribute("stroke-width", String(widths[i % 6])));
  return true;
}

/** The attachments of one mounted meter; each call answers whether they still move (more frames are wanted). */
export function createAttachments() {
  const drivers = new AmpDrivers();
  const towers = new ConeTowers();
  const probes = new WeakMap<Element, ProbeState>();
  let lastPrint = Number.NEGATIVE_INFINITY;
  let printedCalm = true;
  let last = -1;
  return (canvas: HTMLCanvasElement, skin: ThemeId, variant: number, levels: ArrayLike<number>, motion: boolean, now: number): boolean => {
    const dt = last < 0 ? 16 : Math.min(100, Math.max(0, now - last));
    last = now;
    if (skin === "retro" && variant === 1) {
      const stack = canvas.closest(".amp-stack");
      if (!stack) return false;
      const cones = drivers.step(levels, dt, motion);
      const easing = towers.write(stack, cones, now, motion);
      return writeProbes(stack, cones, dt, probes) || easing || cones.some((c) => c > 0);
    }
    if (skin !== "risograph") return false;
    if (now - lastPrint >= 230) {
      const wrote = writePrint(canvas, levels, motion);
      if (wrote) lastPrint = now;
      // At rest once the print shows silence, or when there is no print to keep in step.
      printedCalm = !wrote || Array.from(levels).every((v) => !(v > 0));
    }
    return !printedCalm;
  };
}
