// The seek hook and the timeline control that every player uses.
import { Volume2 } from "lucide-react";
import {
  createContext,
  useCallback,
  useContext,
  useEffect,
  useRef,
  useState,
  useSyncExternalStore,
} from "react";
import { flushSync } from "react-dom";
import { errorText, finite } from "../controller/checks";
import { useControllerState } from "../controller/hooks";
import type { ControllerState, ControllerStore } from "../controller/types";
import { VolumeSliderView } from "../controller/volumeSlider";
import { work as pageWork, type TrackedWork } from "../controller/work";
import { meterRunning, outsideMeterFrames } from "../meters/between";
import { useHeldBox } from "../render/heldBox";
import { MovingRange } from "../render/movingRange";
import { confirmedSeek, displayPosition, SEEK_TEXT } from "./seek";
import { seekValueText, useSeekSlider } from "./seekSlider";
import { trackerFor } from "./tracker";
import { formatTime, seekable, trackKey } from "./trackKey";

export const SEEK_UNCONFIRMED = "Seek unconfirmed";
export const PREVIEW_DURATION = 482;

export interface SeekHook {
  position: number;
  pending: boolean;
  source: string;
  seek(seconds: number): Promise<void>;
  error: string;
  clearError(): void;
}

export function useSeek(state: ControllerState, store: ControllerStore, work: TrackedWork = pageWork): SeekHook {
  const tracker = trackerFor(store);
  useSyncExternalStore(
    (listener) => tracker.subscribe(listener),
    () => tracker.current(),
    () => tracker.current(),
  );
  const source = trackKey(state);
  const canSeek = seekable(state);
  const [error, setError] = useState("");
  const epoch = useRef<AbortController>(new AbortController());
  const serial = useRef(0);

  // A new track or a change of seekability ends what was running for the old one.
  useEffect(() => {
    const controller = new AbortController();
    epoch.current = controller;
    setError("");
    return () => controller.abort();
  }, [source, canSeek]);

  const seek = useCallback(
    async (seconds: number) => {
      const current = store.snapshot();
      if (!seekable(current) || trackKey(current) !== source) return;
      const signal = epoch.current.signal;
      const id = ++serial.current;
      setError("");
      try {
        await confirmedSeek(store, source, signal, seconds, false, { tracker, work });
      } catch (failure) {
        const text = errorText(failure);
        if (signal.aborted || text === SEEK_TEXT.cancelled || text === SEEK_TEXT.superseded) return;
        if (id === serial.current) setError(SEEK_UNCONFIRMED);
      }
    },
    [store, source, tracker, work],
  );

  const { position, pending } = displayPosition(state, tracker);
  return { position, pending, source, seek, error, clearError: useCallback(() => setError(""), []) };
}

/**
 * The played position as the row shows it. The page shows a new state in a display frame in which no theme meter
 * paints; while one runs, the row takes the next such frame after that one, as WebKit repaints one box around all
 * that changed in a frame: a room's read-outs and the row below them made one box of most of the room.
 */
function useRowPosition(position: number): number {
  const [shown, setShown] = useState(position);
  const apart = shown !== position && meterRunning();
  useEffect(() => {
    if (shown === position) return;
    if (!meterRunning()) {
      setShown(position);
      return;
    }
    let cancel: (() => void) | null = null;
    // From the next display frame on: this one may still be the free frame that showed the rest of the page.
    const frame = requestAnimationFrame(() => {
      // Rendered in that frame, not in a task after it.
      cancel = outsideMeterFrames(() => flushSync(() => setShown(position)));
    });
    return () => {
      cancelAnimationFrame(frame);
      cancel?.();
    };
  }, [position, shown]);
  return apart ? shown : position;
}

/** Lets a scene seek its own way (for example by cueing a record) through the shared control. */
export const TimelineSeekContext = createContext<((seconds: number) => void) | null>(null);
/** Lets a scene show a position of its own (for example a reel being wound). */
export const TimelinePositionContext = createContext<number | null>(null);

export interface PlaybackTimelineProps {
  store: ControllerStore;
  work?: TrackedWork;
  compact?: boolean;
  showTimes?: boolean;
}

export function PlaybackTimelineView({ store, work = pageWork, compact = false, showTimes = true }: PlaybackTimelineProps) {
  const state = useControllerState(store);
  const hook = useSeek(state, store, work);
  const contextSeek = useContext(TimelineSeekContext);
  const contextPosition = useContext(TimelinePositionContext);

  const mediaDuration = finite(state.media?.durationSeconds);
  const duration = mediaDuration > 0 ? mediaDuration : store.mode === "simulation" ? PREVIEW_DURATION : 0;
  const canSeek = seekable(state);
  const pending = hook.pending;
  const played = useRowPosition(hook.position);
  // A pending seek shows at once; the played position in a display frame of the row's own.
  const position = Math.max(0, finite(contextPosition ?? (pending ? hook.position : played)));

  const { draft, handlers } = useSeekSlider({
    identity: hook.source,
    enabled: canSeek,
    onCommit(value, key) {
      if (key !== trackKey(store.snapshot())) return;
      if (Math.round(value) === Math.round(Math.min(Math.max(0, finite(contextPosition ?? hook.position)), duration))) return;
      (contextSeek ?? hook.seek)(value);
    },
  });

  const shown = draft ?? Math.min(position, duration);
  const className = ["playback-timeline", compact ? "timeline-compact" : ""].filter(Boolean).join(" ");
  // The row is held at its size, so the time and the thumb moving each second lay out and repaint only the row.
  const row = useRef<HTMLDivElement>(null);
  useHeldBox(row, `${className} ${showTimes} ${hook.error !== ""}`);

  return (
    <div ref={row} className={className} data-seeking={pending ? "true" : undefined}>
      {showTimes ? (
        <span
          className={pending ? "timeline-time timeline-pending" : "timeline-time"}
          style={pending ? { textDecoration: "underline dotted" } : undefined}
        >
          {formatTime(shown)}
        </span>
      ) : null}
      <MovingRange
        aria-label="Seek playback"
        min={0}
        max={duration > 0 ? duration : 1}
        step={1}
        value={shown}
        disabled={!canSeek || duration <= 0}
        aria-busy={pending}
        valueText={seekValueText(shown, duration, pending)}
        {...handlers}
      />
      {showTimes ? <span className="timeline-time">{formatTime(duration)}</span> : null}
      {hook.error ? (
        <p className="timeline-error" role="alert">
          {hook.error}
        </p>
      ) : null}
    </div>
  );
}

/** The players' volume row. */
export function SceneVolumeView({ store, work = pageWork, label = "Player Spotify volume" }: {
  store: ControllerStore; work?: TrackedWork; label?: string;
}) {
  return (
    <div className="scene-volume">
      <Volume2 aria-hidden="true" size={16} />
      <VolumeSliderView store={store} work={work} label={label} />
    </div>
  );
}
