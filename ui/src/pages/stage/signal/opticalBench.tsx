// The optical bench (capture a moment as a plate, slide it to a dock, turn its
// index), the desk tabs and their Patch and Scan panels.
import { useEffect, useMemo, useRef, useState, type CSSProperties, type PointerEvent as RPointerEvent } from "react";
import { latch, useMemory } from "../deck/TraceMemory";
import { scanImage, scanRamp } from "./draw";
import { BINS, DOCKS, SINKS, SOURCES, align, connect, copySample, openPanel, setFocus, type Dock, type Route } from "./model";
import type { Station } from "./station";
import type { Inks } from "./strands";
import "./bench.css";

export function OpticalBench({ st, interactive }: { st: Station; interactive: boolean }) {
  const { desk } = st;
  const plate = desk.plate;
  const pinned = desk.age >= 0;
  const withPlate = (change: (p: NonNullable<typeof plate>) => NonNullable<typeof plate>) => {
    st.setDesk((d) => {
      const base = d.plate ?? { sample: copySample(st.bank.back(Math.max(0, d.age)) ?? st.live.current), offset: 0, dock: 1 as Dock };
      return { ...d, plate: change(base) };
    });
  };
  const setOffset = (o: number) => withPlate((p) => ({ ...p, offset: Math.max(-18, Math.min(18, Math.round(o))) }));
  const setDock = (dock: Dock) => withPlate((p) => ({ ...p, dock }));
  const [travel, setTravel] = useState<number | null>(null);
  const drag = useRef<{ x: number; offset: number; axis: "x" | "y" | null; y: number } | null>(null);
  const bins = plate?.sample.bins ?? null;
  const style = { "--offset": `${(plate?.offset ?? 0) * 10}deg`, "--dock": plate?.dock ?? 0, ...(travel !== null ? { "--travel": travel } : {}) } as CSSProperties;
  const degrees = (plate?.offset ?? 0) * 10;
  return (
    <div className="optical-bench" role="group" aria-label="Optical plate" data-dock={plate ? DOCKS[plate.dock].toLowerCase() : "none"}
      style={style} inert={!interactive || undefined}>
      <button type="button" className="bench-capture" aria-label={`${plate ? "Replace" : "Capture"} ${pinned ? `Pinned${desk.age > 0 ? ` −${desk.age}` : ""}` : "Live"}: visual plate`}
        onClick={() => st.capture(plate?.dock ?? 1)}>
        <span>{plate ? "Replace" : "Capture"}</span>{" "}
        <small>{pinned ? `Pinned${desk.age > 0 ? ` −${desk.age}` : ""}` : "Live"}</small>
      </button>
      <div className="bench-slide" aria-hidden="true">
        {bins ? bins.map((v, i) => (
          <i key={i} style={{ height: `${8 + 86 * v}%` }} data-probe={i === desk.focus ? "" : undefined} />
        )) : <span className="bench-empty">›››</span>}
      </div>
      <input type="range" min={0} max={2} step={1} value={plate?.dock ?? 0} aria-label="Slide optical plate"
        aria-valuetext={DOCKS[plate?.dock ?? 0]}
        onPointerDown={(e) => setTravel(Number(e.currentTarget.value))}
        onPointerUp={() => setTravel(null)}
        onInput={(e) => travel !== null && setTravel(Number(e.currentTarget.value))}
        onChange={(e) => setDock(Number(e.currentTarget.value) as Dock)} />
      <div className="bench-docks">
        {DOCKS.map((name, i) => (
          <button key={name} type="button" aria-pressed={plate?.dock === i} onClick={() => setDock(i as Dock)}>{name}</button>
        ))}
      </div>
      <div className="bench-index" role="slider" tabIndex={0} aria-label="Rotate plate index" aria-valuemin={-18} aria-valuemax={18}
        aria-valuenow={plate?.offset ?? 0} aria-valuetext={`${degrees} degrees`}
        onKeyDown={(e) => {
          const o = plate?.offset ?? 0;
          const keys: Record<string, number> = { ArrowRight: o + 1, ArrowUp: o + 1, ArrowLeft: o - 1, ArrowDown: o - 1, Home: 0, End: 18 };
          if (!(e.key in keys)) return;
          e.preventDefault();
          setOffset(keys[e.key]);
        }}
        onPointerDown={(e: RPointerEvent<HTMLDivElement>) => {
          e.currentTarget.setPointerCapture?.(e.pointerId);
          drag.current = { x: e.clientX, y: e.clientY, offset: plate?.offset ?? 0, axis: null };
        }}
        onPointerMove={(e) => {
          const d = drag.current;
          if (!d) return;
          const dx = e.clientX - d.x;
          const dy = d.y - e.clientY;
          if (!d.axis) {
            if (Math.max(Math.abs(dx), Math.abs(dy)) <= 3) return;
            d.axis = Math.abs(dx) >= Math.abs(dy) ? "x" : "y";
          }
          setOffset(d.offset + Math.trunc((d.axis === "x" ? dx : dy) / 4));
        }}
        onPointerUp={() => void (drag.current = null)}
        onPointerCancel={() => {
          if (drag.current) setOffset(drag.current.offset);
          drag.current = null;
        }}>
        <span>Index</span>
        <output>{`${degrees > 0 ? "+" : degrees < 0 ? "−" : ""}${Math.abs(degrees)}°`}</output>
      </div>
      <button type="button" aria-label={desk.focus >= 0 ? "Align plate peak to probe" : "Find peak on optical plate"} disabled={!plate}
        onClick={() => st.setDesk((d) => {
          if (!d.plate) return d;
          const aligned = align(d.plate, d.focus);
          const peak = d.plate.sample.bins.reduce((b, v, i, a) => (v > a[b] ? i : b), 0);
          return setFocus({ ...d, plate: aligned }, d.focus >= 0 ? d.focus : peak);
        })}>
        {desk.focus >= 0 ? "Align peak" : "Find peak"}
      </button>
      <button type="button" aria-label="Eject optical plate" disabled={!plate} onClick={() => st.setDesk((d) => ({ ...d, plate: null }))}>Eject</button>
    </div>
  );
}

