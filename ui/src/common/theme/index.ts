// Themes, finishes, the theme appearance record and the skin design tokens.
import "./skins.css";
import "./controls.css";

export * from "./themes";
export {
  DENSITIES, FLOWS, FONT_STACKS, LENSES, SKIES, TYPES, VARIANTS, accentColours, contrastColour, defaultFinish,
  normaliseFinish, type AccentColours, type Finish,
} from "./finish";
export {
  FINISH_SESSION_ONLY, THEME_NOT_ENABLED, UNKNOWN_THEME, THEME_SESSION_ONLY, createThemeStore, startTheme, themeStore, useFinish,
  useLowVinyl, useTheme, type ThemeChoices, type ThemeStore, type ThemeStoreOptions,
} from "./store";
export * from "./appearance";
export * from "./tokens";
