// Every skin's theme meters side by side on simulated audio, for looking at in a browser.
// ?skins=aero,orbital narrows the skins; &large makes them bigger; &small adds a 60 px high copy.
// &still=WxH paints each meter once from fixed levels at that size (for comparing pictures); &light=0..1 sets the lagoon's light.
// ?replay paints the meters that lay only what changed (aero, Album wave, Record halo, Terminal spectrum, Star pulse,
// Liquid crystal, Disc changer, Chromatic sweep, the VU meters, Hi-fi stack, the myspace and risograph meters) frame
// after frame, through the user's play, on one canvas and each frame afresh on another; window.__replay then holds the
// frames whose pictures differ.
import { useEffect, useRef, useState } from "react";
import { createRoot } from "react-dom/client";
import { createPreviewStore } from "../../src/common/controller";
import { LEVELS, METER_NAMES, MeterState, ThemeMeter, createPlay, paintTheme, type MeterContext } from "../../src/common/meters";
import { canvasCleared, cutFrameCorners, roundCorners } from "../../src/common/meters/layers";
import type { LagoonPlay } from "../../src/common/meters/play/lagoon/lagoon";
import { THEME_IDS, type ThemeId } from "../../src/common/theme/themes";

const store = createPreviewStore();
void store.initialize();
const query = new URLSearchParams(location.search);
const wanted = query.get("skins")?.split(",");
const skins = (THEME_IDS as readonly ThemeId[]).filter((s) => !wanted || wanted.includes(s));
const grid = document.getElementById("grid")!;
const light = query.get("light");
if (light !== null) localStorage.setItem("qrv2.lagoon.light.v1", light);
if (query.has("large")) grid.dataset.large = "";

/** The anime figure held at each stage of a strike: coil, contact, release, rest. */
function Pose({ since }: { since: number }) {
  const ref = useRef<HTMLCanvasElement>(null);
  useEffect(() => {
    const canvas = ref.current!;
    canvas.width = 300;
    canvas.height = 170;
    const levels = Array.from({ length: LEVELS }, (_, i) => 0.6 - i / 80);
    paintTheme(canvas.getContext("2d") as unknown as MeterContext, 300, 170, "anime", 0, levels, [], 0.3, 0.5, null, { since });
    canvas.dataset.painted = "300x170";
  }, [since]);
  return <div className="cell"><div>anime at {since} ms</div><canvas ref={ref} /></div>;
}

/** One meter painted from fixed levels, waveform and phase, again once its pictures have loaded. */
function Still({ skin, variant, w, h }: { skin: ThemeId; variant: number; w: number; h: number }) {
  const ref = useRef<HTMLCanvasElement>(null);
  useEffect(() => {
    const canvas = ref.current!;
    canvas.width = w;
    canvas.height = h;
    canvas.style.width = `${w}px`;
    canvas.style.height = `${h}px`;
    const levels = Array.from({ length: LEVELS }, (_, i) => 0.25 + 0.5 * Math.abs(Math.sin(i * 0.7)) * (1 - i / 60));
    const waveform = Array.from({ length: 256 }, (_, i) => 0.3 * Math.sin(i * 0.11) + 0.1 * Math.sin(i * 0.37));
    const play = createPlay(skin);
    play?.resize(w, h);
    const paint = () => {
      paintTheme(canvas.getContext("2d") as unknown as MeterContext, w, h, skin, variant, levels, waveform, 1.3, 0.4, null, play?.view);
      canvas.dataset.painted = `${w}x${h}`;
    };
    paint();
    const again = setTimeout(paint, 1500);
    return () => clearTimeout(again);
  }, [skin, variant, w, h]);
  return <div className="cell"><div>{skin} · {METER_NAMES[skin][variant]}</div><canvas ref={ref} /></div>;
}

