// "Audio Lab": the captured spectrum in 24 bands, with freeze, a pinned
// reference, a 64-sample history and a peak relay.
import { useEffect, useReducer, useRef, useState } from "react";
import { controller, readCapture, useController } from "../../common/controller";
import type { ControllerStore } from "../../common/controller/types";
import { useReducedMotion } from "../../common/motion";
import { useExperience } from "../../common/storage";
import {
  BINS, CALM_SAMPLE_MS, DEFAULT_THRESHOLD, HISTORY, SAMPLE_MS, difference, pushSample, relay, relayStatus, takeSample, type Sample,
} from "./audioLab";
import { SettingsGroup, Slider } from "./controls";

export interface AudioLabProps {
  /** The section is on screen and the window is not hidden. */
  active: boolean;
  store?: ControllerStore;
  /** The clock of the samples (tests give their own). */
  now?: () => number;
}

function useFxOff(): boolean {
  const [off, setOff] = useState(() => document.documentElement.getAttribute("data-fx") === "off");
  useEffect(() => {
    const root = document.documentElement;
    const watch = new MutationObserver(() => setOff(root.getAttribute("data-fx") === "off"));
    watch.observe(root, { attributes: true, attributeFilter: ["data-fx"] });
    return () => watch.disconnect();
  }, []);
  return off;
}

