// The signal station: one model per track (live sample, scan bank, tape, desk,
// view and settings), driven once per painted frame of its main canvas, and
// the Crosscurrent field, Skyline and Telegraph views both hosts place.
import { useCallback, useEffect, useMemo, useRef, useState, type KeyboardEvent, type PointerEvent as RPointerEvent } from "react";
import { controller } from "../../../common/controller";
import type { ControllerStore } from "../../../common/controller/types";
import { pixelRatio, plateBudget, renderPolicy, useCanvasPlate, type PlatePaint } from "../../../common/render";
import { disconnectTrace, displayTrace, type Trace } from "../deck/TraceMemory";
import { paintCity, paintTape } from "./draw";
import {
  BINS, DEFAULT_TURN, DISTRICTS, ScanBank, Tape, copySample, defaultDesk, districtOf, drawn, effective, emptySample, follow,
  hitTower, isIdle, project, routeEnergy, setFocus, towerName, two, updateSample, type Desk, type Plate, type Sample,
} from "./model";
import { paintField, ringRadius, type Inks, type View } from "./strands";

export const DEFAULT_VIEW: View = { yaw: 0, tilt: 0, lens: 0.45, mesh: false };
const clamp = (v: number, lo: number, hi: number) => Math.min(hi, Math.max(lo, v));

export interface StationOptions { store?: ControllerStore; gainK: number; suspended: boolean; glide: boolean; inks: Inks; efficient?: boolean }

export function useStation(opts: StationOptions) {
  const store = opts.store ?? controller;
  const live = useRef<Sample>(emptySample());
  const bank = useMemo(() => new ScanBank(), []);
  const tape = useMemo(() => new Tape(), []);
  const [desk, setDesk] = useState<Desk>(defaultDesk);
  const [view, setView] = useState<View>(DEFAULT_VIEW);
  const shownView = useRef<View>({ ...DEFAULT_VIEW });
  const [pickup, setPickup] = useState(7);
  const [column, setColumn] = useState<number | null>(null);
  const [gate, setGate] = useState(27);
  const [fold, setFold] = useState(65);
  const [twist, setTwist] = useState(72);
  const [theta, setTheta] = useState(DEFAULT_TURN);
  const [held, setHeld] = useState<Sample | null>(null);
  const [tick, setTick] = useState(0);
  const wasIdle = useRef(false);
  const trace = useRef<{ bins: number[] }>({ bins: new Array(BINS).fill(0) });
  const state = useRef({ desk, view, pickup, column, gate, fold, twist, theta, held, opts });
  state.current = { desk, view, pickup, column, gate, fold, twist, theta, held, opts };

  useEffect(() => {
    const t: Trace = trace.current;
    displayTrace(t);
    return () => disconnectTrace(t);
  }, []);

  // One answer object for every frame: the step runs each painted frame and its answer is read at once.
  const result = useMemo(() => ({ added: false, rowAdded: false, idle: false }), []);
  const history = useMemo<Sample[]>(() => [], []);

  /** One painted frame: the live sample, scan and tape move on; answers whether anything changed. */
  const step = useCallback((f: PlatePaint): { added: boolean; rowAdded: boolean; idle: boolean } => {
    const s = state.current;
    const frame = store.frame(f.now);
    const sample = live.current;
    updateSample(sample, frame.bands, f.dt, s.opts.gainK, f.moving && !f.resize);
    const { routes, focus } = s.desk;
    sample.fold = effective(s.fold / 100, routeEnergy(routes[0], sample.bins, focus));
    sample.twist = effective(s.twist / 100, routeEnergy(routes[1], sample.bins, focus));
    const lens = effective(s.view.lens, routeEnergy(routes[2], sample.bins, focus));
    const v = shownView.current;
    if (s.opts.glide) {
      const k = 1 - Math.exp(-f.dt / 66);
      v.yaw += (s.view.yaw - v.yaw) * k;
      v.tilt += (s.view.tilt - v.tilt) * k;
      v.lens += (lens - v.lens) * k;
    } else {
      v.yaw = s.view.yaw;
      v.tilt = s.view.tilt;
      v.lens = lens;
    }
    v.mesh = s.view.mesh;
    const liveScan = s.desk.age < 0;
    const added = f.moving && liveScan ? bank.push(sample, f.now) : false;
    const rowAdded = f.moving && s.column === null ? tape.push(sample.bins, f.now) : false;
    for (let i = 0; i < BINS; i += 1) trace.current.bins[i] = sample.bins[i];
    displayTrace(trace.current);
    const idle = isIdle(sample);
    const skip = idle && wasIdle.current && !f.dirty;
    wasIdle.current = idle;
    result.added = added;
    result.rowAdded = rowAdded;
    result.idle = skip;
    return result;
  }, [store, bank, tape, result]);

  /** The bins the Skyline shows: the held tape column's row, else the live sample. */
  const skylineBins = useCallback((): number[] => {
    const c = state.current.column;
    return (c !== null ? tape.row(c) : null) ?? live.current.bins;
  }, [tape]);

  const capture = useCallback((dock?: Plate["dock"]) => {
    const s = state.current;
    const sample = bank.back(Math.max(0, s.desk.age)) ?? live.current;
    setDesk((d) => ({ ...d, plate: { sample: copySample(sample), offset: d.plate?.offset ?? 0, dock: dock ?? d.plate?.dock ?? 1 } }));
  }, [bank]);

  const pressPlate = useCallback((): boolean => {
    const s = state.current;
    const row = (s.column !== null ? tape.row(s.column) : null) ?? tape.newest();
    if (!row) return false;
    setDesk((d) => ({ ...d, plate: { sample: { ...copySample(live.current), bins: [...row] }, offset: 0, dock: 1 } }));
    return true;
  }, [tape]);

  const resetAll = useCallback((room: boolean) => {
    setView(DEFAULT_VIEW);
    setDesk(defaultDesk());
    setHeld(null);
    if (room) { setFold(65); setTwist(72); }
  }, []);

  const probe = useCallback((focus: number) => setDesk((d) => setFocus(d, focus)), []);
  const bump = useCallback(() => setTick((n) => n + 1), []);

  return {
    live, bank, tape, history, desk, setDesk, view, setView, shownView, pickup, setPickup, column, setColumn, gate, setGate, fold, setFold,
    twist, setTwist, theta, setTheta, held, setHeld, step, skylineBins, capture, pressPlate, resetAll, probe, tick, bump,
  };
}
export type Station = ReturnType<typeof useStation>;

