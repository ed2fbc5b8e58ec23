// The profile's local pictures (avatar and wallpaper) in one view: loaded
// once, followed through the window event, replaced one at a time.
import { useCallback, useEffect, useRef, useState } from "react";
import { begin } from "../../../common/controller";
import {
  PICTURE_EVENT, PICTURE_TEXT, isDataPicture, loadPictures, replacePicture, type PictureResult, type Pictures,
} from "../../../common/media/profileImages";

export type ProfileSlot = "avatar" | "wallpaper";

export interface ProfilePictureDeps {
  load: () => Promise<Pictures>;
  replace: (slot: ProfileSlot, file: File | null) => Promise<PictureResult>;
}

const browserDeps: ProfilePictureDeps = {
  load: () => loadPictures("profile"),
  replace: (slot, file) => replacePicture(slot, file),
};

export interface ProfilePictures {
  avatar: string | null;
  wallpaper: string | null;
  saving: boolean;
  error: string;
  replace(slot: ProfileSlot, file: File | null): void;
}

const checked = (p: Pictures | undefined, slot: ProfileSlot) => {
  const v = p?.[slot];
  return isDataPicture(v) ? v : null;
};

export function useProfilePictures(deps: ProfilePictureDeps = browserDeps): ProfilePictures {
  const [pictures, setPictures] = useState<Pictures>({});
  const [saving, setSaving] = useState(false);
  const [error, setError] = useState("");
  const serial = useRef<Record<ProfileSlot, number>>({ avatar: 0, wallpaper: 0 });
  const running = useRef(0);

  useEffect(() => {
    let alive = true;
    deps.load().then((p) => { if (alive) setPictures(p); }, () => { if (alive) setError(PICTURE_TEXT.unavailable); });
    const heard = (e: Event) => {
      const detail = (e as CustomEvent<unknown>).detail;
      if (detail && typeof detail === "object") setPictures(detail as Pictures);
    };
    window.addEventListener(PICTURE_EVENT.profile, heard);
    return () => { alive = false; window.removeEventListener(PICTURE_EVENT.profile, heard); };
  }, [deps]);

  const replace = useCallback((slot: ProfileSlot, file: File | null) => {
    const mine = ++serial.current[slot];
    const end = begin();
    running.current += 1;
    setSaving(true);
    setError("");
    deps.replace(slot, file).then((result) => {
      if (mine !== serial.current[slot]) return;
      if (result.ok) setPictures(result.pictures);
      else setError(result.error || PICTURE_TEXT.saveFailed);
    }, () => { if (mine === serial.current[slot]) setError(PICTURE_TEXT.saveFailed); }).finally(() => {
      end();
      running.current -= 1;
      if (running.current === 0) setSaving(false);
    });
  }, [deps]);

  return { avatar: checked(pictures, "avatar"), wallpaper: checked(pictures, "wallpaper"), saving, error, replace };
}
