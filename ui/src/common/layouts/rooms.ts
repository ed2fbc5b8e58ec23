// The rooms a layout may draw: the stage framework's scene catalogue, seen as
// the layout library needs it (ids, themes, instruments, parts and boxes).
import type { ThemeId } from "../theme/themes";

export interface RoomPart {
  id: string;
  label: string;
  wide: { x: number; y: number; width: number; height: number };
  portrait: { x: number; y: number; width: number; height: number };
  min?: { width: number; height: number };
  fixed?: boolean;
}

export interface Room {
  id: string;
  /** The theme that owns the room. */
  skin: ThemeId;
  name: string;
  description: string;
  accent: string;
  instruments?: readonly string[];
  parts: readonly RoomPart[];
}

// Filled from the stage framework's catalogue.
export const ROOMS: readonly Room[] = [];

const BY_ID = new Map(ROOMS.map((r) => [r.id, r]));

export const roomById = (id: string): Room | null => BY_ID.get(id) ?? null;

/** A theme's own room; the retro theme with its second meter uses the hi-fi stack. */
export function themeRoomId(theme: string, meter: number): string {
  return theme === "retro" && meter === 1 ? "stack" : theme;
}
