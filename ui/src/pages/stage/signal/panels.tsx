// The station's panels shared by the scene rack and the relay room: the field
// screen with its camera, probe and split, the field's tuning, the Skyline
// receiver and the Telegraph tape.
import { useEffect, useRef } from "react";
import type { PlatePaint } from "../../../common/render";
import { latchedTrace } from "../deck/TraceMemory";
import { paintCity, paintTape } from "./draw";
import { DISTRICTS, districtOf, follow, scopePoints, setFocus, towerName, two, type Sample } from "./model";
import {
  ProbeRing, SkylineView, TelegraphView, useFieldGestures, fieldPainter, paintInto, useStationPlate, type Station,
} from "./station";
import type { Inks } from "./strands";

/** The held trace the field draws: the shared memory in the room, the stage's own copy otherwise. */
export function heldOf(st: Station, room: boolean): () => Sample | null {
  return () => {
    if (!room) return st.held;
    const t = latchedTrace();
    return t ? { ...st.live.current, bins: [...t.bins] } : null;
  };
}

/** Any change of the station's controls repaints, even while the picture is still. */
export function useRepaint(st: Station, invalidate: () => void) {
  useEffect(invalidate, [invalidate, st.view, st.desk, st.fold, st.twist, st.pickup, st.theta, st.column, st.gate, st.held]);
}

export function FieldScreen({ st, inks, interactive, room, paused, secondary, repaint }: {
  st: Station; inks: Inks; interactive: boolean; room: boolean; paused: boolean;
  /** Painted after the field in the same frame (the room's receivers). */
  secondary?: (f: PlatePaint) => void;
  /** Hands the plate's repaint to the host. */
  repaint?: { current: () => void };
}) {
  const paintField = fieldPainter(st, inks, heldOf(st, room));
  const plate = useStationPlate(st, paused, (f) => {
    paintField(f.ctx, f.w, f.h, f.efficient);
    secondary?.(f);
  });
  useRepaint(st, plate.invalidate);
  if (repaint) repaint.current = plate.invalidate;
  const gestures = useFieldGestures(st, interactive, room);
  const { desk } = st;
  const holding = heldOf(st, room)() !== null;
  return (
    <div className="field-screen">
      <canvas ref={plate.ref} className="field-canvas" aria-label="Crosscurrent field" />
      <button type="button" className="field-camera" aria-label="Rotate field with arrows or drag. Press Enter for point cloud."
        aria-pressed={st.view.mesh} disabled={!interactive} {...gestures} />
      {desk.focus >= 0 ? <ProbeRing st={st} interactive={interactive} /> : null}
      {desk.cut !== null && (holding || desk.age >= 0) ? (
        <input type="range" className="field-split" min={15} max={85} value={desk.cut} aria-label="Split held and live projections"
          disabled={!interactive} onChange={(e) => st.setDesk((d) => ({ ...d, cut: Number(e.currentTarget.value) }))} />
      ) : null}
    </div>
  );
}

function Slider({ label, value, set, routed, sink }: { label: string; value: number; set(v: number): void; routed: string | null; sink: number }) {
  return (
    <label className="field-slider" data-sink={sink}>
      <span>{label}</span>
      <input type="range" min={0} max={100} value={value} aria-label={label} onChange={(e) => set(Number(e.currentTarget.value))} />
      <output>{routed ?? value}</output>
    </label>
  );
}

const SOURCE_NAMES = ["Bass", "Mid", "High", "Probe"];

export function FieldTools({ st, room, store }: { st: Station; room: boolean; store: { frame(now: number): { waveform: number[] } } }) {
  const { desk } = st;
  const routed = (sink: 0 | 1 | 2) => (desk.routes[sink] >= 0 ? SOURCE_NAMES[desk.routes[sink]] : null);
  const points = scopePoints(store.frame(performance.now()).waveform ?? [], desk.delay);
  return (
    <div className="field-tools">
      <button type="button" className="delay-portrait" aria-label={`Delay portrait: ${desk.delay ? "Delay" : "Wave"}`} aria-pressed={desk.delay}
        onClick={() => st.setDesk((d) => ({ ...d, delay: !d.delay }))}>
        <svg viewBox="0 0 120 70" aria-hidden="true"><polyline points={points.map((p) => p.join(",")).join(" ")} /></svg>
        <span>{desk.delay ? "Delay" : "Wave"}</span>
      </button>
      <Slider label={room ? "Fold" : "Fold visual strands"} value={st.fold} set={st.setFold} routed={routed(0)} sink={0} />
      <Slider label={room ? "Twist" : "Twist visual strands"} value={st.twist} set={st.setTwist} routed={routed(1)} sink={1} />
      <Slider label="Visual lens" value={Math.round(st.view.lens * 100)} set={(v) => st.setView((w) => ({ ...w, lens: v / 100 }))}
        routed={routed(2)} sink={2} />
    </div>
  );
}

