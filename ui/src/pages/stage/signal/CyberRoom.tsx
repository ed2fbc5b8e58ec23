// The cyberpunk skin's room: the optical bench over the song, and the bridge
// with the Crosscurrent field, the Skyline receiver and the Telegraph tape
// (one at a time in a small bridge).
import { useCallback, useEffect, useRef, useState, type MutableRefObject, type PointerEvent as RPointerEvent } from "react";
import { controller, useControllerValue } from "../../../common/controller";
import { Artwork } from "../../player/parts";
import type { RoomProps } from "../props";
import { paintCity, paintTape } from "./draw";
import { DeskTabs, OpticalBench, PatchPanel, ScanPanel } from "./opticalBench";
import { FieldScreen, FieldSwitches, FieldTools, GateControls, TowerRail, heldLabel } from "./panels";
import { useStationInks } from "./SignalStage";
import { SkylineView, TelegraphView, paintInto, useStation, type Station } from "./station";
import "./signal.css";
import "./cyber.css";

const PLATE_STATE = ["Plate parked", "Optical overlay", "Live imprint"];
type Bay = 0 | 1 | 2;

/** Lens from the pointer's angle round the dial; beyond ±2.4 rad it snaps to the end it was nearer. */
export function lensFromAngle(dx: number, dy: number, previous: number): number {
  if (Math.hypot(dx, dy) < 7) return previous;
  const a = Math.atan2(dx, -dy);
  if (a > 2.4) return previous >= 0.5 ? 1 : 0;
  if (a < -2.4) return previous >= 0.5 ? 1 : 0;
  return (a + 2.4) / 4.8;
}

function LensDial({ st }: { st: Station }) {
  const lens = st.view.lens;
  const set = (v: number) => st.setView((w) => ({ ...w, lens: Math.min(1, Math.max(0, v)) }));
  const turn = (e: RPointerEvent<HTMLDivElement>) => {
    const r = e.currentTarget.getBoundingClientRect();
    set(lensFromAngle(e.clientX - r.left - r.width / 2, e.clientY - r.top - r.height / 2, lens));
  };
  return (
    <div className="lens-dial" role="slider" tabIndex={0} aria-label="Visual lens" aria-valuemin={0} aria-valuemax={100}
      aria-valuenow={Math.round(lens * 100)} data-sink={2} style={{ "--lens": `${-135 + 270 * lens}deg` } as React.CSSProperties}
      onPointerDown={(e) => { e.currentTarget.setPointerCapture?.(e.pointerId); turn(e); }}
      onPointerMove={(e) => { if (e.buttons & 1) turn(e); }}
      onKeyDown={(e) => {
        const keys: Record<string, number> = { ArrowUp: lens + 0.05, ArrowRight: lens + 0.05, ArrowDown: lens - 0.05, ArrowLeft: lens - 0.05, Home: 0, End: 1 };
        if (!(e.key in keys)) return;
        e.preventDefault();
        set(keys[e.key]);
      }}>
      <i aria-hidden="true" />
    </div>
  );
}

