// A visualizer fades in and out: mounted first and shown on the next frame,
// hidden first and unmounted after the fade.
import { useEffect, useState } from "react";
import { useMotion } from "./allowed";

export interface Presence { present: boolean; visible: boolean; duration: number }

export function useVisualizerPresence(on: boolean): Presence {
  const { settings, allowed } = useMotion();
  const duration = allowed ? settings.visualizerMs : 0;
  const [present, setPresent] = useState(on);
  const [visible, setVisible] = useState(on);

  useEffect(() => {
    if (duration <= 0) {
      setPresent(on);
      setVisible(on);
      return;
    }
    if (on) {
      setPresent(true);
      const frame = requestAnimationFrame(() => setVisible(true));
      return () => cancelAnimationFrame(frame);
    }
    setVisible(false);
    const timer = setTimeout(() => setPresent(false), duration);
    return () => clearTimeout(timer);
  }, [on, duration]);

  return { present, visible, duration };
}
