// What every mechanical room receives, and the small pieces they share.
import { useEffect, useRef, useState } from "react";
import { prefersReducedMotion } from "../../../common/motion/allowed";
import { storedState, type StoredState } from "../../../common/storage";
import { useStoredValue } from "../../../common/storage/validated";
import { isBool, oneOf } from "../../../common/storage/checks";
import { LENSES, type Finish } from "../../../common/theme";
import type { RoomProps } from "../props";

export type Lens = Finish["lens"];

/** The scene's optics lens, shared by the parts of one scene. */
export interface Optics { lens: Lens; setLens(lens: Lens): void; message: string }

/** Scene use: motion, intensity and the optics of the scene. */
export interface StageOptions { motion: boolean; intensity: number; optics?: Optics }

/** A room of the theme deck, or the same hardware inside a scene (`stage`). */
export interface MechanicalProps extends RoomProps {
  stage?: StageOptions;
}

/** "Flip record sleeve", followed by the text the sleeve shows so its name holds what is seen. */
export const sleeveName = (shown: string[]): string => {
  const text = shown.filter(Boolean).join(" ");
  return text ? `Flip record sleeve: ${text}` : "Flip record sleeve";
};

export const isLens = (v: unknown): v is Lens => oneOf(v, LENSES);
export { isBool };

/** One stored state per key for the whole page, so two parts of a scene show the same value. */
const shared = new Map<string, StoredState<unknown>>();
export function useSharedSetting<T>(key: string, fallback: T, check: (v: unknown) => v is T): [T, (value: T) => void, string] {
  let state = shared.get(key) as StoredState<T> | undefined;
  if (!state) {
    state = storedState(key, fallback, check);
    shared.set(key, state as StoredState<unknown>);
  }
  return useStoredValue(state, key);
}

/** The last value of `value` before `key` changed, kept for `ms` (null otherwise or without motion). */
export function useOutgoing<T>(key: string, value: T, ms: number, enabled: boolean): T | null {
  const last = useRef({ key, value });
  const [out, setOut] = useState<T | null>(null);
  useEffect(() => {
    const before = last.current;
    last.current = { key, value };
    if (before.key === key || !enabled) return;
    setOut(before.value);
    const timer = setTimeout(() => setOut(null), ms);
    return () => clearTimeout(timer);
  }, [key]); // eslint-disable-line react-hooks/exhaustive-deps
  useEffect(() => {
    last.current = { key, value };
  });
  return out;
}

/** Whether the document allows decorative motion (the page switches and reduced motion). */
export function documentMotion(): boolean {
  const root = document.documentElement;
  if (root.getAttribute("data-fx") === "off" || root.getAttribute("data-motion") === "off") return false;
  return !prefersReducedMotion();
}
