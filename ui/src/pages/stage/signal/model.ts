// The signal station's models: one 36-bin picture of the music (the sample),
// its scan history, the Telegraph tape, the Skyline city, the optical plate
// and the patch routes. Pure: time comes in as arguments.
export const BINS = 36;

export interface Sample { bins: number[]; phase: number; fold: number; twist: number }

export const DISTRICTS = [
  { name: "Quay", band: "Bass", from: 0, to: 9 },
  { name: "Core", band: "Mid", from: 10, to: 24 },
  { name: "Spire", band: "High", from: 25, to: 35 },
] as const;

export const districtOf = (bin: number): 0 | 1 | 2 => (bin <= 9 ? 0 : bin <= 24 ? 1 : 2);
export const two = (n: number) => String(n + 1).padStart(2, "0");
export const towerName = (site: number) => `${DISTRICTS[districtOf(site)].name} ${two(site)}`;

export const emptySample = (): Sample => ({ bins: new Array(BINS).fill(0), phase: 0, fold: 0.65, twist: 0.72 });
export const copySample = (s: Sample): Sample => ({ ...s, bins: [...s.bins] });

/** Copies s into `into`, keeping `into`'s bins array. */
function copyInto(s: Sample, into: Sample): Sample {
  for (let i = 0; i < BINS; i += 1) into.bins[i] = s.bins[i] ?? 0;
  into.phase = s.phase;
  into.fold = s.fold;
  into.twist = s.twist;
  return into;
}
export const isIdle = (s: Sample) => {
  for (let i = 0; i < s.bins.length; i += 1) if (s.bins[i] >= 0.005) return false;
  return true;
};

/**
 * One painted frame of the live sample: each bin moves towards its target
 * (55 ms rising, 210 ms falling) while the picture moves, else jumps to it.
 */
export function updateSample(s: Sample, bands: ArrayLike<number>, dt: number, gainK: number, moving: boolean): void {
  const n = bands.length;
  for (let i = 0; i < BINS; i += 1) {
    const band = n > 0 ? bands[Math.floor((i * n) / BINS)] ?? 0 : 0;
    const target = Math.min(1, Math.sqrt(Math.max(0, band)) * gainK);
    if (moving) {
      const tau = target > s.bins[i] ? 55 : 210;
      s.bins[i] += (target - s.bins[i]) * (1 - Math.exp(-dt / tau));
    } else {
      s.bins[i] = target;
    }
  }
  if (moving && !isIdle(s)) s.phase += dt * 0.00036;
}

/** A ring of the last 96 samples, at most one every 90 ms. */
export class ScanBank {
  static readonly SIZE = 96;
  private readonly ring: Sample[] = [];
  private last = Number.NEGATIVE_INFINITY;
  get count() { return this.ring.length; }
  push(s: Sample, now: number): boolean {
    if (now - this.last < 90) return false;
    this.last = now;
    // A full ring reuses its oldest sample: each one lives for seconds, long enough to reach the old heap.
    this.ring.push(this.ring.length >= ScanBank.SIZE ? copyInto(s, this.ring.shift()!) : copySample(s));
    return true;
  }
  /** The sample `age` steps back (0 newest), or null. */
  back(age: number): Sample | null {
    if (!Number.isInteger(age) || age < 0 || age >= this.ring.length) return null;
    return this.ring[this.ring.length - 1 - age];
  }
  clear() { this.ring.length = 0; this.last = Number.NEGATIVE_INFINITY; }
}

