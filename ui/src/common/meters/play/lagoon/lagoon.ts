// The play of the aero meters: the lagoon's sky, water and school, driven by
// the pointer and keys and following the light and roster preferences.
import * as daylight from "../../../lagoon/daylight";
import { AQUARIUM_EVENT, readRoster, validRoster, type AquariumDetail } from "../../../lagoon/roster";
import { BasePlay } from "../point";
import type { Point, TouchInput } from "../types";
import { School } from "./school";
import { Sky } from "./sky";
import { Water } from "./water";

type Mode = "sky" | "fish" | "pull" | "stir" | null;

export class LagoonPlay extends BasePlay {
  readonly sky: Sky;
  readonly water = new Water();
  readonly school: School;
  private mode: Mode = null;
  private start = { x: 0, y: 0, px: 0, py: 0 };
  private last = { x: 0, px: 0, py: 0 };
  private travelled = 0;
  private contact = Number.NEGATIVE_INFINITY;
  private clock = -1;
  private aimed = false;
  private wasReady = false;

  constructor(light = daylight.read(), rows = readRoster(), random: () => number = Math.random) {
    super("aero");
    this.sky = new Sky(light, (v) => { daylight.save(v); }, random);
    this.school = new School(rows, random);
    this.school.onReady = () => { this.dirty = true; this.changed?.(); };
    this.school.load();
  }

  /** What the last frame on this play's canvas laid: its backdrop and size, and the highest row drawn below the sky. */
  laid: { key: string; top: number } | null = null;

  get view(): LagoonPlay { return this; }

  /** A new size clears the canvas. */
  override resize(w: number, h: number): void {
    super.resize(w, h);
    this.laid = null;
  }
  get skyHeld(): boolean { return this.mode === "sky"; }
  private canvas: HTMLCanvasElement | null = null;
  /** The scope's Feed switch: a tap on open water drops crumbs there. */
  get feedMode(): boolean { return this.canvas?.closest("[data-feeding='true']") != null; }
  get feeding(): boolean { return this.feedMode || this.school.crumbs.some((c) => c.life > 0); }
  override get resetsOnDoubleClick(): boolean { return !this.feeding; }

  override touch(input: TouchInput): void {
    const px = input.px ?? input.x * this.w;
    const py = input.py ?? input.y * this.h;
    this.contact = input.time;
    if (input.press) {
      this.aimed = true;
      this.start = { x: input.x, y: input.y, px, py };
      this.last = { x: input.x, px, py };
      this.travelled = 0;
      super.touch(input);
      if (this.sky.touch(input.x, input.y, true)) this.mode = "sky";
      else {
        const fish = this.school.hit(input.x, input.y, this.w, this.h);
        if (fish >= 0) { this.mode = "fish"; this.school.grab(fish, input.x, input.y, px, py, input.time); }
        else if (this.feedMode && input.y > 0.3) { this.mode = null; this.school.feed(input.x, input.y); }
        else if (input.y < 0.55) this.mode = "pull";
        else { this.mode = "stir"; this.water.stir(input.x, input.x, input.y, true); }
      }
      return;
    }
    this.travelled = Math.max(this.travelled, Math.hypot(px - this.start.px, py - this.start.py));
    this.point = { x: input.x, y: input.y };
    this.dirty = true;
    if (this.mode === "sky") this.sky.touch(input.x, input.y, false);
    else if (this.mode === "fish") this.school.drag(input.x, input.y, input.time, this.water);
    else if (this.mode === "pull") this.water.pull(input.x, input.y - this.start.y);
    else if (this.mode === "stir") this.water.stir(this.last.x, input.x, input.y, false);
    this.last = { x: input.x, px, py };
  }

  override release(time: number, cancel: boolean): void {
    super.release(time, cancel);
    const mode = this.mode;
    this.mode = null;
    this.contact = time;
    if (mode === "sky") this.sky.release(cancel);
    else if (mode === "fish") this.school.drop(cancel, this.last.px, this.last.py);
    else if (mode === "pull") this.water.free();
    else if (mode === "stir" && !cancel && this.travelled < 8 && this.start.y > 0.55) this.school.sow(this.start.x, this.start.y);
  }

  override key(key: string, time: number, _repeat = false): boolean {
    const lower = key.length === 1 ? key.toLowerCase() : key;
    const actions: Record<string, () => void> = {
      f: () => {
        const at = this.aimed || this.cursorShown ? this.point : { x: 0.5, y: 0.4 };
        this.school.feed(at.x, at.y);
      },
      n: () => this.sky.action("sun"),
      r: () => this.sky.action("rain"),
      g: () => this.sky.action("glider"),
      b: () => this.sky.action("birds"),
      Delete: () => this.reset(),
    };
    if (lower in actions) { actions[lower](); this.contact = time; this.dirty = true; return true; }
    if (key === "Enter" || key === " " || key.startsWith("Arrow")) {
      const handled = this.school.key(key);
      const f = this.school.fish[this.school.selected];
      if (f) { this.point = { x: f.x, y: f.y }; this.aimed = true; }
      this.dirty = true;
      return handled;
    }
    return false;
  }

  override reset(): void {
    super.reset();
    this.water.reset();
    this.school.restart();
    this.aimed = false;
  }

  override update(time: number, motion: boolean, levels: ArrayLike<number>, pulse: number): boolean {
    let changed = super.update(time, motion, levels, pulse);
    const dt = this.clock < 0 ? 0 : Math.min(0.1, Math.max(0, (time - this.clock) / 1000));
    this.clock = time;
    const quiet = (time - this.contact) / 1000;
    if (this.sky.advance(dt, motion, this.water)) changed = true;
    if (this.water.advance(dt, motion, quiet)) changed = true;
    if (this.school.advance(dt, motion, time, this.water)) changed = true;
    const ready = this.school.ready;
    if (ready !== this.wasReady) changed = true;
    this.wasReady = ready;
    return changed;
  }

  override hover(point: Point | null): void { this.hoverPoint = point; }

  override cursor(p: Point, holding: boolean): string {
    if (holding) return "grabbing";
    if (this.sky.hit(p.x, p.y) || this.school.hit(p.x, p.y, this.w, this.h) >= 0) return "grab";
    return p.y > 0.3 ? "pointer" : "default";
  }

  observePreferences(canvas: HTMLCanvasElement, redraw: () => void): () => void {
    this.canvas = canvas;
    const stop = new AbortController();
    daylight.subscribe((light) => { this.sky.follow(light, !this.motion); this.dirty = true; redraw(); }, stop.signal);
    window.addEventListener(AQUARIUM_EVENT, (e) => {
      const detail = (e as CustomEvent<AquariumDetail>).detail;
      if (!detail || !validRoster(detail.rows)) return;
      this.mode = null;
      this.school.reconcile(detail.rows, detail.identify ?? null);
      this.dirty = true;
      redraw();
    }, { signal: stop.signal });
    return () => {
      stop.abort();
      this.canvas = null;
    };
  }
}
