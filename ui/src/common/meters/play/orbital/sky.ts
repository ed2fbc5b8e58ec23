// The play of the orbital meter: dragging, turning and composing the sky,
// comets and the relay light, the sky tool's events and the saved map.
import { markUnsaved } from "../../../../shell/storage";
import { BasePlay } from "../point";
import { SurfaceCache } from "./paint";
import type { Point, TouchInput } from "../types";
import {
  MAX_OBJECTS, MAX_PLANETS, NEW_PLANET, PITCH_LIMIT, SKY_KEY, SKY_TEXTS, TILT_LIMIT, describeSky, forgetSky, initialSky, isPlanet,
  openPlace, readDust, readSky, saveSky, toMap, type Body,
} from "./galaxy";

export const WIPE_CONFIRM = "Press Delete again to wipe the saved sky";
export type SkyEdit = "insert" | "star" | "planet" | "moon" | "ring" | "remove";
const clamp = (v: number, lo: number, hi: number) => (v < lo ? lo : v > hi ? hi : v);

interface Gesture {
  kind: "tilt" | "spin" | "move" | "empty";
  index: number;
  x: number; y: number; px: number; py: number;
  lastPx: number; lastPy: number; lastT: number;
  from: { x: number; y: number };
  tilt: number; bearing: number;
  inserted: boolean;
  travelled: number;
}

export interface Comet { x: number; y: number; vx: number; vy: number; life: number }
export interface Trail { x: number; y: number; life: number; span: number }

export class SkyPlay extends BasePlay {
  objects: Body[];
  tilt: number;
  stored: boolean;
  readonly trails: Trail[] = [];
  readonly comets: Comet[] = [];
  selected = -1;
  dust = readDust();
  observed = false;
  relayAt = Number.NEGATIVE_INFINITY;
  follower = 0;
  status = "";
  statusUntil = 0;
  turning = false;
  readonly surfaces = new SurfaceCache();
  override get resetsOnDoubleClick(): boolean { return false; }
  private gesture: Gesture | null = null;
  private savedText: string;
  private confirmUntil = Number.NEGATIVE_INFINITY;
  private clock = -1;
  private canvas: HTMLCanvasElement | null = null;

  constructor() {
    super("orbital");
    const sky = readSky();
    this.objects = sky.objects;
    this.tilt = sky.tilt;
    this.stored = sky.stored;
    this.savedText = this.text();
  }

  get view(): SkyPlay { return this; }

  private text(): string { return JSON.stringify(toMap(this.objects, this.tilt)); }
  private tool(): HTMLElement | null { return this.canvas?.closest<HTMLElement>("[data-sky-tool]") ?? null; }
  get composing(): boolean { return this.tool()?.dataset.skyTool === "compose"; }
  private spinning(): boolean { return this.canvas?.closest("[data-spin='true']") != null; }

  /** Drawn radius of a planet in CSS pixels: the largest at most 14.7 % of the width. */
  radius(b: Body): number {
    const s = Math.min(this.w, this.h);
    return b.r > 0 ? Math.min(b.r * s, 0.147 * this.w) : 0;
  }

  /** The object under a pixel point (front first), or −1. */
  hit(px: number, py: number): number {
    const s = Math.min(this.w, this.h);
    for (let i = this.objects.length - 1; i >= 0; i -= 1) {
      const b = this.objects[i];
      const reach = isPlanet(b) ? this.radius(b) : Math.max(8, s * 0.035);
      if (Math.hypot(px - b.x * this.w, py - b.y * this.h) <= reach) return i;
    }
    return -1;
  }

  /** A ringed planet whose ring lies under the point, or −1. */
  ringAt(px: number, py: number): number {
    for (let i = 0; i < this.objects.length; i += 1) {
      const b = this.objects[i];
      if (!isPlanet(b) || !b.ring) continue;
      const r = this.radius(b);
      const dx = px - b.x * this.w;
      const dy = py - b.y * this.h;
      if (Math.hypot(dx, dy) <= r) continue;
      const c = Math.cos(-this.tilt);
      const s = Math.sin(-this.tilt);
      const e = Math.hypot((dx * c - dy * s) / r, (dx * s + dy * c) / (r * 0.22));
      if (e >= 1.16 && e <= 2.2) return i;
    }
    return -1;
  }

  private bearing(px: number, py: number): number {
    const first = this.objects[0];
    return Math.atan2(py - first.y * this.h, px - first.x * this.w);
  }

  private say(text: string, time = this.time): void {
    this.status = text;
    this.statusUntil = time + 2600;
    const tool = this.tool();
    const target = tool?.querySelector(".sky-status") ?? tool?.parentElement?.querySelector(".sky-status");
    if (target) target.textContent = text;
    this.dirty = true;
  }