function Bridge({ st, clean, interactive, paused }: { st: Station; clean: boolean; interactive: boolean; paused: boolean }) {
  const inks = useStationInks();
  const root = useRef<HTMLDivElement>(null);
  const [compact, setCompact] = useState(false);
  const [bay, setBay] = useState<Bay>(0);
  const city = useRef<HTMLCanvasElement | null>(null);
  const tape = useRef<HTMLCanvasElement | null>(null);
  const lastCity = useRef(0);
  const lastTape = useRef(0);
  const repaint = useRef<() => void>(() => undefined);
  // One observer for the mount; the receivers' canvases join and leave it as the bay shows them.
  const sizes = useRef<ResizeObserver | null>(null);
  const watch = useCallback((slot: MutableRefObject<HTMLCanvasElement | null>, el: HTMLCanvasElement | null) => {
    if (slot.current === el) return;
    if (slot.current) sizes.current?.unobserve(slot.current);
    slot.current = el;
    if (el) sizes.current?.observe(el);
  }, []);
  const cityRef = useCallback((el: HTMLCanvasElement | null) => watch(city, el), [watch]);
  const tapeRef = useCallback((el: HTMLCanvasElement | null) => watch(tape, el), [watch]);
  useEffect(() => {
    if (typeof ResizeObserver !== "function") return;
    const ro = new ResizeObserver(() => repaint.current());
    sizes.current = ro;
    for (const el of [city.current, tape.current]) if (el) ro.observe(el);
    return () => { ro.disconnect(); sizes.current = null; };
  }, []);
  useEffect(() => {
    const el = root.current;
    if (!el || typeof ResizeObserver !== "function") return;
    const ro = new ResizeObserver(() => setCompact(el.clientWidth < 602 || el.clientHeight < 395));
    ro.observe(el);
    return () => ro.disconnect();
  }, []);
  const showField = clean || !compact || bay === 0;
  const showCity = !clean && (!compact || bay === 1);
  const showTape = !clean && (!compact || bay === 2);
  // Made once a render, not at each paint of the receivers.
  const drawCity = (ctx: CanvasRenderingContext2D, w: number, h: number) =>
    paintCity(ctx, w, h, st.skylineBins(), st.theta, st.pickup, st.live.current.phase, inks);
  const drawTape = (ctx: CanvasRenderingContext2D, w: number, h: number) =>
    paintTape(ctx, w, h, st.tape, st.column, st.pickup, st.gate / 100, inks);
  const secondary = (f: { now: number; dirty: boolean }) => {
    if (f.dirty || f.now - lastCity.current >= 80) {
      lastCity.current = f.now;
      paintInto(city.current, drawCity);
    }
    if (f.dirty || f.now - lastTape.current >= 168) {
      lastTape.current = f.now;
      paintInto(tape.current, drawTape);
    }
  };
  const degrees = (r: number) => Math.round((r * 180) / Math.PI);
  return (
    <div ref={root} className="cc-bridge" data-compact={compact ? "true" : "false"} data-field={showField ? "true" : "false"}>
      {compact && !clean ? (
        <div className="cc-bay" role="group" aria-label="Instrument bay">
          {["Field", "Skyline", "Telegraph"].map((name, i) => (
            <button key={name} type="button" aria-pressed={bay === i} onClick={() => setBay(i as Bay)}>{name}</button>
          ))}
        </div>
      ) : null}
      <section className="cc-field" hidden={!showField}>
        <FieldScreen st={st} inks={inks} interactive={interactive} room paused={paused} secondary={secondary} repaint={repaint} />
        {!clean ? (
          <div className="cc-field-tools">
            <FieldTools st={st} room store={controller} />
            <LensDial st={st} />
            <span className="cc-angles">{`${degrees(st.view.yaw)}° / ${degrees(st.view.tilt)}°`}</span>
            <FieldSwitches st={st} room onInspect />
          </div>
        ) : null}
      </section>
      {showCity ? (
        <section className="cc-skyline">
          <header className="receiver-head">
            <span>Skyline</span>
            <button type="button" onClick={() => setBay(bay === 1 && compact ? 0 : 1)}>{compact && bay === 1 ? "Restore field" : "Enlarge receivers"}</button>
          </header>
          <SkylineView st={st} inks={inks} interactive={interactive} plateRef={cityRef} />
          <TowerRail st={st} onProbe={() => setBay(0)} />
        </section>
      ) : null}
      {showTape ? (
        <section className="cc-telegraph">
          <header className="receiver-head"><span>Telegraph</span><span>{heldLabel(st)}</span></header>
          <TelegraphView st={st} inks={inks} interactive={interactive} plateRef={tapeRef} />
          <GateControls st={st} onPlate={() => setBay(0)} />
        </section>
      ) : null}
    </div>
  );
}

function Station({ track, visible, clean, suspended, store }: Pick<RoomProps, "track" | "visible" | "clean" | "suspended" | "store">) {
  const s = store ?? controller;
  const playing = useControllerValue(s, (v) => v.playing);
  const inks = useStationInks();
  const st = useStation({ store: s, gainK: 1, suspended, glide: true, inks });
  const plate = st.desk.plate;
  const interactive = !clean && !suspended;
  return (
    <>
      {visible && !clean ? (
        <div className="cc-nameplate"><strong>Crosscurrent</strong><span>{plate ? PLATE_STATE[plate.dock] : "Optical bench"}</span></div>
      ) : null}
      {visible ? <div className="cc-head" inert={clean || suspended || undefined}><OpticalBench st={st} interactive={interactive} /></div> : null}
      <section className="cc-song">
        <Artwork src={track.artwork} className="cc-cover" alt="Album artwork" />
        <div className="cc-credits">
          <span className="cc-status">{playing ? "Playing" : "Paused"}</span>
          <h2 className="home-title">{track.title}</h2>
          <p className="home-artist">{track.artist}</p>
          {track.album ? <p className="cc-album">{track.album}</p> : null}
        </div>
        {visible && !clean ? (
          <div className="cc-desk">
            <DeskTabs st={st} />
            {st.desk.panel === "patch" ? <PatchPanel st={st} inks={inks} /> : null}
            {st.desk.panel === "scan" ? <ScanPanel st={st} inks={inks} room /> : null}
          </div>
        ) : null}
      </section>
      {visible ? <Bridge st={st} clean={clean} interactive={interactive} paused={suspended} /> : null}
    </>
  );
}

export function CyberRoom(props: RoomProps) {
  const { track, controls, visible } = props;
  return (
    <div className="crosscurrent" data-field={visible ? "true" : "false"}>
      <div className="cc-conduits" aria-hidden="true"><i /><i /><i /></div>
      <Station key={`${track.title}\n${track.artist}\n${track.album}`} track={track} visible={visible} clean={props.clean}
        suspended={props.suspended} store={props.store} />
      {controls}
    </div>
  );
}
