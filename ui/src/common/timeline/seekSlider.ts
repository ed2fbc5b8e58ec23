// The seek slider's adjustment, shared by the timeline and the decks. A pointer
// drag or a key press only shows its value; the release commits it. Escape, a
// blur, a cancelled or lost pointer, or a new track or seekability cancels it,
// and a cancelled adjustment blocks the next change until the slider is
// focused or pressed again (a drag carried on after Escape must not seek).
import { useEffect, useRef, useState, type ChangeEvent, type KeyboardEvent, type PointerEvent } from "react";
import { ADJUST_KEYS } from "../../shell/formAids";
import { formatTime } from "./trackKey";

export interface SeekSliderOptions {
  /** The track the slider seeks in; a change cancels the adjustment. */
  identity: string;
  /** Seekable now; a change cancels the adjustment, and nothing commits without it. */
  enabled: boolean;
  /**
   * A held (repeating) key: "commit" keeps adjusting and commits once on release;
   * "cancel" drops the change, and nothing commits until a fresh press and release.
   */
  heldKey?: "commit" | "cancel";
  /** The value being dragged or keyed, null when none. */
  onDraft?(value: number | null): void;
  /** Seek to the value; `identity` is the one the adjustment began on. */
  onCommit(value: number, identity: string): void;
}

export interface SeekSliderHandlers {
  onFocus(): void;
  onPointerDown(event: PointerEvent<HTMLInputElement>): void;
  onPointerUp(): void;
  onPointerCancel(): void;
  onLostPointerCapture(): void;
  onBlur(): void;
  onKeyDown(event: KeyboardEvent<HTMLInputElement>): void;
  onKeyUp(event: KeyboardEvent<HTMLInputElement>): void;
  onChange(event: ChangeEvent<HTMLInputElement>): void;
}

export function useSeekSlider({ identity, enabled, heldKey = "commit", onDraft, onCommit }: SeekSliderOptions): {
  draft: number | null;
  handlers: SeekSliderHandlers;
} {
  const [draft, setDraftState] = useState<number | null>(null);
  // Read by the release handlers, which may run before a re-render.
  const draftRef = useRef<number | null>(null);
  const mode = useRef<"none" | "pointer" | "key">("none");
  const began = useRef(identity);
  const blocked = useRef(false);

  const setDraft = (value: number | null) => {
    draftRef.current = value;
    setDraftState(value);
    onDraft?.(value);
  };
  const cancel = () => {
    mode.current = "none";
    blocked.current = true;
    setDraft(null);
  };
  const begin = (kind: "pointer" | "key") => {
    mode.current = kind;
    began.current = identity;
  };
  const commit = (value: number | null, from: string) => {
    mode.current = "none";
    setDraft(null);
    if (value === null || blocked.current || !enabled || from !== identity) return;
    onCommit(value, from);
  };

  // A new track or a change of seekability drops an adjustment in progress.
  useEffect(() => {
    if (mode.current !== "none") cancel();
    else setDraft(null);
  }, [identity, enabled]); // eslint-disable-line react-hooks/exhaustive-deps

  const handlers: SeekSliderHandlers = {
    onFocus() {
      blocked.current = false;
    },
    onPointerDown(event) {
      if (event.button !== 0) return;
      blocked.current = false;
      begin("pointer");
      try {
        event.currentTarget.setPointerCapture?.(event.pointerId);
      } catch {
        // without capture the drag still ends on pointer up
      }
    },
    onPointerUp() {
      if (mode.current === "pointer") commit(draftRef.current, began.current);
    },
    onPointerCancel() {
      if (mode.current === "pointer") cancel();
    },
    onLostPointerCapture() {
      if (mode.current === "pointer") cancel();
    },
    onBlur() {
      if (mode.current !== "none") cancel();
    },
    onKeyDown(event) {
      if (event.key === "Escape" && mode.current !== "none") {
        event.preventDefault();
        event.stopPropagation();
        cancel();
        return;
      }
      if (!ADJUST_KEYS.has(event.key)) return;
      if (heldKey === "cancel") {
        if (event.repeat) cancel();
        else if (mode.current !== "pointer") {
          blocked.current = false;
          begin("key");
        }
      } else if (mode.current === "none") {
        if (event.repeat) blocked.current = true;
        else begin("key");
      }
    },
    onKeyUp(event) {
      if (!ADJUST_KEYS.has(event.key)) return;
      if (mode.current === "key") commit(draftRef.current, began.current);
      if (heldKey === "cancel") blocked.current = false;
    },
    onChange(event) {
      const value = Number(event.currentTarget.value);
      if (!Number.isFinite(value)) return;
      if (blocked.current) {
        setDraft(null);
        return;
      }
      if (mode.current === "none") commit(value, identity);
      else setDraft(value);
    },
  };
  return { draft, handlers };
}

/** The slider's value text: "Seeking " while pending, the time, " of " and the duration. */
export function seekValueText(shown: number, duration: number, pending: boolean): string {
  return `${pending ? "Seeking " : ""}${formatTime(shown)} of ${formatTime(duration)}`;
}