/** Sizes a secondary canvas to its box within the pixel budget and paints it. */
export function paintInto(el: HTMLCanvasElement | null, paint: (ctx: CanvasRenderingContext2D, w: number, h: number) => void) {
  if (!el) return;
  const w = el.clientWidth;
  const h = el.clientHeight;
  if (w <= 0 || h <= 0) return;
  const ratio = pixelRatio(w, h, window.devicePixelRatio, plateBudget(renderPolicy.policy()).limits);
  const bw = Math.round(w * ratio);
  const bh = Math.round(h * ratio);
  if (el.width !== bw || el.height !== bh) { el.width = bw; el.height = bh; }
  const ctx = el.getContext("2d");
  if (!ctx) return;
  ctx.setTransform(ratio, 0, 0, ratio, 0, 0);
  paint(ctx, w, h);
}

/** The field painter for one frame of the station. */
export function fieldPainter(st: Station, inks: Inks, heldTrace: () => Sample | null) {
  return (ctx: CanvasRenderingContext2D, w: number, h: number, efficient: boolean) => {
    const d = st.desk;
    const pinned = d.age >= 0 ? st.bank.back(d.age) : null;
    // Only the relief draws the history; its list is refilled in place rather than made anew each frame.
    const history = st.history;
    history.length = d.relief ? st.bank.count : 0;
    for (let a = 0; a < history.length; a += 1) history[a] = st.bank.back(a)!;
    const sample = drawn(pinned ?? st.live.current, d.plate);
    paintField(ctx, w, h, {
      sample, view: st.shownView.current, focus: d.focus, held: heldTrace(), cut: d.cut, relief: d.relief, history, pinned: d.age,
      plate: d.plate, efficient, inks,
    });
  };
}

