// What the home page stores: whether its visualizer shows, the Default room's
// focus switch, and the home lighting inside the experience settings.
import { isBool } from "../../common/storage/checks";
import { playerLightingOf, type ExperienceSettings, type PlayerLighting } from "../../common/storage/experience";
import type { ThemeId } from "../../common/theme/themes";
import { drawsArtwork, type Preset } from "../../common/presets";

export const HOME_VISUALIZER_KEY = "qrv2.home.visualizer.v1";
export const ROOM_FOCUS_KEY = "qrv2.room.focus";
export const HOME_FOCUS_KEY = "qrv2.home.focus";
export const isBoolean = (v: unknown): v is boolean => isBool(v);

export type LightChoice = "off" | PlayerLighting["style"];
export const LIGHT_CHOICES: readonly [LightChoice, string][] = [
  ["off", "Lights off"], ["wash", "Room wash"], ["aurora", "Liquid aurora"], ["edge", "Edge lights"], ["water", "Water drops"],
];

export const lightingChoice = (s: ExperienceSettings): LightChoice => {
  const l = playerLightingOf(s);
  return l.home ? l.style : "off";
};

/** Off clears the home switch; any style sets the switch and the style. */
export function withLighting(s: ExperienceSettings, choice: LightChoice): ExperienceSettings {
  const l = playerLightingOf(s);
  return { ...s, playerLighting: choice === "off" ? { ...l, home: false } : { ...l, home: true, style: choice } };
}

export function withHomeSwitch(s: ExperienceSettings, on: boolean): ExperienceSettings {
  return { ...s, playerLighting: { ...playerLightingOf(s), home: on } };
}

/** Looks that fill the cover's place: the artwork pulses and the atmospheres. */
export const takesOver = (preset: Preset) => drawsArtwork(preset) || preset.style === "ambient" || preset.style === "water";

/** Themes whose deck art sits above the credits while the visualizer takes the cover's place. */
export const DECK_ART_THEMES: readonly ThemeId[] = ["anime", "cyberpunk", "risograph", "myspace", "y2k", "retro"];
/** Themes whose deck carries a jacket instead of the plain artwork. */
export const JACKET_THEMES: readonly ThemeId[] = ["retro", "y2k", "myspace", "risograph"];

/** Whether the theme deck shows its scope. */
export function scopeShown(theme: ThemeId, meter: number, visualizerOn: boolean): boolean {
  if (theme === "xp" || theme === "anime" || theme === "cyberpunk") return false;
  if (theme === "retro" && meter === 1) return false;
  return visualizerOn || theme === "aero" || theme === "orbital";
}
