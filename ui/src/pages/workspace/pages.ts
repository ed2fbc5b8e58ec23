// The workspace's pages, their titles and how a wanted page is normalised.
import type { Choices } from "../../shell/choices";

export const PAGES = ["home", "volume", "hotkeys", "studio", "player", "appearance", "settings"] as const;
export type Page = (typeof PAGES)[number];

export const PAGE_INFO: Record<Page, { title: string; subtitle: string }> = {
  home: { title: "Now playing", subtitle: "Your music, at home in the main window." },
  volume: { title: "Listening", subtitle: "Your listening levels and audio actions." },
  hotkeys: { title: "Hotkeys", subtitle: "Presets, cycling and global shortcut configuration." },
  studio: { title: "Visualizer Studio", subtitle: "Audio styles, rendering and reusable presets." },
  player: { title: "Player Studio", subtitle: "Design your fullscreen player." },
  appearance: { title: "Appearance", subtitle: "Themes, colors, surfaces and artwork." },
  settings: { title: "Settings", subtitle: "Motion, notifications and Windows integration." },
};

export const PAGE_PARAM = "workspace";

export function isPage(value: unknown): value is Page {
  return typeof value === "string" && (PAGES as readonly string[]).includes(value);
}

export function pageAllowed(page: Page, choices: Pick<Choices, "playerStudio" | "visualizerStudio">): boolean {
  if (page === "studio") return choices.visualizerStudio;
  if (page === "player") return choices.playerStudio;
  return true;
}

/** An unknown page becomes the mode's start page; a page switched off becomes home. */
export function normalisePage(wanted: unknown, live: boolean,
  choices: Pick<Choices, "playerStudio" | "visualizerStudio">): Page {
  const page: Page = isPage(wanted) ? wanted : live ? "hotkeys" : "studio";
  return pageAllowed(page, choices) ? page : "home";
}

export function pageFromAddress(search: string): string | null {
  return new URLSearchParams(search).get(PAGE_PARAM);
}

/** Writes the page into the address in place (no history entry). */
export function writePageToAddress(page: Page, win: Window = window): void {
  try {
    const url = new URL(win.location.href);
    if (url.searchParams.get(PAGE_PARAM) === page) return;
    url.searchParams.set(PAGE_PARAM, page);
    win.history.replaceState(win.history.state, "", url);
  } catch {
    // an address that cannot be rewritten keeps the page in memory only
  }
}