  /** After an edit: the composition differs from the saved one while the sky is observed. */
  private edited(): void {
    if (this.observed) markUnsaved(SKY_KEY, this.text() !== this.savedText);
    this.dirty = true;
  }

  private addStar(at: { x: number; y: number } | null, time: number): number {
    if (this.objects.length >= MAX_OBJECTS) { this.say(SKY_TEXTS.full, time); return -1; }
    const place = at ?? openPlace(this.objects);
    this.objects.push({ x: clamp(place.x, 0, 1), y: clamp(place.y, 0, 1), r: 0, linked: true, vx: 0, vy: 0, moon: false, ring: false, yaw: 0, pitch: 0 });
    this.selected = this.objects.length - 1;
    this.say(describeSky(this.objects), time);
    this.edited();
    return this.selected;
  }

  /** The sky tool's edits; answers the status text shown. */
  edit(kind: SkyEdit, time: number, at: { x: number; y: number } | null = null): string {
    const b = this.objects[this.selected] as Body | undefined;
    const done = () => { this.edited(); this.say(describeSky(this.objects), time); return this.status; };
    const refuse = (text: string) => { this.say(text, time); return text; };
    if (kind === "star" && b && !isPlanet(b)) { b.linked = !b.linked; return done(); }
    if (kind === "star" && b && isPlanet(b)) return refuse(SKY_TEXTS.star);
    if (kind === "insert" || kind === "star") {
      if (at && this.hit(at.x * this.w, at.y * this.h) >= 0) return refuse(SKY_TEXTS.onObject);
      this.addStar(at, time);
      return this.status;
    }
    if (!b) return refuse(kind === "moon" || kind === "ring" ? SKY_TEXTS.planet : SKY_TEXTS.object);
    if (kind === "remove") {
      if (this.selected < 3) return refuse(SKY_TEXTS.original);
      this.objects.splice(this.selected, 1);
      this.selected = -1;
      return done();
    }
    if (kind === "planet") {
      if (this.selected < 3) return refuse(SKY_TEXTS.original);
      if (isPlanet(b)) { Object.assign(b, { r: 0, moon: false, ring: false, linked: false }); return done(); }
      if (this.objects.filter(isPlanet).length >= MAX_PLANETS) return refuse(SKY_TEXTS.planets);
      Object.assign(b, { r: NEW_PLANET, linked: false, yaw: 0, pitch: 0.21 });
      return done();
    }
    if (!isPlanet(b)) return refuse(SKY_TEXTS.planet);
    if (kind === "moon") b.moon = !b.moon;
    else b.ring = !b.ring;
    return done();
  }

  save(time: number): boolean {
    const ok = saveSky(this.objects, this.tilt);
    if (ok) { this.savedText = this.text(); this.stored = true; markUnsaved(SKY_KEY, false); }
    this.say(ok ? SKY_TEXTS.saved : SKY_TEXTS.notSaved, time);
    return ok;
  }

  selection() {
    const b = this.objects[this.selected];
    if (!b) return null;
    return {
      x: b.x, y: b.y, radius: b.r, planet: isPlanet(b), moon: b.moon, ring: b.ring, linked: b.linked, removable: this.selected >= 3,
    };
  }

  private comet(x: number, y: number, dx: number, dy: number): void {
    let vx = 2 * dx;
    let vy = 2 * dy;
    const speed = Math.hypot(vx, vy);
    if (speed === 0) { vx = 0.24; vy = -0.18; } else if (speed > 1) { vx /= speed; vy /= speed; }
    if (this.comets.length >= 6) this.comets.shift();
    this.comets.push({ x, y, vx, vy, life: 1 });
  }

