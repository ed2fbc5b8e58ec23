// What the Appearance page offers: its sections per theme, the densities, the
// palette and modifier choices, and the small derived values it shows.
import { readableAccent } from "../../common/media/colour";
import {
  SKIN_COLOURS, accentColours, themeInfo, type Appearance, type Finish, type ThemeId,
} from "../../common/theme";

export const DEFAULT_SECTIONS = ["Themes", "Color", "Surfaces", "Background", "Shape"] as const;
export const FINISH_SECTIONS = ["Themes", "Palette", "Details", "Modifiers", "Motion", "Type & shape"] as const;
export type Section = (typeof DEFAULT_SECTIONS)[number] | (typeof FINISH_SECTIONS)[number];

const WITH_MODIFIERS: readonly ThemeId[] = ["ascii", "orbital", "aero", "anime", "retro", "y2k", "risograph"];

export const hasModifiers = (theme: ThemeId) => WITH_MODIFIERS.includes(theme);

export function sectionsFor(theme: ThemeId): readonly Section[] {
  if (theme === "modern") return DEFAULT_SECTIONS;
  return FINISH_SECTIONS.filter((s) => s !== "Modifiers" || hasModifiers(theme));
}

export const DENSITY_INFO: readonly { value: Finish["density"]; name: string; description: string }[] = [
  { value: "comfortable", name: "Comfortable", description: "A balanced everyday workspace." },
  { value: "compact", name: "Compact", description: "Less padding and tighter controls." },
  { value: "spacious", name: "Spacious", description: "Generous spacing and larger controls." },
  { value: "cockpit", name: "Control room", description: "Dense panels, compact navigation and technical type." },
  { value: "lounge", name: "Listening lounge", description: "Oversized headings and relaxed spacing." },
  { value: "bubble", name: "Bubble wrap", description: "Round cards and playful pill-shaped navigation." },
];

export const ACCENT_SWATCHES = ["#b7bcff", "#c8cad0", "#f2b599", "#a4d8ef", "#e5b1d4", "#b5f5cd"] as const;

export const SURFACES: readonly [Appearance["surface"], string][] = [
  ["graphite", "Graphite"], ["midnight", "Midnight blue"], ["artwork", "Follow album artwork"],
];
export const MATERIALS: readonly [NonNullable<Appearance["material"]>, string][] = [
  ["solid", "Classic surfaces"], ["frosted", "Frosted artwork glass"], ["liquid", "Liquid artwork glass"],
  ["pearlescent", "Pearlescent glass"], ["smoked", "Smoked crystal"],
];
export const BACKDROPS: readonly [Appearance["backdrop"], string][] = [
  ["glass", "Artwork glass"], ["wash", "Color wash"], ["solid", "Clean solid"],
];
export const ATMOSPHERES: readonly [NonNullable<Appearance["atmosphere"]>, string][] = [
  ["still", "Still · original artwork"], ["breathe", "Breathe · gentle audio glow"],
  ["aurora", "Aurora · drifting color fields"], ["prism", "Prism · three-color refraction"],
];
export const ATMOSPHERE_PALETTES: readonly [NonNullable<Appearance["atmospherePalette"]>, string][] = [
  ["artwork", "Three colors from album art"], ["accent", "Variations of my accent"],
];

export const TYPEFACES: readonly [Finish["type"], string][] = [
  ["original", "Original"], ["serif", "Georgia"], ["industrial", "Bahnschrift"], ["slab", "Rockwell"],
  ["poster", "Bodoni MT Black"], ["terminal", "OCR A Extended"], ["mono", "Consolas"], ["narrow", "Arial Narrow"],
];

export const SKIES: readonly [Finish["sky"], string][] = [
  ["orbit", "Saturn Drift"], ["eclipse", "Totality"], ["binary", "Twin Suns"], ["dream", "Prism Rift"],
  ["milky", "Milky Way"], ["polar", "Polar night"],
];

