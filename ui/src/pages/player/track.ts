// The track the main window shows: live from the media, in a preview the
// sample track of the preview store.
import type { ControllerState, ControllerStore } from "../../common/controller/types";
import { displayTrack } from "../../common/media/surface";
import { EMPTY_ARTWORK } from "./parts";
import type { ShownTrack } from "./Scene";

export function shownTrack(state: ControllerState, mode: ControllerStore["mode"]): ShownTrack {
  if (mode === "simulation") return { ...displayTrack(state, mode), unavailable: false };
  const media = state.media;
  const available = media?.mediaAvailable === true;
  const text = (v: unknown) => (typeof v === "string" && v.trim() ? v : "");
  return {
    title: text(media?.title) || (available ? "Untitled track" : "Waiting for Spotify"),
    artist: text(media?.artist) || (available ? "Artist unavailable" : "Open Spotify and start playback"),
    album: text(media?.album),
    artwork: state.artwork || EMPTY_ARTWORK,
    unavailable: !available,
  };
}
