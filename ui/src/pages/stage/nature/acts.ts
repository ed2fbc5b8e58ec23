// The shore's acts: their fixed lengths and the text sprites each one draws
// over its progress. Sprite paths are fractions of the shore.
export const ACT_MS = {
  pounce: 6200, nest: 6600, parade: 7200, whale: 5500,
  flower: 3000, stars: 3000, tide: 6500, post: 6300,
  lantern: 4900, kite: 5100, rain: 4200, bud: 3600,
  snail: 6500, silk: 5500, moths: 4400, mouse: 4900,
  wind: 2800, train: 3700, chime: 3100, cuckoo: 4400,
} as const;
export type Act = keyof typeof ACT_MS;

export interface Sprite { text: string; x: number; y: number; opacity: number }

export interface ActContext {
  /** Lantern and moth anchor, 0.14..0.86. */
  anchor: number;
  /** The pounce ends in a heart instead of a star. */
  heart: boolean;
}

interface SpriteScript { text: string | ((t: number) => string); path: (t: number, c: ActContext) => [number, number]; end?: number }

const FADE_MS = 400;
const lerp = (a: number, b: number, t: number) => a + (b - a) * t;
const arc = (x0: number, x1: number, y: number, lift: number) => (t: number): [number, number] =>
  [lerp(x0, x1, t), y - lift * Math.sin(Math.PI * t)];
const frames = (list: string[], per: number) => (t: number) => list[Math.floor(t * per) % list.length];

const SCRIPTS: Record<Act, SpriteScript[]> = {
  pounce: [
    { text: frames(["=^..^=", "=^oo^=", "=^..^="], 9), path: arc(0.12, 0.34, 0.78, 0.26), end: 0.8 },
    { text: "✦", path: (t) => [0.32, 0.86 - 0.1 * t] },
  ],
  nest: [{ text: frames(["\\_/", "\\o/", "\\oo/"], 3), path: () => [0.64, 0.52] }, { text: "~v~", path: arc(0.8, 0.64, 0.46, 0.1), end: 0.6 }],
  parade: [
    { text: "=^.^=", path: (t) => [lerp(-0.05, 1.02, t), 0.8] },
    { text: "=^.^=", path: (t) => [lerp(-0.13, 0.94, t), 0.81] },
    { text: "=^.^=", path: (t) => [lerp(-0.21, 0.86, t), 0.82] },
  ],
  whale: [{ text: frames([".-'''-.", "~.-'''-.~"], 6), path: arc(0.95, 0.55, 0.72, 0.08) }, { text: "'", path: (t) => [lerp(0.9, 0.6, t), 0.6 - 0.1 * Math.sin(t * 18)] }],
  flower: [{ text: frames([".", "*", "✿"], 3), path: () => [0.62, 0.7] }],
  stars: [{ text: "·  ✦  ·", path: (t) => [0.58, 0.3 - 0.08 * t] }, { text: "✧", path: arc(0.5, 0.75, 0.32, 0.12) }],
  tide: [{ text: "~ ~ ~ ~", path: (t) => [lerp(0.1, 0.6, t), 0.9] }, { text: "~ ~ ~", path: (t) => [lerp(0.3, 0.85, t), 0.93] }],
  post: [{ text: "[✉]", path: arc(0.82, 0.24, 0.7, 0.3), end: 0.62 }, { text: "♥", path: (t) => [0.24, 0.68 - 0.12 * t] }],
  lantern: [
    { text: "(◠)", path: (t, c) => [c.anchor - 0.08, 0.6 - 0.45 * t] },
    { text: "(◠)", path: (t, c) => [c.anchor, 0.66 - 0.5 * t] },
    { text: "(◠)", path: (t, c) => [c.anchor + 0.08, 0.62 - 0.42 * t] },
  ],
  kite: [{ text: "◇", path: (t) => [lerp(0.2, 0.7, t), 0.3 + 0.08 * Math.sin(t * 12)] }, { text: "·´", path: (t) => [lerp(0.18, 0.66, t), 0.4] }],
  rain: [{ text: "' ' '", path: (t) => [0.32, lerp(0.2, 0.7, (t * 3) % 1)] }, { text: "' '", path: (t) => [0.4, lerp(0.25, 0.72, (t * 3 + 0.5) % 1)] }],
  bud: [{ text: frames(["o", "✿", "❀"], 3), path: () => [0.55, 0.62] }],
  snail: [{ text: "@_/", path: (t) => [lerp(0.12, 0.4, t), 0.82] }],
  silk: [
    { text: "ƸӜƷ", path: arc(0.3, 0.7, 0.5, 0.2) },
    { text: "♥", path: (t) => [0.5, 0.55 - 0.2 * t] },
    { text: "ƸӜƷ", path: arc(0.7, 0.3, 0.45, 0.16) },
  ],
  moths: [
    { text: "ʚɞ", path: (t, c) => [c.anchor + 0.06 * Math.sin(t * 14), 0.35 + 0.05 * Math.cos(t * 11)] },
    { text: "ʚɞ", path: (t, c) => [c.anchor - 0.07 * Math.cos(t * 12), 0.42 + 0.05 * Math.sin(t * 9)] },
  ],
  mouse: [{ text: "<:3 )~", path: (t) => [lerp(0.15, 0.55, t), 0.78] }],
  wind: [{ text: "~~~>", path: (t) => [lerp(0.05, 0.9, t), 0.35] }],
  train: [{ text: "[■]=[■]=[■]>", path: (t) => [lerp(-0.2, 1.05, t), 0.86] }],
  chime: [{ text: "♪", path: arc(0.7, 0.78, 0.3, 0.1) }, { text: "♫", path: arc(0.72, 0.86, 0.32, 0.14) }],
  cuckoo: [{ text: "<(^)╮♫", path: (t) => [0.5, 0.3 - 0.05 * Math.sin(t * Math.PI * 6)] }],
};

/** The sprites of an act at progress t (0..1); each fades out over the last 400 ms before its end. */
export function actSprites(act: Act, t: number, c: ActContext): Sprite[] {
  const length = ACT_MS[act];
  return SCRIPTS[act].map((script, i) => {
    const end = script.end ?? 1;
    const opacity = Math.min(1, Math.max(0, ((end - t) * length) / FADE_MS));
    const [x, y] = script.path(Math.min(t, end), c);
    let text = typeof script.text === "function" ? script.text(t) : script.text;
    if (act === "pounce" && i === 1 && c.heart) text = "♥";
    return { text, x, y, opacity };
  });
}
