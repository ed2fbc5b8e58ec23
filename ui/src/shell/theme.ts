// The page shell starts the theme store before the first render and hands it
// the feature choices, which may disable themes.
import { startTheme as startThemeStore, themeStore, type ThemeChoices } from "../common/theme/store";
import { isThemeAllowed, refresh, subscribe } from "./choices";

const choices: ThemeChoices = {
  allows: (theme) => isThemeAllowed(theme),
  subscribe,
  refresh,
};

export const startTheme = (): void => void startThemeStore(choices);
export const refreshTheme = (): void => themeStore().refresh();
