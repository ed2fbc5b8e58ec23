// The desktop's window manager as plain functions over the layout record:
// what shows, what is covered, and what each title-bar and taskbar action does.
import {
  TITLES, WINDOWS, clampRect, defaultLayout, isCovered, setWindow, type DesktopLayout, type Rect, type WindowId,
} from "./xpPaper";

export const GRIP_HELP = "Arrows move. Shift and arrows resize. Double click to maximize.";
export const KEY_STEP = 12;

export interface Shown {
  id: WindowId;
  rect: Rect;
  /** Stacking position among the shown panes, 1 at the back. */
  z: number;
  covered: boolean;
}

export const SIGNAL_WINDOWS: readonly WindowId[] = ["scope", "pulse"];

/** Windows the desktop offers: the scopes only while they are shown. */
export const allowedWindows = (scopes: boolean): WindowId[] =>
  WINDOWS.filter((id) => scopes || !SIGNAL_WINDOWS.includes(id));

/** The shown panes back to front, with their rectangles and whether the panes in front hide them. */
export function shownPanes(layout: DesktopLayout, allowed: readonly WindowId[], width: number, height: number): Shown[] {
  const ids = layout.order.filter((id) => allowed.includes(id) && !layout[id].hidden);
  const rects = ids.map((id) => clampRect(id, layout[id], width, height));
  return ids.map((id, k) => ({ id, rect: rects[k], z: k + 1, covered: isCovered(rects[k], rects.slice(k + 1)) }));
}

/** Brings a pane to the front and shows it (a closed pane opens again). */
/** Whether the shown panes hide every one of the rectangles, so what they show can rest. */
export function allHidden(targets: readonly Rect[], shown: readonly Shown[]): boolean {
  const front = shown.map((p) => p.rect);
  return targets.length > 0 && targets.every((t) => isCovered(t, front));
}

export function raise(layout: DesktopLayout, id: WindowId): DesktopLayout {
  const entry = layout[id];
  const top = layout.order[layout.order.length - 1];
  if (top === id && !entry.hidden && !entry.closed) return layout;
  const { closed: _closed, ...rest } = entry;
  return setWindow(layout, id, { ...rest, hidden: false });
}

export const minimize = (layout: DesktopLayout, id: WindowId) => setWindow(layout, id, { ...layout[id], hidden: true });

export const closeWindow = (layout: DesktopLayout, id: WindowId) =>
  setWindow(layout, id, { ...layout[id], hidden: true, closed: true });

export function toggleMaximized(layout: DesktopLayout, id: WindowId): DesktopLayout {
  const { maximized, closed: _closed, ...rest } = layout[id];
  return setWindow(layout, id, maximized ? { ...rest, hidden: false } : { ...rest, hidden: false, maximized: true });
}

/** Stores a new rectangle for a pane (after a drag or a key), bringing it to the front. */
export function placeWindow(layout: DesktopLayout, id: WindowId, rect: Rect): DesktopLayout {
  const { closed: _closed, ...rest } = layout[id];
  return setWindow(layout, id, { ...rest, ...rect, hidden: false });
}

/** "Desktop" hides every shown pane; with none shown it restores every pane that is not closed. */
export function desktopAction(layout: DesktopLayout, allowed: readonly WindowId[]):
  { label: "Desktop" | "Restore all"; disabled: boolean; apply(): DesktopLayout } {
  const shown = layout.order.filter((id) => allowed.includes(id) && !layout[id].hidden);
  if (shown.length > 0) {
    return {
      label: "Desktop", disabled: false,
      apply: () => shown.reduce((l, id) => ({ ...l, [id]: { ...l[id], hidden: true } }), layout),
    };
  }
  const open = layout.order.filter((id) => allowed.includes(id) && !layout[id].closed);
  return {
    label: "Restore all", disabled: open.length === 0,
    apply: () => open.reduce((l, id) => setWindow(l, id, { ...l[id], hidden: false }), layout),
  };
}

/** Taskbar buttons: every allowed pane that is not closed, in the fixed window order. */
export function taskButtons(layout: DesktopLayout, allowed: readonly WindowId[]): { id: WindowId; title: string; pressed: boolean }[] {
  const front = frontPane(layout, allowed);
  return WINDOWS.filter((id) => allowed.includes(id) && !layout[id].closed)
    .map((id) => ({ id, title: TITLES[id], pressed: id === front }));
}

/** The active pane: the last shown one in the order. */
export function frontPane(layout: DesktopLayout, allowed: readonly WindowId[]): WindowId | null {
  for (let k = layout.order.length - 1; k >= 0; k -= 1) {
    const id = layout.order[k];
    if (allowed.includes(id) && !layout[id].hidden) return id;
  }
  return null;
}

export const resetLayout = () => defaultLayout();

/** Arrow keys to a pointer travel of one key step. */
export function arrowTravel(key: string): { dx: number; dy: number } | null {
  switch (key) {
    case "ArrowLeft": return { dx: -KEY_STEP, dy: 0 };
    case "ArrowRight": return { dx: KEY_STEP, dy: 0 };
    case "ArrowUp": return { dx: 0, dy: -KEY_STEP };
    case "ArrowDown": return { dx: 0, dy: KEY_STEP };
    default: return null;
  }
}

export interface Song { title: string; artist: string }

/** The session log: the last 12 distinct songs, newest first. */
export function logSong(log: readonly Song[], song: Song): Song[] {
  if (!song.title.trim()) return [...log];
  const same = (s: Song) => s.title === song.title && s.artist === song.artist;
  if (log.length && same(log[0])) return [...log];
  return [{ title: song.title, artist: song.artist }, ...log.filter((s) => !same(s))].slice(0, 12);
}
