// The Listening page: the session volume, the saved presets, the cycle and
// the listening actions.
import { ArrowRight, Keyboard, Volume1, Volume2, VolumeX } from "lucide-react";
import { controller, useVolumeSlider } from "../../common/controller";
import type { ControllerState, ControllerStore } from "../../common/controller/types";
import "../hotkeys/hotkeys.css";
import { ListeningActions } from "./ListeningActions";

export interface VolumeControlProps {
  state: ControllerState;
  onOpenHotkeys(): void;
  store?: ControllerStore;
}

const noRecording = () => undefined;

export function nextCycleLevel(state: Pick<ControllerState, "cycleLevels" | "cycleIndex">): number {
  const index = (((state.cycleIndex + 1) % 4) + 4) % 4;
  return state.cycleLevels[index];
}

export function VolumeControl({ state, onOpenHotkeys, store = controller }: VolumeControlProps) {
  const live = store.mode === "live";
  const slider = useVolumeSlider(store);
  const value = slider.value;
  const blocked = live && !state.available;
  const Icon = value === null || value === 0 ? VolumeX : value < 50 ? Volume1 : Volume2;
  // A failure raises the store's own error notice.
  const send = (action: Parameters<ControllerStore["dispatch"]>[0]) => void store.dispatch(action).catch(() => undefined);

  return (
    <div className="volume-page" data-skin-surface="">
      <section className="volume-hero" aria-label="Session volume" data-skin-panel="">
        <p className="eyebrow">SPOTIFY SESSION VOLUME · {live ? "WINDOWS AUDIO" : "DEMO"}</p>
        <div className="hero-row">
          <p className="hero-number">
            {value === null ? "—" : <>{value}<small>%</small></>}
          </p>
          <Icon size={40} aria-hidden="true" className="hero-icon" />
        </div>
        <label className="hero-slider">
          <input {...slider.bind} aria-label="Session volume" />
          <output>{value === null ? "—" : `${value}%`}</output>
        </label>
        {slider.error ? <p className="hero-error" role="alert">{slider.error}</p> : null}
      </section>

      <section className="levels-panel" aria-labelledby="levels-title" data-skin-panel="">
        <header className="section-head">
          <div>
            <h2 id="levels-title">Listening levels</h2>
            <p>Quick access to your saved volume presets.</p>
          </div>
          <button type="button" className="secondary-button" onClick={onOpenHotkeys}>
            <Keyboard size={15} aria-hidden="true" />
            <span>Edit presets & shortcuts</span>
          </button>
        </header>
        <div className="preset-grid">
          {state.presets.map((level, i) => (
            <button key={i} type="button" className="preset-quick" disabled={blocked} onClick={() => send({ type: "preset", index: i })}>
              <span className="preset-name">PRESET {i + 1}</span>
              <span className="preset-level">{level}%</span>
              <kbd data-empty={state.hotkeys[i] ? undefined : ""}>{state.hotkeys[i] || "Unassigned"}</kbd>
            </button>
          ))}
        </div>
        <div className="cycle-strip">
          <div>
            <h3>Volume cycle</h3>
            <p>{state.cycleLevels.join(" → ")}% · repeats</p>
          </div>
          <button type="button" className="primary-button" data-primary="" disabled={blocked} onClick={() => send({ type: "cycle" })}>
            <span>Next: {nextCycleLevel(state)}%</span>
            <ArrowRight size={15} aria-hidden="true" />
          </button>
        </div>
      </section>

      {/* Held parameter values never cross sessions. */}
      <ListeningActions key={state._sessionId ?? ""} state={state} recording="" setRecording={noRecording} showShortcuts={false}
        onOpenHotkeys={onOpenHotkeys} store={store} />
    </div>
  );
}