export function DeskTabs({ st }: { st: Station }) {
  const { desk } = st;
  const patched = desk.routes.some((r) => r >= 0);
  return (
    <div className="desk-tabs" role="group" aria-label="Desk">
      <button type="button" aria-pressed={desk.panel === "patch"} onClick={() => st.setDesk((d) => openPanel(d, "patch"))}>
        {`Patch${patched ? " •" : ""}`}
      </button>
      <button type="button" aria-pressed={desk.panel === "scan"} onClick={() => st.setDesk((d) => openPanel(d, "scan"))}>Scan</button>
    </div>
  );
}

const SOURCE_INK = (inks: Inks) => [inks.accent, "#f5db9a", inks.second, "#ffffff"];

export function PatchPanel({ st, inks }: { st: Station; inks: Inks }) {
  const [selected, setSelected] = useState<Route>(-1);
  const { routes } = st.desk;
  const colours = SOURCE_INK(inks);
  const choose = (sink: 0 | 1 | 2) => {
    if (selected < 0) st.setDesk((d) => ({ ...d, routes: d.routes.map((r, i) => (i === sink ? -1 : r)) as typeof d.routes }));
    else st.setDesk((d) => connect(d, selected, sink));
    setSelected(-1);
  };
  const dropAt = (source: Route, x: number, y: number) => {
    const target = document.elementFromPoint(x, y)?.closest<HTMLElement>("[data-sink]");
    const sink = target ? Number(target.dataset.sink) : NaN;
    if (sink === 0 || sink === 1 || sink === 2) st.setDesk((d) => connect(d, source, sink));
  };
  return (
    <div className="patch-panel">
      <div className="patch-sources">
        {SOURCES.map((name, i) => (
          <button key={name} type="button" className="plug" aria-pressed={selected === i} style={{ "--plug": colours[i] } as CSSProperties}
            onClick={() => setSelected(selected === i ? -1 : (i as Route))}
            onPointerDown={(e) => e.currentTarget.setPointerCapture?.(e.pointerId)}
            onPointerUp={(e) => {
              const box = e.currentTarget.getBoundingClientRect();
              const outside = e.clientX < box.left || e.clientX > box.right || e.clientY < box.top || e.clientY > box.bottom;
              if (outside) dropAt(i as Route, e.clientX, e.clientY);
            }}>{name}</button>
        ))}
      </div>
      <svg className="patch-cables" viewBox="0 0 100 90" preserveAspectRatio="none" aria-hidden="true">
        {routes.map((r, sink) => (r < 0 ? null : (
          <path key={sink} d={`M0 ${11.25 + r * 22.5}C50 ${11.25 + r * 22.5} 50 ${15 + sink * 30} 100 ${15 + sink * 30}`}
            stroke={colours[r]} strokeWidth="2" fill="none" vectorEffect="non-scaling-stroke" />
        )))}
      </svg>
      <div className="patch-sinks">
        {SINKS.map((name, i) => (
          <button key={name} type="button" className="plug" data-sink={i}
            aria-label={routes[i] < 0 ? `${name} visual input` : `${name}, connected to ${SOURCES[routes[i] as 0]}`}
            onClick={() => choose(i as 0 | 1 | 2)}>{name}</button>
        ))}
      </div>
      <p className="patch-hint">{selected < 0 ? "Drag or select a source" : `${SOURCES[selected as 0]} → choose a destination`}</p>
    </div>
  );
}

