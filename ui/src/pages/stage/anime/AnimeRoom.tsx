// The anime skin's room (and the Crosswind scene's instrument): the playing
// sleeve as a moving album print with Cinematic Edit cuts, Impact Frames and
// a Study of the five impact poses.
import { useEffect, useMemo, useRef, useState, type CSSProperties, type KeyboardEvent, type PointerEvent as RPointerEvent, type ReactNode } from "react";
import { controller } from "../../../common/controller";
import type { ControllerStore } from "../../../common/controller/types";
import { BeatDetector } from "../../../common/reaction";
import { useCanvasPlate } from "../../../common/render";
import { themeStore, useFinish } from "../../../common/theme";
import { Artwork, EMPTY_ARTWORK } from "../../player/parts";
import type { StageTrack } from "../props";
import { Director, ImpactEngine, inkColours, placeholderArt, prepareArt, type Art } from "./impact";
import { DRIFT, IMPACT, useEffects } from "./inkMode";
import { paintPrint } from "./print";
import "./anime.css";

export interface AnimeRoomProps {
  track: StageTrack;
  visible: boolean;
  controls: ReactNode;
  clean: boolean;
  suspended: boolean;
  stage?: { motion: boolean; intensity: number };
  store?: ControllerStore;
}

function useArt(track: StageTrack): Art {
  const [art, setArt] = useState<Art>(() => placeholderArt(track.title));
  useEffect(() => {
    setArt(placeholderArt(track.title));
    if (!track.artwork || track.artwork === EMPTY_ARTWORK) return;
    let alive = true;
    const img = new Image();
    img.crossOrigin = "anonymous";
    img.onload = () => { if (alive) setArt(prepareArt(img)); };
    img.src = track.artwork;
    return () => { alive = false; };
  }, [track.artwork, track.title]);
  return art;
}

const clampSteer = (v: number) => Math.max(-1.4, Math.min(1.4, v));

