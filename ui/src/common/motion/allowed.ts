// Motion is allowed only while the interface's motion setting is on and the
// system does not ask for reduced motion.
import { useSyncExternalStore } from "react";
import {
  currentExperience, experience, playerMotionOf, useExperience, type ExperienceSettings, type PlayerMotion,
} from "../storage/experience";

export const REDUCED_MOTION_QUERY = "(prefers-reduced-motion: reduce)";

// Painters ask on every frame; a query list answers live, so one is kept (per matchMedia, which tests replace).
let kept: { from: typeof window.matchMedia; list: MediaQueryList } | null = null;

function query(): MediaQueryList | null {
  try {
    if (typeof window === "undefined" || typeof window.matchMedia !== "function") return null;
    if (kept?.from !== window.matchMedia) kept = { from: window.matchMedia, list: window.matchMedia(REDUCED_MOTION_QUERY) };
    return kept.list;
  } catch {
    return null;
  }
}

export function prefersReducedMotion(): boolean {
  return query()?.matches ?? false;
}

/** Calls back when the system's reduced-motion preference changes. */
export function onReducedMotionChange(listener: () => void): () => void {
  const q = query();
  if (!q) return () => undefined;
  if (typeof q.addEventListener === "function") {
    q.addEventListener("change", listener);
    return () => q.removeEventListener("change", listener);
  }
  q.addListener?.(listener);
  return () => q.removeListener?.(listener);
}

export function motionAllowed(settings: ExperienceSettings = currentExperience()): boolean {
  return settings.motion.enabled === true && !prefersReducedMotion();
}

export function useReducedMotion(): boolean {
  return useSyncExternalStore(onReducedMotionChange, prefersReducedMotion, () => false);
}

export function useMotionAllowed(): boolean {
  const [settings] = useExperience();
  const reduced = useReducedMotion();
  return settings.motion.enabled && !reduced;
}

/** {settings: playerMotion or its defaults, allowed}. */
export function useMotion(): { settings: PlayerMotion; allowed: boolean } {
  const [settings] = useExperience();
  const reduced = useReducedMotion();
  return { settings: playerMotionOf(settings), allowed: settings.motion.enabled && !reduced };
}

/** Subscribes to everything that can change whether motion is allowed. */
export function onMotionChange(listener: () => void): () => void {
  const a = experience().subscribe(listener);
  const b = onReducedMotionChange(listener);
  return () => { a(); b(); };
}

/** Keeps the document's "data-motion" at "on" or "off" by the motion rule; returns the disposer. */
export function syncMotionAttribute(root: HTMLElement = document.documentElement): () => void {
  const write = () => root.setAttribute("data-motion", motionAllowed() ? "on" : "off");
  write();
  return onMotionChange(write);
}
