// The strike of the "anime" figure: a beat starts on a strong, rising pulse.
export type BeatPhase = "coil" | "contact" | "release" | "rest";
/** The strike phase at a time since the last beat. */
export const beatPhase = (since: number): BeatPhase =>
  since < 65 ? "coil" : since < 155 ? "contact" : since < 390 ? "release" : "rest";
/** Whether a pulse starts a new beat. */
export const startsBeat = (pulse: number, previous: number, since: number, motion: boolean) =>
  motion && pulse >= 0.34 && pulse >= previous + 0.1 && since >= 950;

