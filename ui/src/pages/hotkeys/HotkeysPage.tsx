// The "Hotkeys" page of the main window: presets, the volume cycle and the
// listening actions, each with its global shortcut.
import { useEffect, useRef, useState } from "react";
import { ArrowRight, Repeat } from "lucide-react";
import { controller, errorText, useController } from "../../common/controller";
import type { ControllerAction, ControllerState, ControllerStore, CycleMode } from "../../common/controller/types";
import { ListeningActions } from "../listening/ListeningActions";
import { chordFromKey, sameChord } from "./chord";
import { editsFor, replaced } from "./edits";
import { LevelEditor } from "./LevelEditor";
import { ShortcutField } from "./ShortcutField";
import "./hotkeys.css";

export interface HotkeysPageProps {
  store?: ControllerStore;
}

const capturingIndex = (s: ControllerState) => (typeof s.hotkeyStatus?.capturingIndex === "number" ? s.hotkeyStatus.capturingIndex : -1);

/** What a tested chord is assigned to, if anything. */
export function assignedChord(state: ControllerState, chord: string): boolean {
  const bindings = Object.values(state.extras?.bindings ?? {});
  return state.hotkeys.some((h) => sameChord(h, chord))
    || (state.cycleMode === "separate" && sameChord(state.cycleHotkey, chord))
    || bindings.some((b) => typeof b === "string" && sameChord(b, chord));
}

const TEXT_FIELD = "input, select, textarea, [contenteditable=''], [contenteditable='true']";

