// The retro skin's cassette deck: a bay holding the cassette whose hubs wind
// by hand, a tape counter with a zero, three tape marks, ten-second steps
// and the transport, which shows the winding preview and seeks through it.
import { useEffect, useLayoutEffect, useMemo, useRef, useState } from "react";
import { controller } from "../../../common/controller";
import { betweenMeterFramesHost } from "../../../common/meters/between";
import { HeldBox } from "../../../common/render";
import { StillBoxes } from "../../../common/scenery";
import { TimelinePositionContext, TimelineSeekContext, formatTime } from "../../../common/timeline";
import { accentColours, themeStore, useFinish } from "../../../common/theme";
import { addMark, canMark, counterText, MAX_MARKS } from "./counter";
import { documentMotion, useOutgoing, type MechanicalProps } from "./hardware";
import { turnHubs } from "./hubTurns";
import { useRoomSeek } from "./roomSeek";
import { NO_TAPE_ROOM, TapeRoomContext, type OutgoingCassette, type TapeRoom } from "./tapeRoom";
import { reelRatio, wind, windParameters } from "./tapeWind";
import { HUB_DEAD_ZONE, useWinding } from "./winding";

const SWAP_MS = 380;
const FLIP_MS = 850;
/** How often the turning hubs look for a display frame the meters leave free: they turn in each one. */
const HUB_LOOKS = 60;

/** The room tint: none for the signature finish, else the retro finish colour. */
function useTint(): string | null {
  const finish = useFinish("retro");
  return useMemo(() => (finish.variant === "signature" ? null : accentColours("retro", finish, themeStore().artworkPalette()).accent), [finish]);
}