export function AudioLab({ active, store = controller, now = () => performance.now() }: AudioLabProps) {
  const state = useController(store);
  const live = store.mode === "live";
  const capture = readCapture(state);
  const audio = !live || capture.capturing;
  const [settings] = useExperience();
  const reduced = useReducedMotion();
  const fxOff = useFxOff();
  const [history, setHistory] = useState<Sample[]>([]);
  const [frozen, setFrozen] = useState<number | null>(null);
  const [reference, setReference] = useState<number[] | null>(null);
  const [band, setBand] = useState(0);
  const [threshold, setThreshold] = useState(DEFAULT_THRESHOLD);
  const [held, setHeld] = useState<number | null>(null);
  const clock = useRef(now);
  clock.current = now;
  const thresholdNow = useRef(threshold);
  thresholdNow.current = threshold;

  const sampling = active && frozen === null && audio;
  const every = reduced || !settings.motion.enabled || fxOff ? CALM_SAMPLE_MS : SAMPLE_MS;
  useEffect(() => {
    if (!sampling) return undefined;
    const timer = setInterval(() => {
      if (document.visibilityState === "hidden") return;
      const frame = store.frame(clock.current());
      // A live frame without a time stamp means the capture has nothing: start over.
      if (live && !(frame.timestamp > 0)) {
        setHistory((h) => (h.length ? [] : h));
        return;
      }
      const sample = takeSample(frame.bands, clock.current());
      setHistory((h) => pushSample(h, sample));
      setHeld((h) => relay(h, sample, thresholdNow.current));
    }, every);
    return () => clearInterval(timer);
  }, [sampling, every, store, live]);

  // A frozen display counts its age up.
  const [, age] = useReducer((n: number) => n + 1, 0);
  useEffect(() => {
    if (frozen === null || !active) return undefined;
    const timer = setInterval(age, 100);
    return () => clearInterval(timer);
  }, [frozen, active]);

  const latest = history.at(-1) ?? null;
  const shownIndex = frozen !== null ? Math.min(frozen, history.length - 1) : history.length - 1;
  const shown = shownIndex >= 0 ? history[shownIndex] : null;
  const levels = shown?.levels ?? new Array<number>(BINS).fill(0);
  const status = frozen !== null && shown
    ? `Frozen · ${Math.max(0, (clock.current() - shown.time) / 1000).toFixed(1)}s back`
    : !audio ? (capture.status || "Capture unavailable")
      : latest ? "Live" : "Waiting for audio";
  const level = levels[band] ?? 0;

  const freeze = () => setFrozen(frozen === null && history.length > 0 ? history.length - 1 : null);
  const inspect = (i: number) => {
    if (history.length === 0) return;
    setFrozen(Math.min(history.length - 1, Math.max(0, Math.round(i))));
  };
  const moveThreshold = (value: number) => {
    setThreshold(value);
    setHeld(null);
  };
  const peaks = Array.from({ length: HISTORY }, (_, i) => history[i - (HISTORY - history.length)]?.peak ?? null);
  const inspected = shownIndex >= 0 ? shownIndex + (HISTORY - history.length) : -1;

  return (
    <SettingsGroup title="Audio Lab"
      hint={`${live ? "Spotify capture" : "Simulated audio"} · 24 bands from bass to treble. Percentages show normalized visual levels with a square-root curve. They cannot measure decibels or diagnose clipping.`}>
      <div className="settings-subgroup lab-compare" role="group" aria-label="Compare spectrum" data-group-label="Compare spectrum">
        <div className="lab-head">
          <h4>Compare spectrum</h4>
          <span className="lab-status" role="status">{status}</span>
          <span className="lab-peak">Peak {shown?.peak ?? 0}%</span>
          <button type="button" className="settings-button" disabled={frozen === null && history.length === 0} onClick={freeze}>
            {frozen === null ? "Freeze display" : "Resume live"}
          </button>
        </div>
        <div className="lab-bars" aria-hidden="true">
          {levels.map((l, i) => (
            <span key={i} className="lab-bar" data-selected={i === band ? "true" : undefined}>
              <i style={{ height: `${l}%` }} />
              {reference && <b style={{ bottom: `${reference[i]}%` }} />}
            </span>
          ))}
        </div>
        <p className="lab-readout">
          <span>Band {band + 1} · {level}%</span>
          <span>{reference ? `Reference ${reference[band]}% · ${difference(level, reference[band])}` : "No reference"}</span>
        </p>
        <Slider label="Spectrum band" value={band + 1} onChange={(v) => setBand(v - 1)} shape={{ min: 1, max: BINS, step: 1 }} />
        <button type="button" className="settings-button" disabled={!reference && !shown}
          onClick={() => setReference(reference ? null : [...levels])}>
          {reference ? "Clear reference" : "Pin current bands"}
        </button>
        <p className="settings-hint">Choose a band to read its level.</p>
      </div>
      <details className="settings-subgroup lab-history" data-group-label="Inspect history">
        <summary>Inspect history</summary>
        <div className="lab-columns" aria-hidden="true">
          {peaks.map((p, i) => (
            <span key={i} className="lab-column" data-hot={p !== null && p >= threshold ? "true" : undefined}
              data-inspected={i === inspected && frozen !== null ? "true" : undefined}>
              <i style={{ height: `${p ?? 0}%` }} />
            </span>
          ))}
          <b className="lab-threshold" style={{ bottom: `${threshold}%` }} />
        </div>
        <Slider label="Drag to freeze a sample" value={Math.max(0, inspected)} onChange={(v) => inspect(v - (HISTORY - history.length))}
          disabled={history.length === 0} shape={{ min: 0, max: HISTORY - 1, step: 1 }} />
      </details>
      <div className="settings-subgroup lab-relay" role="group" aria-label="Peak relay" data-group-label="Peak relay">
        <h4>Peak relay · {threshold}%</h4>
        <Slider label="Peak threshold" value={threshold} onChange={moveThreshold} shape={{ min: 5, max: 100, step: 1 }} />
        <p className="settings-status" role="status">{relayStatus(held, frozen !== null, sampling)}</p>
        <button type="button" className="settings-button" disabled={held === null} onClick={() => setHeld(null)}>Reset peak</button>
        <p className="settings-hint">The dashed line marks the threshold. While live, the relay holds the highest sampled peak at or above it until you reset or move the line.</p>
      </div>
    </SettingsGroup>
  );
}