export function ScanPanel({ st, inks, room }: { st: Station; inks: Inks; room: boolean }) {
  const canvas = useRef<HTMLCanvasElement>(null);
  const ramp = useMemo(() => scanRamp(inks), [inks]);
  const pixels = useMemo(() => new Uint8ClampedArray(96 * 36 * 4), []);
  const memory = useMemory();
  const { desk } = st;
  const pinned = desk.age >= 0;
  const holding = room ? memory !== null : st.held !== null;
  useEffect(() => {
    const ctx = canvas.current?.getContext("2d");
    if (!ctx) return;
    ctx.putImageData(new ImageData(scanImage(st.bank, ramp, pixels) as Uint8ClampedArray<ArrayBuffer>, 96, 36), 0, 0);
  });
  const count = st.bank.count;
  return (
    <div className="scan-panel">
      <canvas ref={canvas} width={96} height={36} aria-label="Scan history" />
      <input type="range" min={0} max={Math.max(0, count - 1)} value={Math.max(0, desk.age)} aria-label="Compare earlier signal"
        aria-valuetext={desk.age < 0 ? "Live" : `${desk.age} samples back`}
        onChange={(e) => st.setDesk((d) => ({ ...d, age: Number(e.currentTarget.value) }))} />
      <button type="button" aria-pressed={desk.relief} onClick={() => st.setDesk((d) => ({ ...d, relief: !d.relief, cut: null }))}>Relief</button>
      <span className="scan-label">{desk.age < 0 ? "Scan" : `${desk.age} back`}</span>
      <button type="button" aria-pressed={pinned} onClick={() => st.setDesk((d) => ({ ...d, age: d.age >= 0 ? -1 : 0 }))}>{pinned ? "Live" : "Pin"}</button>
      <button type="button" aria-pressed={holding} disabled={pinned || desk.relief} onClick={() => {
        if (room) latch();
        else st.setHeld(st.held ? null : copySample(st.live.current));
      }}>{holding ? "Release trace" : "Hold trace"}</button>
      <button type="button" aria-pressed={desk.cut !== null} disabled={desk.relief || (!pinned && !holding)}
        onClick={() => st.setDesk((d) => ({ ...d, cut: d.cut === null ? 50 : null }))}>Split</button>
    </div>
  );
}

export { BINS };