export function CassetteDeck({ track, clean, suspended, scope, controls, jacket, fullscreen, stage, store = controller }: MechanicalProps) {
  const tint = useTint();
  const bay = useRef<HTMLDivElement>(null);
  const [pack, setPack] = useState<number | null>(null);
  const stopWind = useRef<(() => void) | null>(null);
  const motion = (stage?.motion ?? true) && !suspended;
  const seek = useRoomSeek(store, {
    track, suspended, clean,
    onWind(from, to) {
      const cassette = bay.current?.querySelector<HTMLElement>(".rf-jacket");
      if (!cassette || seek.duration <= 0 || !motion || !documentMotion()) return;
      stopWind.current?.();
      const parameters = windParameters(to - from);
      setPack(to / seek.duration);
      const cancel = wind({ element: cassette, parameters, from: from / seek.duration, to: to / seek.duration });
      const timer = setTimeout(() => setPack(null), parameters.duration);
      stopWind.current = () => { clearTimeout(timer); cancel(); setPack(null); };
    },
  });
  const { available, position, duration, key } = seek;
  const [locked, setLocked] = useState(false);
  const [lamp, setLamp] = useState(true);
  const [left, setLeft] = useState(false);
  const [zero, setZero] = useState(0);
  const [marks, setMarks] = useState<number[]>([]);
  const fraction = duration > 0 ? Math.min(1, position / duration) : null;
  const cassette: OutgoingCassette = { tint, title: track.title, artist: track.artist, album: track.album, artwork: track.artwork, position: fraction };
  const swapAllowed = motion && documentMotion();
  const outgoing = useOutgoing(key, cassette, SWAP_MS, swapAllowed);
  const flipping = useOutgoing(key, true, FLIP_MS, swapAllowed) !== null;
  const winding = useWinding({ enabled: available && !locked && !outgoing, trackKey: key, position, duration, seek: (s) => seek.jump(s) });
  const dial = winding.wind;

  // Each turn of a hub repaints the cassette: turned on between the level meters' frames, the hubs are not painted as
  // one box with the meters beside them and everything in between.
  useEffect(() => {
    const el = bay.current;
    return el ? turnHubs(el, HUB_LOOKS, betweenMeterFramesHost) : undefined;
  }, []);

  // Marks, the zero and a running wind belong to one track.
  useEffect(() => {
    setMarks([]);
    setZero(0);
    setLeft(false);
    return () => stopWind.current?.();
  }, [key]);

  // The hand turns the pressed hub by the sum and the other by the reel ratio.
  useLayoutEffect(() => {
    const hubs = bay.current?.querySelectorAll<HTMLElement>("[data-hub]") ?? [];
    const t = fraction ?? 0;
    for (const hub of hubs) {
      const side = hub.getAttribute("data-hub");
      let deg = 0;
      if (dial) {
        const turn = (dial.sum * 180) / Math.PI;
        const ratio = reelRatio(t);
        deg = side === dial.rotor ? turn : dial.rotor === "left" ? turn * ratio : turn / ratio;
      }
      if (deg) hub.style.setProperty("--rf-hand", String(deg));
      else hub.style.removeProperty("--rf-hand");
    }
  });

  const room: TapeRoom = {
    ...NO_TAPE_ROOM, tint, pack,
    preview: dial && duration > 0 ? dial.preview / duration : null,
    outgoing: outgoing ? { ...outgoing } : null,
    swapping: flipping,
  };
  const bayHandlers = {
    ...winding.handlers,
    onPointerDown(e: React.PointerEvent<HTMLDivElement>) {
      // The whole spool takes hold of its hub: the hub alone is small on screen.
      const reel = (e.target as Element).closest?.("[data-reel]");
      const hub = reel?.querySelector("[data-hub]");
      if (hub && bay.current?.contains(hub)) winding.press(e, hub.getAttribute("data-hub") ?? "", HUB_DEAD_ZONE, hub);
    },
  };
  const atZero = Math.trunc(position - zero) === 0;
  const controlsOff = clean || suspended;
  // In a scene, clean or suspended leave a passive display.
  const passive = !!stage && controlsOff;
  const lockText = locked ? "Locked" : "Reels";
  const modeText = left ? "Left" : "Count";

  return (
    <div className="mc-tape" data-lit={lamp ? "true" : "false"} data-full={fullscreen ? "true" : "false"} data-running={seek.state.playing ? "true" : "false"}
      data-swapping={flipping ? "true" : undefined}>
      <div className="tape-bay" ref={bay} data-dial={dial ? "true" : undefined} data-enabled={available && !locked ? "true" : "false"} {...bayHandlers}>
        {/* The bay's glass door: drawn over the cassette, it swings open while the tapes change. */}
        <span className="tape-door" aria-hidden="true" />
        {/* The bay's lit floor and shadow, pictured under the turning hubs (again for a new lamp or ring). */}
        <StillBoxes key={`${lamp}|${!!dial}`} />
        <div className="tape-plate">
          {dial ? <span className="tape-name">Cue {formatTime(dial.preview)}</span>
            : <span className="tape-name">Plink<b>ard</b> Cassette</span>}
          {passive ? null : (
            <button type="button" className="tape-key tape-lock" aria-label={`Lock cassette reel seeking: ${lockText}`} aria-pressed={locked}
              disabled={controlsOff || !!dial} onClick={() => setLocked(!locked)}>{lockText}</button>
          )}
        </div>
        <TapeRoomContext.Provider value={room}>{jacket}</TapeRoomContext.Provider>
      </div>
      <div className="tape-counter">
        {passive ? null : (
          <button type="button" className="tape-key" aria-label={`Show time remaining on tape counter: ${modeText}`} aria-pressed={left}
            disabled={controlsOff} onClick={() => setLeft(!left)}>{modeText}</button>
        )}
        {/* Held: the count changing each second lays out and repaints only the reading. */}
        <HeldBox>{(ref) => <output ref={ref} className="tape-reading">{counterText(available, left ? "left" : "count", position, zero, duration)}</output>}</HeldBox>
        {passive ? null : <>
        <button type="button" className="tape-key" aria-label="Zero tape counter here" disabled={controlsOff || !available}
          onClick={() => { setZero(position); setLeft(false); }}>Zero</button>
        <button type="button" className="tape-key" aria-label={`Return 0 · seek to ${formatTime(zero)}`} disabled={controlsOff || !available || atZero}
          onClick={() => seek.jump(zero, true)}>Return 0</button>
        </>}
        <span className="tape-message" role="status">{seek.message}</span>
      </div>
      {scope}
      {passive ? null : <div className="tape-index" role="group" aria-label="Tape index">
        <button type="button" className="tape-key" aria-label="Cassette bay light: Lamp" aria-pressed={lamp} onClick={() => setLamp(!lamp)}>Lamp</button>
        <button type="button" className="tape-key" aria-label="Rewind ten seconds" disabled={!available} onClick={() => seek.jump(position - 10, true)}>◀◀</button>
        <button type="button" className="tape-key" aria-label="Wind forward ten seconds" disabled={!available} onClick={() => seek.jump(position + 10, true)}>▶▶</button>
        <button type="button" className="tape-key" disabled={!available || !canMark(marks, position)} onClick={() => setMarks(addMark(marks, position))}>Mark</button>
        {Array.from({ length: MAX_MARKS }, (_, i) => {
          const m = marks[i];
          return m === undefined ? (
            <button key={i} type="button" className="tape-key tape-mark" aria-label={`Tape mark ${i + 1} empty`} disabled>—:—</button>
          ) : (
            <button key={i} type="button" className="tape-key tape-mark" aria-label={`Tape mark ${i + 1} seek to ${formatTime(m)}`}
              disabled={!available} onClick={() => seek.jump(m, true)}>{formatTime(m)}</button>
          );
        })}
        <button type="button" className="tape-key" disabled={marks.length === 0} onClick={() => setMarks([])}>Clear</button>
      </div>}
      <TimelineSeekContext.Provider value={available ? (s) => seek.jump(s, true) : null}>
        <TimelinePositionContext.Provider value={dial ? dial.preview : null}>{controls}</TimelinePositionContext.Provider>
      </TimelineSeekContext.Provider>
    </div>
  );
}
