// The liquid current of the pointer atmosphere's "light" mode: three blurred
// blobs follow the pointer through two smoothing stages, swell with the music
// when it may move them, and rest where they are when the pointer leaves.
export interface Liquid { x1: number; y1: number; x2: number; y2: number; energy: number }

export const START: Liquid = Object.freeze({ x1: 0.5, y1: 0.5, x2: 0.5, y2: 0.5, energy: 0 });
export const FRAME_MS = 1000 / 30;

const ease = (from: number, to: number, dtMs: number, tauMs: number) => from + (to - from) * (1 - Math.exp(-dtMs / tauMs));

/**
 * One step toward the pointer (0..1 across the window; null when it left, which
 * holds the blobs still) and the audio level (energy + 0.55 × pulse, or 0).
 */
export function flow(prev: Liquid, pointer: { x: number; y: number } | null, level: number, dtMs: number, speed: number): Liquid {
  const s = Math.max(0.05, speed);
  const tx = pointer?.x ?? prev.x1;
  const ty = pointer?.y ?? prev.y1;
  const x1 = ease(prev.x1, tx, dtMs, 260 / s);
  const y1 = ease(prev.y1, ty, dtMs, 260 / s);
  const x2 = ease(prev.x2, x1, dtMs, 650 / s);
  const y2 = ease(prev.y2, y1, dtMs, 650 / s);
  const target = Math.min(1, Math.max(0, level));
  const energy = ease(prev.energy, target, dtMs, target > prev.energy ? 80 : 650);
  return { x1, y1, x2, y2, energy };
}

/** Settled: nothing left to move by more than a hair. */
export function settled(prev: Liquid, next: Liquid): boolean {
  return Math.abs(next.x2 - prev.x2) + Math.abs(next.y2 - prev.y2) + Math.abs(next.energy - prev.energy) < 1e-4;
}

/** The transform and opacity of blob i (0, 1, 2) in a window of width × height. */
export function blob(l: Liquid, i: number, width: number, height: number, strength: number): { transform: string; opacity: number } {
  const x = i === 0 ? l.x1 : l.x2;
  const y = i === 0 ? l.y1 : l.y2;
  const tx = (x - 0.5) * 0.8 * width;
  const ty = (y - 0.5) * 0.7 * height;
  const turn = (x - 0.5) * 35 + 60 * i;
  const scale = 1 + l.energy * (0.35 - 0.06 * i);
  const opacity = strength * (0.35 + 0.45 * l.energy) * (i === 2 ? 0.6 : 1);
  return { transform: `translate(${tx.toFixed(1)}px, ${ty.toFixed(1)}px) rotate(${turn.toFixed(1)}deg) scale(${scale.toFixed(3)})`, opacity };
}
