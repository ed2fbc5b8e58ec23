// The lagoon's fish school: fish drawn from pictures that swim their lanes,
// can be dragged and thrown, eat crumbs and chase floating seeds.
import { KINDS, type FishKind, type RosterRow } from "../../../lagoon/roster";
import type { Water } from "./water";

const clamp = (v: number, lo: number, hi: number) => (v < lo ? lo : v > hi ? hi : v);
const START: readonly [number, number][] = [[0.31, 0.67], [0.64, 0.78], [0.84, 0.55], [0.14, 0.48], [0.51, 0.5]];
export const SURFACE = 0.312;
export const FLOOR = 0.91;
const TURNED = ["", "-45", "-70", "-90"] as const;
const NARROW = [1, 0.73, 0.42, 0.255];

/** The picture of a fish's turn: base, "-45", "-70" or "-90". */
export function turnVariant(facing: number): number {
  const d = 90 * (1 - Math.min(1, Math.abs(facing)));
  return d < 26 ? 0 : d < 62 ? 1 : d < 79 ? 2 : 3;
}
/** Drawn width of a variant for a facing, relative to the picture (at most 1.28). */
export const turnScale = (facing: number, variant: number) =>
  Math.min(1.28, Math.hypot(0.255, 0.967 * Math.sin((Math.PI / 2) * facing)) / NARROW[variant]);
export const pictureOf = (kind: FishKind, variant: number) => KINDS[kind].picture.replace(/\.png$/, `${TURNED[variant]}.png`);

export interface Fish {
  id: string;
  kind: FishKind;
  x: number; y: number; r: number;
  vx: number; vy: number;
  heading: 1 | -1; facing: number; tail: number; lane: number;
  thrown: number; crumb: number; batch: number; treats: number; appetite: number; pearl: number; bite: number; hold: number;
}
interface Crumb { x: number; y: number; life: number; batch: number }
interface Seed { x: number; y: number; age: number; life: number; open: boolean }
interface Bubble { x: number; y: number; life: number; size: number; drift: number }

type Pictures = Map<FishKind, { images: HTMLImageElement[]; failed: boolean }>;

export function makeFish(row: RosterRow, index: number): Fish {
  const [x, y] = START[index] ?? [0.2 + ((index * 0.37) % 0.6), 0.45 + ((index * 0.23) % 0.4)];
  const heading = index % 2 === 0 ? 1 : -1;
  return {
    id: row.id, kind: row.kind, x, y, r: KINDS[row.kind].radius * (1 - 0.068 * (index % 5)),
    vx: 0, vy: 0, heading, facing: heading, tail: index * 1.3, lane: 0.45 + 0.14 * (index % 3),
    thrown: 0, crumb: -1, batch: -1, treats: 0, appetite: 0, pearl: 0, bite: 0, hold: 0,
  };
}

export class School {
  fish: Fish[];
  selected = -1;
  held: { index: number; px: number; py: number; x: number; y: number; t: number; start: { x: number; y: number } } | null = null;
  readonly crumbs: Crumb[] = Array.from({ length: 15 }, () => ({ x: 0, y: 0, life: 0, batch: 0 }));
  readonly seeds: Seed[] = Array.from({ length: 3 }, () => ({ x: 0, y: 0, age: 0, life: 0, open: false }));
  readonly bubbles: Bubble[] = Array.from({ length: 18 }, () => ({ x: 0, y: 0, life: 0, size: 0, drift: 0 }));
  private pictures: Pictures = new Map();
  private batch = 0;
  private lastDraw = Number.NEGATIVE_INFINITY;
  onReady: () => void = () => undefined;

  constructor(rows: readonly RosterRow[], private readonly random: () => number = Math.random) {
    this.fish = rows.map(makeFish);
  }

  /** Loads the pictures of the kinds swimming (once each). */
  load(): void {
    if (typeof Image === "undefined") return;
    for (const f of this.fish) {
      if (this.pictures.has(f.kind)) continue;
      const entry = { images: [] as HTMLImageElement[], failed: false };
      this.pictures.set(f.kind, entry);
      entry.images = TURNED.map((_, v) => {
        const img = new Image();
        img.decoding = "async";
        img.onload = () => { if (this.ready) this.onReady(); };
        img.onerror = () => { entry.failed = true; this.onReady(); };
        img.src = pictureOf(f.kind, v);
        return img;
      });
    }
  }

