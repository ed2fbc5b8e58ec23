// Skin attachments updated with every meter frame: the retro amplifier
// drivers and the risograph print.
import { cubicBezier, Follower } from "../motion/follow";
import { windowHidden } from "../render/hidden";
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

/** Display frames, given to the cones so a test can run them by hand. */
export interface Frames {
  request(run: (now: number) => void): number;
  cancel(id: number): void;
}
const DISPLAY_FRAMES: Frames = {
  request: (run) => requestAnimationFrame(run),
  cancel: (id) => cancelAnimationFrame(id),
};
/** A display frame this much short of the meter's pace still counts as due. */
const SLACK_MS = 4;

/**
 * The cones of every ".amp-tower" of the stack, eased toward the meter's drive. Without a compositor a change to a
 * cone in the same rendering update as the meter canvas makes the page repaint the box around both, the whole rack
 * between the towers: so the cones show a drive in the next frame the meter does not draw, once a meter frame. When
 * the meter asks for no more frames (paused and quiet, or still) they finish on frames of their own at its pace, and
 * ask for none once settled or unseen. A CSS transition would repaint them at the display rate; each cone takes its
 * own value, so a change restyles the cone alone rather than its tower.
 */
export class ConeTowers {
  private readonly cones = [0, 1, 2].map(() => new Follower(CONE_MS, CONE_EASE));
  private readonly targets = [0, 0, 0];
  private readonly shown = ["", "", ""];
  private stack: Element | null = null;
  private frame = 0;
  private fresh = false;
  private settled = true;
  private lastDrive = Number.NEGATIVE_INFINITY;
  private lastWrite = Number.NEGATIVE_INFINITY;
  private pace = 1000 / 30;

  constructor(private readonly frames: Frames = DISPLAY_FRAMES) {}

  /** Takes the drive of the meter frame at `now`. Without motion the cones stand at their drive at once. */
  drive(stack: Element, drive: readonly number[], now: number, motion = true): void {
    this.cancel();
    let changed = stack !== this.stack;
    if (changed) this.shown.fill("");
    this.stack = stack;
    const travel = Number.parseFloat((stack as HTMLElement).dataset?.travel ?? "");
    const pct = Number.isFinite(travel) ? travel : 100;
    for (let k = 0; k < 3; k += 1) {
      const target = coneValue(drive[k], pct);
      changed ||= target !== this.targets[k];
      this.targets[k] = target;
    }
    const gap = now - this.lastDrive;
    if (gap > 0 && gap <= 100) this.pace = gap;
    this.lastDrive = now;
    if (!motion) {
      this.cones.forEach((cone, k) => cone.settle(this.targets[k]));
      this.write(now);
    } else if (this.fresh) {
      // The meter draws every frame: there is no frame between.
      this.write(now);
    } else if (changed || !this.settled) {
      this.fresh = true;
    }
  }

  /** A frame the meter ticks without drawing; answers whether the cones were written in it. */
  between(now: number): boolean {
    this.cancel();
    if (!this.stack || !(this.fresh || (!this.settled && now - this.lastWrite >= this.pace - SLACK_MS))) return false;
    this.write(now);
    return true;
  }

  /** The meter asks for no more frames: the cones finish on their own. */
  rest(): void {
    if (this.stack && (this.fresh || !this.settled)) this.ask();
  }

  /** Whether a display frame of their own is asked for. */
  get waiting(): boolean {
    return this.frame !== 0;
  }

  /** The meter is gone: no more frames. */
  stop(): void {
    this.cancel();
    this.stack = null;
  }

  private readonly run = (now: number) => {
    this.frame = 0;
    if (!this.stack?.isConnected || windowHidden()) return;
    if (this.fresh || now - this.lastWrite >= this.pace - SLACK_MS) this.write(now);
    if (!this.settled) this.ask();
  };

