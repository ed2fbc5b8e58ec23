// The one tuning control of each skin's instrument: a gain knob or a set of
// entries, its stored value (room key, or its scene copy inside the listening
// scene), and what the value does to the meter.
import type { MeterProps } from "../../../common/meters";
import type { ThemeId } from "../../../common/theme/themes";

export type TuneKind = "gain" | "hold" | "choice";

export const TUNING: Readonly<Record<ThemeId, readonly string[]>> = Object.freeze({
  modern: ["Album colors", "Neutral ink"],
  xp: ["Hold graph", "Resume graph"],
  anime: ["Hold frame", "Release frame"],
  y2k: ["Normal LCD", "Invert LCD"],
  myspace: ["Classic blue", "Pink glitter"],
  cyberpunk: ["All bands", "Bass", "Mid", "Treble"],
  aero: ["Forward tide", "Reverse tide"],
  orbital: ["Real time", "Fast orbit", "Still orbit"],
  risograph: ["Warm light", "Low light"],
  ascii: ["Sensitivity"],
  retro: ["Meter gain"],
});

export const tuneKind = (skin: ThemeId): TuneKind =>
  skin === "ascii" || skin === "retro" ? "gain" : skin === "xp" || skin === "anime" ? "hold" : "choice";

export const GAIN_MIN = 40;
export const GAIN_MAX = 240;
export const GAIN_STEP = 5;
export const GAIN_DEFAULT = 100;

/** The room key of a skin's tune; the listening scene keeps "qrv2.scene.instrument.<skin>". */
export const tuneKey = (skin: ThemeId): string => `qrv2.instrument.${skin}`;

export const tuneDefault = (skin: ThemeId): number => (tuneKind(skin) === "gain" ? GAIN_DEFAULT : 0);

/** A stored tune: an integer 40..240 for the gain skins, else an entry index. */
export function validTune(skin: ThemeId, value: unknown): value is number {
  if (!Number.isInteger(value)) return false;
  const n = value as number;
  return tuneKind(skin) === "gain" ? n >= GAIN_MIN && n <= GAIN_MAX : n >= 0 && n < TUNING[skin].length;
}

export const tuneCheck = (skin: ThemeId) => (value: unknown): value is number => validTune(skin, value);

/** The knob's turn in degrees. */
export const knobAngle = (value: number): number => -135 + (value - GAIN_MIN) * 1.35;

/** A knob drag: ten steps of five per 30 px upwards, clamped. */
export function dragGain(start: number, startY: number, y: number): number {
  return Math.min(GAIN_MAX, Math.max(GAIN_MIN, start + Math.round((startY - y) / 3) * GAIN_STEP));
}

/** What a tune (and the hold toggle) does to the meter. */
export function meterOptions(skin: ThemeId, tune: number, holding: boolean, intensity = 1): Pick<MeterProps,
  "freeze" | "gain" | "band" | "speed" | "neutral" | "lowLight"> {
  const kind = tuneKind(skin);
  return {
    freeze: kind === "hold" ? holding : false,
    gain: (kind === "gain" ? tune / 100 : 1) * intensity,
    band: skin === "cyberpunk" ? tune : 0,
    speed: skin === "aero" ? (tune === 1 ? -1 : 1) : skin === "orbital" ? [1, 3, 0][tune] ?? 1 : 1,
    neutral: skin === "modern" && tune === 1,
    lowLight: skin === "risograph" && tune === 1,
  };
}
