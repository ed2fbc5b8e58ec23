// Beat and onset detection from the service's frames. A frame counts once per
// source timestamp; pulse and activity decay at the drawing rate in between.
import type { WaterReaction } from "../storage/experience";
import { bandLevels, clamp, clamp01, groupEdges } from "./util";

export interface Reaction {
  bass: number;
  mid: number;
  high: number;
  energy: number;
  pulse: number;
  beat: boolean;
  strength: number;
  activity: number;
  count: number;
  /** Onset detector only: 0 low, 1 middle, 2 high. */
  band?: number;
}

export const emptyReaction = (): Reaction =>
  ({ bass: 0, mid: 0, high: 0, energy: 0, pulse: 0, beat: false, strength: 0, activity: 0, count: 0 });

export type Source = number | string;

const MAX_BANDS = 1024;

export class BeatDetector {
  private last: number | null = null;
  private lastSource: Source | null = null;
  private age = 0;
  private lastBeat = Number.NEGATIVE_INFINITY;
  private fluxMean = 0;
  private fluxVar = 0;
  private bassBase = 0;
  private readonly prev = new Float32Array(MAX_BANDS);
  private prevCount = 0;
  private readonly out: Reaction = emptyReaction();

  sample(bands: ArrayLike<number>, now: number, source: Source): Reaction {
    const r = this.out;
    const n = this.last === null ? 0.05 : clamp((now - this.last) / 1000, 0, 0.15);
    this.last = now;
    this.age += n;
    r.pulse *= Math.exp(-n / 0.17);
    r.activity *= Math.exp(-n / 2.5);
    r.beat = false;
    if (source === this.lastSource) return r;

    const e = this.lastSource === null || typeof source !== "number" || typeof this.lastSource !== "number"
      ? 0.05 : clamp((source - this.lastSource) / 1000, 0.001, 0.15);
    this.lastSource = source;
    const count = Math.min(bands.length, MAX_BANDS);
    bandLevels(bands, count, r);

    const hadPrevious = this.prevCount === count && count > 0;
    let flux = 0;
    if (hadPrevious) {
      const lowEdge = 0.35 * count;
      let sum = 0;
      let weights = 0;
      for (let i = 0; i < count; i += 1) {
        const w = i < lowEdge ? 1.5 : 0.7;
        const rise = clamp01(bands[i] || 0) - this.prev[i];
        if (rise > 0) sum += w * rise;
        weights += w;
      }
      flux = sum / weights;
    }
    const threshold = Math.max(0.006, this.fluxMean + 1.45 * Math.sqrt(this.fluxVar));
    r.strength = clamp01((flux - 0.4 * threshold) / Math.max(0.02, 2 * threshold));
    if (hadPrevious && this.age > 0.2 && now - this.lastBeat >= 190 && r.energy > 0.018 && flux > threshold
      && (r.bass > this.bassBase * 1.015 || flux > 1.8 * threshold)) {
      r.beat = true;
      r.pulse = Math.max(0.35, r.strength);
      r.count += 1;
      r.activity = Math.min(1, r.activity + 0.18);
      this.lastBeat = now;
    }

    const a = 1 - Math.exp(-e / 1.2);
    const delta = flux - this.fluxMean;
    this.fluxMean += a * delta;
    this.fluxVar = (1 - a) * (this.fluxVar + a * delta * delta);
    this.bassBase += (r.bass - this.bassBase) * (1 - Math.exp(-e / 0.55));
    for (let i = 0; i < count; i += 1) this.prev[i] = clamp01(bands[i] || 0);
    this.prevCount = count;
    return r;
  }
}

const GROUP_WEIGHT = [1, 0.75, 0.5];

export class OnsetDetector {
  private last: number | null = null;
  private lastSource: Source | null = null;
  private lastHit = Number.NEGATIVE_INFINITY;
  private lastBand = -1;
  private readonly prev = new Float32Array(MAX_BANDS);
  private prevCount = 0;
  private readonly level = [0, 0, 0];
  private readonly mean = [0, 0, 0];
  private readonly variance = [0, 0, 0];
  private readonly bed = [0, 0, 0];
  private readonly armed = [true, true, true];
  private readonly rise = [0, 0, 0];
  private readonly out: Reaction = { ...emptyReaction(), band: 0 };

