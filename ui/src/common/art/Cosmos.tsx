// The orbital theme's night sky: the painted plate under decorative layers the
// style sheet animates per sky. The wall form follows the pointer a little.
import { useEffect, useRef } from "react";
import { controller } from "../controller";
import type { ControllerStore } from "../controller/types";
import { motionAllowed } from "../motion";
import { onWindowShown, WINDOW_HIDDEN_ATTRIBUTE, windowHidden } from "../render/hidden";
import { stepMoon } from "./moonSteps";
import { cancelPlate, documentSky, makePlate } from "./plate";
import { stillPlanet } from "./stillPlanet";
import "./cosmos.css";

export { makePlate } from "./plate";

const effectsOn = () => motionAllowed() && document.documentElement.getAttribute("data-fx") !== "off";
const PARALLAX_SKIES = new Set(["milky", "polar"]);

/** The parallax offsets for a pointer position, in px. */
export function parallax(x: number, y: number, width: number, height: number): { x: number; y: number } {
  return { x: (x / Math.max(1, width) - 0.5) * 32, y: (y / Math.max(1, height) - 0.5) * 24 };
}

export function Cosmos({ compact = false, store = controller }: { compact?: boolean; store?: ControllerStore }) {
  const block = useRef<HTMLDivElement>(null);
  const canvas = useRef<HTMLCanvasElement>(null);
  const planet = useRef<HTMLDivElement>(null);
  const planetStill = useRef<HTMLCanvasElement>(null);

  // Repaint on the next frame whenever the finish's sky changes.
  useEffect(() => {
    const el = canvas.current;
    if (!el) return;
    let raf = 0;
    let painted = "";
    const paint = () => {
      raf = 0;
      const sky = documentSky();
      if (sky === painted) return;
      painted = sky;
      makePlate(sky, el);
    };
    const schedule = () => { if (!raf) raf = requestAnimationFrame(paint); };
    schedule();
    const watch = new MutationObserver(schedule);
    watch.observe(document.documentElement, { attributes: true, attributeFilter: ["data-sky"] });
    return () => {
      watch.disconnect();
      if (raf) cancelAnimationFrame(raf);
      cancelPlate(el);
    };
  }, []);

  // The parent rests its animations while the page is hidden, and while the music does not play: the sky
  // covers the window, and a moving layer under everything repaints all of it on every frame.
  useEffect(() => {
    const parent = block.current?.parentElement;
    if (!parent) return;
    const mark = () => parent.toggleAttribute("data-paused", windowHidden() || !store.snapshot().playing);
    mark();
    const stops = [onWindowShown(mark), store.subscribe(mark)];
    const marks = new MutationObserver(mark);
    marks.observe(document.documentElement, { attributes: true, attributeFilter: [WINDOW_HIDDEN_ATTRIBUTE] });
    return () => {
      for (const stop of stops) stop();
      marks.disconnect();
      parent.removeAttribute("data-paused");
    };
  }, [store]);

  // Behind the window the ringed world is a picture: a meter's frame over it repaints the wall under it.
  useEffect(() => {
    const host = planet.current;
    const still = planetStill.current;
    if (compact || !host || !still) return undefined;
    const parts = [...host.querySelectorAll<HTMLElement>(".cosmos-ring, .cosmos-world, .cosmos-ring-front")];
    return stillPlanet(host, still, parts);
  }, [compact]);

  useEffect(() => {
    const host = planet.current;
    const moon = host?.querySelector<HTMLElement>(".cosmos-moon");
    const wall = block.current?.parentElement;
    if (compact || !host || !moon || !wall) return undefined;
    return stepMoon(moon, host, wall, () => wall.hasAttribute("data-paused"));
  }, [compact]);

  useEffect(() => {
    if (compact) return;
    const parent = block.current?.parentElement;
    if (!parent) return;
    let raf = 0;
    let pointer: { x: number; y: number } | null = null;
    const apply = () => {
      raf = 0;
      if (!pointer) return;
      const live = effectsOn() && PARALLAX_SKIES.has(documentSky()) && document.visibilityState === "visible"
        && document.hasFocus();
      if (!live) return;
      const p = parallax(pointer.x, pointer.y, window.innerWidth, window.innerHeight);
      parent.style.setProperty("--parallax-x", `${p.x.toFixed(2)}px`);
      parent.style.setProperty("--parallax-y", `${p.y.toFixed(2)}px`);
    };
    const move = (e: PointerEvent) => {
      pointer = { x: e.clientX, y: e.clientY };
      if (!raf) raf = requestAnimationFrame(apply);
    };
    window.addEventListener("pointermove", move, { passive: true });
    return () => {
      window.removeEventListener("pointermove", move);
      if (raf) cancelAnimationFrame(raf);
      parent.style.removeProperty("--parallax-x");
      parent.style.removeProperty("--parallax-y");
    };
  }, [compact]);

  const w = compact ? 960 : 1920;
  return (
    <div ref={block} className={`cosmos-sky ${compact ? "cosmos-print" : "cosmos-wall"}`} aria-hidden="true" data-decorative="">
      <canvas ref={canvas} className="cosmos-plate" width={w} height={w / 2} />
      {!compact && <><div className="cosmos-dust" /><div className="cosmos-pinpoints" /></>}
      <div className="cosmos-glow" />
      <div className="cosmos-eclipse">
        <div className="cosmos-corona" /><div className="cosmos-flow" /><div className="cosmos-umbra" />
      </div>
      <div className="cosmos-binary">
        <div className="cosmos-orbit" /><div className="cosmos-plasma" />
        <div className="cosmos-sun cosmos-red" /><div className="cosmos-sun cosmos-ice" />
      </div>
      <div className="cosmos-rift" />
      <div className="cosmos-meteors">
        {[0, 1, 2, 3, 4].map((k) => <i key={k} className="cosmos-meteor" style={{ ["--k" as string]: k }} />)}
      </div>
      <div ref={planet} className="cosmos-planet">
        <div className="cosmos-ring" /><div className="cosmos-world" /><div className="cosmos-ring-front" />
        {!compact && <canvas ref={planetStill} className="cosmos-planet-still" />}
        <div className="cosmos-moon" />
      </div>
    </div>
  );
}

export default Cosmos;
