// Playback timeline and confirmed seeking, bound to the page's store.
import { createElement } from "react";
import { controller } from "../controller";
import type { ControllerState, ControllerStore } from "../controller/types";
import { PlaybackTimelineView, SceneVolumeView, useSeek as useSeekFor } from "./Timeline";
import { confirmedSeek as confirmedSeekFor } from "./seek";

export { formatTime, mediaKey, seekable, trackKey } from "./trackKey";
export { displayPosition, SEEK_TEXT } from "./seek";
export { seekValueText, useSeekSlider, type SeekSliderOptions } from "./seekSlider";
export { PENDING_SEEK_CHANNEL, SeekTracker, trackerFor, type PendingTarget } from "./tracker";
export { PlaybackTimelineView, SceneVolumeView, SEEK_UNCONFIRMED, TimelinePositionContext, TimelineSeekContext, type SeekHook } from "./Timeline";

/** Position(state) of the page's store: the pending target when it applies. */
export { displayPosition as position } from "./seek";

export function confirmedSeek(
  track: string,
  signal: AbortSignal | undefined,
  seconds: number,
  requirePaused = false,
  store: ControllerStore = controller,
) {
  return confirmedSeekFor(store, track, signal, seconds, requirePaused);
}

export function useSeek(state: ControllerState, store: ControllerStore = controller) {
  return useSeekFor(state, store);
}

export function PlaybackTimeline(props: { compact?: boolean; showTimes?: boolean; store?: ControllerStore }) {
  return createElement(PlaybackTimelineView, { ...props, store: props.store ?? controller });
}

export function SceneVolume(props: { store?: ControllerStore; label?: string }) {
  return createElement(SceneVolumeView, { store: props.store ?? controller, label: props.label });
}
