// Skin design tokens: the custom properties every component reads instead of
// fixed colours. skins.css carries the same values; its test keeps them equal.
import type { ThemeId } from "./themes";

export const SKIN_TOKENS = [
  "--sk-bg", "--sk-wall", "--sk-panel", "--sk-raised", "--sk-line", "--sk-ink", "--sk-muted", "--sk-accent",
  "--sk-second", "--sk-on", "--sk-radius", "--sk-font", "--sk-display", "--sk-shadow",
] as const;

export interface SkinColours {
  bg: string; panel: string; raised: string; line: string; ink: string; muted: string;
  accent: string; second?: string; on: string; radius: string;
}

export type SkinVariant = Exclude<ThemeId, "modern"> | "y2k-amber" | "risograph-low";

const c = (bg: string, panel: string, raised: string, line: string, ink: string, muted: string, accent: string,
  second: string | null, on: string, radius: string): SkinColours =>
  Object.freeze({ bg, panel, raised, line, ink, muted, accent, ...(second ? { second } : {}), on, radius });

export const SKIN_COLOURS: Readonly<Record<SkinVariant, SkinColours>> = Object.freeze({
  ascii: c("#120f15", "#201921", "#352733", "#69485e", "#fff4f7", "#d6bacc", "#ffb2d4", null, "#2f1421", "3px"),
  cyberpunk: c("#071116", "#11222a", "#20343c", "#32494d", "#f0f3ec", "#a1b8bb", "#ff7856", "#6ee8e4", "#081215", "0px"),
  anime: c("#13152b", "#20243e", "#323654", "#5a6086", "#fff3d8", "#dcd9ec", "#ff835e", "#ffe0aa", "#151831", "0px"),
  retro: c("#11191d", "#253039", "#33424b", "#626d70", "#f3f1e9", "#c2ccd1", "#ffac61", "#a5d8ee", "#211406", "3px"),
  aero: c("#bcefff", "#ebfcfff2", "#fff", "#79b8cf", "#073152", "#275373", "#00659b", null, "#fff", "16px"),
  y2k: c("#dae9fe", "#edf6ff", "#fff", "#899cc0", "#15214b", "#44507a", "#a90056", null, "white", "21px"),
  "y2k-amber": c("#ffe5b8", "#fff4db", "#fffaf1", "#a36c43", "#402117", "#70422e", "#952906", "#633405", "white", "21px"),
  myspace: c("#0c0f19", "#161a29", "#232f50", "#4b638f", "#f6f7ff", "#becae9", "#ff89c4", null, "#240f23", "2px"),
  xp: c("#cbdff8", "#ece9d8", "white", "#95978e", "#121626", "#39415b", "#1049ab", null, "white", "4px"),
  risograph: c("#d2c5ac", "#f2e7ce", "#fffae9", "#97866d", "#2b221b", "#574835", "#973417", "#a66a36", "#fff8e7", "3px"),
  "risograph-low": c("#693e24", "#d9b17c", "#f4d7a4", "#84522c", "#26160e", "#49311e", "#973417", "#a66a36", "#fff8e7", "3px"),
  orbital: c("#060911", "#0c121deb", "#1a2635", "#43505f", "#fff8eb", "#b8c8db", "#ffdaa6", "#81c3ed", "#211914", "5px"),
});

export const SKIN_FONTS: Readonly<Record<Exclude<ThemeId, "modern">, { font: string; display: string }>> = Object.freeze({
  ascii: { font: 'Consolas, "Courier New", monospace', display: 'Consolas, "Courier New", monospace' },
  cyberpunk: { font: 'Bahnschrift, "Segoe UI", sans-serif', display: '"Bahnschrift Condensed", Bahnschrift, "Arial Narrow", sans-serif' },
  anime: { font: '"Yu Gothic Medium", "Yu Gothic", Tahoma, sans-serif', display: "Cambria, Georgia, serif" },
  retro: { font: '"Franklin Gothic Medium", "Segoe UI", sans-serif', display: 'Bahnschrift, "Arial Narrow", sans-serif' },
  aero: { font: '"Segoe UI", sans-serif', display: '"Segoe UI Variable Display", "Segoe UI", sans-serif' },
  y2k: { font: '"Trebuchet MS", Tahoma, sans-serif', display: '"Arial Black", sans-serif' },
  myspace: { font: "Tahoma, Verdana, sans-serif", display: '"Trebuchet MS", sans-serif' },
  xp: { font: 'Tahoma, "Segoe UI", sans-serif', display: '"Trebuchet MS", Tahoma, sans-serif' },
  risograph: { font: '"Trebuchet MS", Tahoma, sans-serif', display: "Georgia, Cambria, serif" },
  orbital: { font: 'Corbel, "Trebuchet MS", sans-serif', display: "Georgia, serif" },
});

/** Which token set applies for a skin and the document's lens and low-light state. */
export function skinVariant(skin: ThemeId, lens: string | null, vinylLow: boolean): SkinVariant | null {
  if (skin === "modern") return null;
  if (skin === "y2k" && lens === "amber") return "y2k-amber";
  if (skin === "risograph" && vinylLow) return "risograph-low";
  return skin;
}
