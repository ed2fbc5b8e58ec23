// The app atmosphere's drive: three light fields follow the music's bass, mid
// and high bands with a quick rise and a slow fall, and drift by a phase that
// moves faster with energy and beats. "still" and motion off hold everything at 0.
export interface Drive { bass: number; mid: number; high: number; energy: number; phase: number; slow: number }

export const REST: Drive = Object.freeze({ bass: 0, mid: 0, high: 0, energy: 0, phase: 0, slow: 0 });
export const STEP_MS = 50;
const RISE_S = 0.04;
const FALL_S = 0.55;
/** The slow average a beat rises above. */
const SLOW_S = 0.6;

const mean = (xs: readonly number[]) => (xs.length ? xs.reduce((a, b) => a + (Number.isFinite(b) ? Math.max(0, b) : 0), 0) / xs.length : 0);

/** Bass, mid and high of a frame's bands (lowest sixth, middle half, the rest). */
export function bandsOf(bands: readonly number[]): { bass: number; mid: number; high: number } {
  const n = bands.length;
  const a = Math.max(1, Math.round(n / 6));
  const b = Math.max(a + 1, Math.round((n * 2) / 3));
  return { bass: Math.min(1, mean(bands.slice(0, a))), mid: Math.min(1, mean(bands.slice(a, b))), high: Math.min(1, mean(bands.slice(b))) };
}

const follow = (value: number, target: number, dt: number) => {
  const tau = target > value ? RISE_S : FALL_S;
  return value + (target - value) * (1 - Math.exp(-dt / tau));
};

/** One step of `dt` seconds; drift is the atmosphere speed. */
export function step(prev: Drive, bands: readonly number[], dt: number, drift: number): Drive {
  const raw = bandsOf(bands);
  const level = (raw.bass + raw.mid + raw.high) / 3;
  // A beat is the level rising above its slow average.
  const slow = prev.slow + (level - prev.slow) * (1 - Math.exp(-dt / SLOW_S));
  const pulse = Math.min(1, Math.max(0, level - slow) * 4);
  const bass = follow(prev.bass, Math.min(1, raw.bass + 0.4 * pulse), dt);
  const mid = follow(prev.mid, Math.min(1, raw.mid + 0.2 * pulse), dt);
  const high = follow(prev.high, Math.min(1, raw.high + 0.15 * pulse), dt);
  const energy = (bass + mid + high) / 3;
  const phase = (prev.phase + dt * drift * (2 * energy + 8 * pulse)) % 360;
  return { bass, mid, high, energy, phase, slow };
}

/** The custom properties of the layer, every value scaled by the reactivity. */
export function driveProperties(d: Drive, reactivity: number): Record<string, string> {
  const r = Math.min(1, Math.max(0, reactivity));
  return {
    "--music-energy": (d.energy * r).toFixed(3),
    "--music-bass": (d.bass * r).toFixed(3),
    "--music-mid": (d.mid * r).toFixed(3),
    "--music-high": (d.high * r).toFixed(3),
    "--music-phase": `${(d.phase * r).toFixed(1)}deg`,
  };
}
