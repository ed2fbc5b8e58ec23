// The controller client's public surface. The page's store is live inside the
// shell and the preview store in a plain browser; both have the same operations.
import { createElement } from "react";
import { getBridge, type Bridge } from "../../shell/bridge";
import { canCheckpoint as canCheckpointFor, watchCheckpoint as watchCheckpointFor } from "./checkpoint";
import { HeldUpdates, sameFields, useControllerState, useControllerValue } from "./hooks";
import { createLiveStore } from "./live";
import { notices } from "./notices";
import { createPreviewStore } from "./preview";
import { currentSearch } from "./surface";
import type { ControllerState, ControllerStore } from "./types";
import { useVolumeSlider as useVolumeSliderFor, VolumeSliderView } from "./volumeSlider";
import { work } from "./work";

export type * from "./types";
export { BINDING_KEYS, emptyFrame } from "./types";
export {
  cssUrl,
  cutText,
  defaultExtras,
  errorText,
  readFrame,
  readSnapshot,
  safeArtwork,
  validControllerSettings,
  validExtras,
  validNotice,
} from "./checks";
export { createLiveStore, LiveStore, TEXT as CONTROLLER_TEXT } from "./live";
export { createPreviewStore, PreviewStore, SAMPLE_TRACKS, syntheticFrame } from "./preview";
export { miniGeneration, openSurface, pageTarget, surfaceWindow } from "./surface";
export { readCapture, type Capture } from "./capture";
export { createVolumeSender } from "./volume";
export { createTrackedWork } from "./work";
export { createNoticeBus } from "./notices";

/** The store for a page: live when the bridge is in the shell. */
export function createStore(bridge: Bridge = getBridge(), search = currentSearch()): ControllerStore {
  return bridge.isShell() ? createLiveStore({ bridge, search, work, notices }) : createPreviewStore({ work, notices });
}

/** This page's one store. */
export const controller: ControllerStore = createStore();

// Tracked work of the page.
export const begin = () => work.begin();
export const runTracked = <T>(task: () => Promise<T> | T) => work.runTracked(task);
export const busy = () => work.busy();
export const onWorkStart = (listener: () => void) => work.onWorkStart(listener);
export { work };

// Notices of the page.
export const onNotice = notices.onNotice;
export const publish = notices.publish;
export { notices };

export const canCheckpoint = () => canCheckpointFor(controller, work);
export const watchCheckpoint = (invalidate: () => void) => watchCheckpointFor(controller, work, invalidate);

export function useController(store: ControllerStore = controller): ControllerState {
  return useControllerState(store);
}

export function useVolumeSlider(store: ControllerStore = controller) {
  return useVolumeSliderFor(store, work);
}

export function VolumeSlider(props: { className?: string; label?: string; store?: ControllerStore }) {
  return createElement(VolumeSliderView, { store: props.store ?? controller, work, className: props.className, label: props.label });
}

export { HeldUpdates, sameFields, useControllerState, useControllerValue };