  /** Whether every picture is decoded (or has failed, drawing the plain shape instead). */
  get ready(): boolean {
    for (const f of this.fish) {
      const p = this.pictures.get(f.kind);
      if (!p) return false;
      if (!p.failed && !p.images.every((i) => i.complete && i.naturalWidth > 0)) return false;
    }
    return true;
  }

  picture(kind: FishKind, variant: number): HTMLImageElement | null {
    const p = this.pictures.get(kind);
    return p && !p.failed ? p.images[variant] ?? null : null;
  }

  /** Drawn half-size of a fish in canvas fractions. */
  extent(f: Fish, w: number, h: number): { rx: number; ry: number } {
    const s = Math.min(w, h);
    const scale = turnScale(f.facing, turnVariant(f.facing));
    return { rx: (f.r * s * scale) / Math.max(1, w), ry: (f.r * s * 0.5) / Math.max(1, h) };
  }

  /** The fish under a point (front first), or −1. */
  hit(x: number, y: number, w: number, h: number): number {
    for (let i = this.fish.length - 1; i >= 0; i -= 1) {
      const f = this.fish[i];
      const { rx, ry } = this.extent(f, w, h);
      if (((x - f.x) / rx) ** 2 + ((y - f.y) / ry) ** 2 <= 1) return i;
    }
    return -1;
  }

  grab(index: number, x: number, y: number, px: number, py: number, t: number): void {
    const f = this.fish[index];
    this.held = { index, px, py, x, y, t, start: { x: f.x, y: f.y } };
    this.selected = index;
  }

  /** The held fish follows the pointer; its velocity is estimated from the movement. */
  drag(x: number, y: number, t: number, water: Water): void {
    const held = this.held;
    if (!held) return;
    const f = this.fish[held.index];
    const dt = Math.max(0.008, (t - held.t) / 1000);
    const nx = clamp(x, 0.02, 0.98);
    const ny = clamp(y, SURFACE + 0.46 * f.r, FLOOR);
    f.vx = clamp((nx - f.x) / dt, -0.65, 0.65);
    f.vy = clamp((ny - f.y) / dt, -0.8, 0.8);
    if (Math.hypot(nx - f.x, ny - f.y) > 0.006) this.stirs(f, nx - f.x, ny - f.y, water);
    f.x = nx;
    f.y = ny;
    if (Math.abs(f.vx) > 0.02) f.heading = f.vx > 0 ? 1 : -1;
    held.x = x;
    held.y = y;
    held.t = t;
  }

  /** Lets go: a throw, or a tap (within 6 px) that sows a seed beside the fish. Cancel puts it back. */
  drop(cancel: boolean, px: number, py: number): void {
    const held = this.held;
    this.held = null;
    if (!held) return;
    const f = this.fish[held.index];
    if (cancel) { f.x = held.start.x; f.y = held.start.y; f.vx = 0; f.vy = 0; return; }
    if (Math.hypot(px - held.px, py - held.py) <= 6) { this.sow(f.x + 0.06 * f.heading, f.y + 0.04); return; }
    f.thrown = 0.48;
  }

  private stirs(f: Fish, dx: number, dy: number, water: Water): void {
    water.displace(f.x, f.y, dx, dy, f.r);
    const b = this.bubbles.find((v) => v.life <= 0);
    if (b) Object.assign(b, { x: f.x, y: f.y, life: 1.2, size: 0.006 + 0.01 * this.random(), drift: (this.random() - 0.5) * 0.02 });
  }

  feed(x: number, y: number): void {
    this.batch += 1;
    const cx = clamp(x, 0.065, 0.935);
    const cy = clamp(y, 0.34, 0.79);
    let placed = 0;
    for (const c of this.crumbs) {
      if (c.life > 0) continue;
      Object.assign(c, { x: clamp(cx + (placed - 1) * 0.025, 0.065, 0.935), y: cy + placed * 0.01, life: 8, batch: this.batch });
      if (++placed === 3) break;
    }
  }

