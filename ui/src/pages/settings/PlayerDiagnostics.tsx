// "Player diagnostics" (live only): the player self-checks, drawn in a small
// dialog while they run, and the player-transition check of the workspace.
import { useEffect, useRef, useState } from "react";
import { controller, useController } from "../../common/controller";
import type { ControllerStore } from "../../common/controller/types";
import type { Layout } from "../../common/layouts";
import { BUILT_IN_PRESETS, type Preset } from "../../common/presets";
import { prefersReducedMotion } from "../../common/motion";
import type { RenderPolicy } from "../../common/render/policy";
import { drawingContext, startRecording, Visualizer } from "../../common/visualizer";
import { ClassicScene } from "../player/Scene";
import { shownTrack } from "../player/track";
import { useWorkspace } from "../workspace/context";
import { runPlayerChecks, type Line } from "./playerChecks";

export const TRANSITION_DELAYS = [25, 130, 350] as const;

type ProbeKind = { kind: "layout"; layout: Layout } | { kind: "style"; preset: Preset; renderer: "canvas" | "gpu"; cap?: number };
/** The id keys the stage, so every probe is a fresh mount: nothing (a stale renderer mark, a GPU failure) carries over. */
type Probe = (ProbeKind & { id: number }) | null;

const wait = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

/** Polls every 20 ms until the test holds or the time is up. */
async function until(test: () => boolean, ms: number): Promise<boolean> {
  const end = performance.now() + ms;
  for (;;) {
    if (test()) return true;
    if (performance.now() >= end) return false;
    await wait(20);
  }
}

