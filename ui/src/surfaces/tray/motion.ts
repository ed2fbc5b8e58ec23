// The document's "data-motion" while the tray panel is drawn: the newest stored
// experience record's motion flag and the system's reduced-motion preference.
import { useEffect } from "react";
import { isExperienceKey, motionEnabled } from "../../common/media";
import { onReducedMotionChange, prefersReducedMotion } from "../../common/motion";

export function trayMotion(root: HTMLElement = document.documentElement, win: Window = window): () => void {
  // An unreadable value keeps the previous answer.
  let enabled = true;
  const write = () => {
    enabled = motionEnabled(enabled);
    root.setAttribute("data-motion", enabled && !prefersReducedMotion() ? "on" : "off");
  };
  const onStorage = (e: StorageEvent) => { if (isExperienceKey(e.key)) write(); };
  write();
  const stopReduced = onReducedMotionChange(write);
  win.addEventListener("storage", onStorage);
  return () => {
    stopReduced();
    win.removeEventListener("storage", onStorage);
  };
}

export function useTrayMotion(active: boolean): void {
  useEffect(() => (active ? trayMotion() : undefined), [active]);
}