/** Skyline plan: turn by drag, pick by release, keys on the slider. */
export function SkylineView({ st, inks, interactive, canvasSize = [420, 280], plateRef }: {
  st: Station; inks: Inks; interactive: boolean; canvasSize?: [number, number];
  /** The station's main plate paints this canvas; without it the view repaints itself, at most every 80 ms while live. */
  plateRef?: (el: HTMLCanvasElement | null) => void;
}) {
  const canvas = useRef<HTMLCanvasElement>(null);
  const drag = useRef<{ x: number; theta: number; moved: boolean; id: number } | null>(null);
  const lastPaint = useRef(0);
  const live = useRef(st);
  live.current = st;
  useEffect(() => {
    const cancel = () => {
      if (drag.current) live.current.setTheta(drag.current.theta);
      drag.current = null;
    };
    window.addEventListener("blur", cancel);
    return () => window.removeEventListener("blur", cancel);
  }, []);
  useEffect(() => {
    if (plateRef) return;
    const now = performance.now();
    if (now - lastPaint.current < 80 && st.column === null) return;
    lastPaint.current = now;
    paintInto(canvas.current, (ctx, w, h) => paintCity(ctx, w, h, st.skylineBins(), st.theta, st.pickup, st.live.current.phase, inks));
  });
  const onKey = (e: KeyboardEvent) => {
    const bins = st.skylineBins();
    const keys: Record<string, () => void> = {
      ArrowLeft: () => st.setPickup((p) => (p + 35) % 36),
      ArrowRight: () => st.setPickup((p) => (p + 1) % 36),
      ArrowUp: () => st.setTheta((t) => t + 0.18),
      ArrowDown: () => st.setTheta((t) => t - 0.18),
      PageDown: () => st.setPickup((p) => follow(bins, p, 1)),
      PageUp: () => st.setPickup((p) => follow(bins, p, -1)),
      Home: () => { st.setTheta(DEFAULT_TURN); st.setPickup(0); },
      End: () => st.setPickup(35),
      Escape: () => { if (drag.current) { st.setTheta(drag.current.theta); drag.current = null; } },
    };
    if (!interactive || !keys[e.key]) return;
    e.preventDefault();
    keys[e.key]();
  };
  const point = (e: RPointerEvent<HTMLElement>) => {
    const r = e.currentTarget.getBoundingClientRect();
    const k = Math.min(r.width / 420, r.height / 280);
    return { x: (e.clientX - r.left - (r.width - 420 * k) / 2) / k, y: (e.clientY - r.top - (r.height - 280 * k) / 2) / k, width: r.width };
  };
  const bins = st.skylineBins();
  return (
    <div className="skyline" role="slider" tabIndex={interactive ? 0 : -1} aria-label="Skyline tower" aria-valuemin={1} aria-valuemax={36}
      aria-valuenow={st.pickup + 1} aria-valuetext={`${DISTRICTS[districtOf(st.pickup)].name} tower ${two(st.pickup)}`}
      onKeyDown={onKey}
      onPointerDown={(e) => {
        if (!interactive || e.button !== 0) return;
        e.currentTarget.setPointerCapture?.(e.pointerId);
        drag.current = { x: e.clientX, theta: st.theta, moved: false, id: e.pointerId };
      }}
      onPointerMove={(e) => {
        const d = drag.current;
        if (!d || d.id !== e.pointerId) return;
        const dx = e.clientX - d.x;
        if (!d.moved && Math.abs(dx) < 4) return;
        d.moved = true;
        st.setTheta(d.theta + (Math.PI * dx) / point(e).width);
      }}
      onPointerUp={(e) => {
        const d = drag.current;
        drag.current = null;
        if (!d || d.moved) return;
        const p = point(e);
        const hit = hitTower(project(bins, st.theta).sites, p.x, p.y);
        if (hit !== null) st.setPickup(hit);
      }}
      onPointerCancel={() => {
        if (drag.current) st.setTheta(drag.current.theta);
        drag.current = null;
      }}>
      <canvas ref={plateRef ?? canvas} width={canvasSize[0]} height={canvasSize[1]} aria-hidden="true" />
    </div>
  );
}

export function TelegraphView({ st, inks, interactive, scrub = true, plateRef, canvasSize = [324, 100] }: {
  st: Station; inks: Inks; interactive: boolean; scrub?: boolean; plateRef?: (el: HTMLCanvasElement | null) => void; canvasSize?: [number, number];
}) {
  const canvas = useRef<HTMLCanvasElement>(null);
  useEffect(() => {
    if (plateRef) return;
    paintInto(canvas.current, (ctx, w, h) => paintTape(ctx, w, h, st.tape, st.column, st.pickup, st.gate / 100, inks));
  });
  return (
    <div className="telegraph">
      <div className="telegraph-tracks" aria-hidden="true"><span>Lo</span><span>Mid</span><span>Hi</span><span>{two(st.pickup)}</span></div>
      <canvas ref={plateRef ?? canvas} width={canvasSize[0]} height={canvasSize[1]} aria-label="Telegraph" />
      {scrub ? (
        <input type="range" className="telegraph-column" min={0} max={17} value={st.column ?? 17} aria-label="Telegraph column"
          aria-description="Scrub to hold the tape and rebuild Skyline from that column" disabled={!interactive}
          aria-valuetext={st.column === null ? "Live" : `Held ${st.column + 1}`}
          onPointerDown={() => { if (st.column === null) st.setColumn(17); }}
          onChange={(e) => st.setColumn(Number(e.currentTarget.value))} />
      ) : null}
    </div>
  );
}