export function PlayerDiagnostics({ store = controller }: { store?: ControllerStore }) {
  const ws = useWorkspace();
  const state = useController(store);
  const [lines, setLines] = useState<Line[]>([]);
  const [running, setRunning] = useState(false);
  const [probe, setProbe] = useState<Probe>(null);
  const dialog = useRef<HTMLDivElement>(null);
  const abort = useRef(false);
  const stateNow = useRef(state);
  stateNow.current = state;
  const probes = useRef(0);
  const mounted = useRef<{ id: number; done: () => void } | null>(null);

  // A probe's time starts once it is on the page, never while the previous one is still shown.
  useEffect(() => {
    const pending = mounted.current;
    if (probe && pending?.id === probe.id) {
      mounted.current = null;
      pending.done();
    }
  }, [probe]);

  useEffect(() => {
    if (!running) return undefined;
    const onKey = (e: KeyboardEvent) => { if (e.key === "Escape") abort.current = true; };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [running]);

  const show = async (next: ProbeKind, ms: number) => {
    const id = ++probes.current;
    await new Promise<void>((done) => {
      mounted.current = { id, done };
      setProbe({ ...next, id });
    });
    await wait(ms);
    return dialog.current;
  };
  const run = () => {
    if (running) return;
    abort.current = false;
    setLines([]);
    setRunning(true);
    void runPlayerChecks({
      ready: () => ws.live && stateNow.current.connection === "ready" && document.visibilityState === "visible" && ws.visible !== false,
      aborted: () => abort.current,
      async mountLayout(layout, ms) {
        const root = await show({ kind: "layout", layout }, ms);
        const scene = root?.querySelector(".player-scene, [data-scene]") ?? root?.firstElementChild;
        const box = scene?.getBoundingClientRect();
        if (!scene || !box || box.width <= 0 || box.height <= 0 || !root?.querySelector("h2")) return `Layout ${layout.name}`;
        if (layout.design.room && !scene.classList.contains("scene-room")) return `Composition ${layout.name}`;
        return "";
      },
      async drawStyle(preset, renderer, ms, name) {
        const root = await show({ kind: "style", preset, renderer }, ms);
        const canvas = root?.querySelector<HTMLCanvasElement>("canvas.visualizer");
        const box = canvas?.getBoundingClientRect();
        if (!canvas || !box || box.width <= 1 || box.height <= 1) return `Missing surface ${name}`;
        const kind = canvas.dataset.renderer;
        if (kind !== "webgl2" && kind !== "canvas2d") return `Renderer unavailable ${name}`;
        const stop = startRecording(canvas);
        await wait(prefersReducedMotion() ? 700 : 320);
        if (stop().length < 2) return `Insufficient draws for ${canvas.getAttribute("aria-label") ?? name}`;
        return "";
      },
      async pace(preset, cap, ms) {
        const root = await show({ kind: "style", preset, renderer: "gpu", cap }, 145);
        const canvas = root?.querySelector<HTMLCanvasElement>("canvas.visualizer");
        if (!canvas) return `Missing surface ${preset.style}`;
        const stop = startRecording(canvas);
        await wait(ms);
        return { times: stop(), width: canvas.width, height: canvas.height };
      },
      async recover(preset) {
        const root = await show({ kind: "style", preset, renderer: "gpu" }, 0);
        const canvas = () => root?.querySelector<HTMLCanvasElement>("canvas.visualizer") ?? null;
        const reads = (kind: string, ms: number) => until(() => canvas()?.dataset.renderer === kind, ms);
        if (!(await reads("webgl2", 1500))) return `${preset.style} did not start on WebGL`;
        const shown = canvas();
        const gl = shown ? drawingContext(shown) : null;
        const lose = gl?.getExtension("WEBGL_lose_context") ?? null;
        if (!lose) return "Context loss extension unavailable";
        lose.loseContext();
        if (!(await reads("recovering", 300))) return "Loss not detected";
        lose.restoreContext();
        if (!(await reads("webgl2", 550))) return "Recovery failed";
        const drawn = startRecording(canvas()!);
        await wait(500);
        if (drawn().length < 2) return `Insufficient draws for ${canvas()?.getAttribute("aria-label") ?? preset.style}`;
        const now = canvas();
        const again = (now ? drawingContext(now) : null)?.getExtension("WEBGL_lose_context") ?? null;
        again?.loseContext();
        await wait(5600);
        if (!(await reads("canvas2d", 550))) return "Canvas fallback failed";
        const fallback = startRecording(canvas()!);
        await wait(550);
        if (fallback().length < 1) return "Canvas fallback failed";
        return "";
      },
    }, (line) => setLines((all) => [...all, line])).finally(() => {
      setProbe(null);
      setRunning(false);
    });
  };

  const track = shownTrack(state, store.mode);
  return (
    <section className="settings-subgroup" role="group" aria-label="Player diagnostics" data-group-label="Player diagnostics">
      <h4>Player diagnostics</h4>
      <p className="settings-hint">Check layout storage and drawing on this display. Keep this window visible for about a minute. Your library and playback stay unchanged.</p>
      <div className="settings-actions">
        {running ? (
          <button type="button" className="settings-button" onClick={() => { abort.current = true; }}>Stop checks</button>
        ) : (
          <button type="button" className="settings-button" onClick={run}>Run player checks</button>
        )}
        {TRANSITION_DELAYS.map((ms) => (
          <button key={ms} type="button" className="settings-button" disabled={running} onClick={() => ws.checkTransition(ms)}>
            Close after {ms} ms
          </button>
        ))}
      </div>
      {ws.transitionReport && <p className="settings-status" role="status">{ws.transitionReport}</p>}
      {lines.length > 0 && (
        <ul className="settings-check-lines" role="status" aria-label="Player check results">
          {lines.map((l, i) => <li key={i} data-failed={l.failed ? "true" : undefined}>{l.text}</li>)}
        </ul>
      )}
      {probe && (
        <div ref={dialog} className="settings-check-stage" role="dialog" aria-label="Running player checks">
          {probe.kind === "layout" ? (
            <ClassicScene key={probe.id} layout={probe.layout} track={track} state={state} preset={BUILT_IN_PRESETS[0]} store={store} transport />
          ) : (
            <Visualizer key={probe.id} preset={probe.preset} store={store}
              renderPolicy={{ renderer: probe.renderer, quality: "high", ...(probe.cap ? { cap: probe.cap as RenderPolicy["cap"] } : {}) }} />
          )}
        </div>
      )}
    </section>
  );
}
