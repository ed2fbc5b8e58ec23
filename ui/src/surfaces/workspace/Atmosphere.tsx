// The fixed atmosphere of the application: three soft light fields in the
// artwork palette (or the accent's), moved by the music at most every 50 ms.
import { useEffect, useRef, type CSSProperties } from "react";
import { controller } from "../../common/controller";
import type { ControllerStore } from "../../common/controller/types";
import { useMotionAllowed } from "../../common/motion";
import { useAppearance } from "../../common/theme";
import { driveProperties, REST, step, STEP_MS, type Drive } from "./atmosphere";

export interface AtmosphereProps {
  palette: readonly string[];
  accent: string;
  /** The window is hidden: nothing moves. */
  suspended: boolean;
  store?: ControllerStore;
}

export function Atmosphere({ palette, accent, suspended, store = controller }: AtmosphereProps) {
  const [record] = useAppearance();
  const motion = useMotionAllowed();
  const layer = useRef<HTMLDivElement>(null);
  const mode = record.atmosphere ?? "still";
  const moving = mode !== "still" && motion;
  const reactivity = record.reactivity ?? 0.4;
  const drift = record.atmosphereSpeed ?? 0.7;

  useEffect(() => {
    const el = layer.current;
    if (!el) return undefined;
    const apply = (d: Drive) => {
      for (const [k, v] of Object.entries(driveProperties(d, reactivity))) el.style.setProperty(k, v);
    };
    if (!moving || suspended || typeof requestAnimationFrame !== "function") {
      apply(REST);
      return undefined;
    }
    let drive = REST;
    let last = performance.now();
    let id = requestAnimationFrame(function tick(now) {
      id = requestAnimationFrame(tick);
      if (now - last < STEP_MS || document.visibilityState === "hidden") return;
      const dt = Math.min(0.25, (now - last) / 1000);
      last = now;
      drive = step(drive, store.frame(now).bands, dt, drift);
      apply(drive);
    });
    return () => cancelAnimationFrame(id);
  }, [moving, suspended, reactivity, drift, store]);

  const artwork = (record.atmospherePalette ?? "artwork") === "artwork";
  const style = {
    "--palette-a": artwork ? palette[0] ?? accent : accent,
    "--palette-b": artwork ? palette[1] ?? accent : `color-mix(in srgb, ${accent} 50%, #e5b1d4)`,
    "--palette-c": artwork ? palette[2] ?? accent : `color-mix(in srgb, ${accent} 50%, #a4d8ef)`,
  } as CSSProperties;
  return (
    <div ref={layer} className="app-atmosphere" data-atmosphere={mode} data-reduced={moving ? undefined : "true"}
      aria-hidden="true" style={style}>
      <i /><i /><i />
    </div>
  );
}
