// Moving, resizing and reordering the parts of a layout, and the edits of an
// arrangement's layers.
import {
  arrangementParts, CLASSIC_ARRANGEMENT, partMinimum, type Arrangement, type LayerOverride, type Orientation, type Rect,
} from "./record";
import { roomById, type Room } from "./rooms";

export type PartKind = "default" | "room" | "playback";

const clampTo = (v: number, lo: number, hi: number) => Math.min(hi, Math.max(lo, v));

function clampBox(r: Rect, minWidth: number, minHeight: number): Rect {
  const width = clampTo(r.width, minWidth, 100);
  const height = clampTo(r.height, minHeight, 100);
  return { x: clampTo(r.x, 0, 100 - width), y: clampTo(r.y, 0, 100 - height), width, height };
}

/** The general clamp of the four classic parts. */
export const clampRect = (r: Rect): Rect => clampBox(r, 8, 5);

/** A transport part: at least 3 wide and 8 high. */
export const clampPlaybackRect = (r: Rect): Rect => clampBox(r, 3, 8);

/** A room part: its minimum size; a fixed part always takes its wide box. */
export function clampRoomRect(room: Room, part: string, r: Rect): Rect {
  const info = room.parts.find((p) => p.id === part);
  if (info?.fixed) return { ...info.wide };
  const min = partMinimum(room, part);
  return clampBox(r, Math.min(100, min.width), Math.min(100, min.height));
}

const step = (value: number, delta: number, snap: boolean) => {
  if (delta === 0) return value;
  const next = value + delta;
  return snap ? Math.round(next / 2) * 2 : Math.round(next * 10) / 10;
};

export function moveRect(r: Rect, dx: number, dy: number, snap: boolean, clamp: (r: Rect) => Rect = clampRect): Rect {
  return clamp({ ...r, x: step(r.x, dx, snap), y: step(r.y, dy, snap) });
}

export function resizeRect(r: Rect, dx: number, dy: number, snap: boolean, clamp: (r: Rect) => Rect = clampRect): Rect {
  const width = dx === 0 ? r.width : Math.min(100 - r.x, step(r.width, dx, snap));
  const height = dy === 0 ? r.height : Math.min(100 - r.y, step(r.height, dy, snap));
  return clamp({ ...r, width, height });
}

/** Pointer travel in px as percent of the scene box; under 1 px in both axes is no travel. */
export function travel(dxPx: number, dyPx: number, box: { width: number; height: number }): { dx: number; dy: number } {
  if (Math.abs(dxPx) < 1 && Math.abs(dyPx) < 1) return { dx: 0, dy: 0 };
  return { dx: (dxPx / box.width) * 100, dy: (dyPx / box.height) * 100 };
}

export const sameRect = (a: Rect, b: Rect, tolerance = 0.000001) =>
  Math.abs(a.x - b.x) <= tolerance && Math.abs(a.y - b.y) <= tolerance
  && Math.abs(a.width - b.width) <= tolerance && Math.abs(a.height - b.height) <= tolerance;

/** Arrow-key nudge: 1 %, with Shift 5 %, never snapped. */
export function nudge(key: string, shift: boolean): { dx: number; dy: number } | null {
  const n = shift ? 5 : 1;
  switch (key) {
    case "ArrowLeft": return { dx: -n, dy: 0 };
    case "ArrowRight": return { dx: n, dy: 0 };
    case "ArrowUp": return { dx: 0, dy: -n };
    case "ArrowDown": return { dx: 0, dy: n };
    default: return null;
  }
}

/** The order of an arrangement's parts (the room's default order when none is stored). */
export function orderOf(a: Arrangement): string[] {
  return a.order ? [...a.order] : [...(arrangementParts(a.id) ?? [])];
}

/**
 * Moves a part one place earlier (-1) or later (+1). Null when nothing would
 * change: the environment, a locked part or neighbour, or the end of the list.
 */
export function reorder(a: Arrangement, part: string, direction: -1 | 1): Arrangement | null {
  const order = orderOf(a);
  const at = order.indexOf(part);
  const to = at + direction;
  if (at < 0 || to < 0 || to >= order.length) return null;
  const other = order[to];
  if (part === "environment" || other === "environment") return null;
  if (a.layers[part]?.locked || a.layers[other]?.locked) return null;
  order[at] = other;
  order[to] = part;
  return { ...a, order };
}

/** Sets properties of one layer; an empty override is dropped. */
export function setLayer(a: Arrangement, part: string, change: Partial<LayerOverride>): Arrangement {
  const next: LayerOverride = { ...(a.layers[part] ?? {}), ...change };
  for (const key of Object.keys(next) as (keyof LayerOverride)[]) if (next[key] === undefined) delete next[key];
  const layers = { ...a.layers };
  if (Object.keys(next).length === 0) delete layers[part];
  else layers[part] = next;
  return { ...a, layers };
}

/** The rectangle of a part in an orientation: the arrangement's override clamped, else the room's default. */
export function partRect(a: Arrangement, part: string, orientation: Orientation): Rect | null {
  const room = a.id === CLASSIC_ARRANGEMENT ? null : roomById(a.id);
  const info = room?.parts.find((p) => p.id === part);
  if (!room || !info) return null;
  const override = a.layers[part]?.[orientation];
  return override ? clampRoomRect(room, part, override) : { ...info[orientation] };
}

/** The timeline's width in percent of its box. */
export function timelineWidth(mode: "fill" | "fixed" | "duration", width: number, referenceSeconds: number, duration: number): number {
  if (mode === "fill") return 100;
  if (mode === "fixed") return width;
  const seconds = duration > 0 ? duration : referenceSeconds;
  return clampTo((width * seconds) / referenceSeconds, 20, 100);
}
