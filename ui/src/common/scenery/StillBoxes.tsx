// The still picture of its parent's boxes, laid under the parent's content.
import { useEffect, useRef } from "react";
import "./scenery.css";
import { stillBoxes, type StillBoxesHandle } from "./stillBoxes";

/**
 * Pictures the parent (positioned, an isolated stacking context) with the boxes inside it that `parts` selects,
 * in document order; `hold` lets them paint live meanwhile.
 */
export function StillBoxes({ parts = "", hold = false, rootAttributes }: { parts?: string; hold?: boolean; rootAttributes?: string[] }) {
  const ref = useRef<HTMLCanvasElement>(null);
  const still = useRef<StillBoxesHandle | null>(null);
  const watched = rootAttributes?.join(" ") ?? "";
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
  }, [parts, watched]);
  useEffect(() => still.current?.hold(hold), [hold]);
  return <canvas ref={ref} className="still-boxes" aria-hidden="true" />;
}
