// Small pieces of the mini player: artwork with its fallback, the transport
// and the volume row.
import { Pause, Play, SkipBack, SkipForward, Volume2 } from "lucide-react";
import type { SyntheticEvent } from "react";
import { safeArtwork } from "../../common/controller/checks";
import { VolumeSlider } from "../../common/controller";
import type { ControllerAction, ControllerState, ControllerStore } from "../../common/controller/types";

export const EMPTY_ARTWORK = "/artwork/empty.svg";

/** Falls back to the empty artwork once; an image already showing it is left alone. */
export function onArtworkError(event: SyntheticEvent<HTMLImageElement>) {
  const img = event.currentTarget;
  if (img.getAttribute("src") !== EMPTY_ARTWORK) img.setAttribute("src", EMPTY_ARTWORK);
  else img.setAttribute("data-missing", "");
}

/** The frame carries the placeholder, so a picture that cannot load leaves it showing. */
export function Artwork({ src, alt = "", className }: { src: string; alt?: string; className?: string }) {
  return (
    <span className={className} data-art="">
      <img key={src} src={safeArtwork(src) || EMPTY_ARTWORK} alt={alt} draggable={false} onError={onArtworkError} />
    </span>
  );
}

export interface TransportProps {
  state: ControllerState;
  live: boolean;
  send(action: ControllerAction): void;
  small?: boolean;
}

export function Transport({ state, live, send, small = false }: TransportProps) {
  const media = state.media;
  const size = small ? 16 : 21;
  const playSize = small ? 19 : 24;
  const off = (can: boolean | undefined) => live && can !== true;
  return (
    <div className="mini-transport">
      <button type="button" className="mini-key" data-skin-key="" aria-label="Previous track"
        disabled={off(media?.canPrevious)} onClick={() => send({ type: "previous" })}>
        <SkipBack size={size} aria-hidden="true" />
      </button>
      <button type="button" className="mini-key mini-play" data-play-key=""
        aria-label={state.playing ? "Pause playback" : "Play playback"}
        disabled={off(media?.canPlayPause)} onClick={() => send({ type: "playPause" })}>
        {state.playing ? <Pause size={playSize} aria-hidden="true" /> : <Play size={playSize} aria-hidden="true" />}
      </button>
      <button type="button" className="mini-key" data-skin-key="" aria-label="Next track"
        disabled={off(media?.canNext)} onClick={() => send({ type: "next" })}>
        <SkipForward size={size} aria-hidden="true" />
      </button>
    </div>
  );
}

export function VolumeRow({ store }: { store: ControllerStore }) {
  return (
    <div className="mini-volume">
      <Volume2 size={16} aria-hidden="true" />
      <VolumeSlider store={store} label={store.mode === "live" ? "Mini Spotify volume" : "Mini demo volume"} />
    </div>
  );
}
