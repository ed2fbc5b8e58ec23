// The player bar along the bottom of every page but home: the shown track,
// the transport, the playback timeline and the Spotify volume.
import { Pause, Play, SkipBack, SkipForward } from "lucide-react";
import { useEffect, useRef } from "react";
import { useMotionAllowed } from "../../common/motion";
import { useExperience } from "../../common/storage";
import { controller, HeldUpdates, useController, VolumeSlider } from "../../common/controller";
import { errorText } from "../../common/controller/checks";
import type { ControllerAction, ControllerStore } from "../../common/controller/types";
import { PlaybackTimeline } from "../../common/timeline";
import { Artwork } from "../../pages/player/parts";
import { shownTrack } from "../../pages/appearance/track";

export interface PlayerBarProps {
  store?: ControllerStore;
  /** The page shown: in "blend" mode each change dips the bar's content. */
  page?: string;
  /** Where a failed transport action is told (the notice line). */
  report(text: string): void;
  inert: boolean;
  /** Fading out (the full-screen player took over, or home is shown). */
  hidden: boolean;
}

/** The "blend" dip: the content fades to 0.52 and back over max(320 ms, the motion duration). */
export function blendTiming(mode: string | undefined, motion: boolean, durationMs: number): KeyframeAnimationOptions | null {
  if (mode !== "blend" || !motion) return null;
  return { duration: Math.max(320, durationMs), easing: "ease-in-out" };
}

/** A faded-out bar keeps what it showed and stops following the store: its timeline would repaint every second. */
export function PlayerBar(props: PlayerBarProps) {
  return (
    <HeldUpdates.Provider value={props.hidden}>
      <Bar {...props} />
    </HeldUpdates.Provider>
  );
}

function Bar({ store = controller, report, inert, hidden, page }: PlayerBarProps) {
  const state = useController(store);
  const bar = useRef<HTMLElement>(null);
  const motion = useMotionAllowed();
  const [settings] = useExperience();
  const first = useRef(true);
  useEffect(() => {
    if (first.current) {
      first.current = false;
      return;
    }
    const timing = blendTiming(document.documentElement.dataset.playerBar, motion, settings.motion.duration);
    if (!timing) return;
    for (const child of bar.current?.children ?? []) {
      if (typeof (child as HTMLElement).animate === "function") {
        (child as HTMLElement).animate([{ opacity: 1 }, { opacity: 0.52 }, { opacity: 1 }], timing);
      }
    }
    // Only a page change dips the bar.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [page]);
  const live = store.mode === "live";
  const track = shownTrack(state, store.mode);
  const media = state.media;
  const off = (can: boolean | undefined) => live && can !== true;
  const send = (action: ControllerAction) => {
    store.dispatch(action).catch((e: unknown) => report(errorText(e, "Action could not complete")));
  };
  const demo = live ? "" : " demo";
  return (
    <footer ref={bar} className="player-bar" aria-label="Player" inert={inert || undefined} data-hidden={hidden ? "true" : "false"}>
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