/** Thumbnails of the orbital skies, drawn as gradients in each plate's colours. */
export const SKY_THUMBS: Readonly<Record<Finish["sky"], string>> = {
  orbit: "linear-gradient(150deg, #04070e 20%, #6b4a3a 55%, #0c1a2a 80%)",
  eclipse: "radial-gradient(circle at 60% 45%, #05080f 18%, #f4d7a0 22%, #3a2a1c 40%, #05070e 70%)",
  binary: "linear-gradient(120deg, #07071a 25%, #c0386e 50%, #3a78d8 70%, #07071a)",
  dream: "linear-gradient(160deg, #0f0925 15%, #b04ad0 45%, #40c8e0 65%, #0f0925)",
  milky: "linear-gradient(170deg, #050c19 25%, #b6a38a 50%, #1a2d48 70%)",
  polar: "linear-gradient(180deg, #040b1a 30%, #2fd9a0 55%, #0b1a3a 80%)",
};

export const DETAIL_NOTES: Readonly<Partial<Record<ThemeId, string>>> = {
  ascii: "Higher settings let more of the beat through to the cat and faces.",
  cyberpunk: "Set the spacing of the illuminated steps on your faders.",
  anime: "Adjust the weight of the ink rules that divide the composition.",
  retro: "Adjust the light behind the transport and dial markings.",
  aero: "Adjust the reflections across the glass.",
  y2k: "Set the intensity of the polished metal highlights.",
  myspace: "Change the scale of the checkerboard behind your profile.",
  xp: "Set the raised edges of keys and window trim.",
  risograph: "Adjust the platter while music plays. Playback speed stays the same.",
  orbital: "Bring the dust lanes and star clusters forward or let them recede.",
};

export const EFFECT_HIDDEN = "Turn on theme animation under Motion to see this effect.";

/** The two-digit number shown beside a theme: its place among the listed themes. */
export const themeNumber = (index: number) => String(index + 1).padStart(2, "0");

export const capitalise = (text: string) => text.charAt(0).toUpperCase() + text.slice(1);

/** The accent the workspace draws with: the artwork's first colour or the record's, made readable. */
export function effectiveAccent(record: Appearance, artwork: readonly string[]): string {
  return readableAccent(record.source === "artwork" ? artwork[0] ?? record.accent : record.accent);
}

export interface PaletteChoice { variant: Finish["variant"]; name: string; proof: [string, string] }

/** The four palette choices of a theme with their proof colours. */
export function paletteChoices(theme: Exclude<ThemeId, "modern">, finish: Finish,
  artwork: readonly string[]): PaletteChoice[] {
  const info = themeInfo(theme);
  const own = SKIN_COLOURS[theme];
  return [
    { variant: "signature", name: "Original", proof: [own.accent, own.second ?? own.ink] },
    { variant: "alt", name: info.paletteName, proof: [info.primary, info.secondary] },
    { variant: "artwork", name: "Album colors", proof: [artwork[0] ?? info.primary, artwork[1] ?? artwork[0] ?? info.secondary] },
    { variant: "custom", name: "Custom", proof: [finish.primary, finish.secondary] },
  ];
}

/** The colours a theme applies for its finish (the contrast-adjusted pair). */
export const appliedColours = (theme: ThemeId, finish: Finish, artwork: readonly string[]) =>
  accentColours(theme, finish, artwork);

/** Three chips for a theme's list entry. */
export function themeChips(theme: ThemeId): [string, string, string] {
  if (theme === "modern") return ["#b7bcff", "#191a1e", "#f3f4fa"];
  const c = SKIN_COLOURS[theme];
  return [c.bg, c.accent, c.second ?? c.panel];
}

/** Lagoon light marks: a value between them marks none. */
export const LAGOON_MARKS: readonly [number, string][] = [[0, "Daylight"], [0.5, "Dusk"], [1, "Moonlight"]];
