// The Spotify volume slider. One draft value is shared by every slider of the
// page, so two sliders never fight while one is dragged.
import { memo, useCallback, useEffect, useId, useRef, useState, useSyncExternalStore } from "react";
import { ADJUST_KEYS } from "../../shell/formAids";
import type { ControllerStore } from "./types";
import { useControllerValue } from "./hooks";
import { createVolumeSender, type VolumeSender } from "./volume";
import type { TrackedWork } from "./work";

export const SETTLE_MS = 2000;

type Draft = { value: number; owner: string } | null;

let draft: Draft = null;
const draftListeners = new Set<() => void>();

function setDraft(next: Draft): void {
  if (draft === next) return;
  draft = next;
  for (const listener of [...draftListeners]) listener();
}

function subscribeDraft(listener: () => void): () => void {
  draftListeners.add(listener);
  return () => void draftListeners.delete(listener);
}

/** Tests only. */
export function resetVolumeDraft(): void {
  setDraft(null);
}

export interface VolumeSliderBind {
  type: "range";
  min: number;
  max: number;
  step: number;
  value: number;
  disabled: boolean;
  onChange(event: { currentTarget: { value: string } }): void;
  onPointerDown(event: { button: number; pointerId: number; currentTarget: Element }): void;
  onPointerUp(): void;
  onLostPointerCapture(): void;
  onPointerCancel(): void;
  onBlur(): void;
  onKeyDown(event: { key: string }): void;
  onKeyUp(event: { key: string }): void;
}

export interface VolumeSliderModel {
  value: number | null;
  disabled: boolean;
  error: string;
  change(value: number): void;
  bind: VolumeSliderBind;
}

export function useVolumeSlider(store: ControllerStore, work: TrackedWork): VolumeSliderModel {
  // The slider's own values: the whole state comes every second while playing.
  const volume = useControllerValue(store, (s) => s.volume);
  const available = useControllerValue(store, (s) => s.available);
  const connection = useControllerValue(store, (s) => s.connection);
  const shared = useSyncExternalStore(subscribeDraft, () => draft, () => draft);
  const id = useId();
  const [error, setError] = useState("");
  const disabled = store.mode === "live" && (!available || connection !== "ready");

  const sender = useRef<VolumeSender | null>(null);
  const held = useRef(false);
  const changed = useRef(false);
  const last = useRef<number | null>(null);
  const settling = useRef(false);
  const settleTimer = useRef<ReturnType<typeof setTimeout> | null>(null);

  const dropOwn = useCallback(() => {
    settling.current = false;
    if (settleTimer.current) clearTimeout(settleTimer.current);
    settleTimer.current = null;
    if (draft?.owner === id) setDraft(null);
  }, [id]);

  useEffect(() => {
    if (disabled) {
      setDraft(null);
      return;
    }
    const s = createVolumeSender(
      (action) => store.dispatch(action),
      work,
      (text) => {
        setError(text);
        dropOwn();
      },
    );
    sender.current = s;
    return () => {
      s.dispose();
      sender.current = null;
    };
  }, [disabled, store, work, dropOwn]);

  useEffect(() => () => dropOwn(), [dropOwn]);

  // While settling, the service's confirmation ends the draft early.
  useEffect(() => {
    if (settling.current && shared?.owner === id && volume === shared.value) dropOwn();
  }, [volume, shared, id, dropOwn]);

  const release = useCallback(() => {
    held.current = false;
    if (!changed.current || last.current === null) return;
    changed.current = false;
    sender.current?.push(last.current, true);
    settling.current = true;
    if (volume === last.current) {
      dropOwn();
      return;
    }
    if (settleTimer.current) clearTimeout(settleTimer.current);
    settleTimer.current = setTimeout(dropOwn, SETTLE_MS);
  }, [dropOwn, volume]);

  const change = useCallback(
    (value: number) => {
      if (disabled || !Number.isFinite(value)) return;
      const v = Math.min(100, Math.max(0, Math.round(value)));
      settling.current = false;
      if (settleTimer.current) clearTimeout(settleTimer.current);
      settleTimer.current = null;
      setDraft({ value: v, owner: id });
      setError("");
      last.current = v;
      changed.current = true;
      sender.current?.push(v, false);
      if (!held.current) release();
    },
    [disabled, id, release],
  );

  const value = shared?.value ?? volume ?? null;
  const bind: VolumeSliderBind = {
    type: "range",
    min: 0,
    max: 100,
    step: 1,
    value: value ?? 0,
    disabled,
    onChange: (event) => change(Number(event.currentTarget.value)),
    onPointerDown: (event) => {
      if (event.button !== 0) return;
      try {
        (event.currentTarget as Element & { setPointerCapture?(id: number): void }).setPointerCapture?.(event.pointerId);
      } catch {
        // capture is a nicety; holding works without it
      }
      held.current = true;
    },
    onPointerUp: release,
    onLostPointerCapture: release,
    onPointerCancel: release,
    onBlur: release,
    onKeyDown: (event) => {
      if (ADJUST_KEYS.has(event.key)) held.current = true;
    },
    onKeyUp: (event) => {
      if (ADJUST_KEYS.has(event.key)) release();
    },
  };
  return { value, disabled, error, change, bind };
}

export interface VolumeSliderProps {
  store: ControllerStore;
  work: TrackedWork;
  className?: string;
  label?: string;
}

// Renders only for its own values, not with its page at each state (every second while playing): each update of a
// range input writes its name and type again.
export const VolumeSliderView = memo(function VolumeSliderView({ store, work, className = "volume-slider", label = "Spotify volume" }: VolumeSliderProps) {
  const { value, error, bind } = useVolumeSlider(store, work);
  return (
    <label className={className}>
      <input {...bind} aria-label={label} />
      <output>{value === null ? "—" : `${value}%`}</output>
      {error ? <small role="alert">{error}</small> : null}
    </label>
  );
});
