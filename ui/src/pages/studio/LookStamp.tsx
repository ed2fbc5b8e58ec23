// A small line drawing of each style, stroked in the look's colour.
import type { Preset, Style } from "../../common/presets";

const ring = (r: number) => `M${27 - r} 20a${r} ${r} 0 1 0 ${2 * r} 0a${r} ${r} 0 1 0 ${-2 * r} 0`;
const bars = (heights: number[], mirrored = false) => heights.map((h, i) => {
  const x = 6 + i * 6;
  return mirrored ? `M${x} ${20 - h / 2}V${20 + h / 2}` : `M${x} 34V${34 - h}`;
}).join("");

const PATHS: Record<Style, string> = {
  neon: "M3 20C9 8 13 8 18 20S27 32 32 20S41 8 46 20S51 26 51 20",
  halo: `${ring(9)}${ring(14)}`,
  spectrum: bars([10, 18, 26, 20, 14, 22, 12, 8]),
  mirrored: bars([8, 16, 26, 18, 12, 22, 14, 6], true),
  capsule: bars([12, 20, 26, 16, 22, 14, 10, 6]),
  segmented: bars([12, 20, 26, 16, 22, 14, 10, 6]),
  ambient: "M6 30C14 14 40 14 48 30M12 30C18 20 36 20 42 30",
  waveform: "M3 20L9 12L14 27L20 8L26 30L32 14L38 24L44 16L51 20",
  orbit: `${ring(8)}M27 6V9M27 31V34M13 20H16M38 20H41M17 10L19 12M35 28L37 30M37 10L35 12M19 28L17 30`,
  silk: "M6 16C16 6 24 26 34 14S46 12 48 16M6 24C16 14 24 34 34 22S46 20 48 24",
  "prism-frame": "M15 8H39Q42 8 42 11V29Q42 32 39 32H15Q12 32 12 29V11Q12 8 15 8ZM18 13H36V27H18Z",
  "stereo-bloom": "M20 20C14 8 6 10 4 20C6 30 14 32 20 20M34 20C40 8 48 10 50 20C48 30 40 32 34 20",
  "particle-tide": "M4 30C12 22 20 34 28 26S44 22 50 28M8 16H9M18 12H19M30 14H31M42 10H43M24 20H25M38 19H39",
  "iris-drift": `${ring(5)}M27 6L27 14M27 26L27 34M13 20L21 20M33 20L41 20M17 10L23 16M31 24L37 30M37 10L31 16M23 24L17 30`,
  "bunny-radio": "M21 14L19 4M33 14L35 4M17 22a10 9 0 1 0 20 0a10 9 0 1 0 -20 0M14 20V26M40 20V26M22 28Q27 32 32 28",
  "signal-observatory": "M6 32H48M6 32V8M10 28L16 18L22 24L28 12L34 20L40 14L46 22M36 8a4 4 0 1 0 8 0a4 4 0 1 0 -8 0",
  "listening-post": `${ring(13)}M27 20L37 11M27 20h0M36 25h0M18 14h0`,
  "tape-lab": "M10 20a7 7 0 1 0 14 0a7 7 0 1 0 -14 0M30 20a7 7 0 1 0 14 0a7 7 0 1 0 -14 0M17 27H37",
  afterdeck: "M6 20a8 8 0 1 0 16 0a8 8 0 1 0 -16 0M32 20a8 8 0 1 0 16 0a8 8 0 1 0 -16 0M22 14H32M22 26H32",
  water: `${ring(4)}${ring(9)}${ring(14)}`,
  phosphor: "M3 22C10 10 16 30 24 18S38 14 44 22S50 24 51 20M3 26C12 18 18 32 26 24S40 20 51 26",
};

const WIDTH: Partial<Record<Style, number>> = { spectrum: 3.25, mirrored: 3.25, segmented: 3.25, capsule: 4.5 };
const DASH: Partial<Record<Style, string>> = { segmented: "2.5 2", "particle-tide": "0.2 3" };

export function LookStamp({ preset }: { preset: Pick<Preset, "style" | "color"> }) {
  const { style, color } = preset;
  return (
    <svg className="look-stamp" viewBox="0 0 54 40" aria-hidden="true" focusable="false">
      <path d={PATHS[style]} fill="none" stroke={color} strokeWidth={WIDTH[style] ?? 1.55}
        strokeDasharray={DASH[style]} strokeLinecap={style === "segmented" ? "square" : "round"} strokeLinejoin="round" />
    </svg>
  );
}