  /** A seed rising from the depths at x, y. */
  sow(x: number, y: number): boolean {
    const s = this.seeds.find((v) => v.life <= 0);
    if (!s) return false;
    Object.assign(s, { x: clamp(x, 0.04, 0.96), y: clamp(y, SURFACE + 0.05, FLOOR), age: 0, life: 1, open: false });
    return true;
  }

  key(key: string): boolean {
    if (this.fish.length === 0) return false;
    if (key === "Enter") { this.selected = (this.selected + 1) % this.fish.length; return true; }
    const f = this.fish[this.selected];
    if (!f) return false;
    const step: Record<string, [number, number]> = { ArrowLeft: [-0.045, 0], ArrowRight: [0.045, 0], ArrowUp: [0, -0.065], ArrowDown: [0, 0.065] };
    if (key in step) {
      f.x = clamp(f.x + step[key][0], 0.02, 0.98);
      f.y = clamp(f.y + step[key][1], SURFACE + 0.46 * f.r, FLOOR);
      if (step[key][0]) f.heading = step[key][0] > 0 ? 1 : -1;
      return true;
    }
    if (key === " ") return this.sow(f.x + 0.06 * f.heading, f.y + 0.04);
    return false;
  }

  /** Every fish back at its starting place; crumbs, seeds and bubbles gone. */
  restart(): void {
    this.held = null;
    this.selected = -1;
    this.fish = this.fish.map((f, i) => makeFish(f, i));
    for (const v of [...this.crumbs, ...this.seeds, ...this.bubbles]) v.life = 0;
  }

  /** Follows a new roster: same id and kind keep their state; the identified fish is shown still at (0.27, 0.54). */
  reconcile(rows: readonly RosterRow[], identify: string | null): void {
    this.held = null;
    const old = new Map(this.fish.map((f) => [`${f.id}:${f.kind}`, f]));
    this.fish = rows.map((row, i) => {
      const kept = old.get(`${row.id}:${row.kind}`);
      if (!kept) return makeFish(row, i);
      kept.r = KINDS[row.kind].radius * (1 - 0.068 * (i % 5));
      kept.lane = 0.45 + 0.14 * (i % 3);
      return kept;
    });
    for (const kind of [...this.pictures.keys()]) if (!rows.some((r) => r.kind === kind)) this.pictures.delete(kind);
    const shown = identify === null ? -1 : this.fish.findIndex((f) => f.id === identify);
    this.selected = shown >= 0 ? shown : Math.min(this.selected, this.fish.length - 1);
    if (shown >= 0) Object.assign(this.fish[shown], { x: 0.27, y: 0.54, vx: 0, vy: 0, heading: 1, facing: 1, hold: 4 });
    this.load();
  }

  /** Steps the school; true when it should be drawn again (at most every 50 ms while only fish move). */
  advance(dt: number, motion: boolean, time: number, water: Water): boolean {
    let busy = false;
    for (const c of this.crumbs) if (c.life > 0) { c.life -= dt * (motion ? 1 : 5); c.y = Math.min(FLOOR, c.y + 0.012 * dt); busy = true; }
    for (const b of this.bubbles) if (b.life > 0) { b.life -= dt; b.y -= 0.08 * dt; b.x += b.drift * dt; busy = true; }
    for (const s of this.seeds) {
      if (s.life <= 0) continue;
      busy = true;
      s.age += dt;
      if (!s.open && (s.age > 2 || this.fish.some((f) => Math.hypot(f.x - s.x, f.y - s.y) < 0.11))) s.open = true;
      s.y -= (s.open ? 0.09 : 0.035) * dt * (motion ? 1 : 3);
      if (s.y <= SURFACE) { water.displace(s.x, SURFACE, 0, 0.03, 0.04); s.life -= dt * 2; s.y = SURFACE; }
    }
    if (!motion) {
      for (const f of this.fish) Object.assign(f, { vx: 0, vy: 0, thrown: 0, bite: 0, pearl: 0, appetite: 0, hold: 0 });
      return busy;
    }
    this.fish.forEach((f, i) => this.swim(f, i, dt, water));
    if (time - this.lastDraw >= 50 || busy) { this.lastDraw = time; return true; }
    return false;
  }

