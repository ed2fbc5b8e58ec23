// A/B comparison: a pinned, read-only copy of the draft to compare it with.
import { useCallback, useEffect, useState } from "react";
import type { Preset } from "../../common/presets";

export type Side = "A" | "B";

export interface Comparison<T = Preset> {
  reference: T | null;
  /** What the preview shows: the reference while comparing, else the draft. */
  preview: T;
  comparing: boolean;
  pinned: boolean;
  pin(): void;
  select(side: Side): void;
  clear(): void;
}

export function useComparison<T = Preset>(draft: T, enabled = true): Comparison<T> {
  const [reference, setReference] = useState<T | null>(null);
  const [side, setSide] = useState<Side>("B");
  useEffect(() => {
    if (enabled) return;
    setReference(null);
    setSide("B");
  }, [enabled]);
  const pin = useCallback(() => {
    setReference(structuredClone(draft));
    setSide("B");
  }, [draft]);
  const select = useCallback((next: Side) => {
    if (reference) setSide(next);
  }, [reference]);
  const clear = useCallback(() => {
    setReference(null);
    setSide("B");
  }, []);
  const shownReference = enabled ? reference : null;
  const comparing = side === "A" && shownReference !== null;
  return {
    reference: shownReference, preview: comparing ? shownReference : draft, comparing, pinned: shownReference !== null,
    pin, select, clear,
  };
}
