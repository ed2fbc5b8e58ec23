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
  type KeyboardEvent,
  type PointerEvent,
} from "react";
import { errorText, finite } from "../controller/checks";
import { useControllerState } from "../controller/hooks";
import type { ControllerState, ControllerStore } from "../controller/types";
import { VolumeSliderView } from "../controller/volumeSlider";
import { work as pageWork, type TrackedWork } from "../controller/work";
import { confirmedSeek, displayPosition, SEEK_TEXT } from "./seek";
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

/** Lets a scene seek its own way (for example by cueing a record) through the shared control. */
export const TimelineSeekContext = createContext<((seconds: number) => void) | null>(null);
/** Lets a scene show a position of its own (for example a reel being wound). */
export const TimelinePositionContext = createContext<number | null>(null);

/** The keys that adjust a seek slider (a keyboard change seeks on their release). */
export const ADJUST_KEYS: ReadonlySet<string> = new Set(["ArrowLeft", "ArrowRight", "ArrowUp", "ArrowDown", "Home", "End", "PageUp", "PageDown"]);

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
  const position = Math.max(0, finite(contextPosition ?? hook.position));
  const pending = hook.pending;

  const [draft, setDraftState] = useState<number | null>(null);
  // Read by the release handlers, which may run before a re-render.
  const draftRef = useRef<number | null>(null);
  const setDraft = useCallback((value: number | null) => {
    draftRef.current = value;
    setDraftState(value);
  }, []);
  const mode = useRef<"none" | "pointer" | "key">("none");
  const startKey = useRef("");
  const blocked = useRef(false);

  const cancel = useCallback(() => {
    mode.current = "none";
    blocked.current = true;
    setDraft(null);
  }, [setDraft]);

  // A new track or lost seekability drops an adjustment in progress.
  useEffect(() => {
    if (mode.current !== "none") cancel();
    else setDraft(null);
  }, [hook.source, canSeek, cancel]);

  const commit = (value: number | null, key: string) => {
    mode.current = "none";
    setDraft(null);
    if (value === null || blocked.current || !canSeek) return;
    if (key !== hook.source || key !== trackKey(store.snapshot())) return;
    if (Math.round(value) === Math.round(Math.min(position, duration))) return;
    (contextSeek ?? hook.seek)(value);
  };

  const begin = (kind: "pointer" | "key") => {
    mode.current = kind;
    startKey.current = hook.source;
  };

  const shown = draft ?? Math.min(position, duration);
  const className = ["playback-timeline", compact ? "timeline-compact" : ""].filter(Boolean).join(" ");

  return (
    <div className={className} data-seeking={pending ? "true" : undefined}>
      {showTimes ? (
        <span
          className={pending ? "timeline-time timeline-pending" : "timeline-time"}
          style={pending ? { textDecoration: "underline dotted" } : undefined}
        >
          {formatTime(shown)}
        </span>
      ) : null}
      <input
        type="range"
        aria-label="Seek playback"
        min={0}
        max={duration > 0 ? duration : 1}
        step={1}
        value={shown}
        disabled={!canSeek || duration <= 0}
        aria-busy={pending}
        aria-valuetext={`${pending ? "Seeking " : ""}${formatTime(shown)} of ${formatTime(duration)}`}
        onFocus={() => {
          blocked.current = false;
        }}
        onPointerDown={(event: PointerEvent<HTMLInputElement>) => {
          if (event.button !== 0) return;
          blocked.current = false;
          begin("pointer");
          try {
            event.currentTarget.setPointerCapture?.(event.pointerId);
          } catch {
            // without capture the drag still ends on pointer up
          }
        }}
        onPointerUp={() => {
          if (mode.current === "pointer") commit(draftRef.current, startKey.current);
        }}
        onPointerCancel={() => {
          if (mode.current === "pointer") cancel();
        }}
        onLostPointerCapture={() => {
          if (mode.current === "pointer") cancel();
        }}
        onBlur={() => {
          if (mode.current !== "none") cancel();
        }}
        onKeyDown={(event: KeyboardEvent<HTMLInputElement>) => {
          if (event.key === "Escape" && mode.current !== "none") {
            event.preventDefault();
            event.stopPropagation();
            cancel();
            return;
          }
          if (!ADJUST_KEYS.has(event.key)) return;
          if (mode.current === "none") {
            if (event.repeat) blocked.current = true;
            else begin("key");
          }
        }}
        onKeyUp={(event: KeyboardEvent<HTMLInputElement>) => {
          if (ADJUST_KEYS.has(event.key) && mode.current === "key") commit(draftRef.current, startKey.current);
        }}
        onChange={(event) => {
          const value = Number(event.currentTarget.value);
          if (!Number.isFinite(value)) return;
          if (blocked.current) {
            setDraft(null);
            return;
          }
          if (mode.current === "none") commit(value, hook.source);
          else setDraft(value);
        }}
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
