// The reactive backdrop's rules, apart from drawing: whether it is active,
// its colours, the water field's look, and one animation step of its lights.
import { BUILT_IN_PRESETS, type Preset } from "../presets";
import { BeatDetector, OnsetDetector, PaletteCycler, mixHex, releaseSmoothing, type Reaction } from "../reaction";
import { DEFAULT_PLAYER_LIGHTING, DEFAULT_WATER, type PlayerLighting } from "../storage/experience";

export type BackdropSurface = "mini" | "fullscreen" | "home";
export type Atmosphere = "inherit" | "water" | "off";

/** The lighting a surface uses: the mini player always the defaults. */
export const lightingFor = (surface: BackdropSurface, stored: PlayerLighting): PlayerLighting =>
  surface === "mini" ? DEFAULT_PLAYER_LIGHTING : stored;

export function backdropStyle(lighting: PlayerLighting, atmosphere: Atmosphere): PlayerLighting["style"] {
  return atmosphere === "water" ? "water" : lighting.style;
}

/** Active: not "off", the surface's switch on (or a water atmosphere), and some strength. */
export function backdropActive(surface: BackdropSurface, lighting: PlayerLighting, atmosphere: Atmosphere, enabled: boolean): boolean {
  if (atmosphere === "off" || !(lighting.strength > 0)) return false;
  if (atmosphere === "water") return true;
  return surface === "mini" ? enabled : surface === "fullscreen" ? lighting.fullscreen : lighting.home;
}

/** The three light colours: the artwork palette, or the accent and two mixes of it. */
export function backdropColours(lighting: PlayerLighting, accent: string, artwork: readonly string[]): string[] {
  if (lighting.palette === "artwork" && artwork.length > 0) return [0, 1, 2].map((i) => artwork[i % artwork.length]);
  return [accent, mixHex(accent, "#ffffff", 0.3), mixHex(accent, "#7d7d7d", 0.3)];
}

const WATER_PRESET = BUILT_IN_PRESETS.find((p) => p.style === "water")!;

/** The compact water visualizer of the water style. */
export function waterLook(lighting: PlayerLighting, accent: string, artwork: readonly string[], room?: Preset): Preset {
  const base = room ?? WATER_PRESET;
  const motion = lighting.colorMotion ?? "beat";
  const colorFlow: NonNullable<Preset["colorFlow"]> = {
    source: lighting.palette === "artwork" && artwork.length > 0 ? "artwork" : "preset",
    mode: motion === "beat" ? "bass" : motion === "timed" ? "timed" : "static",
    interval: lighting.colorInterval ?? 6,
    fade: Math.max(0.2, lighting.colorFade ?? 0.65),
    threshold: lighting.beatThreshold ?? 0.45,
  };
  return {
    ...base, intensity: 1.1, color: /^#[0-9a-f]{6}$/i.test(accent) ? accent : base.color, water: lighting.water ?? DEFAULT_WATER,
    colorFlow, scene: { detail: 0.45, motion: 0.65, depth: 0.8, atmosphere: 0.7 },
  };
}

export interface LightState {
  levels: number[];
  phase: number;
  colours: string[];
  reaction: Reaction | null;
}

/** Whether the lights are as good as down: no level or pulse that would show (the last steps of a release are not seen). */
export function lightsAtRest(state: LightState): boolean {
  return state.levels.every((v) => v < 0.004) && (state.reaction?.pulse ?? 0) < 0.004;
}

/** One backdrop step: the reaction, release-smoothed levels, the phase and the cycled colours. */
export class LightEngine {
  private readonly beats = new BeatDetector();
  private readonly onsets = new OnsetDetector();
  private readonly cycler = new PaletteCycler();
  readonly state: LightState = { levels: [0, 0, 0], phase: 0, colours: [], reaction: null };

  reset(): void {
    this.state.levels.fill(0);
  }

  step(bands: ArrayLike<number>, source: number | string, now: number, dt: number, lighting: PlayerLighting,
    water: boolean, palette: readonly string[]): LightState {
    const r = water ? this.onsets.sample(bands, now, source, lighting.water ?? DEFAULT_WATER) : this.beats.sample(bands, now, source);
    const gain = lighting.gain;
    const pulse = r.pulse;
    const targets = [
      Math.min(1, (r.bass + pulse * 0.65) * gain),
      Math.min(1, (r.mid + pulse * 0.3) * gain),
      Math.min(1, (r.high + pulse * 0.3) * gain),
    ].map((v) => (Number.isFinite(v) ? Math.max(0, v) : 0));
    releaseSmoothing(this.state.levels, targets, dt, lighting.release);
    this.state.phase = (this.state.phase + Math.min(dt, 120) * 0.001 * (0.1 * r.energy + 0.5 * pulse)) % 360;
    this.state.colours = this.cycler.sample(palette, r, now, lighting.colorMotion ?? "beat", lighting.colorFade ?? 0.65,
      lighting.colorInterval ?? 6, lighting.beatThreshold ?? 0.45);
    this.state.reaction = r;
    return this.state;
  }
}
