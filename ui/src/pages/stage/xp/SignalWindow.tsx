// The two signal tools, Wave Garden and Pulse Lab: a canvas drawn by the
// desktop's one signal loop, the mode buttons and Hold.
import { createContext, useContext, useEffect, useRef, useState, type ReactNode, type RefObject } from "react";
import type { ControllerStore } from "../../../common/controller/types";
import { onStorageKey, storageLayer } from "../../../common/storage";
import { createSignalLoop, type SignalLoop } from "./signalLoop";
import { GARDEN_MODES, GARDEN_MODE_KEY, PULSE_MODES, readGardenMode, type GardenMode, type PulseMode } from "./waveGarden";

const LoopContext = createContext<SignalLoop | null>(null);

export const SIGNAL_LABELS = { garden: "Music-reactive wave surfaces", pulse: "Live waveform and 36 frequency bands" } as const;

/** Holds the desktop's signal loop; resizes of the desktop and visibility redraw it. */
export function SignalLoopHost({ store, suspended, desk, intensity, motion, children }: {
  store: ControllerStore; suspended: boolean; desk: RefObject<HTMLElement | null>; intensity?: number; motion?: boolean;
  children: ReactNode;
}) {
  const live = useRef({ suspended, intensity, motion });
  live.current = { suspended, intensity, motion };
  const [loop] = useState(() => createSignalLoop({
    store,
    suspended: () => live.current.suspended,
    intensity: live.current.intensity === undefined ? undefined : () => live.current.intensity ?? 0.75,
    motion: live.current.motion === undefined ? undefined : () => live.current.motion ?? false,
  }));
  useEffect(() => () => loop.stop(), [loop]);
  useEffect(() => { if (!suspended) loop.force(); }, [suspended, loop]);
  useEffect(() => {
    const el = desk.current;
    const force = () => loop.force();
    el?.addEventListener("xp-resized", force);
    document.addEventListener("visibilitychange", force);
    const watch = typeof ResizeObserver !== "undefined" && el ? new ResizeObserver(force) : null;
    if (el) watch?.observe(el);
    return () => {
      el?.removeEventListener("xp-resized", force);
      document.removeEventListener("visibilitychange", force);
      watch?.disconnect();
    };
  }, [desk, loop]);
  return <LoopContext.Provider value={loop}>{children}</LoopContext.Provider>;
}

/** The Wave Garden mode shared by every view, followed through storage events. */
export function useGardenMode(): [GardenMode, (mode: GardenMode) => void] {
  const read = () => { try { return readGardenMode(storageLayer().read(GARDEN_MODE_KEY)); } catch { return 0 as GardenMode; } };
  const [mode, setMode] = useState<GardenMode>(read);
  useEffect(() => onStorageKey((k) => k === null || k === GARDEN_MODE_KEY, () => setMode(read())), []);
  const set = (next: GardenMode) => {
    setMode(next);
    storageLayer().write(GARDEN_MODE_KEY, String(next));
  };
  return [mode, set];
}

interface Props {
  tool: "garden" | "pulse";
  store: ControllerStore;
  covered: boolean;
  suspended: boolean;
  desk: RefObject<HTMLElement | null>;
  /**
   * In a scene the mode is the scene's own (not stored), a bar names the tool
   * and mode, and the hold button always reads "Hold".
   */
  scene?: boolean;
  /** Whether the mode buttons and Hold are shown. */
  interactive?: boolean;
}

export function SignalWindow({ tool, covered, scene = false, interactive = true }: Props) {
  const [gardenMode, setGardenMode] = useGardenMode();
  const [sceneMode, setSceneMode] = useState<GardenMode>(gardenMode);
  const [pulseMode, setPulseMode] = useState<PulseMode>(0);
  const [held, setHeld] = useState(false);
  const mode = tool === "garden" ? (scene ? sceneMode : gardenMode) : pulseMode;
  const names = tool === "garden" ? GARDEN_MODES : PULSE_MODES;
  const name = tool === "garden" ? "Wave Garden" : "Pulse Lab";
  const choose = (k: 0 | 1 | 2) => {
    setHeld(false);
    if (tool === "pulse") setPulseMode(k);
    else if (scene) setSceneMode(k);
    else setGardenMode(k);
  };
  return (
    <div className="xp-signal">
      {scene ? (
        <div className="xp-signal-bar"><span>{name}</span><span>{`${names[mode]}${held ? " · Held" : ""}`}</span></div>
      ) : null}
      <SignalCanvas tool={tool} mode={mode} held={held} covered={covered}
        label={scene ? `${name} · ${names[mode]}` : SIGNAL_LABELS[tool]} />
      {interactive ? (
        <div className="xp-row" role="group" aria-label={`${name} display`}>
          {names.map((n, k) => (
            <button key={n} type="button" aria-pressed={mode === k} onClick={() => choose(k as 0 | 1 | 2)}>{n}</button>
          ))}
          <button type="button" className="xp-hold" aria-pressed={held} onClick={() => setHeld((h) => !h)}>
            {held && !scene ? "Resume" : "Hold"}
          </button>
        </div>
      ) : null}
    </div>
  );
}

/** A signal tool canvas registered with the loop of its desktop or scene. */
export function SignalCanvas({ tool, mode, held, covered, label }: {
  tool: "garden" | "pulse"; mode: 0 | 1 | 2; held: boolean; covered: boolean; label: string;
}) {
  const loop = useContext(LoopContext);
  const canvas = useRef<HTMLCanvasElement>(null);
  const handle = useRef<ReturnType<SignalLoop["add"]> | null>(null);
  const view = { tool, mode, held, covered } as Parameters<SignalLoop["add"]>[1];
  useEffect(() => {
    const el = canvas.current;
    if (!el || !loop) return;
    handle.current = loop.add(el, view);
    return () => { handle.current?.remove(); handle.current = null; };
  }, [loop]); // eslint-disable-line react-hooks/exhaustive-deps
  useEffect(() => { handle.current?.update(view); }, [tool, mode, held, covered]); // eslint-disable-line react-hooks/exhaustive-deps
  return <canvas ref={canvas} className="xp-signal-canvas" data-signal={tool} role="img" aria-label={label} />;
}
