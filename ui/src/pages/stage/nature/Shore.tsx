// The shore: a text-art world whose residents act on their own while music
// plays, follow three bands of the spectrum and answer clicks. One 80 ms loop
// per shore, running only while the shore is active and, with the music
// paused, only while an act runs or the pointer or a click asks. The set's
// looping decorations move on with that loop, not at the display's rate, and
// each step lands between the theme meter's frames.
import { useEffect, useMemo, useReducer, useRef, type CSSProperties } from "react";
import { flushSync } from "react-dom";
import { controller } from "../../../common/controller";
import type { ControllerStore } from "../../../common/controller/types";
import { betweenMeterFrames } from "../../../common/meters/between";
import { motionAllowed, onMotionChange } from "../../../common/motion";
import { ShoreModel, TICK_MS, residentsOf, type Place } from "./shore";
import { tickLoops } from "./tickLoops";

export interface ShoreProps {
  playing: boolean;
  place: Place;
  song: string;
  suspended?: boolean;
  interactive?: boolean;
  /** Undefined: follow the document's effects and the ancestors' inert state. */
  motion?: boolean;
  store?: ControllerStore;
  now?: () => number;
  random?: () => number;
}

function ambientActive(el: HTMLElement | null, motion: boolean | undefined): boolean {
  if (typeof document === "undefined" || document.visibilityState === "hidden" || !motionAllowed()) return false;
  if (motion !== undefined) return motion;
  if (document.documentElement.dataset.fx === "off" || document.documentElement.dataset.motion === "off") return false;
  return !el?.closest("[inert]");
}

