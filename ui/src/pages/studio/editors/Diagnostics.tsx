// Local preview diagnostics (development server only): force the preview's GPU
// context away to watch the visualizer recover or fall back to Canvas.
import { useEffect, useRef, useState } from "react";
import { drawingContext } from "../../../common/visualizer";
import { getBridge } from "../../../shell/bridge";

const LOCAL_HOSTS = new Set(["localhost", "127.0.0.1", "[::1]", "::1"]);
export const RESTORE_AFTER_MS = 500;
export const TEST_LIMIT_MS = 5600;
export const PREVIEW_CANVAS = ".studio-stage canvas.visualizer";

/** Only on the local development server with diagnostics=1 in the address; never in the shell. */
export function diagnosticsAllowed(loc: Pick<Location, "protocol" | "hostname" | "search"> = window.location,
  dev: boolean = import.meta.env.DEV, shell: boolean = getBridge().isShell()): boolean {
  if (!dev || shell || (loc.protocol !== "http:" && loc.protocol !== "https:")) return false;
  return LOCAL_HOSTS.has(loc.hostname) && new URLSearchParams(loc.search).get("diagnostics") === "1";
}

type Kind = "recovery" | "fallback";

interface Running {
  canvas: HTMLCanvasElement;
  ext: WEBGL_lose_context;
  gl: WebGL2RenderingContext;
  timers: ReturnType<typeof setTimeout>[];
  stop(): void;
}

export function Diagnostics({ root = () => document }: { root?: () => ParentNode }) {
  const [status, setStatus] = useState("");
  const [busy, setBusy] = useState(false);
  const running = useRef<Running | null>(null);

  const end = (text?: string) => {
    const run = running.current;
    running.current = null;
    if (run) {
      run.stop();
      for (const t of run.timers) clearTimeout(t);
      if (run.canvas.isConnected && run.gl.isContextLost()) run.ext.restoreContext();
    }
    setBusy(false);
    if (text !== undefined) setStatus(text);
  };
  useEffect(() => () => end(), []);

  const start = (kind: Kind) => {
    const canvas = root().querySelector<HTMLCanvasElement>(`${PREVIEW_CANVAS}[data-renderer='webgl2']`);
    const gl = canvas ? drawingContext(canvas) : null;
    const ext = gl?.getExtension("WEBGL_lose_context") ?? null;
    if (!canvas || !gl || !ext) {
      setStatus("GPU context test is unavailable.");
      return;
    }
    end();
    setBusy(true);
    setStatus(kind === "recovery" ? "Testing GPU recovery…" : "Testing Canvas fallback…");
    const onRestored = () => end("GPU context restored");
    canvas.addEventListener("webglcontextrestored", onRestored);
    const run: Running = { canvas, ext, gl, timers: [], stop: () => canvas.removeEventListener("webglcontextrestored", onRestored) };
    running.current = run;
    ext.loseContext();
    if (kind === "recovery") run.timers.push(setTimeout(() => { if (gl.isContextLost()) ext.restoreContext(); }, RESTORE_AFTER_MS));
    run.timers.push(setTimeout(() => {
      const fallback = root().querySelector(`${PREVIEW_CANVAS}[data-renderer='canvas2d']`);
      end(fallback ? "Canvas fallback active" : kind === "recovery" ? "GPU recovery timed out" : "Fallback test did not complete");
    }, TEST_LIMIT_MS));
  };

  return (
    <section className="studio-diagnostics" role="group" aria-label="Local preview diagnostics">
      <h4>Local preview diagnostics</h4>
      <div className="studio-row">
        <button type="button" disabled={busy} onClick={() => start("recovery")}>Test GPU recovery</button>
        <button type="button" disabled={busy} onClick={() => start("fallback")}>Test Canvas fallback</button>
      </div>
      <output className="studio-diagnostics-status">{status}</output>
    </section>
  );
}
