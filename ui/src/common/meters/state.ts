// Meter state of one mounted canvas: levels, phase, silence and the skin's
// processors. `advance` answers whether this frame should be painted.
import { BeatDetector } from "../reaction/beat";
import type { ThemeId } from "../theme/themes";
import { drawLevels, isSilent, LEVELS, MeterEnvelope, PeakFollower, stepLevels, TraceProcessor } from "./engine";

/** Skins and meters whose levels come from the envelope and whose pulse comes from the beat detector. */
export const usesEnvelope = (skin: ThemeId, variant: number) =>
  skin === "modern" || skin === "ascii" || (skin === "myspace" && (variant === 1 || variant === 2))
  || (skin === "anime" && variant === 0);

/** How long a meter keeps painting after the last sound. */
export const holdTime = (skin: ThemeId, variant: number) => (skin === "anime" && variant === 0 ? 420 : 0);

/** A controller frame; the beat detector counts each frame once by its timestamp. */
export interface MeterInput { bands: ArrayLike<number>; waveform: ArrayLike<number>; timestamp?: number }
export interface AdvanceOptions {
  motion: boolean;
  gain?: number;
  band?: number;
  speed?: number;
  /** An animating gesture keeps a silent meter painting. */
  animating?: boolean;
}

export class MeterState {
  readonly levels = new Float32Array(LEVELS);
  readonly drawn = new Float32Array(LEVELS);
  phase = 0;
  pulse = 0;
  dirty = true;
  silent = false;
  waveform: ArrayLike<number> = new Float32Array(0);
  private lastSound = Number.NEGATIVE_INFINITY;
  private envelope: MeterEnvelope | null = null;
  private beat: BeatDetector | null = null;
  private trace: TraceProcessor | null = null;
  private follower: PeakFollower | null = null;
  private scaled = new Float32Array(0);

  constructor(readonly skin: ThemeId, readonly variant: number) {
    if (usesEnvelope(skin, variant)) { this.envelope = new MeterEnvelope(); this.beat = new BeatDetector(); }
    if (skin === "y2k" && variant === 2) this.trace = new TraceProcessor();
    if (skin === "cyberpunk" && variant === 2) this.follower = new PeakFollower();
  }

  /** Steps the state by dt (ms, at most 100); false when the frame can be skipped. */
  advance(input: MeterInput, now: number, rawDt: number, options: AdvanceOptions): boolean {
    const dt = Math.min(100, Math.max(0, Number.isFinite(rawDt) ? rawDt : 0));
    const quiet = isSilent(input.bands, input.waveform);
    if (quiet) {
      const skip = this.silent && !this.dirty && !options.animating && now - this.lastSound > holdTime(this.skin, this.variant);
      this.silent = true;
      this.levels.fill(0);
      this.envelope?.out.fill(0);
      this.trace?.clear();
      this.pulse = 0;
      if (skip) return false;
    } else {
      this.silent = false;
      this.lastSound = now;
      stepLevels(this.levels, input.bands, dt);
    }
    let levels: ArrayLike<number> = this.levels;
    if (this.envelope) {
      if (!quiet) levels = this.envelope.step(this.levels, dt);
      else levels = this.envelope.out;
      this.pulse = options.motion && this.beat && !quiet ? this.beat.sample(input.bands, now, input.timestamp ?? now).pulse : 0;
    }
    this.waveform = input.waveform;
    if (this.trace) {
      this.trace.step(input.waveform, levels, dt, quiet);
      this.waveform = this.trace.trace;
      levels = this.trace.levels;
    } else if (this.follower) {
      const k = this.follower.step(input.waveform, dt);
      if (this.scaled.length !== input.waveform.length) this.scaled = new Float32Array(input.waveform.length);
      for (let i = 0; i < input.waveform.length; i += 1) this.scaled[i] = (input.waveform[i] || 0) * k;
      this.waveform = this.scaled;
    }
    if (options.motion) this.phase += dt * 0.001 * (options.speed ?? 1);
    drawLevels(this.drawn, levels, options.gain ?? 1, options.band ?? 0);
    this.dirty = false;
    return true;
  }
}
