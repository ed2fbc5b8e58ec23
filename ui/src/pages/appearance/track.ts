// The track the page shows beside its previews (live media, or the demo track).
import { SAMPLE_TRACKS, controller, sameFields, useControllerValue, type ControllerState, type ControllerStore } from "../../common/controller";
import { safeArtwork } from "../../common/media";

export interface ShownTrack { title: string; artist: string; album: string; artwork: string; unavailable: boolean }

export function shownTrack(state: ControllerState, mode: ControllerStore["mode"]): ShownTrack {
  if (mode !== "live") {
    const sample = SAMPLE_TRACKS[((state.track % 3) + 3) % 3] ?? SAMPLE_TRACKS[0];
    return { title: sample.title, artist: sample.artist, album: sample.album, artwork: sample.artwork, unavailable: false };
  }
  const media = state.media;
  const available = media?.mediaAvailable === true;
  const text = (v: unknown) => (typeof v === "string" ? v : "");
  return {
    title: text(media?.title) || (available ? "Untitled track" : "Waiting for Spotify"),
    artist: text(media?.artist) || (available ? "Artist unavailable" : "Open Spotify and start playback"),
    album: text(media?.album),
    artwork: safeArtwork(state.artwork) || "/artwork/empty.svg",
    unavailable: !available,
  };
}

/** The shown track, the same object while it stays the same: the state comes every second while playing. */
export function useShownTrack(store: ControllerStore = controller): ShownTrack {
  return useControllerValue(store, (state) => shownTrack(state, store.mode), sameFields);
}