/** The field's camera: drag to turn, a still release (or Enter) toggles the point cloud; arrows and Home. A window blur cancels a drag. */
export function useFieldGestures(st: Station, interactive: boolean, room: boolean) {
  const drag = useRef<{ x: number; y: number; yaw: number; tilt: number; moved: boolean; id: number } | null>(null);
  const live = useRef(st);
  live.current = st;
  const cancel = useCallback(() => {
    const d = drag.current;
    drag.current = null;
    if (d) live.current.setView((v) => ({ ...v, yaw: d.yaw, tilt: d.tilt }));
  }, []);
  useEffect(() => {
    window.addEventListener("blur", cancel);
    return () => window.removeEventListener("blur", cancel);
  }, [cancel]);
  const toggleMesh = () => st.setView((v) => ({ ...v, mesh: !v.mesh }));
  return {
    onPointerDown: (e: RPointerEvent) => {
      if (!interactive || e.button !== 0) return;
      (e.currentTarget as HTMLElement).setPointerCapture?.(e.pointerId);
      drag.current = { x: e.clientX, y: e.clientY, yaw: st.view.yaw, tilt: st.view.tilt, moved: false, id: e.pointerId };
    },
    onPointerMove: (e: RPointerEvent) => {
      const d = drag.current;
      if (!d || d.id !== e.pointerId) return;
      const dx = e.clientX - d.x;
      const dy = e.clientY - d.y;
      if (!d.moved && Math.hypot(dx, dy) < 4) return;
      d.moved = true;
      st.setView((v) => ({ ...v, yaw: clamp(d.yaw + dx * 0.011, -Math.PI, Math.PI), tilt: clamp(d.tilt - dy * 0.009, -1, 1) }));
    },
    onPointerUp: () => {
      const d = drag.current;
      drag.current = null;
      if (d && !d.moved) toggleMesh();
    },
    onPointerCancel: cancel,
    onKeyDown: (e: KeyboardEvent) => {
      if (!interactive) return;
      if (e.key === "Escape" && drag.current) { e.preventDefault(); cancel(); return; }
      const keys: Record<string, () => void> = {
        ArrowLeft: () => st.setView((v) => ({ ...v, yaw: clamp(v.yaw - 0.15, -Math.PI, Math.PI) })),
        ArrowRight: () => st.setView((v) => ({ ...v, yaw: clamp(v.yaw + 0.15, -Math.PI, Math.PI) })),
        ArrowUp: () => st.setView((v) => ({ ...v, tilt: clamp(v.tilt + 0.12, -1, 1) })),
        ArrowDown: () => st.setView((v) => ({ ...v, tilt: clamp(v.tilt - 0.12, -1, 1) })),
        Home: () => st.resetAll(room),
        Enter: toggleMesh,
      };
      if (!keys[e.key]) return;
      e.preventDefault();
      keys[e.key]();
    },
  };
}

/** The probe ring: drag round it to pick a strand; arrows step, Home and End. */
export function ProbeRing({ st, interactive }: { st: Station; interactive: boolean }) {
  const focus = st.desk.focus;
  const pick = (e: RPointerEvent<HTMLDivElement>) => {
    const r = e.currentTarget.getBoundingClientRect();
    const x = e.clientX - r.left - r.width / 2;
    const y = e.clientY - r.top - r.height / 2;
    if (Math.hypot(x, y) < 12) return;
    const a = (Math.atan2(y, x) + Math.PI / 2 + Math.PI * 2) % (Math.PI * 2);
    st.probe(Math.floor((a / (Math.PI * 2)) * BINS) % BINS);
  };
  return (
    <div className="probe-ring" role="slider" tabIndex={interactive ? 0 : -1} aria-label="Probe strand" aria-valuemin={1} aria-valuemax={36}
      aria-valuenow={focus + 1} aria-valuetext={`Strand ${two(focus)}`}
      onPointerDown={(e) => { if (!interactive) return; e.currentTarget.setPointerCapture?.(e.pointerId); pick(e); }}
      onPointerMove={(e) => { if (e.buttons & 1 && interactive) pick(e); }}
      onKeyDown={(e) => {
        const keys: Record<string, number> = { ArrowRight: focus + 1, ArrowUp: focus + 1, ArrowLeft: focus - 1, ArrowDown: focus - 1, Home: 0, End: 35 };
        if (!interactive || !(e.key in keys)) return;
        e.preventDefault();
        st.probe((keys[e.key] + 36) % 36);
      }} />
  );
}

/** The main canvas of a station: drives the model once per painted frame and paints the field (or the city or tape). */
export function useStationPlate(st: Station, paused: boolean, paint: (f: PlatePaint) => void) {
  return useCanvasPlate(paused, (f) => {
    const r = st.step(f);
    if (r.idle) return;
    paint(f);
  });
}

export const radiusOf = ringRadius;
export { towerName };
