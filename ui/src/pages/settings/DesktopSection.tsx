// "Windows": start-up, window and tray, and the mini player.
import { useEffect, useState, useSyncExternalStore } from "react";
import { useChoices } from "../../shell/choices";
import { SettingsGroup, Switch } from "./controls";
import type { DesktopModel } from "./desktop";

export const STARTUP_HINT = "Launches for your Windows account at sign-in. Start minimized hides the main window; volume shortcuts and Spotify capture keep running. Opening the app normally still shows its window.";
export const PRODUCTION_HINT = "Only the Plinkard production build can manage sign-in.";
export const LEGACY_HINT = "The original controller also has a startup entry. Disable startup in that app before enabling Plinkard, so both controllers do not register the same shortcuts.";
export const OTHER_HINT = "Another installation owns startup. Enabling this switch points startup at this copy; disabling only removes this copy’s own entry.";
export const MEMORY_ON = "With the mini open, close Now playing, Listening or Hotkeys to free memory after 12 seconds. Reopening may take a moment. Unsaved work stays loaded.";
export const MEMORY_OFF = "Keep the main window loaded so it reopens faster. This uses more memory.";
export const MEMORY_NEEDS_TRAY = "Turn on “Close main window to system tray” to use this option.";
export const PREVIEW_NOTE = "Browser preview: these switches demonstrate the settings and do not change Windows. The installed controller applies startup and tray preferences.";

function useModel(model: DesktopModel) {
  return useSyncExternalStore(model.subscribe, model.state, model.state);
}

const ErrorLine = ({ text }: { text: string }) => (text ? <p className="settings-error" role="alert">{text}</p> : null);

export function DesktopSection({ live, model }: { live: boolean; model: DesktopModel }) {
  const state = useModel(model);
  const { choices } = useChoices();
  const mini = choices.mini;
  const [opening, setOpening] = useState(false);
  useEffect(() => model.start(), [model]);

  const s = state.startup;
  const startupOn = s.pending ?? s.status?.enabled ?? false;
  const cannot = s.status?.canConfigure === false;
  const b = state.behavior;
  const closeToTray = state.behaviorPending.closeToTray ?? b.closeToTray;
  const startMinimized = state.behaviorPending.startMinimized ?? b.startMinimized;
  const mon = state.monitor;
  const mem = state.memory;
  const monitorOn = mon.pending ?? mon.value ?? false;
  const memoryOn = mem.pending ?? mem.value ?? false;

  const open = (name: "tray" | "mini") => {
    setOpening(true);
    void model.open(name).finally(() => setOpening(false));
  };

  const title = mini ? "Startup, tray & mini player" : "Startup & tray";
  const label = mini ? "Startup, tray and mini player" : "Startup and tray";
  return (
    <SettingsGroup title={title} label={label} hint="Keep the controller close without keeping the main window open.">
      {!live && <p className="settings-note">{PREVIEW_NOTE}</p>}
      <div className="settings-subgroup" role="group" aria-label="Windows startup" data-group-label="Windows startup">
        <h4>Windows startup</h4>
        <Switch label="Start Plinkard with Windows" checked={startupOn} disabled={s.busy || cannot}
          onChange={(v) => model.setStartup(v)} />
        <Switch label="Start minimized to tray with Windows" checked={startMinimized}
          disabled={state.behaviorPending.startMinimized !== undefined} onChange={(v) => model.setBehavior("startMinimized", v)} />
        <p className="settings-hint">{STARTUP_HINT}</p>
        {cannot && <p className="settings-hint">{PRODUCTION_HINT}</p>}
        {s.status?.legacyConfigured && <p className="settings-hint">{LEGACY_HINT}</p>}
        {s.status?.otherConfigured && <p className="settings-hint">{OTHER_HINT}</p>}
        <ErrorLine text={s.error} />
      </div>
      <div className="settings-subgroup" role="group" aria-label="Window & tray" data-group-label="Window & tray">
        <h4>Window &amp; tray</h4>
        <Switch label="Remember last monitor" checked={monitorOn} disabled={mon.busy || mon.value === null}
          onChange={(v) => model.setMonitor(v)}
          hint={mon.value === null ? undefined : monitorOn ? "Reopen on the last monitor. If disconnected, use the primary display." : "Open on the primary display next time."} />
        <ErrorLine text={mon.error} />
        <Switch label="Close main window to system tray" checked={closeToTray}
          disabled={state.behaviorPending.closeToTray !== undefined} onChange={(v) => model.setBehavior("closeToTray", v)} />
        {mini && (
          <>
            <Switch label="Save memory with the mini player" checked={memoryOn}
              disabled={mem.busy || mem.value === null || !closeToTray} onChange={(v) => model.setMemory(v)}
              hint={mem.value === null ? undefined : !closeToTray ? MEMORY_NEEDS_TRAY : memoryOn ? MEMORY_ON : MEMORY_OFF} />
            <ErrorLine text={mem.error} />
          </>
        )}
        <ErrorLine text={state.behaviorError} />
      </div>
      <div className="settings-subgroup" role="group" aria-label="Tray" data-group-label="Tray">
        <p className="settings-hint">
          {`Left-click Mibbin tray icon for quick controls. Right-click keeps Open, Cycle, Mute/restore and Quit${mini ? ", with a mini-player shortcut" : ""}. Quit stops the backend, capture and global shortcuts.`}
        </p>
        <div className="settings-actions">
          {live ? (
            <>
              <button type="button" className="settings-button" disabled={opening} onClick={() => open("tray")}>Open tray controls</button>
              {mini && <button type="button" className="settings-button" disabled={opening} onClick={() => open("mini")}>Open mini player</button>}
            </>
          ) : (
            <>
              <a className="settings-button" href="/?surface=tray" target="_blank" rel="noopener noreferrer">Preview tray controls</a>
              {mini && <a className="settings-button" href="/?surface=mini" target="_blank" rel="noopener noreferrer">Preview mini player</a>}
            </>
          )}
        </div>
        {mini && <p className="settings-hint">The mini player stays open when the main window is hidden. Hover or use Tab to reveal playback controls. Its settings include an optional mini visualizer and always-on-top mode. Closing it leaves the controller running.</p>}
      </div>
      <p className="settings-status" role="status">{state.message}</p>
    </SettingsGroup>
  );
}
