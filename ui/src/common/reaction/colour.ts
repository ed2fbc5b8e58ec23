// The colour motion of a visualizer look and a palette cycler for decks and rooms.
import { colorFlowOf, tuningOf, type ColorFlow, type Preset, type Tuning } from "../presets/record";
import type { Reaction } from "./beat";
import { hsvHex, mixHex, smoothstep } from "./util";

export interface ColourSample { color: string; color2: string; gradient: number; burst: number }

const BRIGHT = "#eef2ff";

/** Artwork colours are lifted a little so dark covers still draw a visible look. */
export function brightenArtwork(colour: string): string {
  return mixHex(colour, BRIGHT, 0.22);
}

function flowColours(preset: Preset, palette: readonly string[]): string[] {
  const flow = colorFlowOf(preset);
  const list = flow.source === "artwork" ? [...palette]
    : flow.source === "custom" ? flow.colors
      : [preset.color, tuningOf(preset).color2];
  return list.length > 0 ? list : [preset.color];
}

function flowKey(flow: ColorFlow, colours: readonly string[]): string {
  return `${flow.source}|${flow.mode}|${flow.interval}|${flow.fade}|${flow.threshold}|${flow.cooldown}|${flow.burst}|${flow.burstSeconds}|${colours.join(",")}`;
}

export class ColourMotion {
  private preset: Preset | null = null;
  private palette: readonly string[] | null = null;
  private flow: ColorFlow | null = null;
  private tuning: Tuning | null = null;
  private pending: string[] = [];
  private pendingKey = "";
  private key = "";
  private colours: string[] = [];
  private index = 0;
  private from: [string, string] = ["#000000", "#000000"];
  private blendStart = Number.NEGATIVE_INFINITY;
  private elapsed = 0; // ms, not advancing while paused
  /** Milliseconds, so timers land exactly on whole intervals. */
  private lastTrigger: number | null = null;
  private burstStart = Number.NEGATIVE_INFINITY;
  private last: number | null = null;

  sample(preset: Preset, palette: readonly string[], _bands: ArrayLike<number>, now: number, paused: boolean,
    reaction?: Reaction): ColourSample {
    // Drawing passes the same objects every frame: only look again when they change.
    if (preset !== this.preset || palette !== this.palette) {
      this.preset = preset;
      this.palette = palette;
      this.flow = colorFlowOf(preset);
      this.tuning = tuningOf(preset);
      this.pending = flowColours(preset, palette);
      this.pendingKey = flowKey(this.flow, this.pending);
    }
    const flow = this.flow!;
    const tuning = this.tuning!;
    const colours = this.pending;
    const key = this.pendingKey;
    if (key !== this.key) {
      this.key = key;
      this.colours = colours;
      this.index = 0;
      this.elapsed = 0;
      this.lastTrigger = null;
      this.blendStart = Number.NEGATIVE_INFINITY;
      this.burstStart = Number.NEGATIVE_INFINITY;
    }
    const dt = this.last === null ? 0 : Math.min(100, Math.max(0, now - this.last));
    this.last = now;
    const lift = flow.source === "artwork" ? brightenArtwork : (c: string) => c;
    const list = this.colours;
    const gradient = tuning.gradient;

    if (flow.mode === "static" || paused) {
      const second = flow.source === "preset" ? tuning.color2 : list[1] ?? list[0];
      return { color: lift(list[0]), color2: lift(second), gradient, burst: 0 };
    }

    this.elapsed += dt;
    const t = this.elapsed;
    const current = this.current(flow.fade, flow.interval);
    if (flow.mode === "bass") {
      if (reaction?.beat && reaction.strength >= 0.6 * flow.threshold && t > 200
        && (this.lastTrigger === null || t - this.lastTrigger >= flow.cooldown * 1000)) {
        this.trigger(current);
        if (flow.burst === "rainbow") this.burstStart = t;
      }
    } else if (t - (this.lastTrigger ?? 0) >= flow.interval * 1000) {
      this.trigger(current);
    }
    let [color, color2] = this.current(flow.fade, flow.interval);
    let burst = 0;
    const b = (t - this.burstStart) / 1000;
    if (b >= 0 && b <= flow.burstSeconds) {
      burst = smoothstep(b / 0.35) * smoothstep((flow.burstSeconds - b) / 0.65);
      const hue = b * 95;
      color = mixHex(color, hsvHex(hue, 65, 95), burst);
      color2 = mixHex(color2, hsvHex(hue + 80, 65, 95), burst);
    }
    return { color: lift(color), color2: lift(color2), gradient, burst };
  }

  private trigger(current: [string, string]): void {
    this.from = current;
    this.index = (this.index + 1) % this.colours.length;
    this.blendStart = this.elapsed;
    this.lastTrigger = this.elapsed;
  }

  private current(fade: number, interval: number): [string, string] {
    const list = this.colours;
    const target: [string, string] = [list[this.index], list[(this.index + 1) % list.length]];
    const span = Math.min(fade, interval) * 1000;
    const w = smoothstep((this.elapsed - this.blendStart) / span);
    if (w >= 1) return target;
    return [mixHex(this.from[0], target[0], w), mixHex(this.from[1], target[1], w)];
  }
}

export type CycleMode = "still" | "beat" | "timed";

/** Rotates a palette on beats or on a timer, blending each change over the fade. */
export class PaletteCycler {
  private key = "";
  private list: string[] = [];
  private from: string[] = [];
  private blendStart = Number.NEGATIVE_INFINITY;
  private fade = 1;
  private lastTrigger: number | null = null;

  sample(colours: readonly string[], reaction: Reaction | null | undefined, now: number, mode: CycleMode,
    fade: number, interval: number, threshold: number): string[] {
    const key = colours.join(",");
    if (key !== this.key) {
      const mix = this.list.length > 0 ? this.mixed(now) : [...colours];
      this.key = key;
      this.list = [...colours];
      this.from = mix;
      this.blendStart = now;
      this.fade = fade;
      this.lastTrigger = now;
    }
    if (mode === "still" || this.list.length === 0) return [...this.list];
    if (this.lastTrigger === null) this.lastTrigger = now;
    const fire = mode === "beat"
      ? Boolean(reaction?.beat) && (reaction?.strength ?? 0) >= 0.6 * threshold && now - this.lastTrigger >= 250
      : now - this.lastTrigger >= interval * 1000;
    if (fire) {
      this.from = this.mixed(now);
      this.list.push(this.list.shift()!);
      this.blendStart = now;
      this.fade = fade;
      this.lastTrigger = now;
    }
    return this.mixed(now);
  }

  private mixed(now: number): string[] {
    const w = smoothstep((now - this.blendStart) / Math.max(1, this.fade * 1000));
    return this.list.map((c, i) => (w >= 1 || this.from.length === 0 ? c : mixHex(this.from[i % this.from.length], c, w)));
  }
}