  override touch(input: TouchInput): void {
    const px = input.px ?? input.x * this.w;
    const py = input.py ?? input.y * this.h;
    this.time = input.time;
    if (input.press) {
      super.touch(input);
      const base = { x: input.x, y: input.y, px, py, lastPx: px, lastPy: py, lastT: input.time, tilt: this.tilt, bearing: 0, inserted: false, travelled: 0 };
      const ring = this.ringAt(px, py);
      const hit = ring >= 0 ? -1 : this.hit(px, py);
      if (ring >= 0) {
        this.gesture = { ...base, kind: "tilt", index: ring, from: { x: 0, y: 0 }, bearing: this.bearing(px, py) };
      } else if (hit >= 0) {
        const b = this.objects[hit];
        this.selected = hit;
        const spin = isPlanet(b) && (input.shift || this.spinning());
        this.gesture = { ...base, kind: spin ? "spin" : "move", index: hit, from: { x: b.x, y: b.y } };
      } else if (this.composing && this.objects.length < MAX_OBJECTS) {
        const index = this.addStar({ x: input.x, y: input.y }, input.time);
        this.gesture = { ...base, kind: "move", index, from: { x: input.x, y: input.y }, inserted: true };
      } else {
        if (this.composing) this.say(SKY_TEXTS.full, input.time);
        this.gesture = { ...base, kind: "empty", index: -1, from: { x: input.x, y: input.y } };
      }
      return;
    }
    const g = this.gesture;
    if (!g) return;
    this.point = { x: input.x, y: input.y };
    g.travelled = Math.max(g.travelled, Math.hypot(px - g.px, py - g.py));
    const b = this.objects[g.index];
    if (g.kind === "tilt") this.tilt = clamp(g.tilt + this.bearing(px, py) - g.bearing, -TILT_LIMIT, TILT_LIMIT);
    else if (g.kind === "spin" && b) {
      const r = Math.max(1, this.radius(b));
      b.yaw += (px - g.lastPx) / r;
      b.pitch = clamp(b.pitch + (py - g.lastPy) / r, -PITCH_LIMIT, PITCH_LIMIT);
      this.turning = true;
    } else if (g.kind === "move" && b) {
      const nx = clamp(g.from.x + input.x - g.x, 0.02, 0.98);
      const ny = clamp(g.from.y + input.y - g.y, 0.02, 0.98);
      const dt = Math.max(0.008, (input.time - g.lastT) / 1000);
      b.vx = clamp((nx - b.x) / dt, -1, 1) * 0.3;
      b.vy = clamp((ny - b.y) / dt, -1, 1) * 0.3;
      const speed = Math.min(1, Math.hypot(nx - b.x, ny - b.y) / dt);
      if (this.trails.length >= 32) this.trails.shift();
      const span = 0.26 + 0.36 * speed;
      this.trails.push({ x: b.x, y: b.y, life: span, span });
      b.x = nx;
      b.y = ny;
      this.tool()?.setAttribute("data-moving", "");
    }
    g.lastPx = px;
    g.lastPy = py;
    g.lastT = input.time;
    this.dirty = true;
  }

  override release(time: number, cancel: boolean): void {
    super.release(time, cancel);
    const g = this.gesture;
    this.gesture = null;
    this.turning = false;
    this.tool()?.removeAttribute("data-moving");
    if (!g) return;
    const b = this.objects[g.index];
    if (cancel) {
      if (g.kind === "move" && g.inserted) { this.objects.splice(g.index, 1); this.selected = -1; }
      else if (g.kind === "move" && b) Object.assign(b, { x: g.from.x, y: g.from.y, vx: 0, vy: 0 });
      else if (g.kind === "tilt") this.tilt = g.tilt;
      this.edited();
      return;
    }
    if (g.kind === "empty") {
      this.comet(g.x, g.y, this.point.x - g.x, this.point.y - g.y);
      return;
    }
    if (g.kind === "move" && b && !g.inserted && g.travelled < 6) this.activate(g.index);
    this.edited();
  }

  /** A tap or Space on an object: a star changes its link, a planet launches a comet and changes its moon. */
  private activate(index: number): void {
    const b = this.objects[index];
    if (!b) return;
    if (isPlanet(b)) {
      this.comet(b.x, b.y, 0, 0);
      b.moon = !b.moon;
    } else b.linked = !b.linked;
    this.edited();
  }

  override key(key: string, time: number, repeat: boolean): boolean {
    this.time = time;
    const k = key.length === 1 ? key.toLowerCase() : key;
    const target = this.objects[this.selected] && isPlanet(this.objects[this.selected]) ? this.objects[this.selected] : this.objects[0];
    const turn: Record<string, [number, number]> = { w: [0, 0.14], s: [0, -0.14], a: [-0.26, 0], d: [0.26, 0] };
    if (k in turn) {
      target.yaw += turn[k][0];
      target.pitch = clamp(target.pitch + turn[k][1], -PITCH_LIMIT, PITCH_LIMIT);
      this.edited();
      return true;
    }
    if (k === "m") { target.moon = !target.moon; this.edited(); return true; }
    if (k === "[" || k === "]") { this.tilt = clamp(this.tilt + (k === "[" ? -0.08 : 0.08), -TILT_LIMIT, TILT_LIMIT); this.edited(); return true; }
    if (k === "Enter") { this.selected = (this.selected + 1) % this.objects.length; this.dirty = true; return true; }
    const step: Record<string, [number, number]> = { ArrowLeft: [-0.045, 0], ArrowRight: [0.045, 0], ArrowUp: [0, -0.065], ArrowDown: [0, 0.065] };
    if (k in step) {
      const b = this.objects[this.selected];
      if (!b) { this.selected = 0; this.dirty = true; return true; }
      b.x = clamp(b.x + step[k][0], 0.02, 0.98);
      b.y = clamp(b.y + step[k][1], 0.02, 0.98);
      this.point = { x: b.x, y: b.y };
      this.edited();
      return true;
    }
    if (k === "Insert" || k === " ") {
      if (repeat) return true;
      if (k === " " && !this.composing) { if (this.objects[this.selected]) this.activate(this.selected); return true; }
      if (!this.composing) return false;
      const b = this.objects[this.selected];
      if (k === " " && b && isPlanet(b)) this.edit("moon", time);
      else this.edit(k === " " && b ? "star" : "insert", time);
      return true;
    }
    if (k === "Delete") {
      if (this.stored && time >= this.confirmUntil) {
        // A saved sky is wiped only on a second press.
        this.confirmUntil = time + 4000;
        this.say(WIPE_CONFIRM, time);
        return true;
      }
      this.reset();
      return true;
    }
    return false;
  }

