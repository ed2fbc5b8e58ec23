// The theme's "fluid" flow: a WebGL2 water surface over the interface or a
// player, rippled by the pointer and by the music, tinted by the theme
// palette and refracting the current artwork. Without WebGL2 (or motion)
// two plain blobs stand in.
import { useEffect, useRef, useState, type CSSProperties } from "react";
import { controller } from "../controller";
import type { ControllerStore } from "../controller/types";
import { EMPTY_ARTWORK } from "../media/pictures";
import { useMotionAllowed } from "../motion";
import { BeatDetector, parseHex } from "../reaction";
import { budget, createPacer, frameRate, usePolicy, useWindowHidden, windowHidden } from "../render";
import { takeArtwork } from "./artwork";
import { FixedClock, PointerPath, fluidSizes } from "./clock";
import { WaterRenderer } from "./water";
import "./fluid.css";

export interface FluidTheme { flowStrength?: number; flowSpeed?: number; flowAudio?: boolean; accent: string }

export interface FluidCurrentProps {
  surface: "interface" | "player";
  suspended?: boolean;
  paused?: boolean;
  theme: FluidTheme;
  colors: readonly string[];
  artwork?: string;
  store?: ControllerStore;
}

const RELEASE_MS = 30_000;
const HEX = /^#[0-9a-f]{6}$/i;

