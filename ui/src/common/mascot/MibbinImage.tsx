// The mascot picture component and its operations, used by the tray panel,
// the workspace sidebar and the settings pages.
import { useSyncExternalStore } from "react";
import { DEFAULT_PICTURE, createPictureStore, preparePicture, type PictureState, type PictureStore } from "./picture";

export { DEFAULT_PICTURE, preparePicture, type PictureState, type PreparedPicture } from "./picture";

let shared: PictureStore | null = null;

/** The page's one picture store. */
export function pictureStore(): PictureStore {
  shared ??= createPictureStore();
  return shared;
}

/** Tests only: replaces the page's store (null makes a fresh one on next use). */
export function setPictureStore(store: PictureStore | null): void {
  shared = store;
}

export function useMibbinPicture(store: PictureStore = pictureStore()): PictureState {
  return useSyncExternalStore(store.subscribe, store.state, store.state);
}

/** Stores a replacement picture, or removes it with null; a display text, empty on success. */
export function saveMibbinPicture(source: string | null): Promise<string> {
  return pictureStore().save(source);
}

export { preparePicture as prepareMibbinPicture };

export function MibbinImage({ className, store }: { className?: string; store?: PictureStore }) {
  const own = store ?? pictureStore();
  const state = useMibbinPicture(own);
  const source = state.source;
  return (
    <img
      className={className}
      src={source ?? DEFAULT_PICTURE}
      alt=""
      draggable={false}
      onError={source ? () => own.broken(source) : undefined}
    />
  );
}