export function HotkeysPage({ store = controller }: HotkeysPageProps) {
  const state = useController(store);
  const live = store.mode === "live";
  const edits = editsFor(store);
  const [recording, setRecording] = useState("");
  const [status, setStatus] = useState("");
  const [testing, setTesting] = useState(false);
  const connected = !live || state.connection === "ready";
  const controllable = !live || (connected && state.available);
  const session = state._sessionId ?? "";

  const fail = (e: unknown) => setStatus(errorText(e));
  const setting = (patch: (latest: ControllerState) => Record<string, unknown>) => {
    setStatus("");
    return edits.updateHotkeySetting(state, patch).catch((e) => {
      fail(e);
      throw e;
    });
  };
  const quiet = (p: Promise<unknown>) => void p.catch(() => undefined);
  const act = (build: (latest: ControllerState) => ControllerAction) => {
    setStatus("");
    edits.afterHotkeyEdits(state, build).catch(fail);
  };

  // A capture must not outlive the page's attention (live).
  const stateRef = useRef(state);
  stateRef.current = state;
  useEffect(() => {
    if (!live) return undefined;
    const cancel = () => {
      if (capturingIndex(store.snapshot()) < 0) return;
      setRecording("");
      store.dispatch({ type: "captureCancel" }).catch(() => undefined);
    };
    const onVisibility = () => {
      if (document.hidden) cancel();
    };
    window.addEventListener("blur", cancel);
    document.addEventListener("visibilitychange", onVisibility);
    return () => {
      window.removeEventListener("blur", cancel);
      document.removeEventListener("visibilitychange", onVisibility);
      if (capturingIndex(store.snapshot()) >= 0) store.dispatch({ type: "captureCancel" }).catch(() => undefined);
    };
  }, [live, store]);

  // The preview's own shortcut test, while this window has focus.
  useEffect(() => {
    if (live || !testing || recording) return undefined;
    const onKey = (e: KeyboardEvent) => {
      if (e.repeat || e.defaultPrevented) return;
      const target = e.target as Element | null;
      if (target && typeof target.closest === "function" && target.closest(TEXT_FIELD)) return;
      const chord = chordFromKey(e);
      if (!chord || !assignedChord(stateRef.current, chord)) return;
      e.preventDefault();
      store.dispatch({ type: "hotkey", chord }).then(
        () => setStatus(`Tested ${chord} → ${store.snapshot().volume ?? 0}%.`),
        fail,
      );
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [live, testing, recording, store]);

  const replace = state.cycleMode === "replacePreset4";
  const nextIndex = (((state.cycleIndex + 1) % 4) + 4) % 4;
  const trigger = (replace ? state.hotkeys[3] : state.cycleHotkey) ?? "";
  const setMode = (mode: CycleMode) => {
    if (mode !== state.cycleMode) quiet(setting(() => ({ cycleMode: mode })));
  };
  const hotkeyError = Array.isArray(state.hotkeyStatus?.errors)
    ? (state.hotkeyStatus.errors as unknown[]).find((e): e is string => typeof e === "string" && e !== "") ?? "" : "";

  return (
    <div className="hotkeys-page" key={session} data-skin-surface="">
      <section className="presets-panel" aria-labelledby="presets-title" data-skin-panel="">
        <header className="section-head">
          <div>
            <h2 id="presets-title">Volume presets</h2>
            <p>Click a preset, or record a shortcut for each level.</p>
          </div>
          <span className="count-badge">{live ? "Saved to your controller settings" : "Saved as demo settings"}</span>
        </header>
        <div className="preset-cards">
          {state.presets.map((level, i) => {
            const n = i + 1;
            const rerouted = replace && i === 3;
            return (
              <article key={i} className="preset-card" data-rerouted={rerouted ? "true" : undefined}>
                <button type="button" className="preset-apply" disabled={!controllable}
                  onClick={() => act(() => ({ type: "preset", index: i }))}>
                  <span className="preset-name">PRESET 0{n}</span>
                  <span className="preset-level">{level}%</span>
                </button>
                {rerouted && (
                  <p className="reroute-note"><Repeat size={13} aria-hidden="true" /> Shortcut runs cycle. Clicking this preset still applies {level}%.</p>
                )}
                <LevelEditor label={`Preset ${n} level`} value={level} disabled={!connected}
                  onCommit={(v) => setting((latest) => ({ presets: replaced(latest.presets, i, v) })).catch(() => undefined)} />
                <ShortcutField label={`Preset ${n} shortcut`} chord={state.hotkeys[i] ?? ""} slot={i}
                  recording={recording} setRecording={setRecording} state={state} store={store}
                  onChange={(chord) => edits.updateHotkeySetting(state, (latest) => ({ hotkeys: replaced(latest.hotkeys, i, chord) }))} />
              </article>
            );
          })}
        </div>
      </section>

      <section className="cycle-panel" aria-labelledby="cycle-title" data-skin-panel="">
        <header className="section-head">
          <div>
            <p className="eyebrow">ONE KEY, EVERY LISTENING LEVEL</p>
            <h2 id="cycle-title">Volume cycle</h2>
            <p>Starts at step 1, advances on each press, then wraps. Preset clicks keep your place.</p>
          </div>
          <button type="button" className="primary-button" data-primary="" disabled={!controllable} onClick={() => act(() => ({ type: "cycle" }))}>
            <span>Next: {state.cycleLevels[nextIndex]}%</span>
            <ArrowRight size={15} aria-hidden="true" />
          </button>
        </header>
        <ol className="cycle-steps">
          {state.cycleLevels.map((level, i) => (
            <li key={i} className="cycle-step" data-step={i === state.cycleIndex ? "current" : i === nextIndex ? "next" : undefined}>
              <span className="step-tag">{i === state.cycleIndex ? "CURRENT" : i === nextIndex ? "UP NEXT" : `STEP ${i + 1}`}</span>
              <LevelEditor label={`Step ${i + 1}`} value={level} disabled={!connected}
                onCommit={(v) => setting((latest) => ({ cycleLevels: replaced(latest.cycleLevels, i, v) })).catch(() => undefined)} />
            </li>
          ))}
        </ol>
        <div className="trigger-choice" role="group" aria-labelledby="trigger-title">
          <h3 id="trigger-title">Choose how to trigger it</h3>
          <button type="button" className="choice-button" aria-pressed={!replace} disabled={!connected} onClick={() => setMode("separate")}>
            <strong>Give cycle its own key</strong>
            <span>Keep all four preset shortcuts, plus one dedicated cycle shortcut.</span>
          </button>
          <button type="button" className="choice-button" aria-pressed={replace} disabled={!connected} onClick={() => setMode("replacePreset4")}>
            <strong>Replace preset 4's shortcut</strong>
            <span>Turn the fourth binding into cycle. Preset 4 stays available to click.</span>
          </button>
        </div>
        <p className="route-line" aria-label="Cycle route">
          <kbd data-empty={trigger ? undefined : ""}>{trigger || "Unassigned"}</kbd>
          <ArrowRight size={14} aria-hidden="true" />
          <span>Cycle {state.cycleLevels.join(" → ")}%</span>
          <span className="route-repeat">→ repeat</span>
        </p>
        {replace ? (
          <p className="cycle-hint">Edit the preset 4 shortcut above to change this binding. Your separate cycle shortcut is retained for switching back.</p>
        ) : (
          <ShortcutField label="Cycle shortcut" chord={state.cycleHotkey} slot={4}
            recording={recording} setRecording={setRecording} state={state} store={store}
            onChange={(chord) => edits.updateHotkeySetting(state, () => ({ cycleHotkey: chord }))} />
        )}
      </section>

      <ListeningActions state={state} recording={recording} setRecording={setRecording} showShortcuts store={store} />

      {!live && (
        <section className="shortcut-test" aria-labelledby="test-title" data-skin-panel="">
          <div>
            <h2 id="test-title">Try your shortcuts here</h2>
            <p>Test while this preview has focus. The native app uses global Windows hooks; this demo tests only while focused.</p>
          </div>
          <button type="button" className={testing ? "primary-button" : "secondary-button"} data-primary={testing ? "" : undefined} aria-pressed={testing}
            onClick={() => setTesting((on) => !on)}>
            {testing ? "Stop shortcut test" : "Enable shortcut test"}
          </button>
        </section>
      )}

      <p className="hotkeys-status" role="status">{status || hotkeyError}</p>
    </div>
  );
}
