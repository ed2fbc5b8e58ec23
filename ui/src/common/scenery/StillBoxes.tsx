// The still picture of its parent's boxes, laid under the parent's content.
import { useEffect, useRef, useState } from "react";
import "./scenery.css";
import { stillBoxes, type StillBoxesHandle } from "./stillBoxes";

/**
 * Pictures the parent (positioned, an isolated stacking context) with the boxes inside it that `parts` selects,
 * in document order, pictured anew when those boxes are taken out or put in; `hold` lets them paint live meanwhile.
 */
export function StillBoxes({ parts = "", hold = false, rootAttributes }: { parts?: string; hold?: boolean; rootAttributes?: string[] }) {
  const ref = useRef<HTMLCanvasElement>(null);
  const still = useRef<StillBoxesHandle | null>(null);
  const watched = rootAttributes?.join(" ") ?? "";
  const [turn, setTurn] = useState(0);
  useEffect(() => {
    const host = ref.current?.parentElement;
    if (!parts || !host || typeof MutationObserver === "undefined") return undefined;
    let found = [...host.querySelectorAll(parts)];
    const watch = new MutationObserver(() => {
      const now = [...host.querySelectorAll(parts)];
      if (now.length === found.length && now.every((e, i) => e === found[i])) return;
      found = now;
      setTurn((n) => n + 1);
    });
    watch.observe(host, { childList: true, subtree: true });
    return () => watch.disconnect();
  }, [parts]);
  useEffect(() => {
    const canvas = ref.current;
    const host = canvas?.parentElement;
    if (!canvas || !host) return undefined;
    const boxes = parts ? [...host.querySelectorAll<HTMLElement>(parts)] : [];
    const handle = stillBoxes(host, canvas, boxes, { rootAttributes: watched ? watched.split(" ") : [] });
    still.current = handle;
    handle.refresh();
    return () => {
      still.current = null;
      handle.dispose();
    };
  }, [parts, watched, turn]);
  useEffect(() => still.current?.hold(hold), [hold]);
  return <canvas ref={ref} className="still-boxes" aria-hidden="true" />;
}
