// The xp desktop's paperwork: the window layout record with its checks,
// defaults and older forms, and the geometry rules of its windows.
import { isPlainObject, isUnsafeKey, readValidated, storageLayer, type StorageLayer } from "../../../common/storage";

export const WINDOWS = ["album", "scope", "pulse", "session", "tap", "wall", "paint", "game", "memo"] as const;
export type WindowId = (typeof WINDOWS)[number];

export const TITLES: Readonly<Record<WindowId, string>> = Object.freeze({
  album: "Now Playing", scope: "Wave Garden", pulse: "Pulse Lab", session: "Session", tap: "Tap Tempo",
  wall: "Wallpaper", paint: "Icon Paint", game: "Pinwheel", memo: "Songbook",
});

/** The windows of the older stored layouts. */
const ORIGINAL: readonly WindowId[] = ["album", "scope", "pulse", "session", "tap"];
const ADDED: readonly WindowId[] = ["memo", "game", "paint", "wall"];

export interface WindowEntry {
  x: number;
  y: number;
  w: number;
  h: number;
  /** Minimised or closed. */
  hidden: boolean;
  /** Closed implies hidden. */
  closed?: boolean;
  maximized?: boolean;
}

export type DesktopLayout = Record<WindowId, WindowEntry> & { front: WindowId; order: WindowId[] };

export type Rect = Pick<WindowEntry, "x" | "y" | "w" | "h">;

export const isWindowId = (v: unknown): v is WindowId => typeof v === "string" && (WINDOWS as readonly string[]).includes(v);

const fraction = (v: unknown): v is number => typeof v === "number" && Number.isFinite(v) && v >= 0 && v <= 1;
const optionalBool = (v: unknown) => v === undefined || typeof v === "boolean";

export function isWindowEntry(v: unknown): v is WindowEntry {
  if (!isPlainObject(v)) return false;
  for (const key of Object.keys(v)) {
    if (!["x", "y", "w", "h", "hidden", "closed", "maximized"].includes(key)) return false;
  }
  return fraction(v.x) && fraction(v.y) && fraction(v.w) && fraction(v.h) && (v.w as number) > 0 && (v.h as number) > 0
    && typeof v.hidden === "boolean" && optionalBool(v.closed) && optionalBool(v.maximized)
    && !(v.closed === true && v.hidden === false);
}

/** Each of the given ids exactly once, nothing else. */
function isOrder(v: unknown, ids: readonly WindowId[]): v is WindowId[] {
  return Array.isArray(v) && v.length === ids.length && new Set(v).size === ids.length && v.every((id) => ids.includes(id));
}

function onlyKeys(v: Record<string, unknown>, allowed: readonly string[]): boolean {
  return Object.keys(v).every((k) => !isUnsafeKey(k) && allowed.includes(k));
}

export function isDesktopLayout(v: unknown): v is DesktopLayout {
  if (!isPlainObject(v) || !onlyKeys(v, [...WINDOWS, "front", "order"])) return false;
  return WINDOWS.every((id) => isWindowEntry(v[id])) && isOrder(v.order, WINDOWS) && isWindowId(v.front);
}

const DEFAULT_RECTS: Readonly<Record<WindowId, Rect>> = Object.freeze({
  album: { x: 0.115, y: 0.09, w: 0.33, h: 0.8 },
  scope: { x: 0.46, y: 0.05, w: 0.515, h: 0.83 },
  pulse: { x: 0.38, y: 0.34, w: 0.5, h: 0.61 },
  session: { x: 0.21, y: 0.18, w: 0.38, h: 0.67 },
  tap: { x: 0.52, y: 0.26, w: 0.29, h: 0.55 },
  wall: { x: 0.28, y: 0.08, w: 0.42, h: 0.8 },
  paint: { x: 0.23, y: 0.07, w: 0.42, h: 0.85 },
  game: { x: 0.39, y: 0.13, w: 0.45, h: 0.79 },
  memo: { x: 0.26, y: 0.23, w: 0.41, h: 0.64 },
});

export const DEFAULT_ORDER: readonly WindowId[] = ["memo", "game", "paint", "wall", "tap", "pulse", "session", "album", "scope"];

/** The default desktop; `full` hides Now Playing and maximises Wave Garden. */
export function defaultLayout(full = false): DesktopLayout {
  const entries = {} as Record<WindowId, WindowEntry>;
  for (const id of WINDOWS) {
    const shown = id === "album" || id === "scope";
    entries[id] = shown ? { ...DEFAULT_RECTS[id], hidden: false } : { ...DEFAULT_RECTS[id], hidden: true, closed: true };
  }
  if (full) {
    entries.album = { ...entries.album, hidden: true };
    entries.scope = { ...entries.scope, maximized: true };
  }
  return { ...entries, front: "scope", order: [...DEFAULT_ORDER] };
}

/**
 * A window takes its new entry; one that becomes hidden goes to the back of
 * the order, any other to the front; the front is the last of the order.
 */
