// "Diagnostics": optional features and themes, the Windows integration panel and the about text.
import { useEffect, useRef, useState } from "react";
import { useController } from "../../common/controller";
import { errorText } from "../../common/controller/checks";
import type { ControllerStore } from "../../common/controller/types";
import { THEMES, useTheme } from "../../common/theme";
import {
  OPTIONAL_THEMES, refresh as refreshChoices, resetInvalid, setFeature, setThemeEnabled, useChoices, type Choices, type Feature,
} from "../../shell/choices";
import { SettingsGroup, Switch } from "./controls";
import { PlayerDiagnostics } from "./PlayerDiagnostics";
import { RenderingSection } from "./RenderingSection";

const FEATURES: [Feature, string, string][] = [
  ["playerStudio", "Player Studio", "Arrange player layouts and edit their controls."],
  ["visualizerStudio", "Visualizer Studio", "Edit visualizers and manage saved looks."],
  ["mini", "Mini player", "Open a compact player in a separate window."],
  ["environments", "Fullscreen environments", "Use themed scenes in fullscreen and Player Studio."],
];

/** A setter's text, shown while the record is the one it answered for. */
interface Result { key: string; text: string; record: Choices }

function OptionalFeatures() {
  const { choices, status } = useChoices();
  const theme = useTheme();
  const [result, setResult] = useState<Result | null>(null);
  const [confirming, setConfirming] = useState(false);
  const [resetText, setResetText] = useState("");
  const heading = useRef<HTMLHeadingElement>(null);
  const retry = useRef<HTMLButtonElement>(null);
  const readable = status === "readable";
  const shown = (key: string) => (result && result.key === key && result.record === choices ? result.text : "");
  const run = (key: string, change: () => string) => {
    const text = change();
    setResult(text ? { key, text, record: choices } : null);
  };

  useEffect(() => {
    const active = document.activeElement as HTMLInputElement | null;
    if (!readable && active?.closest?.(".settings-optional") && active.disabled) (retry.current ?? heading.current)?.focus();
  }, [readable]);

  // The confirmation takes focus at its safe answer; keeping hands it back to the button that asked.
  const ask = useRef<HTMLButtonElement>(null);
  const keep = useRef<HTMLButtonElement>(null);
  const keepChoices = () => {
    setConfirming(false);
    ask.current?.focus();
  };
  useEffect(() => {
    if (!confirming) return undefined;
    keep.current?.focus();
    const onKey = (e: KeyboardEvent) => {
      if (e.key !== "Escape") return;
      e.preventDefault();
      keepChoices();
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [confirming]);

  const optional = THEMES.filter((t) => t.id !== "modern");
  const enabledCount = THEMES.length - choices.disabledThemes.length;
  return (
    <section className="settings-subgroup settings-optional" role="group" aria-labelledby="settings-optional-heading" data-group-label="Optional features">
      <h4 id="settings-optional-heading" ref={heading} tabIndex={-1}>Optional features</h4>
      <p className="settings-hint">Turn off tools you don’t use. Plinkard keeps your settings and layouts. Code already loaded can stay in memory until the window closes.</p>
      {!readable && (
        <div className="settings-error" role="alert">
          <p>{status === "invalid" ? "Plinkard cannot recognize these saved choices." : "Plinkard cannot read these settings right now."} Your saved data is unchanged.</p>
          <button ref={retry} type="button" className="settings-button" onClick={() => refreshChoices()}>Retry loading choices</button>
          {status === "invalid" && (
            <button ref={ask} type="button" className="settings-button" onClick={() => setConfirming(true)}>Reset optional choices…</button>
          )}
        </div>
      )}
      {confirming && (
        <div className="settings-confirm" role="group" aria-label="Reset optional choices">
          <p>Reset the saved list and enable all features and themes? Your layouts, theme settings and other preferences will stay intact.</p>
          <button ref={keep} type="button" className="settings-button" onClick={keepChoices}>Keep saved choices</button>
          <button type="button" className="settings-button" onClick={() => {
            const op = resetInvalid();
            setResetText(op ? op() : "");
            setConfirming(false);
          }}>Enable all features and themes</button>
        </div>
      )}
      {resetText && <p className="settings-error" role="alert">{resetText}</p>}
      {FEATURES.map(([key, name, detail]) => (
        <div key={key}>
          <Switch label={name} hint={detail} checked={choices[key]} disabled={!readable}
            onChange={(on) => run(key, () => setFeature(key, on))} />
          {shown(key) && <p className="settings-error" role="alert">{shown(key)}</p>}
        </div>
      ))}
      <details className="settings-themes" data-group-label="Available themes">
        <summary>Available themes <span>{enabledCount} of {THEMES.length}</span></summary>
        <p className="settings-hint">Default stays available. Turning off the current theme switches to Default. Turn a theme back on to use its saved scenes.</p>
        {optional.map((t) => (
          <div key={t.id}>
            <Switch label={t.name} hint={t.id === theme ? "Current theme" : undefined} disabled={!readable}
              checked={!choices.disabledThemes.includes(t.id as (typeof OPTIONAL_THEMES)[number])}
              onChange={(on) => run(t.id, () => setThemeEnabled(t.id, on))} />
            {shown(t.id) && <p className="settings-error" role="alert">{shown(t.id)}</p>}
          </div>
        ))}
      </details>
    </section>
  );
}

function connectionLine(state: ReturnType<typeof useController>): string {
  if (state.connection === "ready" && state.available) return "Spotify audio session found.";
  if (state.connection === "ready") return "Backend ready. Open Spotify and start playback to create an audio session.";
  return state.error || "Connecting…";
}

function captureOf(state: ReturnType<typeof useController>) {
  const c = state.capture as { enabled?: unknown; status?: unknown } | undefined;
  return {
    enabled: typeof c === "object" && c !== null && c.enabled === true,
    status: typeof c === "object" && c !== null && typeof c.status === "string" && c.status ? c.status : "Capture backend unavailable",
  };
}

function devicesOf(state: ReturnType<typeof useController>) {
  const d = state.devices as { names?: unknown; selected?: unknown; status?: unknown } | undefined;
  const names = Array.isArray(d?.names) ? d.names.filter((n): n is string => typeof n === "string") : [];
  const selected = typeof d?.selected === "number" && Number.isInteger(d.selected) && d.selected >= 0 && d.selected < names.length ? d.selected : -1;
  return { names, selected, status: typeof d?.status === "string" ? d.status : "" };
}

function WindowsIntegration({ store }: { store: ControllerStore }) {
  const state = useController(store);
  const [error, setError] = useState("");
  const [device, setDevice] = useState<number | null>(null);
  const capture = captureOf(state);
  const devices = devicesOf(state);
  const chosen = device ?? devices.selected;
  const act = (work: () => Promise<void> | undefined) => {
    setError("");
    work()?.catch((e) => setError(errorText(e)));
  };
  const hotkeys = state.hotkeyStatus as { capturingIndex?: unknown; errors?: unknown } | undefined;
  const capturing = typeof hotkeys?.capturingIndex === "number" && hotkeys.capturingIndex >= 0;
  const hotkeyErrors = Array.isArray(hotkeys?.errors) ? hotkeys.errors.filter((e): e is string => typeof e === "string") : [];
  const backup = typeof state.settingsBackup === "string" && state.settingsBackup ? state.settingsBackup : "Pending backend startup";
  return (
    <section className="settings-subgroup" role="group" aria-label="Windows integration" data-group-label="Windows integration">
      <h4>Windows integration</h4>
      <p className="settings-status">{connectionLine(state)}</p>
      <button type="button" className="settings-button" onClick={() => act(() => store.restart?.())}>Restart backend</button>
      <div className="settings-subgroup" role="group" aria-label="Spotify-only capture" data-group-label="Spotify-only capture">
        <h4>Spotify-only capture</h4>
        <label className="settings-switch">
          <span className="settings-label">Enable Spotify capture</span>
          <input type="checkbox" role="switch" checked={capture.enabled}
            onChange={(e) => { const enabled = e.currentTarget.checked; act(() => store.dispatch({ type: "captureEnabled", enabled })); }} />
          <span className="switch-track" aria-hidden="true" />
        </label>
        <p className="settings-hint">{capture.status}</p>
        <p className="settings-hint">{capturing ? "Global shortcut capture active. Escape cancels." : "Global hotkeys remain active when this window is minimized."}</p>
        {hotkeyErrors.map((e) => <p key={e} className="settings-error" role="alert">{e}</p>)}
      </div>
      <div className="settings-subgroup" role="group" aria-label="Spotify output device" data-group-label="Spotify output device">
        <h4>Spotify output device</h4>
        <select aria-label="Spotify output device" value={chosen} onChange={(e) => {
          const index = Number(e.currentTarget.value);
          setDevice(index);
          // A refused choice goes back to the device the controller last confirmed.
          if (index >= 0) {
            setError("");
            store.dispatch({ type: "device", action: "select", index }).catch((e) => {
              setDevice(null);
              setError(errorText(e));
            });
          }
        }}>
          <option value={-1} disabled>Select output…</option>
          {devices.names.map((name, i) => <option key={`${i}-${name}`} value={i}>{name}</option>)}
        </select>
        <button type="button" className="settings-button" onClick={() => act(() => store.dispatch({ type: "device", action: "refresh" }))}>Refresh</button>
        <button type="button" className="settings-button" disabled={chosen < 0}
          onClick={() => act(() => store.dispatch({ type: "device", action: "route", index: chosen }))}>Route Spotify</button>
        {devices.status && <p className="settings-hint">{devices.status}</p>}
      </div>
      <p className="settings-hint">Settings backup: {backup}</p>
      <button type="button" className="settings-button" onClick={() => window.dispatchEvent(new Event("request-quit"))}>Quit controller</button>
      {error && <p className="settings-error" role="alert">{error}</p>}
    </section>
  );
}

export function DiagnosticsSection({ live, store }: { live: boolean; store: ControllerStore }) {
  return (
    <SettingsGroup title="Diagnostics" hint="Optional features, Windows integration and version details.">
      {live && <PlayerDiagnostics store={store} />}
      <RenderingSection />
      <OptionalFeatures />
      {live ? <WindowsIntegration store={store} /> : (
        <section className="settings-subgroup" role="group" aria-label="Windows integration" data-group-label="Windows integration">
          <h4>Windows integration</h4>
          <p className="settings-hint">Spotify capture, output routing, tray, startup and backend diagnostics are available in the Windows controller. This preview does not change Windows settings.</p>
        </section>
      )}
      <section className="settings-subgroup settings-about" aria-label="About">
        <h4>Plinkard <span>1.0.1</span></h4>
        <p className="settings-hint">An independent companion for Spotify on Windows. Plinkard is not affiliated with or endorsed by Spotify.</p>
      </section>
    </SettingsGroup>
  );
}
