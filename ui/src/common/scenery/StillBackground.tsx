// The still picture of its parent's background, laid under the parent's content.
import { useEffect, useRef } from "react";
import "./scenery.css";
import { stillBackground, type StillBackgroundOptions } from "./stillBackground";
import { holdWallHoles } from "./wallHoles";

/** With `openings`, the picture leaves out what opaque rooms over it cover (a wall under the whole window). */
export function StillBackground({ rootAttributes, pseudo, openings = false }: Pick<StillBackgroundOptions, "rootAttributes" | "pseudo">
  & { openings?: boolean }) {
  const ref = useRef<HTMLCanvasElement>(null);
  const watched = rootAttributes?.join(" ") ?? "";
  const over = pseudo?.join(" ") ?? "";
  useEffect(() => {
    const canvas = ref.current;
    const host = canvas?.parentElement;
    if (!canvas || !host) return undefined;
    const still = stillBackground(host, canvas, {
      rootAttributes: watched ? watched.split(" ") : [], pseudo: over ? over.split(" ") : [],
    });
    still.refresh();
    return () => still.dispose();
  }, [watched, over]);
  useEffect(() => (openings && ref.current ? holdWallHoles(ref.current) : undefined), [openings]);
  return <canvas ref={ref} className="still-background" aria-hidden="true" />;
}
