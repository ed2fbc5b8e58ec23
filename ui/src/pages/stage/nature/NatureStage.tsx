// The themed parts of the aero, orbital and ascii scenes: the terminal sky,
// the theatre set with its shore, the dew leaves, the observatory sky, and
// the scene instrument everywhere else.
import { memo, useEffect, useRef } from "react";
import { makePlate } from "../../../common/art/plate";
import { controller, useController } from "../../../common/controller";
import { useStageSetting } from "../../../common/stage";
import { useFinish } from "../../../common/theme";
import { Instrument } from "../instrument/Instrument";
import type { StageProps } from "../props";
import { Shore } from "./Shore";
import { PLACES, PLACE_KEY, isPlace } from "./shore";
import { terminalSky } from "./terminalSky";
import "./nature.css";

const TerminalSky = memo(function TerminalSky({ orientation }: { orientation: "wide" | "portrait" }) {
  const sky = terminalSky(orientation);
  return (
    <div className="terminal-sky" aria-hidden="true">
      <pre className="sky-block">{sky.blocks[0]}</pre>
      <pre className="sky-block sky-far">{sky.blocks[1]}</pre>
      <pre className="sky-rail">{sky.rail}</pre>
    </div>
  );
});

const Leaves = memo(function Leaves() {
  return (
    <svg className="lagoon-leaves" viewBox="0 0 380 430" preserveAspectRatio="none" aria-hidden="true">
      <path d="M10 430C40 300 120 210 250 180c-30 110-110 200-240 250z" fill="#2f8f5b" opacity="0.85" />
      <path d="M10 430C80 330 150 260 250 180" fill="none" stroke="#bff0c8" strokeWidth="3" opacity="0.7" />
      <path d="M60 430c60-70 160-110 300-100-60 70-170 110-300 100z" fill="#3fae6a" opacity="0.8" />
      <path d="M60 430c90-50 190-80 300-100" fill="none" stroke="#d9ffd9" strokeWidth="2.5" opacity="0.6" />
      {[[150, 250, 10], [200, 215, 7], [230, 360, 9], [120, 330, 6], [290, 350, 5]].map(([x, y, r]) => (
        <g key={`${x}-${y}`}>
          <circle cx={x} cy={y} r={r} fill="#e8fbff" opacity="0.55" />
          <circle cx={x - r * 0.35} cy={y - r * 0.35} r={r * 0.3} fill="#ffffff" opacity="0.9" />
        </g>
      ))}
    </svg>
  );
});

function ObservatorySky({ orientation, suspended }: { orientation: "wide" | "portrait"; suspended: boolean }) {
  const canvas = useRef<HTMLCanvasElement>(null);
  const sky = useFinish("orbital").sky;
  const painted = useRef("");
  useEffect(() => {
    const el = canvas.current;
    const key = `${sky}:${orientation}`;
    if (!el || suspended || painted.current === key) return;
    painted.current = key;
    makePlate(sky, el);
  }, [sky, orientation, suspended]);
  const [w, h] = orientation === "portrait" ? [720, 1080] : [1280, 720];
  return (
    <div className="observatory" aria-hidden="true">
      <canvas ref={canvas} className="observatory-sky" width={w} height={h} />
      <div className="planet-limb" />
    </div>
  );
}

function TheatreSet(props: StageProps) {
  const { track, suspended, clean, editing, motion, store = controller } = props;
  const state = useController(store);
  const [place, setPlace, message] = useStageSetting(PLACE_KEY, true, "Coast", isPlace);
  const interactive = !suspended && !clean && !editing;
  return (
    <div className="theatre-set" data-place={place} data-live={state.playing && !suspended ? "true" : "false"}
      data-motion={motion && !suspended ? "true" : "false"}>
      {interactive ? (
        <label className="place-select">
          <select aria-label="ASCII environment" value={place} onChange={(e) => isPlace(e.currentTarget.value) && setPlace(e.currentTarget.value)}>
            {PLACES.map((p) => <option key={p} value={p}>{p}</option>)}
          </select>
          {message ? <span className="scope-alert" role="status">{message}</span> : null}
        </label>
      ) : null}
      <Shore key={place} playing={state.playing} place={place} song={`${track.title} · ${track.artist}`} suspended={suspended}
        interactive={interactive} motion={motion} store={store} />
    </div>
  );
}

export function Nature(props: StageProps) {
  const { scene, part, orientation, suspended } = props;
  if (scene.id === "ascii" && part === "environment") return <TerminalSky orientation={orientation} />;
  if (scene.id === "ascii" && part === "detail") return <TheatreSet {...props} />;
  if (scene.id === "aero" && part === "detail") return <Leaves />;
  if (scene.id === "orbital" && part === "environment") return <ObservatorySky orientation={orientation} suspended={suspended} />;
  const interactive = !props.editing && !props.suspended && !props.clean;
  return (
    <div className="nature-meter">
      <Instrument key={`${scene.id}:${props.index}`} skin={scene.skin} index={props.index} suspended={suspended} clean={props.clean}
        scene={{ interactive, motion: props.motion, intensity: props.intensity }} store={props.store} />
    </div>
  );
}