function Film({ track, clean, suspended, stage, store = controller }: Omit<AnimeRoomProps, "visible" | "controls">) {
  const inScene = stage !== undefined;
  const [effects, toggle, message] = useEffects(inScene);
  const finish = useFinish("anime");
  const colours = useMemo(() => inkColours(finish, themeStore().artworkPalette()), [finish]);
  const weight = inScene ? Math.min(1, (finish.amount / 100) * (0.25 + stage.intensity)) : finish.amount / 100;
  const art = useArt(track);
  const [depth, setDepth] = useState(true);
  const [study, setStudy] = useState(false);
  const [onion, setOnion] = useState(false);
  const [exposure, setExposure] = useState(2);
  const [reversed, setReversed] = useState(false);
  const [focus, setFocus] = useState<"left" | "right" | null>(null);
  const [steer, setSteer] = useState(0);
  const director = useMemo(() => new Director(), []);
  const engine = useMemo(() => new ImpactEngine(), []);
  const detector = useMemo(() => new BeatDetector(), []);
  const rest = useRef(0);
  const live = useRef({ effects, depth, study, onion, exposure, reversed, focus, steer, art, colours, weight });
  live.current = { effects, depth, study, onion, exposure, reversed, focus, steer, art, colours, weight };
  const paused = suspended || study || effects === 0;

  const plate = useCanvasPlate(paused, (f) => {
    const s = live.current;
    const frame = store.frame(f.now);
    const r = detector.sample(frame.bands, f.now, frame.timestamp);
    const impactOn = s.study || (s.effects & IMPACT) !== 0;
    if (!s.study) {
      if (s.effects & DRIFT) director.step(r, f.now, f.dt);
      engine.step(r, frame.bands, f.now, f.dt, (s.effects & IMPACT) !== 0, Math.random);
    }
    const pose = s.study ? s.exposure : engine.pose(f.now, impactOn);
    const transit = s.effects & DRIFT && !s.study ? director.transit(f.now) : 1;
    const pressure = engine.pressure(f.now);
    const still = pose === 0 && (!(s.effects & DRIFT) || r.energy < 0.001) && pressure < 0.005 && director.level < 0.002
      && transit === 1 && Math.abs(director.pan) < 0.001;
    rest.current = still ? rest.current + 1 : 0;
    if (!s.study && rest.current >= 2 && !f.dirty) return;
    paintPrint(f.ctx, f.w, f.h, {
      art: s.art, colours: s.colours, weight: s.weight, title: track.title, depth: s.depth, focus: s.depth ? s.focus : null,
      pan: director.pan * (s.reversed ? -1 : 1), steer: s.steer, drift: engine.drift, swayOn: s.study || (s.effects & DRIFT) !== 0,
      backdrop: director.backdrop(f.now), insert: director.insert, transit, drive: director.drive, build: director.build(r),
      level: director.level, pressure, pose, cut: engine.cut, hand: engine.hand, onion: s.study && s.onion,
    });
  });
  useEffect(() => plate.invalidate(), [plate, effects, depth, study, onion, exposure, reversed, focus, steer, art, colours, weight]);

  const drag = useRef<{ x: number; y: number; start: number; axis: "x" | "y" | null; id: number } | null>(null);
  const dragged = useRef(false);
  const onPointerDown = (e: RPointerEvent<HTMLButtonElement>) => {
    if (e.button !== 0) return;
    e.currentTarget.setPointerCapture?.(e.pointerId);
    drag.current = { x: e.clientX, y: e.clientY, start: steer, axis: null, id: e.pointerId };
    dragged.current = false;
  };
  const onPointerMove = (e: RPointerEvent) => {
    const d = drag.current;
    if (!d || d.id !== e.pointerId) return;
    const dx = e.clientX - d.x;
    const dy = e.clientY - d.y;
    if (!d.axis) {
      if (Math.hypot(dx, dy) <= 5) return;
      d.axis = Math.abs(dx) >= Math.abs(dy) ? "x" : "y";
      dragged.current = true;
    }
    setSteer(clampSteer(d.start + (d.axis === "x" ? dx : dy) / 96));
  };
  const endDrag = () => void (drag.current = null);
  useEffect(() => {
    if (!inScene) return;
    const onBlur = () => {
      if (drag.current) setSteer(drag.current.start);
      drag.current = null;
    };
    window.addEventListener("blur", onBlur);
    return () => window.removeEventListener("blur", onBlur);
  }, [inScene]);
  const onKeyDown = (e: KeyboardEvent) => {
    if (e.key === "Escape" && drag.current) {
      setSteer(drag.current.start);
      drag.current = null;
      e.preventDefault();
      return;
    }
    const keys: Record<string, () => void> = {
      Home: () => setSteer(0), ArrowLeft: () => setSteer((v) => clampSteer(v - 0.1)), ArrowUp: () => setSteer((v) => clampSteer(v - 0.1)),
      ArrowRight: () => setSteer((v) => clampSteer(v + 0.1)), ArrowDown: () => setSteer((v) => clampSteer(v + 0.1)),
    };
    if (!keys[e.key]) return;
    e.preventDefault();
    keys[e.key]();
  };
  const camera = {
    type: "button" as const, className: "print-camera", "aria-label": "Reverse camera direction", "aria-pressed": reversed,
    onPointerDown, onPointerMove, onPointerUp: endDrag, onPointerCancel: endDrag, onKeyDown,
    onClick: () => {
      if (dragged.current) { dragged.current = false; return; }
      setReversed((v) => !v);
    },
  };
  const hideControls = inScene && (clean || suspended);
  const inertControls = !inScene && (clean || suspended);
  return (
    <div className="ink-film" data-drift={effects & DRIFT ? "true" : "false"} data-impact={effects & IMPACT ? "true" : "false"}
      data-study={study ? "true" : "false"}>
      {inScene ? (
        <div className="print-frame">
          <canvas ref={plate.ref} className="print-canvas" aria-label="Crosswind album print" />
          <button {...camera} disabled={hideControls} />
        </div>
      ) : (
        <button {...camera} inert={inertControls || undefined}><canvas ref={plate.ref} className="print-canvas" /></button>
      )}
      {hideControls ? null : (
        <div className="film-controls" inert={inertControls || undefined}>
          <div role="group" aria-label="Album motion">
            <button type="button" aria-pressed={(effects & DRIFT) !== 0} onClick={() => toggle(DRIFT)}>Cinematic Edit</button>
            <button type="button" aria-pressed={(effects & IMPACT) !== 0} onClick={() => toggle(IMPACT)}>Impact Frame</button>
          </div>
          {study ? (
            <>
              <button type="button" aria-pressed={onion} onClick={() => setOnion(!onion)}>Onion skin</button>
              <label className="study-exposure">
                <input type="range" min={1} max={5} value={exposure} aria-label="Study exposure" onChange={(e) => setExposure(Number(e.currentTarget.value))} />
                <output>{exposure}</output><span>/5</span>
              </label>
            </>
          ) : (
            <button type="button" aria-pressed={depth} onClick={() => setDepth(!depth)}>Depth</button>
          )}
          <button type="button" aria-pressed={study} aria-description="Inspect five impact poses" onClick={() => {
            setStudy(!study);
            if (!study) setExposure(2);
          }}>{study ? "Live" : "Study"}</button>
          {depth && !study ? (["left", "right"] as const).map((side) => (
            <button key={side} type="button" aria-label={`Frame cover on the ${side}`} aria-pressed={focus === side}
              onClick={() => setFocus(focus === side ? null : side)}>{side === "left" ? "◧" : "◨"}</button>
          )) : null}
          {message ? <span className="scope-alert" role="status">{message}</span> : null}
        </div>
      )}
    </div>
  );
}

export function AnimeRoom(props: AnimeRoomProps) {
  const { track, visible, controls, clean, suspended, stage, store } = props;
  const finish = useFinish("anime");
  const [spot, second] = useMemo(() => inkColours(finish, themeStore().artworkPalette()), [finish]);
  const [effects] = useEffects(false);
  const filmKey = `${track.title}\n${track.artist}\n${track.album}`;
  if (stage) return <Film key={filmKey} track={track} clean={clean} suspended={suspended} stage={stage} store={store} />;
  return (
    <div className="crosswind" data-field={visible ? "true" : "false"} data-drift={effects & DRIFT ? "true" : "false"}
      data-impact={effects & IMPACT ? "true" : "false"} style={{ "--cw-spot": spot, "--cw-second": second } as CSSProperties}>
      <div className="cw-credits">
        {visible ? null : <Artwork src={track.artwork} className="cw-cover" alt="Album artwork" />}
        <h2 className="home-title">{track.title}</h2>
        <p className="home-artist">{`${track.artist}${track.album ? ` · ${track.album}` : ""}`}</p>
      </div>
      {visible ? <Film key={filmKey} track={track} clean={clean} suspended={suspended} store={store} /> : null}
      {controls}
    </div>
  );
}
