// Ripples born on beats, the water reaction that pairs them with the onset
// detector, and the surface height the water scenes draw.
import { DEFAULT_WATER, type WaterReaction } from "../storage/experience";
import { OnsetDetector, type Reaction, type Source } from "./beat";
import { clamp, hash } from "./util";

export interface Ripple { x: number; y: number; age: number; strength: number }

const MAX_RIPPLES = 6;

export class RippleField {
  private last: number | null = null;
  private lastSource: Source | null = null;
  private time = 0;
  private lastCount = 0;
  private lastDrop = Number.NEGATIVE_INFINITY;
  private readonly ripples: Ripple[] = [];

  sample(reaction: Reaction, now: number, source: Source, paused: boolean, water: WaterReaction = DEFAULT_WATER): readonly Ripple[] {
    const step = this.last === null ? 0 : clamp((now - this.last) / 1000, 0, 0.15);
    this.last = now;
    if (!paused) {
      this.time += step;
      for (const r of this.ripples) r.age += step;
    }
    if (source !== this.lastSource) {
      this.lastSource = source;
      if (reaction.beat && reaction.count !== this.lastCount) {
        this.lastCount = reaction.count;
        if (this.time - this.lastDrop >= 0.09) {
          this.lastDrop = this.time;
          const c = reaction.count;
          const band = reaction.band ?? 1;
          this.ripples.push({
            x: (hash(c + 12) - 0.5) * 0.95,
            y: (hash(c + 91) - 0.5) * 0.36 + (band - 1) * 0.1,
            age: 0,
            strength: clamp((reaction.strength || reaction.pulse) * water.impact, 0.25, 1),
          });
        }
      }
    }
    let keep = 0;
    for (const r of this.ripples) if (r.age <= water.decay) this.ripples[keep++] = r;
    this.ripples.length = keep;
    if (this.ripples.length > MAX_RIPPLES) this.ripples.splice(0, this.ripples.length - MAX_RIPPLES);
    return this.ripples;
  }
}

export interface WaterSample { reaction: Reaction; ripples: readonly Ripple[] }

/** Onsets and their ripples, started afresh whenever it is switched on or off. */
export class WaterEngine {
  private active = false;
  private onsets = new OnsetDetector();
  private field = new RippleField();

  sample(active: boolean, bands: ArrayLike<number>, now: number, source: Source, paused: boolean,
    water: WaterReaction = DEFAULT_WATER): WaterSample | null {
    if (active !== this.active) {
      this.active = active;
      this.onsets = new OnsetDetector();
      this.field = new RippleField();
    }
    if (!active) return null;
    const reaction = this.onsets.sample(bands, now, source, water);
    return { reaction, ripples: this.field.sample(reaction, now, source, paused, water) };
  }
}

/** Surface displacement at (x, y): a gentle base wave plus each ripple's travelling ring. */
export function rippleHeight(x: number, y: number, time: number, ripples: readonly Ripple[], energy: number,
  water: WaterReaction = DEFAULT_WATER): number {
  let h = (Math.sin(11 * x + 0.4 * time) * Math.cos(8 * y - 0.3 * time) + Math.sin(7 * (x + y) - 0.21 * time))
    * (0.0005 + 0.0015 * energy);
  for (const r of ripples) {
    const d = Math.hypot(x - r.x, y - r.y);
    const g = 0.014 + 0.43 * r.age * water.spread;
    const life = r.age / water.decay;
    const envelope = Math.exp(-1.7 * life) * Math.max(0, 1 - life * life * life);
    const u = d - g;
    h += Math.sin(65 * u) * Math.exp(-((13 * u) ** 2)) * envelope * r.strength * 0.032;
  }
  return h;
}
