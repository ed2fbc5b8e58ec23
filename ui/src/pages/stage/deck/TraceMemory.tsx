// The signal trace shared by the cyberpunk relay and the sidebar: one live
// trace of 36 bins, an optional latched copy, and every registered path
// redrawn when the live trace changes.
import { useEffect, useRef, useSyncExternalStore, type ReactNode } from "react";

export const TRACE_BINS = 36;

export interface Trace { bins: readonly number[] }

let live: Trace | null = null;
let latched: Trace | null = null;
const paths = new Set<SVGPathElement>();
const listeners = new Set<() => void>();

const clamp01 = (v: number) => (Number.isFinite(v) ? Math.min(1, Math.max(0, v)) : 0);

// Every stroke a path can have (bin i, u 3..23), so a frame joins kept texts instead of formatting numbers.
const STROKES = Array.from({ length: TRACE_BINS }, (_, i) => Array.from({ length: 21 }, (_, k) => `M${5 + 5 * i} ${22 - k}V${28 + k}`));

/** The path of a trace: for bin i a vertical stroke at x = 5 + 5i from 25 − u to 25 + u, u = round(3 + 20 × bin). */
export function tracePath(trace: Trace | null): string {
  if (!trace) return "";
  let d = "";
  for (let i = 0; i < TRACE_BINS; i += 1) d += STROKES[i][Math.round(3 + 20 * clamp01(trace.bins[i] ?? 0)) - 3];
  return d;
}

// The d each path was last given: an unchanged trace (a quiet room) sets nothing for the page to parse again.
let drawn: string | null = null;

function redraw() {
  if (paths.size > 0) {
    const d = tracePath(live);
    if (d !== drawn) for (const p of paths) p.setAttribute("d", d);
    drawn = d;
  }
  // Walked as it is (each frame while playing): a listener that leaves meanwhile is skipped, as a Set allows.
  for (const l of listeners) l();
}

/** Shows a trace as the live one and redraws every registered path. */
export function displayTrace(trace: Trace): void {
  live = trace;
  redraw();
}

/** Clears the live trace when it is the one shown. */
export function disconnectTrace(trace: Trace): void {
  if (live !== trace) return;
  live = null;
  redraw();
}

/** Toggles between a frozen copy of the live trace and none. */
export function latch(): void {
  latched = latched || !live ? null : { bins: Array.from({ length: TRACE_BINS }, (_, i) => clamp01(live!.bins[i] ?? 0)) };
  for (const l of [...listeners]) l();
}

export const liveTrace = () => live;
export const latchedTrace = () => latched;

function subscribe(listener: () => void) {
  listeners.add(listener);
  return () => void listeners.delete(listener);
}

/** The latched copy, or null. */
export const useMemory = (): Trace | null => useSyncExternalStore(subscribe, latchedTrace, latchedTrace);

/** The live trace, or null. */
export const useLiveTrace = (): Trace | null => useSyncExternalStore(subscribe, liveTrace, liveTrace);

/** Registers a path drawn with the live trace; returns the disposer. */
export function registerPath(path: SVGPathElement): () => void {
  paths.add(path);
  path.setAttribute("d", tracePath(live));
  return () => void paths.delete(path);
}

/** The 185 × 50 strip of the live trace, shown while one exists (the cyberpunk sidebar). */
export function TraceStrip({ className }: { className?: string }) {
  const shown = useLiveTrace();
  const path = useRef<SVGPathElement>(null);
  useEffect(() => (path.current ? registerPath(path.current) : undefined), [shown !== null]); // eslint-disable-line react-hooks/exhaustive-deps
  if (!shown) return null;
  return (
    <svg className={className} viewBox="0 0 185 50" width="185" height="50" aria-hidden="true">
      <path ref={path} fill="none" stroke="currentColor" strokeWidth="2.2" strokeLinecap="round" />
    </svg>
  );
}

/** The live trace's 185 × 50 strip inside a drawing of its own, or the fallback while there is none. */
export function TraceGroup({ x, y, className, fallback = null }: { x: number; y: number; className?: string; fallback?: ReactNode }) {
  const shown = useLiveTrace();
  const path = useRef<SVGPathElement>(null);
  useEffect(() => (path.current ? registerPath(path.current) : undefined), [shown !== null]); // eslint-disable-line react-hooks/exhaustive-deps
  if (!shown) return <>{fallback}</>;
  return <g transform={`translate(${x} ${y})`}><path ref={path} className={className} fill="none" /></g>;
}

/** Forgets every trace (tests). */
export function resetTraces(): void {
  live = null;
  latched = null;
  paths.clear();
}