export function Shore(props: ShoreProps) {
  const { playing, place, song, suspended = false, interactive = true, motion, store = controller } = props;
  const clock = props.now ?? (() => performance.now());
  const model = useMemo(() => new ShoreModel(place, { random: props.random }), [place, props.random]);
  const root = useRef<HTMLDivElement>(null);
  const [, render] = useReducer((n: number) => n + 1, 0);
  const [generation, reset] = useReducer((n: number) => n + 1, 0);
  const live = useRef({ playing, clock, store });
  live.current = { playing, clock, store };
  const active = !suspended && ambientActive(root.current, motion);
  const activeRef = useRef(active);
  activeRef.current = active;

  // Resets: reduced motion, visibility, and (following the document) the effect switches and inert ancestors.
  useEffect(() => {
    const stops = [onMotionChange(reset)];
    const onVisibility = () => reset();
    document.addEventListener("visibilitychange", onVisibility);
    stops.push(() => document.removeEventListener("visibilitychange", onVisibility));
    if (motion === undefined && typeof MutationObserver === "function") {
      const doc = new MutationObserver(reset);
      doc.observe(document.documentElement, { attributes: true, attributeFilter: ["data-motion", "data-fx"] });
      const inert = new MutationObserver(reset);
      for (let p = root.current?.parentElement; p; p = p.parentElement) inert.observe(p, { attributes: true, attributeFilter: ["inert"] });
      stops.push(() => doc.disconnect(), () => inert.disconnect());
    }
    return () => { for (const stop of stops) stop(); };
  }, [motion]);

  // The loop rests while the music is paused and no act runs; the music, a click or the pointer wakes it.
  const wake = useRef(() => undefined as void);
  useEffect(() => {
    if (!active) {
      model.rest();
      render();
      return;
    }
    model.begin(live.current.clock(), live.current.playing);
    render();
    const loops = root.current ? tickLoops(root.current, TICK_MS) : null;
    let id: ReturnType<typeof setInterval> | null = null;
    let pending: (() => void) | null = null;
    const step = () => {
      pending = null;
      const { playing: p, clock: now, store: s } = live.current;
      const t = now();
      model.tick(t, p, p ? s.frame(t).bands : null);
      loops?.step();
      // Drawn in this display frame, not the next one, which may hold a meter frame.
      flushSync(render);
      if (!p && !model.act && id !== null) {
        clearInterval(id);
        id = null;
      }
    };
    // A tick's changes are painted between the meter's frames: painted with one, the repaint would be the box
    // around the meter and the shore below it.
    const tick = () => { pending ??= betweenMeterFrames(step); };
    wake.current = () => { if (id === null) id = setInterval(tick, TICK_MS); };
    wake.current();
    return () => {
      if (id !== null) clearInterval(id);
      pending?.();
      loops?.stop();
      wake.current = () => undefined;
    };
  }, [active, model, generation]);
  useEffect(() => { if (playing) wake.current(); }, [playing]);

  const lastSong = useRef(song);
  useEffect(() => {
    if (song === lastSong.current) return;
    lastSong.current = song;
    if (activeRef.current && live.current.playing) model.songChanged(live.current.clock());
  }, [song, model]);

  // The pointer steers lanterns and moths: over the listening scene, else the tide shell.
  useEffect(() => {
    const el = root.current;
    const area = el?.closest<HTMLElement>(".listening-scene") ?? el?.closest<HTMLElement>(".tide-shell") ?? el;
    if (!el || !area) return;
    const onMove = (e: PointerEvent) => {
      wake.current();
      const box = el.getBoundingClientRect();
      if (box.width <= 0 || box.height <= 0) return;
      model.pointer = { x: (e.clientX - box.left) / box.width, y: (e.clientY - box.top) / box.height };
    };
    const onLeave = () => {
      model.pointer = null;
      wake.current();
    };
    area.addEventListener("pointermove", onMove);
    area.addEventListener("pointerleave", onLeave);
    return () => {
      area.removeEventListener("pointermove", onMove);
      area.removeEventListener("pointerleave", onLeave);
      model.pointer = null;
    };
  }, [model]);

  const now = clock();
  const pictures = model.pictures(now, playing, active);
  const sprites = active ? model.sprites(now) : [];
  const residents = residentsOf(place);
  const prize = model.prizePicture(active);
  const away = active ? model.trainAway(now) : 0;
  return (
    <div ref={root} className="shore" data-place={place} data-motion={active ? "true" : "false"}
      data-live={playing && active ? "true" : "false"} inert={!interactive || undefined}>
      <div className="shore-set" aria-hidden="true">
        <i className="set-a" /><i className="set-b" /><i className="set-c" /><i className="shore-streak" />
      </div>
      {[0, 1, 2].map((k) => <span key={k} className="shoal" data-band={k} aria-hidden="true" style={{ opacity: model.shoal(k) }} />)}
      {/* The residents are text pictures: the skin's button faces stay out (data-composition). */}
      <div className="residents" data-composition="">
        {residents.map((r, i) => (
          <button key={r.label} type="button" className="resident" data-resident={i} aria-label={r.label}
            style={place === "Coast" && i === 2 ? ({ left: `${model.boatLeft()}%` } as CSSProperties)
              : place === "Clock tower" && i === 2 && away > 0 ? { transform: `translateX(${away * 60}%)`, opacity: 1 - away } : undefined}
            onPointerEnter={() => { model.hover = i; wake.current(); }} onPointerLeave={() => { model.hover = null; wake.current(); }}
            onFocus={() => { model.focused = i; wake.current(); }} onBlur={() => { model.focused = null; wake.current(); }}
            onClick={() => {
              model.click(i, clock(), activeRef.current);
              render();
              wake.current();
            }}>
            <pre aria-hidden="true" data-art={pictures[i]} />
          </button>
        ))}
      </div>
      {/* Keyed by the act, so each act's sprites arrive afresh. */}
      {sprites.map((s, i) => (
        <span key={`${model.act?.start}:${i}`} className="wanderer" aria-hidden="true"
          style={{ left: `${s.x * 100}%`, top: `${s.y * 100}%`, opacity: s.opacity }}>{s.text}</span>
      ))}
      {prize ? <span className="shore-prize" aria-hidden="true">{prize}</span> : null}
      <p className="shore-song">{song}</p>
    </div>
  );
}