/** The Telegraph tape: 18 rows, at most one every 168 ms while live. */
export class Tape {
  static readonly COLUMNS = 18;
  private readonly rows: number[][] = [];
  private last = Number.NEGATIVE_INFINITY;
  get count() { return this.rows.length; }
  push(bins: readonly number[], now: number): boolean {
    if (now - this.last < 168) return false;
    this.last = now;
    if (this.rows.length < Tape.COLUMNS) this.rows.push([...bins]);
    else {
      const row = this.rows.shift()!;
      for (let i = 0; i < bins.length; i += 1) row[i] = bins[i];
      row.length = bins.length;
      this.rows.push(row);
    }
    return true;
  }
  exists(column: number): boolean { return column >= Tape.COLUMNS - this.rows.length && column < Tape.COLUMNS; }
  /** Column 0..17, 17 newest. */
  row(column: number): number[] | null {
    return this.exists(column) ? this.rows[this.rows.length - (Tape.COLUMNS - column)] : null;
  }
  newest(): number[] | null { return this.rows[this.rows.length - 1] ?? null; }
  /** Contacts of a column for tower p and gate g (0..1): 1 Bass, 2 Mid, 4 High, 8 the tower. */
  contacts(column: number, tower: number, gate: number): number {
    const row = this.row(column);
    if (!row) return 0;
    let bits = 0;
    for (let i = 0; i < row.length; i += 1) if (row[i] >= gate) bits |= 1 << districtOf(i);
    if ((row[tower] ?? 0) >= gate) bits |= 8;
    return bits;
  }
  clear() { this.rows.length = 0; this.last = Number.NEGATIVE_INFINITY; }
}

// The Skyline city.
export interface Site { i: number; x: number; base: number; roof: number; half: number }
export const DEFAULT_TURN = 0.66;

const HALF = [16, 14, 11] as const;
const byBase = (p: Site, q: Site) => p.base - q.base;

/** The city's sites for bins turned by theta, back to front. `out`'s sites are refilled in place when given. */
export function project(bins: readonly number[], theta: number, out: Site[] = []): { sites: Site[]; strongest: [number, number, number] } {
  const sites = out;
  const strongest: [number, number, number] = [0, 10, 25];
  for (let i = 0; i < BINS; i += 1) {
    const a = (i % 6) - 2.5;
    const c = Math.floor(i / 6) - 2.5;
    const x = 210 + (a * Math.cos(theta) - c * Math.sin(theta)) * 43;
    const base = 177 + (a * Math.sin(theta) + c * Math.cos(theta)) * 19;
    const f = 11 + ((31 * i) % 19);
    const roof = base - f - (bins[i] ?? 0) * Math.min(91, base - f - 42);
    const d = districtOf(i);
    const site = sites[i];
    if (site) { site.i = i; site.x = x; site.base = base; site.roof = roof; site.half = HALF[d]; }
    else sites[i] = { i, x, base, roof, half: HALF[d] };
    if ((bins[i] ?? 0) > (bins[strongest[d]] ?? 0)) strongest[d] = i;
  }
  sites.length = BINS;
  sites.sort(byBase);
  return { sites, strongest };
}

/** The strongest site of the district `step` (1 or -1) away from p's, cyclically. */
export function follow(bins: readonly number[], p: number, step: 1 | -1): number {
  const d = (districtOf(p) + step + 3) % 3;
  const { from, to } = DISTRICTS[d];
  let best = from;
  for (let i = from; i <= to; i += 1) if ((bins[i] ?? 0) > (bins[best] ?? 0)) best = i;
  return best;
}

/** The tower under a point of the 420 by 280 drawing, front to back, else the nearest roof within 28 px. */
export function hitTower(sites: readonly Site[], x: number, y: number): number | null {
  for (let k = sites.length - 1; k >= 0; k -= 1) {
    const s = sites[k];
    const dx = Math.abs(x - s.x);
    if (dx > s.half) continue;
    const slack = 6 * (1 - dx / s.half);
    if (y >= s.roof - slack && y <= s.base + slack) return s.i;
  }
  let best: number | null = null;
  let dist = 28;
  for (const s of sites) {
    const d = Math.hypot(x - s.x, y - s.roof);
    if (d <= dist) { dist = d; best = s.i; }
  }
  return best;
}

// The desk and the plate.
export type Route = -1 | 0 | 1 | 2 | 3;
export type Panel = "art" | "patch" | "scan";
export type Dock = 0 | 1 | 2;
export const DOCKS = ["Park", "Overlay", "Imprint"] as const;
export const SOURCES = ["Bass", "Mid", "High", "Probe"] as const;
export const SINKS = ["Fold", "Twist", "Lens"] as const;

export interface Plate { sample: Sample; offset: number; dock: Dock }

export interface Desk {
  plate: Plate | null;
  age: number;
  focus: number;
  cut: number | null;
  relief: boolean;
  routes: [Route, Route, Route];
  panel: Panel;
  delay: boolean;
}

