// The desktop wallpaper record: a mode and the painted icon tile.
import { useEffect, useRef, useState } from "react";
import { begin } from "../../../common/controller";
import { PICTURE_EVENT, PICTURE_TEXT, loadPictures, replacePicture, type Pictures } from "../../../common/media/profileImages";
import { isPlainObject, isUnsafeKey, readValidated, useStoredState } from "../../../common/storage";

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
  /** Saving or removing a picture. */
  saving: boolean;
  /** The last picture failure. */
  error: string;
  /** Stores a picture (switching to "photo") or, with null, removes it (back to "meadow"). */
  replace(file: File | null): void;
}

export interface PictureDeps {
  load: () => Promise<Pictures>;
  replace: (file: File | null) => ReturnType<typeof replacePicture>;
}

const browserPictures: PictureDeps = {
  load: () => loadPictures("desktop"),
  replace: (file) => replacePicture("desktop", file),
};

export function useWallpaper(deps: PictureDeps = browserPictures): Wallpaper {
  const [record, set, message] = useStoredState<WallpaperRecord>(WALLPAPER_KEY, () => ({ ...DEFAULT_WALLPAPER }), isWallpaper);
  const [picture, setPicture] = useState<string | null>(null);
  const [saving, setSaving] = useState(false);
  const [error, setError] = useState("");
  const serial = useRef(0);

  useEffect(() => {
    let alive = true;
    deps.load().then((p) => { if (alive) setPicture(p.desktop ?? null); }, () => { if (alive) setError(PICTURE_TEXT.unavailable); });
    const heard = (e: Event) => setPicture(((e as CustomEvent<Pictures>).detail ?? {}).desktop ?? null);
    window.addEventListener(PICTURE_EVENT.desktop, heard);
    return () => { alive = false; window.removeEventListener(PICTURE_EVENT.desktop, heard); };
  }, [deps]);

  const replace = (file: File | null) => {
    const mine = ++serial.current;
    // The mode switches only if nobody changed the wallpaper meanwhile.
    const before = readValidated(WALLPAPER_KEY, DEFAULT_WALLPAPER, isWallpaper);
    const end = begin();
    setSaving(true);
    setError("");
    deps.replace(file).then((result) => {
      if (mine !== serial.current) return;
      if (!result.ok) { setError(result.error); return; }
      setPicture(result.pictures.desktop ?? null);
      const now = readValidated(WALLPAPER_KEY, DEFAULT_WALLPAPER, isWallpaper);
      if (now.mode === before.mode && now.tile === before.tile) set({ ...now, mode: file ? "photo" : "meadow" });
    }, () => { if (mine === serial.current) setError(PICTURE_TEXT.saveFailed); }).finally(() => {
      end();
      if (mine === serial.current) setSaving(false);
    });
  };

  return { record, set, message, picture, saving, error, replace };
}