  sample(bands: ArrayLike<number>, now: number, source: Source, water: WaterReaction): Reaction {
    const r = this.out;
    const dt = this.last === null ? 0 : Math.max(0, now - this.last);
    this.last = now;
    r.pulse *= Math.exp(-dt / 125);
    r.activity *= Math.exp(-dt / 1800);
    r.beat = false;
    // After a long gap the old bands say nothing about this frame.
    if (dt > 1000) this.prevCount = 0;
    if (source === this.lastSource) return r;

    const interval = this.lastSource === null || typeof source !== "number" || typeof this.lastSource !== "number"
      ? 40 : clamp(source - this.lastSource, 1, 150);
    this.lastSource = source;
    const count = Math.min(bands.length, MAX_BANDS);
    const hadPrevious = this.prevCount === count && count > 0;
    const [a, b] = groupEdges(count);
    const edges = [0, a, b, count];
    const sensitivity = Math.pow(water.sensitivity, 0.65);
    let best = -1;
    let bestScore = 0;
    const candidates = [false, false, false];
    const thresholds = [0, 0, 0];
    for (let g = 0; g < 3; g += 1) {
      let squares = 0;
      let rises = 0;
      const from = edges[g];
      const to = edges[g + 1];
      for (let i = from; i < to; i += 1) {
        const v = clamp01(bands[i] || 0);
        squares += v * v;
        if (hadPrevious && v > this.prev[i]) rises += v - this.prev[i];
      }
      const width = Math.max(1, to - from);
      const level = Math.sqrt(squares / width);
      const rise = rises / width;
      const oldLevel = this.level[g];
      const threshold = Math.max(0.012, 0.06 * this.bed[g], 1.8 * this.mean[g] + 0.9 * Math.sqrt(this.variance[g])) / sensitivity;
      thresholds[g] = threshold;
      this.rise[g] = rise;
      if (hadPrevious && this.armed[g] && rise > threshold
        && level - oldLevel > Math.max(0.008, 0.045 * oldLevel) / sensitivity && level > 0.035
        && (water.focus === "all" || g === 0)) {
        candidates[g] = true;
        const score = rise / threshold;
        if (score > bestScore) {
          bestScore = score;
          best = g;
        }
      }
      this.level[g] = level;
    }
    r.bass = this.level[0];
    r.mid = this.level[1];
    r.high = this.level[2];
    r.energy = (r.bass + r.mid + r.high) / 3;

    if (best >= 0 && bestScore > 1) {
      const gap = best === 0 && this.lastBand > 0 ? 100 : 210;
      if (now - this.lastHit >= gap) {
        r.beat = true;
        r.band = best;
        r.strength = clamp01(this.rise[best] / Math.max(0.06, 0.5 * this.bed[best])) * GROUP_WEIGHT[best];
        r.pulse = Math.max(0.22, r.strength);
        r.activity = Math.min(1, r.activity + 0.2);
        r.count += 1;
        this.lastHit = now;
        this.lastBand = best;
        for (let g = 0; g < 3; g += 1) if (candidates[g]) this.armed[g] = false;
      }
    }

    const follow = 1 - Math.exp(-interval / 850);
    const bedFollow = 1 - Math.exp(-interval / 550);
    for (let g = 0; g < 3; g += 1) {
      if (!this.armed[g] && this.rise[g] < 0.7 * thresholds[g]) this.armed[g] = true;
      const delta = this.rise[g] - this.mean[g];
      this.mean[g] += follow * delta;
      this.variance[g] = (1 - follow) * (this.variance[g] + follow * delta * delta);
      this.bed[g] += (this.level[g] - this.bed[g]) * bedFollow;
    }
    for (let i = 0; i < count; i += 1) this.prev[i] = clamp01(bands[i] || 0);
    this.prevCount = count;
    return r;
  }
}
