// The lagoon's sky: the sun or moon the user drags between day and night, a
// cloud that rains, birds, a wind turbine and a glider.
import type { Water } from "./water";

export type SkyThing = "sun" | "rain" | "birds" | "wind";
const clamp = (v: number, lo: number, hi: number) => (v < lo ? lo : v > hi ? hi : v);

export const sunX = (phase: number) => 0.74 - 0.49 * phase;
export const sunY = (phase: number) => 0.204 + 0.06 * Math.sin(Math.PI * phase);
export const TURBINE = { x: 0.112, y: 0.205 };

interface Held { thing: SkyThing; x: number; y: number; phase: number; cloud: { x: number; y: number }; moved: number }

export class Sky {
  target: number;
  phase: number;
  cloud = { x: 0.38, y: 0.188 };
  rain = 0;
  flight = 0;
  flock = 0;
  turbine = 0;
  held: Held | null = null;
  migration = 37;
  private drop = 0;
  private random: () => number;

  /** `save` stores a chosen light (the lagoon light preference). */
  constructor(light: number, private readonly save: (light: number) => void, random: () => number = Math.random) {
    this.target = light;
    this.phase = light;
    this.random = random;
  }

  get night(): boolean { return this.target > 0.5; }

  hit(x: number, y: number): SkyThing | null {
    const sx = sunX(this.phase);
    const sy = sunY(this.phase);
    if (((x - sx) / 0.053) ** 2 + ((y - sy) / 0.061) ** 2 <= 1) return "sun";
    if (Math.abs(x - this.cloud.x) <= 0.089 && Math.abs(y - this.cloud.y) <= 0.046) return "rain";
    if (x > 0.85 && y >= 0.208 && y <= 0.279) return "birds";
    if (Math.abs(x - TURBINE.x) <= 0.042 && Math.abs(y - TURBINE.y) <= 0.065) return "wind";
    return null;
  }

  /** A press starts holding whatever it hit; moves drag the sun or the cloud. Answers whether the sky took it. */
  touch(x: number, y: number, press: boolean): boolean {
    if (press) {
      const thing = this.hit(x, y);
      if (!thing) return false;
      this.held = { thing, x, y, phase: this.phase, cloud: { ...this.cloud }, moved: 0 };
      return true;
    }
    const held = this.held;
    if (!held) return false;
    held.moved = Math.max(held.moved, Math.hypot(x - held.x, y - held.y));
    if (held.thing === "sun") this.phase = clamp(held.phase - (x - held.x) / 0.49, 0, 1);
    else if (held.thing === "rain") {
      this.cloud = { x: clamp(held.cloud.x + x - held.x, 0.19, 0.89), y: clamp(held.cloud.y + y - held.y, 0.118, 0.237) };
    }
    return true;
  }

  release(cancel: boolean): void {
    const held = this.held;
    this.held = null;
    if (!held) return;
    if (cancel) {
      this.phase = held.phase;
      this.cloud = held.cloud;
      return;
    }
    if (held.thing === "sun") {
      if (held.moved >= 0.005) this.choose(Math.round(this.phase * 10000) / 10000);
      else this.action("sun");
    } else if (held.thing === "rain") this.rain = 5;
    else this.action(held.thing);
  }

  action(name: SkyThing | "glider"): void {
    if (name === "sun") this.choose(this.night ? 0 : 1);
    else if (name === "rain") this.rain = 5;
    else if (name === "birds") this.flock = 8;
    else this.flight = 7;
  }

  private choose(light: number): void {
    this.target = light;
    this.save(light);
  }

  /** The preference changed elsewhere. */
  follow(light: number, jump: boolean): void {
    this.target = light;
    if (jump) this.phase = light;
  }

  /** Steps the sky; true while anything in it moves. */
  advance(dt: number, motion: boolean, water: Water): boolean {
    let moving = false;
    if (!this.held || this.held.thing !== "sun") {
      if (!motion) this.phase = this.target;
      else if (this.phase !== this.target) {
        const step = 1.16 * dt;
        this.phase = Math.abs(this.target - this.phase) <= step ? this.target : this.phase + Math.sign(this.target - this.phase) * step;
        moving = true;
      }
    }
    const speed = motion ? 1 : 3.5;
    if (motion) {
      this.migration -= dt;
      if (this.migration <= 0) {
        if (this.phase < 0.77) this.flock = 8;
        this.migration = 58 + 24 * this.random();
      }
      const sx = sunX(this.target);
      if (!this.held && Math.abs(this.cloud.x - sx) < 0.089 && Math.abs(this.cloud.y - sunY(this.target)) < 0.08) {
        const away = this.cloud.x >= sx ? 1 : -1;
        this.cloud.x = clamp(this.cloud.x + away * 0.44 * dt, 0.19, 0.89);
        moving = true;
      }
      if (this.rain > 2) {
        this.drop -= dt;
        while (this.drop <= 0) {
          this.drop += 0.137;
          water.displace(this.cloud.x + (this.random() - 0.5) * 0.2, 0.31, 0, 0.04, 0.05);
        }
      }
      this.turbine = (this.turbine + (0.56 + 0.28 * Math.min(1, this.flight)) * dt) % (Math.PI * 2);
      moving = true;
    }
    if (this.rain > 0 || this.flight > 0 || this.flock > 0) moving = true;
    this.rain = Math.max(0, this.rain - dt * speed);
    this.flight = Math.max(0, this.flight - dt * speed);
    this.flock = Math.max(0, this.flock - dt * speed);
    return moving;
  }
}