export const defaultDesk = (): Desk => ({ plate: null, age: -1, focus: -1, cut: null, relief: false, routes: [-1, -1, -1], panel: "art", delay: false });

/** The plate's bins rotated by its offset (bin r moves to r + offset), phase turned with it. */
export function registered(plate: Plate): Sample {
  const bins = new Array(BINS).fill(0);
  plate.sample.bins.forEach((v, r) => { bins[(((r + plate.offset) % BINS) + BINS) % BINS] = v; });
  return { ...plate.sample, bins, phase: plate.sample.phase + (plate.offset * Math.PI) / 18 };
}

const peakOf = (bins: readonly number[]) => bins.reduce((best, v, i) => (v > bins[best] ? i : best), 0);

/** Align: the plate's peak turns onto the probed strand (or stays when none is probed). */
export function align(plate: Plate, focus: number): Plate {
  const n = peakOf(plate.sample.bins);
  const target = focus >= 0 ? focus : n;
  return { ...plate, offset: ((target - n + 54) % 36) - 18 };
}

/** Energy a route brings: mean square of a district, the probed bin squared, or 0. */
export function routeEnergy(route: Route, bins: readonly number[], focus: number): number {
  if (route === 3) return focus >= 0 ? (bins[focus] ?? 0) ** 2 : 0;
  if (route < 0) return 0;
  const { from, to } = DISTRICTS[route as 0 | 1 | 2];
  let sum = 0;
  for (let i = from; i <= to; i += 1) sum += (bins[i] ?? 0) ** 2;
  return Math.min(1, sum / (to - from + 1));
}

export const effective = (x: number, e: number) => Math.min(1, x + e * (1 - x) * 1.6);

/** The sample the field draws: the live one, or with Imprint the plate pressed into it. */
export function drawn(live: Sample, plate: Plate | null): Sample {
  if (!plate || plate.dock !== 2) return live;
  const reg = registered(plate);
  return {
    phase: live.phase,
    fold: (live.fold + reg.fold) / 2,
    twist: (live.twist + reg.twist) / 2,
    bins: live.bins.map((v, i) => Math.min(1, v * (0.26 + 0.74 * reg.bins[i]) + 0.48 * reg.bins[i])),
  };
}

/**
 * Connects source to sink (a sink that already has it disconnects). Probe
 * while nothing is probed probes strand 18.
 */
export function connect(desk: Desk, source: Route, sink: 0 | 1 | 2): Desk {
  const routes = [...desk.routes] as Desk["routes"];
  routes[sink] = routes[sink] === source ? -1 : source;
  const focus = source === 3 && routes[sink] === 3 && desk.focus < 0 ? 17 : desk.focus;
  return { ...desk, routes, focus };
}

/** Probing off removes every Probe route. */
export function setFocus(desk: Desk, focus: number): Desk {
  const routes = focus < 0 ? desk.routes.map((r) => (r === 3 ? -1 : r)) as Desk["routes"] : desk.routes;
  return { ...desk, focus, routes };
}

/** Opening a desk tab (or closing the open one) resets the scan state. */
export function openPanel(desk: Desk, panel: Exclude<Panel, "art">): Desk {
  return { ...desk, panel: desk.panel === panel ? "art" : panel, age: -1, cut: null, relief: false };
}

/** Relief layer position and opacity for an age; a single sample sits in the middle. */
export function reliefLayer(age: number, count: number): { y: number; opacity: number } {
  const f = count > 1 ? age / (count - 1) : 0;
  return { y: 1.1 * f - 0.55, opacity: 0.68 - 0.38 * f };
}

/** The waveform scope's points: "Wave" against time, "Delay" each sample against the one six later. */
export function scopePoints(wave: readonly number[], delay: boolean): [number, number][] {
  const v = wave.slice(0, 96).map((x) => Math.tanh(3.1 * x));
  const r = (n: number) => Math.round(n * 10) / 10;
  if (!delay) return v.map((y, i) => [r(v.length > 1 ? (120 * i) / (v.length - 1) : 0), r(35 - 32 * y)]);
  const out: [number, number][] = [];
  for (let i = 0; i + 6 < v.length; i += 1) out.push([r(60 + 38 * v[i + 6]), r(35 - 32 * v[i])]);
  return out;
}