  private write(now: number) {
    const stack = this.stack!;
    this.fresh = false;
    this.lastWrite = now;
    CONE_PARTS.forEach((part, k) => {
      const text = String(Math.round(this.cones[k].set(this.targets[k], now) * 10000) / 10000);
      if (text === this.shown[k]) return;
      this.shown[k] = text;
      for (const cone of Array.from(stack.querySelectorAll<HTMLElement>(`.amp-tower .amp-${part}`))) cone.style.setProperty(`--${part}`, text);
    });
    this.settled = !this.cones.some((cone) => cone.moving(now));
  }

  private ask() {
    if (!this.frame) this.frame = this.frames.request(this.run);
  }

  private cancel() {
    if (this.frame) this.frames.cancel(this.frame);
    this.frame = 0;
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

/** Steps every probe; answers whether one still moves (its energy or a peak that is not latched). */
export function stepProbes(stack: Element, cones: readonly number[], dt: number, states: WeakMap<Element, ProbeState>): boolean {
  let moving = false;
  for (const probe of Array.from(stack.querySelectorAll<HTMLElement>(".amp-probe"))) {
    let state = states.get(probe);
    if (!state) { state = new ProbeState(); states.set(probe, state); }
    const d = probe.dataset;
    const latch = d.latch === "true";
    state.step(cones, dt, { probe: Number(d.probe ?? 0), zoom: d.zoom === "true", slow: d.slow === "true", latch });
    moving ||= state.energy > 0 || (!latch && state.peak > 0);
  }
  return moving;
}

/** Shows every probe's last step: its energy as "--energy" and its peak as "--peak". */
export function showProbes(stack: Element, states: WeakMap<Element, ProbeState>): void {
  for (const probe of Array.from(stack.querySelectorAll<HTMLElement>(".amp-probe"))) {
    const state = states.get(probe);
    if (!state) continue;
    probe.style.setProperty("--energy", String(Math.round(state.energy * 1000) / 1000));
    probe.style.setProperty("--peak", `${Math.round(state.peak * 10) / 10}%`);
  }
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

/** The attachments of one mounted meter: each call answers whether they still move (more meter frames are wanted). */
export interface Attachments {
  (canvas: HTMLCanvasElement, skin: ThemeId, variant: number, levels: ArrayLike<number>, motion: boolean, now: number): boolean;
  /**
   * A frame the meter ticks without drawing: what it drove may be shown now, apart from the canvas's repaint. Answers
   * whether something was.
   */
  between(now: number): boolean;
  /** The meter asks for no more frames: what still eases goes on by itself. */
  rest(): void;
  /** The meter is gone: whatever moves on its own stops. */
  stop(): void;
}

export function createAttachments(): Attachments {
  const drivers = new AmpDrivers();
  const towers = new ConeTowers();
  const probes = new WeakMap<Element, ProbeState>();
  let lastPrint = Number.NEGATIVE_INFINITY;
  let printedCalm = true;
  let last = -1;
  // The probes sit under the meter canvas: they are shown with the cones, apart from the canvas's repaint.
  let probed: Element | null = null;
  const show = () => {
    if (!probed) return false;
    showProbes(probed, probes);
    probed = null;
    return true;
  };
  const attach = (canvas: HTMLCanvasElement, skin: ThemeId, variant: number, levels: ArrayLike<number>, motion: boolean, now: number): boolean => {
    const dt = last < 0 ? 16 : Math.min(100, Math.max(0, now - last));
    last = now;
    if (skin === "retro" && variant === 1) {
      const stack = canvas.closest(".amp-stack");
      if (!stack) return false;
      const cones = drivers.step(levels, dt, motion);
      towers.drive(stack, cones, now, motion);
      if (probed) show();
      const moving = stepProbes(stack, cones, dt, probes);
      probed = stack;
      // The meter rests once the drive is still: the cones finish their easing by themselves.
      return moving || cones.some((c) => c > 0);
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
  return Object.assign(attach, {
    between(now: number) {
      const shown = show();
      return towers.between(now) || shown;
    },
    rest() { show(); towers.rest(); },
    stop() { probed = null; towers.stop(); },
  });
}
