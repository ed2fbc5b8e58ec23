// The play every interactive meter shares (the point, the keyboard cursor,
// hover) and the point play of "ascii", "cyberpunk" and "anime".
import type { ThemeId } from "../../theme/themes";
import type { MeterContext } from "../tools";
import { startsBeat } from "./beat";
import type { Play, Point, TouchInput } from "./types";

const clamp01 = (v: number) => (v > 1 ? 1 : v > 0 ? v : 0);

export abstract class BasePlay implements Play {
  point: Point = { x: 0.5, y: 0.5 };
  pressed = false;
  /** The user has placed the point. */
  placed = false;
  revision = 0;
  motion = true;
  time = 0;
  cursorShown = false;
  hoverPoint: Point | null = null;
  dirty = true;
  w = 0;
  h = 0;
  changed?: () => void;
  get resetsOnDoubleClick(): boolean { return true; }

  constructor(readonly skin: ThemeId) {}
  abstract get view(): unknown;

  resize(w: number, h: number): void {
    const first = this.w === 0 && this.h === 0;
    if (!first && (w !== this.w || h !== this.h) && this.pressed) this.release(this.time, true);
    this.w = w;
    this.h = h;
    this.dirty = true;
  }
  touch(input: TouchInput): void {
    if (input.press) { this.pressed = true; this.revision += 1; }
    this.point = { x: clamp01(input.x), y: clamp01(input.y) };
    this.time = input.time;
    this.dirty = true;
  }
  release(time: number, _cancel: boolean): void {
    this.pressed = false;
    this.time = time;
    this.dirty = true;
  }
  key(_key: string, _time: number, _repeat: boolean): boolean { return false; }
  update(time: number, motion: boolean, _levels: ArrayLike<number>, _pulse: number): boolean {
    const changed = this.dirty || motion !== this.motion;
    this.motion = motion;
    this.time = time;
    this.dirty = false;
    return changed;
  }
  overlay(ctx: MeterContext, w: number, h: number): boolean {
    if (!this.cursorShown) return false;
    const x = this.point.x * w;
    const y = this.point.y * h;
    ctx.lineWidth = 1;
    ctx.strokeStyle = "#000000";
    ctx.beginPath();
    ctx.rect(x - 5, y - 5, 10, 10);
    ctx.stroke();
    ctx.strokeStyle = "#ffffff";
    ctx.beginPath();
    ctx.rect(x - 4, y - 4, 8, 8);
    ctx.stroke();
    return true;
  }
  reset(): void {
    this.point = { x: 0.5, y: 0.5 };
    this.placed = false;
    this.pressed = false;
    this.dirty = true;
  }
  hover(point: Point | null): void {
    this.hoverPoint = point;
    this.dirty = true;
  }
  cursor(_point: Point, holding: boolean): string { return holding ? "grabbing" : "default"; }
  showCursor(on: boolean): void {
    if (on !== this.cursorShown) this.dirty = true;
    this.cursorShown = on;
  }
}

/** Cat reactions last this long from the touch, and this long after release. */
export const PET_TOUCH_MS = 1450;
export const PET_RELEASE_MS = 1250;

/** A cat (0..2) under a point, by thirds of the width. */
export const catAt = (x: number) => Math.min(2, Math.max(0, Math.floor(x * 3)));

export class PointPlay extends BasePlay {
  petted = -1;
  readonly visits = [0, 0, 0];
  reactionUntil = 0;
  private before: { point: Point; petted: number } | null = null;
  private beatAt = Number.NEGATIVE_INFINITY;
  private lastPulse = 0;
  private reacting = false;

  get view() {
    const hover = this.skin === "ascii" && this.hoverPoint && !this.pressed
      ? { cat: catAt(this.hoverPoint.x), left: this.hoverPoint.x * 3 - catAt(this.hoverPoint.x) < 0.5 } : undefined;
    const petted = this.petted >= 0 && this.time < this.reactionUntil ? this.petted : undefined;
    return {
      point: this.placed ? this.point : undefined,
      pressed: this.pressed,
      petted,
      visits: petted !== undefined ? this.visits[petted] : 0,
      hover,
      since: this.time - this.beatAt,
    };
  }

  override touch(input: TouchInput): void {
    if (input.press) this.before = { point: this.point, petted: this.petted };
    super.touch(input);
    this.placed = true;
    if (this.skin !== "ascii") return;
    const cat = catAt(input.x);
    if (input.press || cat !== this.petted) this.visits[cat] += 1;
    this.petted = cat;
    this.reactionUntil = input.time + PET_TOUCH_MS;
  }

  override release(time: number, cancel: boolean): void {
    super.release(time, cancel);
    if (cancel && this.before) {
      this.point = this.before.point;
      this.petted = -1;
      this.reactionUntil = 0;
    } else if (this.skin === "ascii" && this.petted >= 0) {
      this.reactionUntil = time + PET_RELEASE_MS;
    }
    this.before = null;
  }

  override key(key: string, time: number, _repeat = false): boolean {
    const step: Record<string, [number, number]> = {
      ArrowLeft: [-1 / 16, 0], ArrowRight: [1 / 16, 0], ArrowUp: [0, -1 / 8], ArrowDown: [0, 1 / 8],
    };
    if (key in step) {
      const [dx, dy] = step[key];
      this.touch({ x: this.point.x + dx, y: this.point.y + dy, time, press: true });
      this.release(time, false);
      return true;
    }
    if (key === "Enter") {
      this.touch({ x: this.point.x, y: this.point.y, time, press: true });
      this.release(time, false);
      return true;
    }
    if (key === "Delete") { this.reset(); return true; }
    return false;
  }

  override reset(): void {
    super.reset();
    this.petted = -1;
    this.reactionUntil = 0;
  }

  override update(time: number, motion: boolean, levels: ArrayLike<number>, pulse: number): boolean {
    let changed = super.update(time, motion, levels, pulse);
    const reacting = this.petted >= 0 && time < this.reactionUntil;
    if (reacting || reacting !== this.reacting) changed = true;
    this.reacting = reacting;
    if (this.skin === "anime") {
      if (startsBeat(pulse, this.lastPulse, time - this.beatAt, motion)) this.beatAt = time;
      this.lastPulse = pulse;
      if (time - this.beatAt < 390) changed = true;
    }
    return changed;
  }
}
