// The y2k drawer's cue memory: four stored points of the playing track, an
// LCD with the position and the time remaining, and the recall that seeks
// through the timeline's confirmed seek.
import { useEffect, useRef, useState } from "react";
import { useController } from "../../../common/controller";
import { errorText, finite } from "../../../common/controller/checks";
import type { ControllerStore } from "../../../common/controller/types";
import { confirmedSeek, formatTime, mediaKey, SEEK_TEXT, SEEK_UNCONFIRMED, seekable, trackKey, useSeek } from "../../../common/timeline";
import { CUE_SLOTS, CueMarks, cueStore, useCues, type CueSlots } from "./deckMemory";

export type CueMode = "recall" | "store" | "clear";

export const REPLAY_SECONDS = 10;
export const CUE_HINT = "Store a point or tap a time to recall.";
export const CUE_UNAVAILABLE = "Seeking unavailable";
export const CUE_UNCONFIRMED = `${SEEK_UNCONFIRMED} · check Spotify`;
const MODE_NAME: Record<CueMode, string> = { recall: "Recall", store: "Store", clear: "Clear" };
const NO_TIME = "--:--";

/** The word a memory button shows in a mode. */
export function slotWord(mode: CueMode, time: number | null): string {
  if (mode === "store") return time === null ? "Store" : "Replace";
  if (mode === "clear") return "Clear";
  return time === null ? "Empty" : "Recall";
}

/** The point Store keeps: the position, at most a second before the end, never negative. */
export const storedPoint = (position: number, duration: number) => Math.max(0, Math.min(position, duration - 1));

export function CueMemory({ store }: { store: ControllerStore }) {
  const state = useController(store);
  const hook = useSeek(state, store);
  const available = seekable(state);
  const identity = trackKey(state);
  const cueTrack = mediaKey(state);
  const cues: CueSlots = useCues(cueTrack);
  const [mode, setMode] = useState<CueMode>("recall");
  const [message, setMessage] = useState("");
  const [seeking, setSeeking] = useState(false);
  const running = useRef<AbortController | null>(null);

  // Another track or a change of availability starts the drawer afresh.
  useEffect(() => {
    setMode("recall");
    setMessage("");
    setSeeking(false);
    return () => {
      running.current?.abort();
      running.current = null;
    };
  }, [identity, available]);

  const duration = finite(state.media?.durationSeconds);
  const position = available ? Math.min(hook.position, duration) : 0;
  const fraction = available && duration > 0 ? position / duration : 0;
  const anyFilled = cues.some((t) => t !== null);

  const recall = (seconds: number) => {
    if (!available || seeking || !(seconds < duration)) return;
    const controller = new AbortController();
    running.current?.abort();
    running.current = controller;
    const time = formatTime(seconds);
    setSeeking(true);
    setMessage(`Seeking ${time}…`);
    confirmedSeek(identity, controller.signal, seconds, false, store).then(
      () => { if (!controller.signal.aborted) setMessage(`At ${time}`); },
      (failure: unknown) => {
        if (controller.signal.aborted) return;
        const text = errorText(failure);
        setMessage(text === SEEK_TEXT.cancelled || text === SEEK_TEXT.superseded ? "" : CUE_UNCONFIRMED);
      },
    ).finally(() => {
      if (running.current === controller) {
        running.current = null;
        setSeeking(false);
      }
    });
  };

  const press = (slot: number) => {
    const time = cues[slot];
    const name = `M${slot + 1}`;
    if (mode === "recall") {
      if (time !== null) recall(time);
      return;
    }
    if (mode === "clear" && time === null) return;
    const point = mode === "store" ? storedPoint(position, duration) : null;
    const saved = cueStore().set(cueTrack, slot, point);
    const what = point === null ? " cleared" : `${time === null ? " stored " : " replaced "}${formatTime(point)}`;
    setMessage(`${name}${what}${saved ? "" : " · session only"}`);
    setMode("recall");
  };

  const status = !available ? CUE_UNAVAILABLE
    : mode !== "recall" ? `${MODE_NAME[mode]} · choose M1–M4`
      : message || CUE_HINT;

  return (
    <div className="cue-memory" data-mode={mode}>
      <div className="cue-lcd">
        <span className="cue-now">{available ? formatTime(position) : NO_TIME}</span>
        <span className="cue-remain">REMAIN −{available ? formatTime(duration - position) : NO_TIME}</span>
        <span className="cue-rail">
          <span className="cue-fill" style={{ width: `${fraction * 100}%` }} />
          {available ? <CueMarks cues={cues} duration={duration} /> : null}
        </span>
      </div>
      <div className="cue-slots">
        {Array.from({ length: CUE_SLOTS }, (_, slot) => {
          const time = cues[slot] ?? null;
          const word = slotWord(mode, time);
          const label = `${word} memory ${slot + 1}${time === null ? "" : `, ${formatTime(time)}`}`;
          return (
            <button key={slot} type="button" className="cue-slot" aria-label={label} data-filled={time !== null || undefined}
              disabled={!available || seeking || (mode !== "store" && time === null)} onClick={() => press(slot)}>
              <small>M</small>{slot + 1}<span className="cue-word"> · {word}</span>
              <span className="cue-time">{time === null ? NO_TIME : formatTime(time)}</span>
            </button>
          );
        })}
      </div>
      <div className="cue-modes">
        {(["store", "clear"] as const).map((m) => (
          <button key={m} type="button" aria-pressed={mode === m} disabled={m === "clear" && !anyFilled}
            onClick={() => setMode(mode === m ? "recall" : m)}>{MODE_NAME[m]}</button>
        ))}
        <button type="button" aria-label="Replay last ten seconds"
          disabled={!available || seeking || mode !== "recall" || position < 1}
          onClick={() => recall(Math.max(0, position - REPLAY_SECONDS))}>↶ 10 s</button>
      </div>
      <p className="cue-status" role="status">{status}</p>
    </div>
  );
}
