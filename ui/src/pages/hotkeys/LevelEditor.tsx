// A labelled range whose value is held while the user drags or keys, and
// committed once when they let go.
import { useEffect, useId, useRef, useState } from "react";
import { ADJUST_KEYS } from "../../shell/formAids";

export interface LevelEditorProps {
  label: string;
  value: number;
  min?: number;
  max?: number;
  unit?: string;
  disabled?: boolean;
  /** The held value stays on screen until a returned promise settles. */
  onCommit(value: number): void | Promise<unknown>;
  className?: string;
}

export function LevelEditor({ label, value, min = 0, max = 100, unit = "%", disabled = false, onCommit, className }: LevelEditorProps) {
  const id = useId();
  const [held, setHeldState] = useState<number | null>(null);
  const heldRef = useRef<number | null>(null);
  const dragging = useRef(false);
  const [draggingShown, setDraggingShown] = useState(false);
  const commit = useRef(onCommit);
  commit.current = onCommit;
  const alive = useRef(true);
  const generation = useRef(0);

  const setHeld = (next: number | null) => {
    heldRef.current = next;
    setHeldState(next);
  };
  const setDragging = (on: boolean) => {
    dragging.current = on;
    setDraggingShown(on);
  };

  useEffect(() => () => void (alive.current = false), []);
  useEffect(() => {
    if (!disabled) return;
    generation.current += 1;
    setDragging(false);
    setHeld(null);
  }, [disabled]);

  const release = () => {
    setDragging(false);
    const next = heldRef.current;
    if (next === null) return;
    const mine = ++generation.current;
    heldRef.current = null;
    const drop = () => {
      if (alive.current && mine === generation.current) setHeldState(null);
    };
    if (next === value) {
      drop();
      return;
    }
    let result: void | Promise<unknown>;
    try {
      result = commit.current(next);
    } catch {
      drop();
      return;
    }
    if (result && typeof (result as Promise<unknown>).then === "function") (result as Promise<unknown>).then(drop, drop);
    else drop();
  };

  const shown = held ?? value;
  return (
    <div className={`level-editor${className ? ` ${className}` : ""}`} data-dragging={draggingShown ? "true" : undefined}>
      <label htmlFor={id}>{label}</label>
      <input
        id={id}
        type="range"
        min={min}
        max={max}
        step={1}
        value={shown}
        disabled={disabled}
        onChange={(e) => {
          if (disabled) return;
          const v = Number(e.currentTarget.value);
          if (!Number.isFinite(v)) return;
          generation.current += 1;
          setHeld(Math.min(max, Math.max(min, Math.round(v))));
        }}
        onPointerDown={(e) => {
          if (e.button !== 0) return;
          try {
            e.currentTarget.setPointerCapture?.(e.pointerId);
          } catch {
            // capture is a nicety; release still arrives as pointer up
          }
          setDragging(true);
        }}
        onPointerUp={release}
        onPointerCancel={release}
        onLostPointerCapture={() => {
          if (dragging.current) release();
        }}
        onBlur={release}
        onKeyDown={(e) => {
          if (e.key !== "Escape" || heldRef.current === null) return;
          generation.current += 1;
          setDragging(false);
          setHeld(null);
        }}
        onKeyUp={(e) => {
          if (ADJUST_KEYS.has(e.key)) release();
        }}
      />
      <output htmlFor={id}>{shown}{unit}</output>
    </div>
  );
}
