// The sidebar expression: the chosen kaomoji, or, with shuffle, a new face
// every few seconds (never while the window is hidden or motion is off).
import { useEffect, useMemo, useState, useSyncExternalStore } from "react";
import { useMotionAllowed } from "../../common/motion";
import { EXPRESSIONS, expressionBag, expressionState } from "../../pages/workspace/expressions";

export function SidebarFace({ paused = false }: { paused?: boolean }) {
  const state = expressionState();
  const record = useSyncExternalStore(state.subscribe, state.value, state.value);
  const motion = useMotionAllowed();
  const [face, setFace] = useState(record.expression);
  const bag = useMemo(() => expressionBag(EXPRESSIONS.length), []);

  // A new starting face (or shuffle switched off) shows at once.
  useEffect(() => setFace(record.expression), [record.expression, record.shuffle]);

  useEffect(() => {
    if (!record.visible || !record.shuffle || !motion || paused) return undefined;
    const timer = setInterval(() => {
      if (document.visibilityState === "hidden") return;
      setFace((current) => bag.next(current));
    }, record.seconds * 1000);
    return () => clearInterval(timer);
  }, [record.visible, record.shuffle, record.seconds, motion, paused, bag]);

  if (!record.visible) return null;
  const shown = record.shuffle ? face : record.expression;
  return (
    <p className="sidebar-face" aria-hidden="true">
      <span key={shown} className="sidebar-face-text">{EXPRESSIONS[shown] ?? EXPRESSIONS[0]}</span>
    </p>
  );
}
