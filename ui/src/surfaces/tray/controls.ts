// What the tray panel shows and allows, from the controller state alone.
import type { ControllerState, ControllerStore } from "../../common/controller/types";

export interface TrayEnabled {
  previous: boolean;
  playPause: boolean;
  next: boolean;
  volumeKeys: boolean;
}

/** Live: transport needs a ready connection and the media's say-so; volume keys need a volume. */
export function trayEnabled(state: ControllerState, mode: ControllerStore["mode"]): TrayEnabled {
  if (mode === "simulation") return { previous: true, playPause: true, next: true, volumeKeys: true };
  const ready = state.connection === "ready";
  const media = state.media;
  return {
    previous: ready && media?.canPrevious === true,
    playPause: ready && media?.canPlayPause === true,
    next: ready && media?.canNext === true,
    volumeKeys: ready && state.available && typeof state.volume === "number",
  };
}

export function statusLine(state: ControllerState, mode: ControllerStore["mode"]): string {
  if (mode === "simulation") return "Preview · simulated audio";
  return state.connection === "ready" ? "Controller connected" : "Connecting…";
}

/** The level the next "Cycle volume" press goes to. */
export function nextCycleLevel(state: ControllerState): number | null {
  const levels = state.cycleLevels;
  if (!Array.isArray(levels) || levels.length === 0) return null;
  const index = Number.isInteger(state.cycleIndex) && state.cycleIndex >= 0 ? (state.cycleIndex + 1) % levels.length : 0;
  const level = levels[index];
  return typeof level === "number" ? level : null;
}

const FOCUSABLE = "button, input, select, textarea, a[href]";

/** Enabled, rendered buttons and inputs inside the panel, in document order. */
export function panelFocusables(panel: HTMLElement): HTMLElement[] {
  return [...panel.querySelectorAll<HTMLElement>(FOCUSABLE)].filter((el) => {
    if ((el as HTMLButtonElement).disabled || el.closest("[inert], [hidden]")) return false;
    const check = (el as HTMLElement & { checkVisibility?(): boolean }).checkVisibility;
    return typeof check === "function" ? check.call(el) : true;
  });
}

/** Tab and Shift+Tab wrap around the panel; answers whether it moved focus. */
export function wrapFocus(panel: HTMLElement, backwards: boolean): boolean {
  const items = panelFocusables(panel);
  if (items.length === 0) return false;
  const active = panel.ownerDocument.activeElement as HTMLElement | null;
  const at = active ? items.indexOf(active) : -1;
  if (at === -1) {
    (backwards ? items[items.length - 1] : items[0]).focus();
    return true;
  }
  if (backwards && at === 0) {
    items[items.length - 1].focus();
    return true;
  }
  if (!backwards && at === items.length - 1) {
    items[0].focus();
    return true;
  }
  return false;
}

/** Where focus goes when this element disappears: the next focusable, else the previous one. */
export function focusNeighbour(panel: HTMLElement, element: HTMLElement): HTMLElement | null {
  const items = panelFocusables(panel).filter((el) => el !== element);
  const after = items.find((el) => element.compareDocumentPosition(el) & Node.DOCUMENT_POSITION_FOLLOWING);
  return after ?? items.filter((el) => element.compareDocumentPosition(el) & Node.DOCUMENT_POSITION_PRECEDING).pop() ?? null;
}