export function FluidCurrent({ surface, suspended = false, paused = false, theme, colors, artwork = EMPTY_ARTWORK, store = controller }: FluidCurrentProps) {
  const motion = useMotionAllowed();
  const hidden = useWindowHidden();
  const policy = usePolicy();
  const [failed, setFailed] = useState(false);
  const [lost, setLost] = useState(false);
  const [released, setReleased] = useState(false);
  const canvasRef = useRef<HTMLCanvasElement>(null);
  const rootRef = useRef<HTMLDivElement>(null);
  const palette = colors.map((c) => (HEX.test(c) ? c : theme.accent));
  const live = useRef({ theme, palette, policy, store, artwork });
  live.current = { theme, palette, policy, store, artwork };
  const active = motion && !hidden && !suspended && !paused && !failed && !lost;

  // Suspended (not merely paused) for 30 s: give the renderer and artwork back.
  useEffect(() => {
    if (!suspended) { setReleased(false); return; }
    const t = setTimeout(() => setReleased(true), RELEASE_MS);
    return () => clearTimeout(t);
  }, [suspended]);

  useEffect(() => {
    const canvas = canvasRef.current;
    if (!canvas || !active || released) return;
    let renderer: WaterRenderer | null = null;
    let art: ReturnType<typeof takeArtwork> | null = null;
    let artUrl = "";
    const clock = new FixedClock();
    const path = new PointerPath();
    const pacer = createPacer();
    const beats = new BeatDetector();
    let dirty = true;
    let last: number | null = null;
    let drive = 0;
    let activity = 5;
    let inkAt = 0;
    let id = 0;
    let box = canvas.getBoundingClientRect();
    const wake = () => {
      if (!id) id = requestAnimationFrame(tick);
    };
    const showArtwork = (url: string) => {
      if (url === artUrl) return;
      art?.release();
      artUrl = url;
      art = takeArtwork(url);
      const held = art;
      void held.ready.then((c) => { if (art === held && renderer) renderer.setArtwork(c); });
    };
    function tick(now: number) {
      id = 0;
      if (windowHidden()) return;
      const { theme: t, palette: p, policy: pol, store: s, artwork: url } = live.current;
      const b = budget(pol);
      const fps = Math.min(b.fps, pol.cap ? pol.cap : 60);
      if (!pacer.ready(now, frameRate(fps, 0, false))) { wake(); return; }
      try {
        if (dirty || !renderer) {
          dirty = false;
          box = canvas!.getBoundingClientRect();
          const sizes = fluidSizes(box.width, box.height, window.devicePixelRatio, b.dpr, b.pixels);
          canvas!.width = sizes.canvas.width;
          canvas!.height = sizes.canvas.height;
          if (!renderer) renderer = new WaterRenderer(canvas!);
          renderer.resizeGrid(sizes.grid.width, sizes.grid.height);
          artUrl = "";
        }
        showArtwork(url || EMPTY_ARTWORK);
        const dt = last === null ? 1 / fps : Math.min(0.15, (now - last) / 1000);
        last = now;
        if (t.flowAudio !== false) {
          const frame = s.frame(now);
          const r = beats.sample(frame.bands, now, frame.timestamp);
          const k = Math.min(1, r.energy + 0.7 * r.pulse);
          const tau = k > drive ? 0.06 : 0.5;
          drive += (k - drive) * (1 - Math.exp(-dt / tau));
        } else drive = 0;
        const speed = Math.min(2, Math.max(0.2, t.flowSpeed ?? 0.7));
        if (drive > 0.005) activity = 5;
        activity = Math.max(0, activity - dt * speed);
        const { steps, blend } = clock.advance(dt, speed);
        inkAt += dt * (0.08 + 0.3 * drive);
        const hex = p.length ? p[Math.floor(inkAt) % p.length] : t.accent;
        const ink = parseHex(HEX.test(hex) ? hex : t.accent).map((v) => v / 255);
        const strength = (t.flowStrength ?? 0.5) * Math.min(1, activity);
        renderer.frame(steps, (i, n) => path.share(i, n), drive, clock.time, blend, ink, strength, canvas!.width, canvas!.height);
        if (steps > 0) path.clear();
        canvas!.dataset.renderer = "fluid-webgl2";
        if (activity <= 0) { renderer.clear(); return; } // calm: sleep until the pointer moves
      } catch {
        setFailed(true);
        return;
      }
      wake();
    }
    const target: EventTarget = surface === "interface" ? document.documentElement : (rootRef.current?.parentElement ?? document.documentElement);
    const onMove = (e: Event) => {
      const pe = e as PointerEvent;
      if (pe.pointerType === "touch") return;
      const x = (pe.clientX - box.left) / Math.max(1, box.width);
      const y = (pe.clientY - box.top) / Math.max(1, box.height);
      if (x < 0 || y < 0 || x > 1 || y > 1) { path.end(); return; }
      path.move(x, y);
      activity = 5;
      wake();
    };
    const onLeave = () => path.end();
    const remeasure = () => { dirty = true; wake(); };
    const onLost = (e: Event) => { e.preventDefault(); setLost(true); };
    target.addEventListener("pointermove", onMove);
    target.addEventListener("pointerleave", onLeave);
    window.addEventListener("blur", onLeave);
    window.addEventListener("resize", remeasure);
    window.addEventListener("scroll", remeasure, true);
    canvas.addEventListener("webglcontextlost", onLost);
    const observer = typeof ResizeObserver !== "undefined" ? new ResizeObserver(remeasure) : null;
    observer?.observe(canvas);
    wake();
    return () => {
      if (id) cancelAnimationFrame(id);
      target.removeEventListener("pointermove", onMove);
      target.removeEventListener("pointerleave", onLeave);
      window.removeEventListener("blur", onLeave);
      window.removeEventListener("resize", remeasure);
      window.removeEventListener("scroll", remeasure, true);
      canvas.removeEventListener("webglcontextlost", onLost);
      observer?.disconnect();
      art?.release();
      renderer?.dispose();
    };
  }, [active, released, surface]);

  // A lost context shows the fallback until it is restored; the renderer is then rebuilt on the next frame.
  useEffect(() => {
    const canvas = canvasRef.current;
    if (!canvas) return;
    const onRestored = () => setLost(false);
    canvas.addEventListener("webglcontextrestored", onRestored);
    return () => canvas.removeEventListener("webglcontextrestored", onRestored);
  }, []);

  useEffect(() => {
    const canvas = canvasRef.current;
    if (released && canvas) { canvas.width = 1; canvas.height = 1; }
  }, [released]);

  const fallback = failed || lost || !motion;
  const style = {
    "--flow-a": palette[0] ?? theme.accent, "--flow-b": palette[1] ?? palette[0] ?? theme.accent,
    "--flow-strength": String(theme.flowStrength ?? 0.5),
  } as CSSProperties;
  return (
    <div ref={rootRef} className={`liquid-current liquid-current-${surface} liquid-fluid`} aria-hidden="true" style={style}
      data-suspended={suspended ? "true" : undefined} data-fluid-fallback={fallback ? "" : undefined}>
      <canvas ref={canvasRef} data-renderer="fluid-webgl2" />
      {fallback ? <><span className="liquid-blob liquid-blob-a" /><span className="liquid-blob liquid-blob-b" /></> : null}
    </div>
  );
}