export function FieldSwitches({ st, room, onInspect }: { st: Station; room: boolean; onInspect?: boolean }) {
  const { desk } = st;
  return (
    <div className="field-switches">
      <button type="button" onClick={() => st.resetAll(room)}>Reset view</button>
      <button type="button" aria-pressed={st.view.mesh} onClick={() => st.setView((v) => ({ ...v, mesh: !v.mesh }))}>Point cloud</button>
      <button type="button" aria-pressed={desk.focus >= 0} onClick={() => st.probe(desk.focus >= 0 ? -1 : 4)}>Probe</button>
      {onInspect ? (
        <>
          <input type="range" min={-1} max={35} value={desk.focus} aria-label="Inspect visual strand"
            aria-valuetext={desk.focus < 0 ? "All strands" : `${DISTRICTS[districtOf(desk.focus)].name} ${two(desk.focus)}`}
            onChange={(e) => st.probe(Number(e.currentTarget.value))} />
          <button type="button" aria-pressed={desk.focus >= 0} onClick={() => st.probe(desk.focus >= 0 ? -1 : 17)}>Inspect</button>
        </>
      ) : null}
    </div>
  );
}

/** The rail under a receiver: previous and next tower, follow the next district's peak, send to the probe. */
export function TowerRail({ st, onProbe }: { st: Station; onProbe(): void }) {
  const bins = st.skylineBins();
  const next = DISTRICTS[(districtOf(st.pickup) + 1) % 3].name;
  return (
    <div className="tower-rail">
      <button type="button" aria-label="Previous tower" onClick={() => st.setPickup((p) => (p + 35) % 36)}>‹</button>
      <span className="tower-name">{towerName(st.pickup)}</span>
      <button type="button" aria-label="Next tower" onClick={() => st.setPickup((p) => (p + 1) % 36)}>›</button>
      <button type="button" aria-label={`Follow ${next} peak`} onClick={() => st.setPickup((p) => follow(bins, p, 1))}>{`Follow ${next}`}</button>
      <button type="button" onClick={() => {
        st.setDesk((d) => setFocus(d, st.pickup));
        onProbe();
      }}>To probe</button>
    </div>
  );
}

export function GateControls({ st, onPlate }: { st: Station; onPlate(): void }) {
  return (
    <div className="gate-controls">
      <label className="gate">
        <input type="range" min={5} max={95} value={st.gate} aria-label="Punch threshold" onChange={(e) => st.setGate(Number(e.currentTarget.value))} />
        <output>{`Gate ${st.gate}%`}</output>
      </label>
      <button type="button" aria-pressed={st.column !== null} onClick={() => st.setColumn(st.column === null ? 17 : null)}>
        {st.column === null ? "Hold" : "Resume"}
      </button>
      <button type="button" aria-description="Copy this moment into the optical bench" onClick={() => {
        if (st.pressPlate()) onPlate();
      }}>Press plate</button>
    </div>
  );
}

export const heldLabel = (st: Station) => (st.column === null ? "Live" : `Held ${st.column + 1}`);

/** The rack's main receiver canvas (city or tape) driving the station, with the other one small beside it. */
export function ReceiverScreens({ st, inks, screen, paused, interactive }: {
  st: Station; inks: Inks; screen: "city" | "tape"; paused: boolean; interactive: boolean;
}) {
  const small = useRef<HTMLCanvasElement>(null);
  const city = (ctx: CanvasRenderingContext2D, w: number, h: number) =>
    paintCity(ctx, w, h, st.skylineBins(), st.theta, st.pickup, st.live.current.phase, inks);
  const tape = (ctx: CanvasRenderingContext2D, w: number, h: number) => paintTape(ctx, w, h, st.tape, st.column, st.pickup, st.gate / 100, inks);
  const plate = useStationPlate(st, paused, (f) => {
    (screen === "city" ? city : tape)(f.ctx, f.w, f.h);
    paintInto(small.current, screen === "city" ? tape : city);
  });
  useRepaint(st, plate.invalidate);
  return (
    <div className="receiver-screens">
      {screen === "city" ? <SkylineView st={st} inks={inks} interactive={interactive} plateRef={plate.ref} canvasSize={[840, 560]} />
        : <TelegraphView st={st} inks={inks} interactive={interactive} plateRef={plate.ref} canvasSize={[648, 200]} />}
      <canvas ref={small} className="receiver-small" width={screen === "city" ? 324 : 420} height={screen === "city" ? 100 : 280} aria-hidden="true" />
    </div>
  );
}