  private swim(f: Fish, index: number, dt: number, water: Water): void {
    const info = KINDS[f.kind];
    f.tail += (info.tail + 16 * Math.abs(f.vx)) * dt;
    f.bite = Math.max(0, f.bite - dt);
    f.pearl = Math.max(0, f.pearl - dt);
    f.appetite = Math.max(0, f.appetite - dt);
    f.hold = Math.max(0, f.hold - dt);
    const target = f.heading;
    f.facing += clamp(target - f.facing, -info.turn * 0.68 * dt, info.turn * 0.68 * dt);
    if (this.held?.index === index) return;
    const lo = SURFACE + 0.46 * f.r;
    if (f.thrown > 0) {
      f.thrown -= dt;
      f.x += f.vx * dt;
      f.y += f.vy * dt;
      if (f.x < 0.02 || f.x > 0.98) { f.vx = -f.vx * 0.5; f.x = clamp(f.x, 0.02, 0.98); }
      if (f.y < lo || f.y > FLOOR) { f.vy = -f.vy * 0.5; f.y = clamp(f.y, lo, FLOOR); }
      if (Math.hypot(f.vx, f.vy) * dt > 0.006) this.stirs(f, f.vx * dt, f.vy * dt, water);
      return;
    }
    if (f.hold > 0) return;
    const margin = f.r + 0.045 + 0.28 * info.tempo;
    if (f.x < margin) f.heading = 1;
    else if (f.x > 1 - margin) f.heading = -1;
    let tempo = info.tempo;
    let goal = { x: f.x + f.heading * 0.2, y: f.lane + Math.sin(f.tail * 0.3) * info.lift };
    const seed = this.seeds.find((s) => s.life > 0 && Math.hypot(s.x - f.x, s.y - f.y) < 0.3);
    if (seed) { goal = seed; tempo *= 1.9; }
    const crumb = this.nearestCrumb(f);
    f.crumb = crumb;
    if (crumb >= 0) {
      const c = this.crumbs[crumb];
      goal = c;
      const ahead = (c.x - f.x) * f.heading > 0;
      if (ahead && Math.hypot(c.x - f.x, c.y - f.y) < f.r * 0.6 && f.appetite <= 0) {
        c.life = 0;
        f.treats += 1;
        f.bite = 0.64;
        f.appetite = 18;
        if (f.treats % 3 === 0) f.pearl = 1.98;
      }
    }
    if ((goal.x - f.x) * f.heading < -0.02 && Math.abs(goal.x - f.x) > 0.04) f.heading = goal.x > f.x ? 1 : -1;
    let wx = f.heading * tempo;
    let wy = clamp((goal.y - f.y) * 1.2, -tempo, tempo);
    for (const other of this.fish) {
      if (other === f) continue;
      const d = Math.hypot(other.x - f.x, other.y - f.y);
      if (d > 0 && d < (f.r + other.r) * 0.5) { wx -= ((other.x - f.x) / d) * 0.02; wy -= ((other.y - f.y) / d) * 0.02; }
    }
    const k = 1 - Math.exp(-6 * dt);
    f.vx += (wx - f.vx) * k;
    f.vy += (wy - f.vy) * k;
    f.x = clamp(f.x + f.vx * dt, 0.02, 0.98);
    f.y = clamp(f.y + f.vy * dt, lo, FLOOR);
  }

  private nearestCrumb(f: Fish): number {
    if (f.appetite > 0) return -1;
    let best = -1;
    let bestD = Infinity;
    this.crumbs.forEach((c, i) => {
      if (c.life <= 0) return;
      const d = Math.hypot(c.x - f.x, c.y - f.y) + ((c.x - f.x) * f.heading < 0 ? 0.09 : 0);
      if (d < bestD) { bestD = d; best = i; }
    });
    return best;
  }
}