  override reset(): void {
    super.reset();
    const sky = initialSky();
    this.objects = sky.objects;
    this.tilt = sky.tilt;
    this.selected = -1;
    this.trails.length = 0;
    this.comets.length = 0;
    this.confirmUntil = Number.NEGATIVE_INFINITY;
    if (this.stored) forgetSky();
    this.stored = false;
    this.savedText = this.text();
    if (this.observed) markUnsaved(SKY_KEY, false);
    this.status = "";
  }

  override update(time: number, motion: boolean, levels: ArrayLike<number>, pulse: number): boolean {
    let changed = super.update(time, motion, levels, pulse);
    const dt = this.clock < 0 ? 0 : Math.min(0.1, Math.max(0, (time - this.clock) / 1000));
    this.clock = time;
    if (motion) {
      const slow = Math.exp(-4.2 * dt);
      for (const b of this.objects) {
        if (b.vx === 0 && b.vy === 0) continue;
        if (this.gesture?.index !== this.objects.indexOf(b)) {
          b.x = clamp(b.x + b.vx * dt, 0.02, 0.98);
          b.y = clamp(b.y + b.vy * dt, 0.02, 0.98);
        }
        b.vx *= slow;
        b.vy *= slow;
        if (Math.hypot(b.vx, b.vy) < 0.0005) { b.vx = 0; b.vy = 0; }
        changed = true;
      }
    } else for (const b of this.objects) { b.vx = 0; b.vy = 0; }
    const fade = motion ? 1 : 4;
    for (let i = this.trails.length - 1; i >= 0; i -= 1) {
      this.trails[i].life -= dt * fade;
      if (this.trails[i].life <= 0) this.trails.splice(i, 1);
      changed = true;
    }
    for (let i = this.comets.length - 1; i >= 0; i -= 1) {
      const c = this.comets[i];
      if (motion) { c.vy += 0.25 * dt; c.x += c.vx * dt; c.y += c.vy * dt; }
      c.life -= dt * fade;
      if (c.life <= 0) this.comets.splice(i, 1);
      changed = true;
    }
    const energy = Math.max(levels[0] ?? 0, levels[2] ?? 0, levels[4] ?? 0);
    if (motion && energy > this.follower + 0.13 && time - this.relayAt >= 820) this.relayAt = time;
    this.follower += (energy - this.follower) * (1 - Math.exp(-dt / 0.6));
    if (time - this.relayAt < 720) changed = true;
    if (this.status && time >= this.statusUntil) { this.status = ""; changed = true; }
    return changed;
  }

  /** Relay light progress 0..1 along the linked stars, or −1. */
  relay(time: number): number {
    const t = time - this.relayAt;
    return t >= 0 && t < 720 ? t / 720 : -1;
  }

  override hover(point: Point | null): void { this.hoverPoint = point; }

  override cursor(p: Point, holding: boolean): string {
    if (holding) return "grabbing";
    const px = p.x * this.w;
    const py = p.y * this.h;
    if (this.hit(px, py) >= 0 || this.ringAt(px, py) >= 0) return "grab";
    return this.composing ? "pointer" : "default";
  }

  observePreferences(canvas: HTMLCanvasElement, redraw: () => void): () => void {
    this.canvas = canvas;
    this.observed = true;
    const stop = new AbortController();
    const on = (type: string, fn: (e: CustomEvent) => void) => canvas.addEventListener(type, ((e: Event) => {
      fn(e as CustomEvent);
      this.dirty = true;
      redraw();
    }) as EventListener, { signal: stop.signal });
    on("request-sky-selection", () => {
      canvas.dispatchEvent(new CustomEvent("sky-selection", { bubbles: true, detail: this.selection() }));
    });
    on("save-sky", () => { this.save(performance.now()); });
    on("sky-edit", (e) => {
      const kinds: SkyEdit[] = ["insert", "star", "planet", "moon", "ring", "remove"];
      if (this.composing && kinds.includes(e.detail)) this.edit(e.detail, performance.now());
    });
    on("ring-dust", (e) => { if (typeof e.detail === "boolean") this.dust = e.detail; });
    return () => {
      stop.abort();
      this.observed = false;
      this.canvas = null;
    };
  }
}
