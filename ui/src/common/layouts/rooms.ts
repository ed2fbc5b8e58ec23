// The rooms a layout may draw: the stage framework's scene catalogue, under
// the names the layout library uses.
import { SCENES, sceneById, sceneIdFor, type ScenePart, type SceneRecord } from "../stage/catalogue";
import type { ThemeId } from "../theme/themes";

export type Room = SceneRecord;
export type RoomPart = ScenePart;

export const ROOMS: readonly Room[] = SCENES;

export const roomById = (id: string): Room | null => sceneById(id);

/** A theme's own room; the retro theme with its second meter uses the hi-fi stack. */
export const themeRoomId = (theme: string, meter: number): string => sceneIdFor(theme as ThemeId, meter);
