// The player bar along the bottom of every page but home: the shown track,
// the transport, the playback timeline and the Spotify volume.
import { Pause, Play, SkipBack, SkipForward } from "lucide-react";
import { controller, useController, VolumeSlider } from "../../common/controller";
import { errorText } from "../../common/controller/checks";
import type { ControllerAction, ControllerStore } from "../../common/controller/types";
import { PlaybackTimeline } from "../../common/timeline";
import { Artwork } from "../../pages/player/parts";
import { shownTrack } from "../../pages/appearance/track";

export interface PlayerBarProps {
  store?: ControllerStore;
  /** Where a failed transport action is told (the notice line). */
  report(text: string): void;
  inert: boolean;
  /** Fading out (the full-screen player took over, or home is shown). */
  hidden: boolean;
}

export function PlayerBar({ store = controller, report, inert, hidden }: PlayerBarProps) {
  const state = useController(store);
  const live = store.mode === "live";
  const track = shownTrack(state, store.mode);
  const media = state.media;
  const off = (can: boolean | undefined) => live && can !== true;
  const send = (action: ControllerAction) => {
    store.dispatch(action).catch((e: unknown) => report(errorText(e, "Action could not complete")));
  };
  const demo = live ? "" : " demo";
  return (
    <footer className="player-bar" aria-label="Player" inert={inert || undefined} data-hidden={hidden ? "true" : "false"}>
      <div className="player-bar-track">
        <Artwork src={track.artwork} className="player-bar-art" alt="Album artwork" />
        <div className="player-bar-copy">
          <strong>{track.title}</strong>
          <span>{track.artist} · {live ? "Spotify" : "Demo track"}</span>
        </div>
      </div>
      <div className="player-bar-center">
        <div className="player-bar-keys">
          <button type="button" aria-label={`Previous${demo} track`} disabled={off(media?.canPrevious)} onClick={() => send({ type: "previous" })}>
            <SkipBack size={17} aria-hidden="true" />
          </button>
          <button type="button" className="player-bar-play" data-play-key=""
            aria-label={`${state.playing ? "Pause" : "Play"}${demo} playback`} disabled={off(media?.canPlayPause)}
            onClick={() => send({ type: "playPause" })}>
            {state.playing ? <Pause size={18} aria-hidden="true" /> : <Play size={18} aria-hidden="true" />}
          </button>
          <button type="button" aria-label={`Next${demo} track`} disabled={off(media?.canNext)} onClick={() => send({ type: "next" })}>
            <SkipForward size={17} aria-hidden="true" />
          </button>
        </div>
        <PlaybackTimeline store={store} compact />
      </div>
      <VolumeSlider store={store} className="player-bar-volume" label={live ? "Spotify volume" : "Demo Spotify volume"} />
    </footer>
  );
}
