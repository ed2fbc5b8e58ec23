// The shore: a text-art world whose residents act on their own while music
// plays, follow three bands of the spectrum and answer clicks. One 80 ms loop
// per shore, running only while the shore is active and, with the music
// paused, only while an act runs or the pointer or a click asks. The set's
// looping decorations move on with that loop, not at the display's rate, and
// each step lands between the theme meter's frames. A step writes what moves
// (levels, pictures, the boat, the sprites) straight onto the few elements that
// show it; React renders only when the set of elements changes.
import { memo, useEffect, useLayoutEffect, useMemo, useReducer, useRef } from "react";
import { flushSync } from "react-dom";
import { controller } from "../../../common/controller";
import type { ControllerStore } from "../../../common/controller/types";
import { betweenMeterFrames } from "../../../common/meters/between";
import { motionAllowed, onMotionChange } from "../../../common/motion";
import { haloShadow, haloSwell } from "./halo";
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

const setStyle = (el: HTMLElement, name: "left" | "top" | "opacity" | "transform" | "textShadow", value: string) => {
  if (el.style[name] !== value) el.style[name] = value;
};
const setText = (el: Element, text: string) => {
  if (el.textContent !== text) el.textContent = text;
};

/** The sprites' elements belong to one act: a new act, or none, needs a render. */
const spriteSet = (model: ShoreModel, active: boolean) => (active && model.act ? `${model.act.start}:${model.act.name}` : "");

/** Whether the page lets looping decorations run (the effects switch and the motion mark). */
const loopsOn = () => document.documentElement.dataset.fx !== "off" && document.documentElement.dataset.motion !== "off";

/** The moon's halo at `now`; `since` keeps when the music went live, null while it is not. */
function haloAt(since: { current: number | null }, now: number, live: boolean): string {
  if (!live || !loopsOn()) {
    since.current = null;
    return "";
  }
  since.current ??= now;
  return haloShadow(haloSwell(now - since.current));
}

/** Writes the moving parts of the shore at `now` onto the elements rendered for them. */
function paint(root: HTMLElement, model: ShoreModel, now: number, playing: boolean, active: boolean, since: { current: number | null }) {
  root.querySelectorAll<HTMLElement>(".shoal").forEach((el, k) => setStyle(el, "opacity", String(model.shoal(k))));
  const pictures = model.pictures(now, playing, active);
  const away = active ? model.trainAway(now) : 0;
  root.querySelectorAll<HTMLElement>(".resident").forEach((el, i) => {
    const art = el.firstElementChild;
    if (art && art.getAttribute("data-art") !== pictures[i]) art.setAttribute("data-art", pictures[i]);
    if (i === 3 && model.place === "Coast" && art instanceof HTMLElement) setStyle(art, "textShadow", haloAt(since, now, playing && active));
    if (i !== 2) return;
    if (model.place === "Coast") setStyle(el, "left", `${model.boatLeft()}%`);
    else if (model.place === "Clock tower") {
      setStyle(el, "transform", away > 0 ? `translateX(${away * 60}%)` : "");
      setStyle(el, "opacity", away > 0 ? String(1 - away) : "");
    }
  });
  const sprites = active ? model.sprites(now) : [];
  root.querySelectorAll<HTMLElement>(".wanderer").forEach((el, i) => {
    const s = sprites[i];
    if (!s) return;
    setStyle(el, "left", `${s.x * 100}%`);
    setStyle(el, "top", `${s.y * 100}%`);
    setStyle(el, "opacity", String(s.opacity));
    setText(el, s.text);
  });
}

export const Shore = memo(function Shore(props: ShoreProps) {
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
  /** The act whose sprites the last render made elements for. */
  const rendered = useRef("");
  /** When the music went live, for the moon's breathing. */
  const liveSince = useRef<number | null>(null);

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
      if (spriteSet(model, true) !== rendered.current) flushSync(render);
      else if (root.current) paint(root.current, model, now(), p, true, liveSince);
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

  // After every render, before it is painted: the moving parts as they are now.
  useLayoutEffect(() => {
    rendered.current = spriteSet(model, active);
    if (root.current) paint(root.current, model, clock(), playing, active, liveSince);
  });

  const spriteCount = active ? model.sprites(clock()).length : 0;
  const residents = residentsOf(place);
  const prize = model.prizePicture(active);
  return (
    <div ref={root} className="shore" data-place={place} data-motion={active ? "true" : "false"}
      data-live={playing && active ? "true" : "false"} inert={!interactive || undefined}>
      <div className="shore-set" aria-hidden="true">
        <i className="set-a" /><i className="set-b" /><i className="set-c" /><i className="shore-streak" />
      </div>
      {[0, 1, 2].map((k) => <span key={k} className="shoal" data-band={k} aria-hidden="true" />)}
      {/* The residents are text pictures: the skin's button faces stay out (data-composition). */}
      <div className="residents" data-composition="">
        {residents.map((r, i) => (
          <button key={r.label} type="button" className="resident" data-resident={i} aria-label={r.label}
            onPointerEnter={() => { model.hover = i; wake.current(); }} onPointerLeave={() => { model.hover = null; wake.current(); }}
            onFocus={() => { model.focused = i; wake.current(); }} onBlur={() => { model.focused = null; wake.current(); }}
            onClick={() => {
              model.click(i, clock(), activeRef.current);
              render();
              wake.current();
            }}>
            <pre aria-hidden="true" />
          </button>
        ))}
      </div>
      {/* Keyed by the act, so each act's sprites arrive afresh. */}
      {Array.from({ length: spriteCount }, (_, i) => <span key={`${model.act?.start}:${i}`} className="wanderer" aria-hidden="true" />)}
      {prize ? <span className="shore-prize" aria-hidden="true">{prize}</span> : null}
      <p className="shore-song">{song}</p>
    </div>
  );
});
