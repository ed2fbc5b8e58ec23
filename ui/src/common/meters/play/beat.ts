// The strike of the "anime" figure: a beat starts on a strong, rising pulse.
export type BeatPhase = "coil" | "contact" | "release" | "rest";
/** The strike phase at a time since the last beat. */
export const beatPhase = (since: number): BeatPhase =>
  since < 65 ? "coil" : since < 155 ? "contact" : since < 390 ? "release" : "rest";
/** Whether a pulse starts a new beat. */
export const startsBeat = (pulse: number, previous: number, since: number, motion: boolean) =>
  motion && pulse >= 0.34 && pulse >= previous + 0.1 && since >= 950;


export interface StrikePose {
  /** −1 wound up, 0 at rest, 1 struck. */
  swing: number;
  /** Horizontal stretch of the figure. */
  stretch: number;
  streaks: boolean;
}

/** The figure's pose at a time since the last beat: winds up, strikes, then recovers. */
export function strikePose(since: number): StrikePose {
  const stage = beatPhase(since);
  if (stage === "coil") return { swing: -Math.min(1, since / 65), stretch: 1 - 0.12 * Math.min(1, since / 65), streaks: false };
  if (stage === "contact") return { swing: 1, stretch: 1.5, streaks: true };
  if (stage === "release") {
    const k = (since - 155) / 235;
    const ease = 1 - (1 - k) ** 2;
    return { swing: 1 - ease, stretch: 1.5 - 0.5 * ease, streaks: false };
  }
  return { swing: 0, stretch: 1, streaks: false };
}