interface Shown { skin: ThemeId; variant: number; w: number; h: number }
const benchWindow = window as unknown as { paints: number; __benchShow(...a: [ThemeId, number, number, number]): Promise<number> };
/** The mounted bench's way to show a meter, and its element (React mounts it some time after the page has loaded). */
const bench: { show: ((s: Shown) => void) | null; holder: HTMLDivElement | null } = { show: null, holder: null };

/** Shows a meter on the bench: 1 once it has painted at its size, 0 when it has not within 10 s. */
benchWindow.__benchShow = (skin, variant, width, height) => new Promise((resolve) => {
  const started = performance.now();
  let asked = false;
  const wait = () => {
    if (!asked && bench.show) {
      asked = true;
      // Back to the start of the track: a run outlasts it, and a meter rests once the music has stopped.
      void store.dispatch({ type: "seek", seconds: 0 });
      bench.show({ skin, variant, w: width, h: height });
    }
    const canvas = bench.holder?.querySelector("canvas");
    if (asked && canvas?.dataset.painted === `${width}x${height}` && canvas.dataset.benchFor === `${skin}:${variant}`) resolve(1);
    else if (performance.now() - started > 10000) resolve(0);
    else setTimeout(wait, 20);
  };
  wait();
});

/**
 * One meter alone at a given size, its paints counted in window.paints (for the benchmark). The page stays loaded
 * from meter to meter: window.__benchShow(skin, variant, w, h) mounts the next one.
 */
function Bench() {
  const [shown, setShown] = useState<Shown | null>(null);
  const ref = useRef<HTMLDivElement>(null);
  useEffect(() => {
    bench.show = setShown;
    return () => { bench.show = null; };
  }, []);
  useEffect(() => {
    bench.holder = ref.current;
    if (!shown) return undefined;
    benchWindow.paints = 0;
    const canvas = ref.current!.querySelector("canvas")!;
    canvas.dataset.benchFor = `${shown.skin}:${shown.variant}`;
    const observer = new MutationObserver((records) => { benchWindow.paints += records.length; });
    observer.observe(canvas, { attributes: true, attributeFilter: ["data-painted"] });
    return () => observer.disconnect();
  }, [shown]);
  if (!shown) return <div ref={ref} />;
  return (
    <div ref={ref} style={{ width: `${shown.w}px`, height: `${shown.h}px` }}>
      <ThemeMeter key={`${shown.skin}:${shown.variant}`} skin={shown.skin} variant={shown.variant} store={store} interactive />
    </div>
  );
}

/** What the user does to the lagoon at some frames of the replay (30 a second). */
const REPLAY: Record<number, (l: LagoonPlay, now: number) => void> = {
  60: (l, now) => { l.key("Enter", now, false); },
  100: (l) => { l.school.selected = -1; },
  120: (l, now) => { l.touch({ x: 0.5, y: 0.7, time: now, press: true }); },
  125: (l, now) => { l.touch({ x: 0.6, y: 0.75, time: now, press: false }); },
  130: (l, now) => { l.release(now, false); },
  150: (l, now) => { l.key("f", now, false); },
  170: (l, now) => { l.touch({ x: 0.3, y: 0.85, time: now, press: true }); l.release(now, false); },
  200: (l) => { l.showCursor(true); },
  215: (l) => { l.showCursor(false); },
  230: (l, now) => { l.key("r", now, false); },
  400: (l) => { l.sky.flock = 1; },
  440: (l) => { l.sky.flight = 1; },
  480: (l, now) => { l.touch({ x: 0.38, y: 0.188, time: now, press: true }); },
  485: (l, now) => { l.touch({ x: 0.2, y: 0.15, time: now, press: false }); },
  490: (l, now) => { l.release(now, false); },
  660: (l, now) => { l.key("n", now, false); },
};

