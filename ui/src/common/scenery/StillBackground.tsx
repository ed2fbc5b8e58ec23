// The still picture of its parent's background, laid under the parent's content.
import { useEffect, useRef } from "react";
import "./scenery.css";
import { stillBackground, type StillBackgroundOptions } from "./stillBackground";

export function StillBackground({ rootAttributes }: Pick<StillBackgroundOptions, "rootAttributes">) {
  const ref = useRef<HTMLCanvasElement>(null);
  const watched = rootAttributes?.join(" ") ?? "";
  useEffect(() => {
    const canvas = ref.current;
    const host = canvas?.parentElement;
    if (!canvas || !host) return undefined;
    const still = stillBackground(host, canvas, { rootAttributes: watched ? watched.split(" ") : [] });
    still.refresh();
    return () => still.dispose();
  }, [watched]);
  return <canvas ref={ref} className="still-background" aria-hidden="true" />;
}
