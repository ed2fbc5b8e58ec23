// The terminal-drawn entrance and exit scenes of the full-screen player.

/** Eleven steps from light to dense. */
export const RAMP = " .,:-=+*#%@";
export const BAR_COUNT = 31;

export const barHeight = (i: number) => Math.round(2 + 7 * Math.abs(Math.cos(0.38 * i) * Math.sin(0.63 * i)));

/** Two rows of bars mirrored around a "#" line, then the cat face. */
export function mibbinArt(exit = false): string[] {
  const heights = Array.from({ length: BAR_COUNT }, (_, i) => barHeight(i));
  const tallest = Math.max(...heights);
  const dense = RAMP.slice(RAMP.length - tallest);
  const cell = (i: number, step: number) => {
    const h = heights[i];
    // step counts from the middle line outwards: the densest characters sit next to it.
    return step < h ? dense[dense.length - 1 - step] : " ";
  };
  const up: string[] = [];
  for (let step = tallest - 1; step >= 0; step -= 1) up.push(heights.map((_, i) => cell(i, step)).join(""));
  const middle = "#".repeat(BAR_COUNT);
  const down = [...up].reverse();
  return [...up, middle, ...down, "", exit ? "[=-.-=]" : "[=^.^=]"];
}

export interface OrbitRing { radius: number; text: string }

const SYMBOLS = ["* ", "+ ", "o ", ". ", "~ "];

/** Five rings of repeated symbols around the core. */
export function orbitArt(exit = false): { core: string; rings: OrbitRing[] } {
  const rings = SYMBOLS.map((symbol, i) => {
    const radius = 44 + 30 * i;
    const count = Math.max(4, Math.round((2 * Math.PI * radius) / 18));
    return { radius, text: symbol.repeat(count) };
  });
  return { core: exit ? "[ << ]" : "[ >> ]", rings };
}

/** Asks the workspace to replay an ASCII entrance or exit: detail {direction, mode, ms}. */
export const ASCII_SAMPLE_EVENT = "qrv2-ascii-sample";
