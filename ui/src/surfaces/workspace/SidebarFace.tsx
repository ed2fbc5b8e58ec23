// The sidebar expression: the chosen kaomoji, or, with shuffle, a new face
// every few seconds (never while the window is hidden or motion is off).
import { useEffect, useLayoutEffect, useMemo, useRef, useState, useSyncExternalStore } from "react";
import { flushSync } from "react-dom";
import { betweenMeterFrames, playBetweenMeterFrames } from "../../common/meters/between";
import { useMotionAllowed } from "../../common/motion";
import { EXPRESSIONS, expressionBag, expressionState } from "../../pages/workspace/expressions";

export function SidebarFace({ paused = false }: { paused?: boolean }) {
  const state = expressionState();
  const record = useSyncExternalStore(state.subscribe, state.value, state.value);
  const motion = useMotionAllowed();
  const [face, setFace] = useState(record.expression);
  const bag = useMemo(() => expressionBag(EXPRESSIONS.length), []);
  const text = useRef<HTMLSpanElement>(null);

  // A new starting face (or shuffle switched off) shows at once.
  useEffect(() => setFace(record.expression), [record.expression, record.shuffle]);

  // A new face and each step of its arrival show in display frames where the theme meter paints nothing: with a
  // meter frame, the repaint would be the box from the sidebar to the meter.
  useEffect(() => {
    if (!record.visible || !record.shuffle || !motion || paused) return undefined;
    let pending: (() => void) | null = null;
    const timer = setInterval(() => {
      if (document.visibilityState === "hidden") return;
      pending?.();
      pending = betweenMeterFrames(() => {
        pending = null;
        flushSync(() => setFace((current) => bag.next(current)));
      });
    }, record.seconds * 1000);
    return () => {
      clearInterval(timer);
      pending?.();
    };
  }, [record.visible, record.shuffle, record.seconds, motion, paused, bag]);

  const shown = record.shuffle ? face : record.expression;
  useLayoutEffect(() => {
    const el = text.current;
    if (!el || typeof el.getAnimations !== "function") return undefined;
    const stops = el.getAnimations().map((a) => playBetweenMeterFrames(a));
    return () => stops.forEach((stop) => stop());
  }, [shown, record.visible]);

  if (!record.visible) return null;
  return (
    <p className="sidebar-face" aria-hidden="true">
      <span key={shown} ref={text} className="sidebar-face-text">{EXPRESSIONS[shown] ?? EXPRESSIONS[0]}</span>
    </p>
  );
}
