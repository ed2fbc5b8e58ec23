// Quick navigation: the destinations of the "Jump to…" dialog, how a query
// matches and ranks them, and when Ctrl+K is free to open it.
import type { ControllerState } from "../../common/controller/types";
import { pageAllowed, type Page } from "../../pages/workspace/pages";
import type { Choices } from "../../shell/choices";

export type Destination = Page | "fullscreen";

export interface Entry { id: Destination; title: string; detail: string; tags: string }

export const ENTRIES: readonly Entry[] = [
  { id: "home", title: "Now playing", detail: "Current track and artwork", tags: "home focus song album artist media progress playback seek" },
  { id: "volume", title: "Listening", detail: "Volume and listening actions", tags: "levels presets a/b fade step mute duck timer cycle audio" },
  { id: "hotkeys", title: "Hotkeys", detail: "Shortcuts, presets and volume cycle", tags: "key keyboard global binding record test actions" },
  { id: "studio", title: "Visualizer Studio", detail: "Visual styles and audio response", tags: "visuals visualization equalizer looks halo reactive spectrum colors tuning presets import export gpu canvas water" },
  { id: "player", title: "Player Studio", detail: "Layouts and playback controls", tags: "editor edit compose room template position layers artwork timeline presets import export" },
  { id: "appearance", title: "Appearance", detail: "Theme, colors and fonts", tags: "accent typography density spacing size surfaces materials liquid glass artwork background wallpaper" },
  { id: "settings", title: "Settings", detail: "Motion, notifications and Windows", tags: "preferences interface lighting player transitions animations fullscreen ascii intro kaomoji sidebar mibbin picture mascot startup tray monitor mini capture output device diagnostics performance fps render optional features enable disable restore onboarding tutorial help" },
  { id: "fullscreen", title: "Fullscreen player", detail: "Open the player", tags: "expand immersive room" },
];

export const MAX_QUERY = 96;

export function normaliseQuery(text: string): string {
  return text.toLowerCase().trim().replace(/[-_\s]+/g, " ").replace(/full screen/g, "fullscreen");
}

type Allowed = Pick<Choices, "playerStudio" | "visualizerStudio">;

export function entryAllowed(id: Destination, choices: Allowed): boolean {
  return id === "fullscreen" || pageAllowed(id, choices);
}

/** The entries matching a query, best first; ties keep the table order. */
export function search(query: string, choices: Allowed): Entry[] {
  const q = normaliseQuery(query);
  const words = q.split(" ").filter(Boolean);
  const ranked: { entry: Entry; rank: number; order: number }[] = [];
  ENTRIES.forEach((entry, order) => {
    if (!entryAllowed(entry.id, choices)) return;
    const title = normaliseQuery(entry.title);
    const head = normaliseQuery(`${entry.title} ${entry.detail}`);
    const all = normaliseQuery(`${entry.title} ${entry.detail} ${entry.tags}`);
    if (!words.every((w) => all.includes(w))) return;
    const rank = title.startsWith(q) ? 0 : title.includes(q) ? 1 : words.every((w) => head.includes(w)) ? 2 : 3;
    ranked.push({ entry, rank, order });
  });
  return ranked.sort((a, b) => a.rank - b.rank || a.order - b.order).map((r) => r.entry);
}

const isCtrlK = (binding: unknown) =>
  typeof binding === "string" && /^(ctrl|control)\+k$/.test(binding.replace(/\s+/g, "").toLowerCase());

/** Ctrl+K belongs to quick navigation unless a global binding already uses it. */
export function shortcutFree(state: Pick<ControllerState, "hotkeys" | "extras" | "cycleHotkey" | "cycleMode">): boolean {
  if ((state.hotkeys ?? []).slice(0, 4).some(isCtrlK)) return false;
  const bindings = state.extras?.bindings;
  if (bindings && Object.values(bindings).some(isCtrlK)) return false;
  return !(state.cycleMode === "separate" && isCtrlK(state.cycleHotkey));
}

/** Something on screen that quick navigation must not open over. */
export function navigationBlocked(doc: Document = document): boolean {
  return doc.querySelector([
    ".app[inert]", "[data-fullscreen-player]", ".launch-intro", ".farewell", "[data-editor-expanded='true']",
    "dialog[open]", "[role='dialog']", "[role='alertdialog']", "[data-hotkey-listening='true']",
  ].join(", ")) !== null;
}

/** Focus is somewhere a typed K belongs to the field. */
export function typingTarget(el: Element | null): boolean {
  if (!(el instanceof HTMLElement)) return false;
  if (el.isContentEditable) return true;
  if (el instanceof HTMLTextAreaElement || el instanceof HTMLSelectElement) return true;
  if (el instanceof HTMLInputElement) return !["button", "checkbox", "radio", "range", "submit", "reset", "color", "file"].includes(el.type);
  const role = el.getAttribute("role");
  return role === "textbox" || role === "combobox" || role === "searchbox";
}
