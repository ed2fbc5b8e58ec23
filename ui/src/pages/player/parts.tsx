// Pieces the home page and the full-screen player share: artwork with its
// fallback, the transport with its error and the playback strip.
import { Pause, Play, SkipBack, SkipForward } from "lucide-react";
import { useCallback, useState, type SyntheticEvent } from "react";
import { controller } from "../../common/controller";
import { errorText, safeArtwork } from "../../common/controller/checks";
import type { ControllerAction, ControllerState, ControllerStore, Media } from "../../common/controller/types";
import { PlaybackTimeline, SceneVolume } from "../../common/timeline";

export { EMPTY_ARTWORK } from "../../common/media/pictures";
import { EMPTY_ARTWORK } from "../../common/media/pictures";

/** In document order (some DOM implementations group a selector list's matches). */
export const inDocumentOrder = <T extends Node>(nodes: T[]): T[] =>
  nodes.sort((a, b) => (a.compareDocumentPosition(b) & Node.DOCUMENT_POSITION_FOLLOWING ? -1 : 1));

export function onArtworkError(event: SyntheticEvent<HTMLImageElement>) {
  const img = event.currentTarget;
  if (img.getAttribute("src") !== EMPTY_ARTWORK) img.setAttribute("src", EMPTY_ARTWORK);
  else img.setAttribute("data-missing", "");
}

export function Artwork({ src, className, alt = "" }: { src: string; className?: string; alt?: string }) {
  return (
    <span className={className} data-art="">
      <img key={src} src={safeArtwork(src) || EMPTY_ARTWORK} alt={alt} draggable={false} onError={onArtworkError} />
    </span>
  );
}

/** A store action whose failure is kept for display. */
export function useSend(store: ControllerStore) {
  const [error, setError] = useState("");
  const send = useCallback((action: ControllerAction) => {
    setError("");
    store.dispatch(action).catch((e: unknown) => setError(errorText(e, "Action could not complete")));
  }, [store]);
  return { send, error };
}

/** What the transport shows: whether it plays and what the media lets it do. A whole state fits too. */
export interface TransportState {
  playing: boolean;
  media?: Pick<Media, "canPrevious" | "canNext" | "canPlayPause">;
}

/** The transport's part of a state, for a store hook that renders only when that part changes (sameTransport). */
export function transportState(s: ControllerState): TransportState {
  const m = s.media;
  return { playing: s.playing, media: m ? { canPrevious: m.canPrevious, canNext: m.canNext, canPlayPause: m.canPlayPause } : undefined };
}

export function sameTransport(a: TransportState, b: TransportState): boolean {
  const x = a.media;
  const y = b.media;
  return a.playing === b.playing && (x === y || (!!x && !!y && x.canPrevious === y.canPrevious && x.canNext === y.canNext
    && x.canPlayPause === y.canPlayPause));
}

export interface TransportProps {
  state: TransportState;
  store?: ControllerStore;
  className?: string;
}

export type TransportPart = "previous" | "play" | "next";

/** One transport key; live, it is off when the media says it cannot act. */
export function TransportKey({ part, state, store, send }: {
  part: TransportPart; state: TransportState; store: ControllerStore; send(action: ControllerAction): void;
}) {
  const live = store.mode === "live";
  const media = state.media;
  const off = (can: boolean | undefined) => live && can !== true;
  if (part === "previous") {
    return (
      <button type="button" className="transport-key" aria-label="Previous track" disabled={off(media?.canPrevious)}
        onClick={() => send({ type: "previous" })}>
        <SkipBack size={20} aria-hidden="true" />
      </button>
    );
  }
  if (part === "next") {
    return (
      <button type="button" className="transport-key" aria-label="Next track" disabled={off(media?.canNext)}
        onClick={() => send({ type: "next" })}>
        <SkipForward size={20} aria-hidden="true" />
      </button>
    );
  }
  return (
    <button type="button" className="transport-key transport-play" data-play-key=""
      aria-label={state.playing ? "Pause playback" : "Play playback"} disabled={off(media?.canPlayPause)}
      onClick={() => send({ type: "playPause" })}>
      {state.playing ? <Pause size={24} aria-hidden="true" /> : <Play size={24} aria-hidden="true" />}
    </button>
  );
}

/** Previous, play or pause, next. */
export function Transport({ state, store = controller, className = "player-transport" }: TransportProps) {
  const { send, error } = useSend(store);
  return (
    <div className={className}>
      <div className="transport-keys">
        {(["previous", "play", "next"] as const).map((part) => <TransportKey key={part} part={part} state={state} store={store} send={send} />)}
      </div>
      {error ? <p className="transport-error" role="alert">{error}</p> : null}
    </div>
  );
}

export interface StripProps {
  state: ControllerState;
  store?: ControllerStore;
  controls: boolean;
  progress: boolean;
  volume: boolean;
  /** The timeline's length in percent of the strip. */
  timelineWidth?: number;
}

/** The transport strip of a layout: timeline, transport and volume as the layout shows them. */
export function PlaybackStrip({ state, store = controller, controls, progress, volume, timelineWidth = 100 }: StripProps) {
  return (
    <div className="playback-strip" data-playback-space="">
      {progress ? (
        timelineWidth >= 100 ? <PlaybackTimeline store={store} />
          : <div className="timeline-length" style={{ width: `${timelineWidth}%` }}><PlaybackTimeline store={store} /></div>
      ) : null}
      <div className="playback-row">
        {controls ? <Transport state={state} store={store} /> : null}
        {volume ? <SceneVolume store={store} /> : null}
      </div>
    </div>
  );
}
