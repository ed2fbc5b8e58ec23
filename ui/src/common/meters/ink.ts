// Meter colours: the skin's base set, or ink taken from the artwork, lens,
// low-light mode or finish.
import { contrastColour, type Finish } from "../theme/finish";
import { isColour, mix } from "../media/colour";
import { themeInfo, type ThemeId } from "../theme/themes";

/** background, a, b, d */
export type Ink = readonly [string, string, string, string];

export const BASE_INK: Readonly<Record<ThemeId, Ink>> = Object.freeze({
  modern: ["#121520", "#a9baff", "#f5f6ff", "#68dcd2"],
  ascii: ["#1d111b", "#ffaad6", "#fff6f9", "#ef619b"],
  cyberpunk: ["#0a100f", "#d5ff19", "#f5ffdb", "#ff5033"],
  anime: ["#fff4df", "#211b25", "#fff4df", "#ed533e"],
  retro: ["#161b1e", "#ffa349", "#fff1cc", "#ff5128"],
  aero: ["#0061af", "#7ce7fd", "#ffffff", "#acff64"],
  y2k: ["#b8edff", "#082947", "#ffffff", "#bc0055"],
  myspace: ["#f7fbff", "#184e9d", "#ffffff", "#e41b80"],
  xp: ["#021605", "#21f63f", "#e5ffe5", "#fcf951"],
  risograph: ["#f7deb1", "#42261d", "#b3401e", "#e49428"],
  orbital: ["#080c20", "#ffd494", "#fff6ec", "#75caff"],
});

export const AMBER_INK: Ink = ["#ffcc51", "#492310", "#fff9d6", "#921d03"];
const DIM_RETRO: Ink = ["#030c11", "#68c0b5", "#0b2226", "#edab64"];
const DIM: Ink = ["#302018", "#ffc680", "#f56537", "#ffeaac"];

/** The "modern" cover ink from the first two valid artwork colours. */
export function coverInk(palette: readonly string[] | null | undefined): Ink {
  const valid = (palette ?? []).filter(isColour);
  const t = valid[0] ?? "#bacbdb";
  const n = valid[1] ?? t;
  return [mix("#0d1013", t, 0.09), mix(t, "#ffffff", 0.26), "#ffffff", mix(n, "#ffffff", 0.16)];
}

export interface InkOptions {
  finish?: Pick<Finish, "variant" | "primary" | "secondary" | "lens"> | null;
  palette?: readonly string[] | null;
  lowLight?: boolean;
  neutral?: boolean;
  /** Overrides the finish's lens on "y2k". */
  lens?: "ice" | "amber";
}

/** Four colours for the meter, or null for the skin's base colours. */
export function meterInk(skin: ThemeId, options: InkOptions = {}): Ink | null {
  const { finish, palette, lowLight = false, neutral = false } = options;
  if (skin === "modern") return neutral ? null : coverInk(palette);
  if (skin === "y2k") return (options.lens ?? finish?.lens) === "amber" ? AMBER_INK : null;
  const dim = lowLight ? (skin === "retro" ? DIM_RETRO : DIM) : null;
  if (!finish || finish.variant === "signature" || skin === "orbital" || skin === "aero") return dim;
  const info = themeInfo(skin);
  const [p, q] = finish.variant === "artwork" ? [palette?.[0], palette?.[1]]
    : finish.variant === "custom" ? [finish.primary, finish.secondary] : [info.primary, info.secondary];
  // Toward black on the light-faced skins, else toward white.
  const towardBlack = skin === "myspace" || (skin === "risograph" && !lowLight);
  const base = dim ?? BASE_INK[skin];
  return [base[0], contrastColour(isColour(p) ? p : info.primary, towardBlack), base[2],
    contrastColour(isColour(q) ? q : info.secondary, towardBlack)];
}
