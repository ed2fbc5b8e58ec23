// The themed parts of the tape monitor, hi-fi listening room, optical orbit
// and walnut turntable scenes: the hardware's surroundings, the mechanical
// room of the skin as its instrument, and the sleeve, meters or remote
// display beside it.
import { memo, useContext, useState, type ComponentType, type CSSProperties } from "react";
import { controller, sameFields, useControllerValue } from "../../../common/controller";
import { safeArtwork } from "../../../common/controller/checks";
import { CoverExchangeContext, useCoverExchange } from "../../../common/media/cover";
import { PlaybackTimeline } from "../../../common/timeline";
import { LENSES, useFinish } from "../../../common/theme";
import { ReceiverKnob } from "../../home/ReceiverKnob";
import { Artwork, sameTransport, Transport, transportState } from "../../player/parts";
import { progressOf, turntableInteractive } from "../jacketRules";
import { JacketSlot } from "../jacketSlot";
import type { JacketProps } from "../registry";
import { Instrument } from "../instrument/Instrument";
import type { StageProps } from "../props";
import { isLens, sleeveName, useSharedSetting, type Lens, type Optics } from "./hardware";
import { VolumeReadout } from "./HifiStack";
import { Mechanical } from "./Mechanical";
import { Turntable } from "./Turntable";
import "./physical.css";

export const LENS_KEY = "qrv2.scene.optical.lens";
const SLEEVE_FLIP_MS = 240;
const TURNTABLE_EXCHANGE_MS = 980;

/** The scene's optics lens: "qrv2.scene.optical.lens", the finish lens until one is chosen. */
function useOptics(seed: Lens): Optics {
  const [lens, setLens, message] = useSharedSetting<Lens>(LENS_KEY, seed, isLens);
  return { lens, setLens, message };
}

const ResinBed = memo(function ResinBed() {
  return (
    <svg className="resin-bed" viewBox="0 0 400 240" preserveAspectRatio="xMidYMid slice" aria-hidden="true">
      {Array.from({ length: 24 }, (_, i) => (
        <path key={i} className="foil-rail" d="M-20 150 C 80 90, 160 210, 260 130 S 380 80, 430 120" transform={`translate(${(i % 4) * 6 - 9} ${i * 9 - 110})`} />
      ))}
    </svg>
  );
});

const WalnutDesk = memo(function WalnutDesk() {
  return (
    <svg className="walnut-desk" viewBox="0 0 400 240" preserveAspectRatio="none" aria-hidden="true">
      {Array.from({ length: 52 }, (_, i) => {
        const y = 4 + i * 4.6;
        const w = ((i * 37) % 11) - 5;
        return <path key={i} className="wood-grain" d={`M0 ${y} C 90 ${y + w}, 190 ${y - w}, 280 ${y + w / 2} S 380 ${y - w}, 400 ${y}`} />;
      })}
    </svg>
  );
});

function Environment({ id }: { id: string }) {
  if (id === "y2k") return <ResinBed />;
  if (id === "risograph") return <WalnutDesk />;
  if (id === "stack") return <div className="monitor-room" aria-hidden="true"><span className="monitor-wall" /><span className="monitor-floor" /></div>;
  return <div className="tape-chassis" aria-hidden="true"><span className="chassis-screws" /><span className="chassis-vent" /></div>;
}

/** The reversible sleeve: the cover, or the liner with the album (or title), artist and title. */
function ReversibleSleeve({ track, interactive, motion }: { track: StageProps["track"]; interactive: boolean; motion: boolean }) {
  const [liner, setLiner] = useState(false);
  const [turn, setTurn] = useState(0);
  // The sleeve nudges aside while the plinth's record exchanges (same identity and time).
  const exchange = useCoverExchange({ ...track, available: true }, true, TURNTABLE_EXCHANGE_MS);
  const art = safeArtwork(track.artwork);
  const flip = () => {
    setLiner(!liner);
    setTurn((n) => n + 1);
  };
  const cover = track.album || track.title;
  const shown = liner ? [cover, track.artist, track.title] : art ? [] : [cover];
  const animate = interactive && motion && !(typeof matchMedia === "function" && matchMedia("(prefers-reduced-motion: reduce)").matches);
  return (
    <button type="button" className="reversible-sleeve" aria-label={sleeveName(shown)} aria-pressed={liner} disabled={!interactive}
      onClick={flip} data-liner={liner ? "true" : "false"} data-exchanging={exchange ? "true" : undefined}>
      <span key={turn} className="sleeve-face" style={animate && turn > 0 ? { animation: `sleeve-flip ${SLEEVE_FLIP_MS}ms ease-out` } : undefined}>
        {liner ? (
          <span className="sleeve-liner"><strong>{cover}</strong>{" "}<span>{track.artist}</span>{" "}<small>{track.title}</small></span>
        ) : art ? <Artwork src={art} /> : <span className="sleeve-liner"><strong>{cover}</strong></span>}
      </span>
    </button>
  );
}

