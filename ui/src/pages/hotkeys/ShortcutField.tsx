// One global shortcut: a record button with its key cap, a clear button and a
// status line. Live, the service captures the chord; in a preview the page
// listens for the next key press itself.
import { useEffect, useRef, useState } from "react";
import { Circle, Keyboard, X } from "lucide-react";
import { controller, errorText } from "../../common/controller";
import type { ControllerState, ControllerStore } from "../../common/controller/types";
import { chordFromKey, isModifierKey } from "./chord";
import { editsFor } from "./edits";

export const FIELD_TEXT = {
  pressing: "Press a shortcut…",
  unassigned: "Unassigned",
  global: "Global capture active · Esc cancels",
  listening: "Listening in this window · Esc cancels",
  finished: "Capture finished.",
  cancelled: "Cancelled.",
  noChord: "Use Ctrl, Alt or Windows with a letter, number, arrow or function key.",
  saved: "Shortcut saved.",
  unsaved: "Unable to save shortcut.",
  focusLeft: "Capture cancelled when focus left the preview.",
  cleared: "Shortcut cleared.",
} as const;

export interface ShortcutFieldProps {
  label: string;
  chord: string;
  /** The service's capture slot of this shortcut. */
  slot: number;
  /** The label of the page's recording field, empty when none records. */
  recording: string;
  setRecording(label: string): void;
  onChange(chord: string): Promise<unknown>;
  state: ControllerState;
  store?: ControllerStore;
}

const capturing = (s: ControllerState) => (typeof s.hotkeyStatus?.capturingIndex === "number" ? s.hotkeyStatus.capturingIndex : -1);

function pageAttentive(): boolean {
  return !document.hidden && (typeof document.hasFocus !== "function" || document.hasFocus());
}

export function ShortcutField({ label, chord, slot, recording, setRecording, onChange, state, store = controller }: ShortcutFieldProps) {
  const live = store.mode === "live";
  const connected = !live || state.connection === "ready";
  const mine = recording !== "" && recording === label;
  const [status, setStatus] = useState("");
  const [hint, setHint] = useState("");
  const alive = useRef(true);
  const session = useRef<string | undefined>(undefined);
  const latest = useRef({ recording, setRecording, onChange });
  latest.current = { recording, setRecording, onChange };

  useEffect(() => {
    alive.current = true;
    return () => void (alive.current = false);
  }, []);

  const stop = (text: string) => {
    if (latest.current.recording === label) latest.current.setRecording("");
    setHint("");
    setStatus(text);
  };

  // Live: recording lasts while the service captures for this slot.
  useEffect(() => {
    if (!live || !mine) return;
    if (state.connection !== "ready" || state._sessionId !== session.current || capturing(state) !== slot) {
      const message = typeof state.hotkeyStatus?.message === "string" ? state.hotkeyStatus.message : "";
      stop(message || FIELD_TEXT.finished);
    }
  });

  // Preview: the next key press, taken before anything else sees it.
  useEffect(() => {
    if (live || !mine) return undefined;
    const onKey = (e: KeyboardEvent) => {
      e.preventDefault();
      e.stopImmediatePropagation();
      if (e.repeat) return;
      if (e.key === "Escape") {
        stop(FIELD_TEXT.cancelled);
        return;
      }
      if (isModifierKey(e.key)) return;
      const next = chordFromKey(e);
      if (!next) {
        setHint(FIELD_TEXT.noChord);
        return;
      }
      stop("");
      latest.current.onChange(next).then(
        () => alive.current && setStatus(FIELD_TEXT.saved),
        (error) => alive.current && setStatus(errorText(error, FIELD_TEXT.unsaved)),
      );
    };
    const onBlur = () => stop(FIELD_TEXT.focusLeft);
    window.addEventListener("keydown", onKey, true);
    window.addEventListener("blur", onBlur);
    return () => {
      window.removeEventListener("keydown", onKey, true);
      window.removeEventListener("blur", onBlur);
    };
  }, [live, mine]);

  const record = async () => {
    setHint("");
    if (mine) {
      stop("");
      if (live) store.dispatch({ type: "captureCancel" }).catch((e) => alive.current && setStatus(errorText(e)));
      return;
    }
    if (!live) {
      setStatus("");
      setRecording(label);
      return;
    }
    const rendered = state;
    setStatus("");
    try {
      await editsFor(store).afterHotkeyEdits(rendered, () => ({ type: "captureStart", index: slot }));
    } catch (e) {
      if (alive.current) setStatus(errorText(e));
      return;
    }
    if (!alive.current || !pageAttentive()) {
      if (capturing(store.snapshot()) === slot) store.dispatch({ type: "captureCancel" }).catch(() => undefined);
      return;
    }
    session.current = rendered._sessionId;
    latest.current.setRecording(label);
  };

  const clear = () => {
    setStatus("");
    onChange("").then(
      () => alive.current && setStatus(FIELD_TEXT.cleared),
      (e) => alive.current && setStatus(errorText(e)),
    );
  };

  // The name carries the shown chord so a voice user can say what they see.
  const face = mine ? FIELD_TEXT.pressing : chord || FIELD_TEXT.unassigned;
  const shown = mine ? hint || (live ? FIELD_TEXT.global : FIELD_TEXT.listening) : status;
  return (
    <div className="shortcut-field" data-hotkey-listening={mine ? "true" : undefined}>
      <span className="shortcut-label">{label}</span>
      <div className="shortcut-controls">
        <button type="button" className="shortcut-record" aria-label={`Record ${label}: ${face}`} aria-pressed={mine}
          disabled={!mine && !connected} onClick={() => void record()}>
          {mine ? <Circle size={12} aria-hidden="true" className="recording-dot" /> : <Keyboard size={14} aria-hidden="true" />}
          <kbd data-empty={!mine && !chord ? "" : undefined}>{face}</kbd>
        </button>
        <button type="button" className="shortcut-clear" aria-label={`Clear ${label}`} title={`Clear ${label}`}
          disabled={!connected || chord === "" || mine} onClick={clear}>
          <X size={14} aria-hidden="true" />
        </button>
      </div>
      <small className="shortcut-status" role="status">{shown}</small>
    </div>
  );
}
