// The decks' seek slider. A pointer drag or a key press only shows its value;
// the seek goes out on release. A held (repeating) key cancels the change, so
// nothing seeks until a fresh press and release. Escape, a blur or a cancelled
// pointer discards the value; a new media identity discards the change too.
import { useEffect, useRef, useState, type KeyboardEvent, type PointerEvent } from "react";
import { ADJUST_KEYS, formatTime } from "../../../common/timeline";

export interface DeckSeekProps {
  label: string;
  className?: string;
  duration: number;
  position: number;
  pending: boolean;
  /** Seekable now. */
  enabled: boolean;
  /** The media identity; a change discards what is in progress. */
  identity: string;
  /** The value being dragged or keyed, null when none. */
  onDraft(value: number | null): void;
  /** Seek to the value; `identity` is the one the change began on. */
  onSeek(value: number, identity: string): void;
}

export function DeckSeek({ label, className, duration, position, pending, enabled, identity, onDraft, onSeek }: DeckSeekProps) {
  const [draft, setDraftState] = useState<number | null>(null);
  const draftRef = useRef<number | null>(null);
  const mode = useRef<"none" | "pointer" | "key">("none");
  const began = useRef(identity);
  const blocked = useRef(false);

  const setDraft = (value: number | null) => {
    draftRef.current = value;
    setDraftState(value);
    onDraft(value);
  };
  const discard = () => {
    mode.current = "none";
    if (draftRef.current !== null) setDraft(null);
  };
  const begin = (kind: "pointer" | "key") => {
    mode.current = kind;
    began.current = identity;
    blocked.current = false;
  };
  const commit = (value: number | null, from: string) => {
    mode.current = "none";
    setDraft(null);
    if (value !== null && enabled) onSeek(value, from);
  };

  // A new track or a change of seekability drops the change in progress.
  useEffect(() => {
    mode.current = "none";
    blocked.current = false;
    draftRef.current = null;
    setDraftState(null);
    onDraft(null);
  }, [identity, enabled]); // eslint-disable-line react-hooks/exhaustive-deps

  const max = duration > 0 ? duration : 1;
  const shown = Math.min(max, Math.max(0, draft ?? position));
  return (
    <input
      type="range"
      className={className}
      aria-label={label}
      min={0}
      max={max}
      step={0.1}
      value={shown}
      disabled={!enabled || duration <= 0}
      aria-busy={pending}
      aria-valuetext={`${pending ? "Seeking " : ""}${formatTime(shown)} of ${formatTime(duration)}`}
      onPointerDown={(event: PointerEvent<HTMLInputElement>) => {
        if (event.button !== 0) return;
        begin("pointer");
        try {
          event.currentTarget.setPointerCapture?.(event.pointerId);
        } catch {
          // without capture the drag still ends on pointer up
        }
      }}
      onPointerUp={() => {
        if (mode.current === "pointer") commit(draftRef.current, began.current);
      }}
      onPointerCancel={() => {
        if (mode.current === "pointer") discard();
      }}
      onBlur={discard}
      onKeyDown={(event: KeyboardEvent<HTMLInputElement>) => {
        if (event.key === "Escape") {
          if (mode.current === "none" && draftRef.current === null) return;
          event.preventDefault();
          event.stopPropagation();
          discard();
          return;
        }
        if (!ADJUST_KEYS.has(event.key)) return;
        if (event.repeat) {
          blocked.current = true;
          discard();
        } else if (mode.current !== "pointer") {
          begin("key");
        }
      }}
      onKeyUp={(event: KeyboardEvent<HTMLInputElement>) => {
        if (!ADJUST_KEYS.has(event.key)) return;
        if (mode.current === "key") commit(draftRef.current, began.current);
        blocked.current = false;
      }}
      onChange={(event) => {
        const value = Number(event.currentTarget.value);
        if (!Number.isFinite(value)) return;
        if (blocked.current) return;
        if (mode.current === "none") commit(value, identity);
        else setDraft(value);
      }}
    />
  );
}