function Controls({ scene, interactive, store }: { scene: string; interactive: boolean; store: StageProps["store"] }) {
  const state = useControllerValue(store ?? controller, transportState, sameTransport);
  if (scene === "stack") return interactive ? <ReceiverKnob store={store} /> : <VolumeReadout store={store} />;
  if (!interactive) return null;
  // The tape monitor's keys are the cassette deck's piano keys.
  return (
    <div className={scene === "retro" ? "deck-transport physical-transport tape-transport" : "deck-transport physical-transport"}>
      <PlaybackTimeline store={store} />
      <Transport state={state} store={store} />
    </div>
  );
}

/** The plinth: the turntable (its arm follows the needle; it plays only the shown track) and a window with the scene instrument. */
function WalnutPlinth({ track, index, suspended, clean, motion, intensity, interactive, playing, media, store }: StageProps & {
  interactive: boolean; playing: boolean; media: Parameters<typeof turntableInteractive>[1];
}) {
  const exchange = useCoverExchange({ ...track, available: true }, true, TURNTABLE_EXCHANGE_MS);
  return (
    <div className="walnut-plinth">
      <CoverExchangeContext.Provider value={exchange}>
        <Turntable title={track.title} artist={track.artist} artwork={track.artwork} playing={playing} followArm
          interactive={interactive && turntableInteractive(track, media)} store={store} />
      </CoverExchangeContext.Provider>
      <div className="plinth-window">
        <Instrument skin="risograph" index={index} suspended={suspended} clean={clean} scene={{ interactive, motion, intensity }} store={store} />
      </div>
    </div>
  );
}

/** Who plays, as the turntable compares it with the track it shows. */
const playedBy = (s: { media?: { title?: string | null; artist?: string | null } }) =>
  (s.media ? { title: s.media.title, artist: s.media.artist } : null);
const sameWho = (a: ReturnType<typeof playedBy>, b: ReturnType<typeof playedBy>) => a === b || (!!a && !!b && sameFields(a, b));

/** A jacket that follows the played position: it alone renders at each second's state, not the stage around it. */
function MovingJacket({ Jacket, store, ...props }: Omit<JacketProps, "progress"> & {
  Jacket: ComponentType<JacketProps>; store: NonNullable<StageProps["store"]>;
}) {
  const progress = useControllerValue(store, (s) => progressOf(s.media?.positionSeconds, s.media?.durationSeconds));
  return <Jacket {...props} progress={progress} />;
}

export function Physical(props: StageProps) {
  const { scene, part, track, suspended, editing, clean, motion, accent, intensity, store = controller } = props;
  const finish = useFinish(scene.skin);
  // Not the whole state: that comes every second while playing, and only the jacket and the timeline show the time.
  const playing = useControllerValue(store, (s) => s.playing);
  const media = useControllerValue(store, playedBy, sameWho);
  const optics = useOptics(finish.lens);
  const Jacket = useContext(JacketSlot);
  const interactive = !clean && !suspended && !editing && part !== "environment";
  const lens = scene.skin === "y2k" ? optics.lens : finish.lens;
  const amount = Number.isFinite(finish.amount) ? finish.amount : 100;
  const style = {
    "--hardware-accent": accent,
    "--finish-level": amount / 100,
    "--vinyl-speed": `${4 - (2.67 * amount) / 100}s`,
  } as CSSProperties;
  const stage = { motion, intensity, optics: scene.skin === "y2k" ? optics : undefined };

  let body = null;
  if (part === "environment") body = <Environment id={scene.id} />;
  else if (part === "detail") {
    body = scene.id === "risograph" ? <ReversibleSleeve track={track} interactive={interactive} motion={motion && finish.fx} /> : (
      <div className="physical-instrument">
        <Instrument skin={scene.skin} index={scene.id === "retro" ? 0 : props.index} suspended={suspended} clean={clean}
          scene={{ interactive, motion, intensity, ...(scene.skin === "y2k" ? { lens: optics.lens } : {}) }} store={store} />
      </div>
    );
  } else if (scene.id === "risograph") {
    body = <WalnutPlinth {...props} interactive={interactive} playing={playing} media={media} store={store} />;
  } else {
    const skin = scene.skin;
    const jacket = scene.id === "stack" || !Jacket ? null : (
      <MovingJacket Jacket={Jacket} store={store} skin={skin} track={track} playing={playing} interactive={interactive} />
    );
    body = (
      <Mechanical skin={skin} track={track} index={scene.id === "stack" ? 1 : 0} visible fullscreen={false} clean={!interactive}
        suspended={suspended} scope={null} song={null} jacket={jacket} stage={stage} store={store}
        controls={<Controls scene={scene.id} interactive={interactive} store={store} />} />
    );
  }
  return (
    <div className="physical-part" data-part={part} data-scene={scene.id} style={style}
      data-motion={motion && finish.fx ? "true" : "false"} data-active={interactive ? "true" : "false"} data-lens={LENSES.includes(lens) ? lens : "ice"}>
      {body}
    </div>
  );
}
