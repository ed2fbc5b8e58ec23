// The replay of an ASCII entrance or exit asked for in Settings: the scene
// covers the window for the chosen duration, then clears. A click or Escape
// ends it early; without motion it does not play.
import { useEffect, useState, type CSSProperties } from "react";
import { motionAllowed } from "../../common/motion";
import { AsciiScene } from "../../pages/player/AsciiScene";
import { ASCII_SAMPLE_EVENT } from "../../pages/player/ascii";

interface Sample { direction: "entrance" | "exit"; mode: "ascii-mibbin" | "ascii-orbit"; ms: number; run: number }

export function readSample(detail: unknown, run: number): Sample | null {
  if (typeof detail !== "object" || detail === null) return null;
  const d = detail as Record<string, unknown>;
  if (d.direction !== "entrance" && d.direction !== "exit") return null;
  if (d.mode !== "ascii-mibbin" && d.mode !== "ascii-orbit") return null;
  const ms = typeof d.ms === "number" && Number.isFinite(d.ms) ? Math.min(1600, Math.max(200, d.ms)) : 800;
  return { direction: d.direction, mode: d.mode, ms, run };
}

export function AsciiSample() {
  const [sample, setSample] = useState<Sample | null>(null);
  useEffect(() => {
    let run = 0;
    const onSample = (e: Event) => {
      if (!motionAllowed()) return;
      const next = readSample((e as CustomEvent).detail, (run += 1));
      if (next) setSample(next);
    };
    window.addEventListener(ASCII_SAMPLE_EVENT, onSample);
    return () => window.removeEventListener(ASCII_SAMPLE_EVENT, onSample);
  }, []);
  useEffect(() => {
    if (!sample) return undefined;
    const timer = setTimeout(() => setSample(null), sample.ms);
    const onKey = (e: KeyboardEvent) => { if (e.key === "Escape") setSample(null); };
    window.addEventListener("keydown", onKey);
    return () => {
      clearTimeout(timer);
      window.removeEventListener("keydown", onKey);
    };
  }, [sample]);
  if (!sample) return null;
  return (
    <div key={sample.run} className="ascii-sample" data-direction={sample.direction} aria-hidden="true"
      style={{ "--sample-ms": `${sample.ms}ms` } as CSSProperties} onClick={() => setSample(null)}>
      <AsciiScene kind={sample.mode} exit={sample.direction === "exit"} ms={sample.ms} />
    </div>
  );
}
