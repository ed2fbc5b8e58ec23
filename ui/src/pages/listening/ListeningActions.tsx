// The listening actions panel: six features, their parameters, a button per
// action and, on the Hotkeys page, a shortcut for each.
import { useState, useSyncExternalStore } from "react";
import { flushSync } from "react-dom";
import { Keyboard } from "lucide-react";
import { controller, defaultExtras, errorText, work as pageWork } from "../../common/controller";
import type { ControllerState, ControllerStore, Extras, ListeningAction } from "../../common/controller/types";
import { interfaceTransition } from "../../common/motion";
import { editsFor } from "../hotkeys/edits";
import { LevelEditor } from "../hotkeys/LevelEditor";
import { ShortcutField } from "../hotkeys/ShortcutField";
import { actionInfo, FEATURES, parameterBuffer, type FeatureId, type FeatureInfo } from "./actions";

export interface ListeningActionsProps {
  state: ControllerState;
  recording: string;
  setRecording(label: string): void;
  showShortcuts: boolean;
  onOpenHotkeys?(): void;
  store?: ControllerStore;
}

function extrasOf(state: ControllerState): Extras {
  return state.extras ?? defaultExtras();
}

const bound = (extras: Extras, f: FeatureInfo) => f.actions.filter((a) => (extras.bindings[a] ?? "").trim() !== "").length;

export function ListeningActions({ state, recording, setRecording, showShortcuts, onOpenHotkeys, store = controller }: ListeningActionsProps) {
  const live = store.mode === "live";
  const buffer = parameterBuffer(store);
  useSyncExternalStore((l) => buffer.subscribe(l), () => buffer.revision(), () => buffer.revision());
  const [featureId, setFeatureId] = useState<FeatureId>("step");
  const [message, setMessage] = useState("");
  const extras = extrasOf(state);
  const overlay = buffer.overlay();
  const feature = FEATURES.find((f) => f.id === featureId)!;
  const assigned = FEATURES.reduce((n, f) => n + bound(extras, f), 0);
  const connected = !live || state.connection === "ready";
  const duck = typeof state.duckRemaining === "number" ? state.duckRemaining : 0;
  const fade = typeof state.fadeRemaining === "number" ? state.fadeRemaining : 0;

  const choose = (id: FeatureId) => {
    if (id === featureId) return;
    if (recording) {
      setRecording("");
      if (live) store.dispatch({ type: "captureCancel" }).catch(() => undefined);
    }
    void interfaceTransition(() => flushSync(() => {
      setFeatureId(id);
      setMessage("");
    }), "action");
  };

  const run = (action: ListeningAction) => {
    setMessage("");
    pageWork.runTracked(async () => {
      await buffer.flush();
      await store.dispatch({ type: "action", action });
    }).catch((e) => setMessage(errorText(e)));
  };

  const bind = (action: ListeningAction, chord: string) => {
    const rendered = state;
    return pageWork.runTracked(async () => {
      await buffer.flush();
      await editsFor(store).afterHotkeyEdits(rendered, (latest) => {
        const current = extrasOf(latest);
        return { type: "extras", settings: { ...current, bindings: { ...current.bindings, [action]: chord } } };
      });
    });
  };

  const activity = [
    duck > 0 ? `Duck · ${duck}s remaining` : "",
    fade > 0 ? `Fade · ${fade}s remaining` : "",
    message || buffer.error(),
  ].filter(Boolean);

  return (
    <section className="listening-actions" aria-labelledby="listening-actions-title" data-skin-panel="">
      <header className="section-head">
        <div>
          <h2 id="listening-actions-title">Listening actions</h2>
          <p>Choose a feature to configure its behavior and shortcuts.</p>
        </div>
        <span className="count-badge">{assigned} assigned</span>
      </header>
      <div className="actions-layout">
        <div className="feature-list" role="group" aria-label="Listening action features">
          {FEATURES.map((f) => (
            <button key={f.id} type="button" className="feature-button" aria-pressed={f.id === featureId} onClick={() => choose(f.id)}>
              <span>{f.label}</span>
              <small>{bound(extras, f)}/{f.actions.length} shortcuts</small>
            </button>
          ))}
        </div>
        <div className="feature-detail" data-feature={feature.id}>
          <h3>{feature.label}</h3>
          <p className="feature-description">{feature.description}</p>
          {feature.parameters.length > 0 && (
            <div className="feature-parameters">
              {feature.parameters.map((p) => (
                <LevelEditor key={p.key} label={p.label} min={p.min} max={p.max} unit={p.unit}
                  value={overlay[p.key] ?? extras[p.key]} disabled={!connected}
                  onCommit={(v) => buffer.change(p.key, v)} />
              ))}
            </div>
          )}
          <ul className="action-rows">
            {feature.actions.map((id) => {
              const a = actionInfo(id);
              const enabled = id === "fadeCancel" ? fade > 0 : !live || state.available;
              return (
                <li key={id} className="action-row">
                  <div className="action-main">
                    <button type="button" className="action-button" disabled={!enabled} onClick={() => run(id)}>{a.label}</button>
                    <p>{a.description}</p>
                  </div>
                  {showShortcuts && (
                    <ShortcutField label={`${a.label} shortcut`} chord={extras.bindings[id] ?? ""} slot={a.slot}
                      recording={recording} setRecording={setRecording} state={state} store={store}
                      onChange={(chord) => bind(id, chord)} />
                  )}
                </li>
              );
            })}
          </ul>
          {feature.policy && <p className="policy-line">{feature.policy}</p>}
          {!showShortcuts && onOpenHotkeys && (
            <button type="button" className="secondary-button" onClick={onOpenHotkeys}>
              <Keyboard size={15} aria-hidden="true" />
              <span>Configure shortcuts in Hotkeys</span>
            </button>
          )}
        </div>
      </div>
      <p className="activity-line" role="status">{activity.join(" · ")}</p>
    </section>
  );
}
