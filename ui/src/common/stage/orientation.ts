// Watches a scene's box and answers its orientation, re-evaluated on every resize.
import { useEffect, useState } from "react";
import { orientationOf, type Orientation } from "./catalogue";

export function useSceneOrientation(ref: React.RefObject<HTMLElement | null>, initial: Orientation = "wide"): Orientation {
  const [orientation, setOrientation] = useState<Orientation>(initial);
  useEffect(() => {
    const el = ref.current;
    if (!el) return;
    const measure = () => {
      const { width, height } = el.getBoundingClientRect();
      if (width > 0 && height > 0) setOrientation(orientationOf(width, height));
    };
    measure();
    if (typeof ResizeObserver !== "function") {
      window.addEventListener("resize", measure);
      return () => window.removeEventListener("resize", measure);
    }
    const observer = new ResizeObserver(measure);
    observer.observe(el);
    return () => observer.disconnect();
  }, [ref]);
  return orientation;
}