function Replay() {
  const ref = useRef<HTMLDivElement>(null);
  useEffect(() => {
    const make = (w: number, h: number) => {
      const c = document.createElement("canvas");
      c.width = w;
      c.height = h;
      ref.current!.append(c);
      return c.getContext("2d", { willReadFrequently: true })!;
    };
    const differ: string[] = [];
    const plays = [0, 1, 2].map(() => createPlay("aero") as LagoonPlay);
    const run = (skin: ThemeId, variant: number, frames: number, play: LagoonPlay | null, [w, h] = [1016, 180], corners = 0) => {
      const kept = make(w, h);
      const fresh = make(w, h);
      // A meter that rounds its own corners, as the meter component has it.
      roundCorners(kept.canvas, corners);
      roundCorners(fresh.canvas, corners);
      play?.resize(w, h);
      const state = new MeterState(skin, variant);
      for (let i = 0, now = 1000; i < frames; i += 1, now += 1000 / 30) {
        if (play) REPLAY[i]?.(play, now);
        play?.update(now, true, state.drawn, state.pulse);
        state.advance(store.frame(now), now, 1000 / 30, { motion: true });
        const paint = (ctx: CanvasRenderingContext2D) => {
          paintTheme(ctx as unknown as MeterContext, w, h, skin, variant, state.drawn, state.waveform, state.phase, state.pulse, null, play);
          cutFrameCorners(ctx as unknown as MeterContext, w, h);
        };
        paint(kept);
        const laid = play?.laid ?? null;
        if (play) play.laid = null;
        canvasCleared(fresh.canvas);
        paint(fresh);
        if (play) play.laid = laid;
        const a = kept.getImageData(0, 0, w, h).data;
        const b = fresh.getImageData(0, 0, w, h).data;
        let count = 0;
        for (let k = 0; k < a.length; k += 1) if (a[k] !== b[k]) count += 1;
        if (count) differ.push(`${skin}:${variant} frame ${i}: ${count} values`);
      }
    };
    const start = () => {
      if (!plays.every((p) => p.school.ready)) { setTimeout(start, 100); return; }
      for (const variant of [0, 1, 2]) run("aero", variant, 760, plays[variant]);
      run("modern", 0, 200, null);
      run("modern", 2, 200, null);
      run("ascii", 0, 200, null);
      run("ascii", 1, 200, null);
      run("ascii", 2, 200, null);
      run("y2k", 0, 200, null);
      run("y2k", 1, 200, null);
      run("y2k", 2, 200, null);
      run("retro", 0, 200, null);
      run("retro", 1, 200, null);
      // The hi-fi stack's size in the main window (its LEDs just over two pixels apart), and one too small to lay
      // only what changed.
      run("retro", 1, 200, null, [614, 112]);
      run("retro", 1, 100, null, [300, 40]);
      run("myspace", 0, 200, null);
      run("myspace", 1, 300, null);
      run("myspace", 2, 200, null);
      // The listening studio's meters round their own corners; its size in the main window too.
      for (const size of [[1016, 180], [381, 180]] as [number, number][]) {
        for (const variant of [0, 1, 2]) run("risograph", variant, 200, null, size, 12);
      }
      (window as unknown as { __replay: string[] }).__replay = differ;
    };
    start();
  }, []);
  return <div ref={ref} />;
}

function App() {
  if (query.has("replay")) return <Replay />;
  if (query.has("bench")) return <Bench />;
  const still = query.get("still")?.match(/^(\d+)x(\d+)$/);
  if (still) {
    grid.dataset.still = "";
    return <>{skins.flatMap((skin) => METER_NAMES[skin].map((_, i) => (
      <Still key={`${skin}-${i}`} skin={skin} variant={i} w={Number(still[1])} h={Number(still[2])} />
    )))}</>;
  }
  if (query.has("poses")) return <>{[30, 100, 250, 2000].map((since) => <Pose key={since} since={since} />)}</>;
  return (
    <>
      {skins.flatMap((skin) => METER_NAMES[skin].map((name, i) => (
        <div className={query.has("small") ? "cell small" : "cell"} key={`${skin}-${i}`}>
          <div>{skin} · {name}</div>
          <ThemeMeter skin={skin} variant={i} store={store} interactive />
        </div>
      )))}
    </>
  );
}

createRoot(grid).render(<App />);