export function setWindow(layout: DesktopLayout, id: WindowId, entry: WindowEntry): DesktopLayout {
  const rest = layout.order.filter((w) => w !== id);
  const order = entry.hidden ? [id, ...rest] : [...rest, id];
  const next = { ...layout, [id]: entry.closed && !entry.hidden ? { ...entry, hidden: true } : entry, order };
  return { ...next, front: order[order.length - 1] };
}

export const desktopKey = (mode: string) => `qrv2.desktop.v3.${mode}`;
export const duskKey = (mode: string) => `qrv2.desktop.dusk.${mode}`;
export const isBoolean = (v: unknown): v is boolean => typeof v === "boolean";

function isOlder(v: unknown): v is Record<WindowId, WindowEntry> & { order: WindowId[] } {
  return isPlainObject(v) && onlyKeys(v, [...ORIGINAL, "order", "front"])
    && ORIGINAL.every((id) => isWindowEntry(v[id])) && isOrder(v.order, ORIGINAL);
}

function isOldest(v: unknown): v is { album: WindowEntry; scope: WindowEntry; front: "album" | "scope" } {
  return isPlainObject(v) && onlyKeys(v, ["album", "scope", "front"]) && isWindowEntry(v.album)
    && isWindowEntry(v.scope) && (v.front === "album" || v.front === "scope");
}

/** The layout from the older keys of a desktop variant, else the defaults. */
export function olderLayout(mode: string, layer: StorageLayer = storageLayer()): DesktopLayout {
  const base = defaultLayout();
  const v2 = readValidated<unknown>(`qrv2.desktop.v2.${mode}`, null, isOlder, layer);
  if (isOlder(v2)) {
    const order = [...ADDED, ...v2.order];
    const next = { ...base, order, front: order[order.length - 1] } as DesktopLayout;
    for (const id of ORIGINAL) next[id] = { ...v2[id] };
    return next;
  }
  const v1 = readValidated<unknown>(`qrv2.desktop.v1.${mode}`, null, isOldest, layer);
  if (isOldest(v1)) {
    const next = { ...base, album: { ...v1.album }, scope: { ...v1.scope } };
    return setWindow(next, v1.front, next[v1.front]);
  }
  return base;
}

/** Minimum pane sizes in px. */
export function minimumSize(id: WindowId): { w: number; h: number } {
  return {
    w: id === "album" ? 196 : id === "tap" ? 206 : 258,
    h: id === "game" || id === "paint" ? 246 : id === "album" || id === "tap" ? 178 : 158,
  };
}

const clamp = (v: number, lo: number, hi: number) => Math.min(hi, Math.max(lo, v));

/** The rectangle a window takes on a desktop of the given size (fractions). */
export function clampRect(id: WindowId, entry: Rect & { maximized?: boolean }, width: number, height: number): Rect {
  if (entry.maximized) return { x: 0, y: 0, w: 1, h: 1 };
  const min = minimumSize(id);
  const w = Math.min(1, Math.max(entry.w, min.w / Math.max(1, width)));
  const h = Math.min(1, Math.max(entry.h, min.h / Math.max(1, height)));
  return { x: clamp(entry.x, 0, 1 - w), y: clamp(entry.y, 0, 1 - h), w, h };
}

/** Moves or resizes by a pointer travel in px; the result is clamped. */
export function dragRect(id: WindowId, entry: Rect, dx: number, dy: number, width: number, height: number,
  resize: boolean): Rect {
  const fx = dx / Math.max(1, width);
  const fy = dy / Math.max(1, height);
  const next = resize
    ? { ...entry, w: Math.max(0, Math.min(entry.w + fx, 1 - entry.x)), h: Math.max(0, Math.min(entry.h + fy, 1 - entry.y)) }
    : { ...entry, x: entry.x + fx, y: entry.y + fy };
  return clampRect(id, next, width, height);
}

const EPS = 1e-9;

/**
 * Whether the rectangles in front hide the target entirely: column by column
 * between the distinct vertical edges, the covering spans stacked from the top
 * must leave no gap.
 */
export function isCovered(target: Rect, front: readonly Rect[]): boolean {
  const right = target.x + target.w;
  const bottom = target.y + target.h;
  const over = front.filter((r) => r.x < right - EPS && r.x + r.w > target.x + EPS && r.y < bottom - EPS && r.y + r.h > target.y + EPS);
  if (over.length === 0) return false;
  const edges = [...new Set([target.x, right, ...over.flatMap((r) => [r.x, r.x + r.w])])]
    .filter((e) => e >= target.x - EPS && e <= right + EPS).sort((a, b) => a - b);
  for (let k = 0; k + 1 < edges.length; k += 1) {
    const a = edges[k];
    const b = edges[k + 1];
    if (b - a <= EPS) continue;
    const spans = over.filter((r) => r.x <= a + EPS && r.x + r.w >= b - EPS)
      .map((r) => [r.y, r.y + r.h] as const).sort((p, q) => p[0] - q[0]);
    let reach = target.y;
    for (const [top, end] of spans) {
      if (top > reach + EPS) break;
      reach = Math.max(reach, end);
    }
    if (reach < bottom - EPS) return false;
  }
  return true;
}
