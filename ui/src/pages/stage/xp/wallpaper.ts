// The desktop wallpaper record: a mode and the painted icon tile.
import { isPlainObject, isUnsafeKey, useStoredState } from "../../../common/storage";

export const WALLPAPER_KEY = "qrv2.meadow.v1";
export const MODES = ["meadow", "vale", "photo", "pixel", "tile", "stamp"] as const;
export type WallpaperMode = (typeof MODES)[number];
export const PALETTE = ["#153878", "#fefbeb", "#50c8ff", "#fe7c92", "#fcca49", "#61b92b"] as const;
export const BUILT_IN_TILE = "0000000002200220222222222132231221322312022222200023320000022000";
/** Modes that show the desktop picture. */
export const PICTURE_MODES: readonly WallpaperMode[] = ["photo", "pixel", "tile"];

export interface WallpaperRecord { mode: WallpaperMode; tile: string }

export const DEFAULT_WALLPAPER: Readonly<WallpaperRecord> = Object.freeze({ mode: "meadow", tile: BUILT_IN_TILE });

export const isTile = (v: unknown): v is string => typeof v === "string" && (v.length === 64 || v.length === 256) && /^[0-5]+$/.test(v);

export function isWallpaper(v: unknown): v is WallpaperRecord {
  return isPlainObject(v) && Object.keys(v).every((k) => !isUnsafeKey(k) && (k === "mode" || k === "tile"))
    && (MODES as readonly unknown[]).includes(v.mode) && isTile(v.tile);
}

export interface Wallpaper {
  record: WallpaperRecord;
  set(record: WallpaperRecord): void;
  message: string;
  /** The local desktop picture, when one is kept. */
  picture: string | null;
}

export function useWallpaper(): Wallpaper {
  const [record, set, message] = useStoredState<WallpaperRecord>(WALLPAPER_KEY, () => ({ ...DEFAULT_WALLPAPER }), isWallpaper);
  // Without a picture the picture modes show nothing, as the meadow would.
  return { record, set, message, picture: null };
}
