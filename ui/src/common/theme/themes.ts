// The default look and the ten optional theme skins.

export const THEME_IDS = [
  "modern", "ascii", "cyberpunk", "anime", "retro", "aero", "y2k", "myspace", "xp", "risograph", "orbital",
] as const;
export type ThemeId = (typeof THEME_IDS)[number];

export interface ThemeInfo {
  id: ThemeId;
  name: string;
  description: string;
  paletteName: string;
  primary: string;
  secondary: string;
  intensityLabel: string;
  amount: number;
}

const row = (id: ThemeId, name: string, description: string, paletteName: string, primary: string,
  secondary: string, intensityLabel: string, amount: number): ThemeInfo =>
  Object.freeze({ id, name, description, paletteName, primary, secondary, intensityLabel, amount });

export const THEMES: readonly ThemeInfo[] = Object.freeze([
  row("modern", "Default", "Your original workspace. Album artwork and your Appearance settings set the tone.",
    "Default", "#b7bcff", "#f3f4fa", "Artwork", 50),
  row("ascii", "ASCII", "A pocket terminal in blush pink. Watch the little faces jump to the beat.",
    "Ice terminal", "#98ebff", "#f0fffa", "Beat frequency", 65),
  row("cyberpunk", "Cyberpunk", "Shape the crossing currents of bass and treble.",
    "Night rail", "#ff5989", "#3bfff5", "Segment width", 42),
  row("anime", "Anime (Beta)", "Follow the playing sleeve through changing light and musical impact cuts.",
    "Blue hour", "#95cdff", "#ffbfad", "Ink weight", 25),
  row("retro", "Retro", "Choose the reel-driven cassette deck or a component stereo with illuminated spectrum bars.",
    "Vacuum tube", "#9cf0cc", "#f2e8bd", "Dial lighting", 60),
  row("aero", "Frutiger Aero", "Clear water, rolling hills and glass controls under a wide blue sky.",
    "Lagoon", "#00604c", "#1256a7", "Glass depth", 55),
  row("y2k", "Y2K", "A portable CD player with chrome trim and a spinning disc.",
    "Blue chrome", "#3a43ae", "#ac245f", "Chrome sheen", 60),
  row("myspace", "Myspace", "A handmade music profile with the attitude of a basement gig.",
    "Skate club", "#b5ed77", "#ffaa54", "Checker size", 38),
  row("xp", "XP", "Arrange a desktop of music tools, animated scopes and a listening journal.",
    "Olive desktop", "#375216", "#734b13", "Bevel depth", 45),
  row("risograph", "Vintage", "A record deck with a moving tonearm and your album on the label.",
    "Petrol blue", "#105659", "#85451d", "Turntable speed", 62),
  row("orbital", "Cosmic", "Draw constellations and set planets drifting across one continuous sky.",
    "Aurora", "#8ee3ca", "#ffb8a9", "Milky Way density", 80),
]);

const BY_ID = new Map<string, ThemeInfo>(THEMES.map((t) => [t.id, t]));

export function isThemeId(value: unknown): value is ThemeId {
  return typeof value === "string" && BY_ID.has(value);
}

export function themeInfo(id: ThemeId): ThemeInfo {
  return BY_ID.get(id)!;
}

export const LIGHT_THEMES: readonly ThemeId[] = ["aero", "xp", "y2k", "risograph"];

export const isLightTheme = (id: ThemeId) => LIGHT_THEMES.includes(id);

export const SKIN_KEY = "qrv2.skin.v1";
export const FINISH_PREFIX = "qrv2.finish.v1.";
export const PALETTE_KEY = "qrv2.finish.palette";
export const LOW_VINYL_KEY = "qrv2.instrument.risograph";
