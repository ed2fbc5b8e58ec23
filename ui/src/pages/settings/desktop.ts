// The Windows section's state: the shell's start-up entry, monitor and memory
// settings and the controller's behaviour (live), or the preview keys.
import type { Bridge } from "../../shell/bridge";
import { errorText } from "../../common/controller/checks";
import { openSurface } from "../../common/controller/surface";
import type { ControllerStore } from "../../common/controller/types";
import { isPlainObject, parseStored, SESSION_ONLY_MESSAGE, type StorageLayer } from "../../common/storage";

export const PREVIEW_DESKTOP_KEY = "qrv2.desktop.preview.v1";
export const PREVIEW_MONITOR_KEY = "qrv2.preview.monitor";
export const PREVIEW_MEMORY_KEY = "qrv2.preview.mini-memory";

export const TEXT = {
  startupOn: "Plinkard will launch when you sign in to Windows.",
  startupOff: "Plinkard startup is disabled.",
  saved: "Window preferences saved.",
  invalidStartup: "Windows startup status is unavailable.",
  invalidAnswer: "The shell’s answer could not be read.",
} as const;

export interface StartupStatus {
  enabled: boolean;
  legacyConfigured: boolean;
  canConfigure?: boolean;
  otherConfigured?: boolean;
}

/** One shell-held boolean: unknown until its first answer. */
export interface ShellFlag {
  value: boolean | null;
  /** The value being set, shown while the change runs. */
  pending: boolean | null;
  busy: boolean;
  error: string;
}

export interface DesktopState {
  startup: { status: StartupStatus | null; pending: boolean | null; busy: boolean; error: string };
  monitor: ShellFlag;
  memory: ShellFlag;
  behavior: { closeToTray: boolean; startMinimized: boolean };
  /** The behaviour value being patched, per field. */
  behaviorPending: Partial<Record<"closeToTray" | "startMinimized", boolean>>;
  behaviorError: string;
  /** The last message of the section (or the preview keys' storage error). */
  message: string;
}

export interface DesktopDeps {
  live: boolean;
  bridge: Bridge;
  store: ControllerStore;
  layer: StorageLayer;
}

export interface DesktopModel {
  state(): DesktopState;
  subscribe(listener: () => void): () => void;
  /** Live: asks the shell for its three settings (once per model) and follows the controller's
   *  behaviour; answers the function that stops following. */
  start(): () => void;
  setStartup(on: boolean): void;
  setMonitor(on: boolean): void;
  setMemory(on: boolean): void;
  setBehavior(field: "closeToTray" | "startMinimized", on: boolean): void;
  /** Opens the tray panel or the mini player; a failure lands in the status line. */
  open(name: "tray" | "mini"): Promise<void>;
  report(message: string): void;
  dispose(): void;
}

export function readStartup(value: unknown): StartupStatus | null {
  if (!isPlainObject(value) || typeof value.enabled !== "boolean" || typeof value.legacyConfigured !== "boolean") return null;
  const status: StartupStatus = { enabled: value.enabled, legacyConfigured: value.legacyConfigured };
  if (typeof value.canConfigure === "boolean") status.canConfigure = value.canConfigure;
  if (typeof value.otherConfigured === "boolean") status.otherConfigured = value.otherConfigured;
  return status;
}

function liveBehavior(store: ControllerStore): DesktopState["behavior"] {
  const b = store.snapshot().behavior;
  return { closeToTray: b?.closeToTray === true, startMinimized: b?.startMinimized === true };
}

interface PreviewRecord { startup: boolean; startMinimized: boolean; closeToTray: boolean }
const PREVIEW_DEFAULT: PreviewRecord = { startup: false, startMinimized: false, closeToTray: false };

function readJson(layer: StorageLayer, key: string): unknown {
  try {
    const text = layer.read(key);
    return text === null ? undefined : parseStored(text);
  } catch {
    return undefined;
  }
}

function readPreview(layer: StorageLayer): PreviewRecord {
  const v = readJson(layer, PREVIEW_DESKTOP_KEY);
  if (!isPlainObject(v)) return { ...PREVIEW_DEFAULT };
  const pick = (k: keyof PreviewRecord) => (typeof v[k] === "boolean" ? (v[k] as boolean) : false);
  return { startup: pick("startup"), startMinimized: pick("startMinimized"), closeToTray: pick("closeToTray") };
}

function readPreviewFlag(layer: StorageLayer, key: string): boolean {
  const v = readJson(layer, key);
  return typeof v === "boolean" ? v : true;
}

const flag = (value: boolean | null, busy: boolean): ShellFlag => ({ value, pending: null, busy, error: "" });

export function desktopModel(deps: DesktopDeps): DesktopModel {
  const { live, bridge, store, layer } = deps;
  const listeners = new Set<() => void>();
  let queried = false;
  let preview = live ? PREVIEW_DEFAULT : readPreview(layer);
  let state: DesktopState = live
    ? {
      startup: { status: null, pending: null, busy: true, error: "" },
      monitor: flag(null, true),
      memory: flag(null, true),
      behavior: liveBehavior(store),
      behaviorPending: {},
      behaviorError: "",
      message: "",
    }
    : {
      startup: { status: { enabled: preview.startup, legacyConfigured: false }, pending: null, busy: false, error: "" },
      monitor: flag(readPreviewFlag(layer, PREVIEW_MONITOR_KEY), false),
      memory: flag(readPreviewFlag(layer, PREVIEW_MEMORY_KEY), false),
      behavior: { closeToTray: preview.closeToTray, startMinimized: preview.startMinimized },
      behaviorPending: {},
      behaviorError: "",
      message: "",
    };

  const set = (patch: Partial<DesktopState>) => {
    state = { ...state, ...patch };
    for (const l of [...listeners]) l();
  };

  const follow = () => {
    const next = liveBehavior(store);
    if (next.closeToTray !== state.behavior.closeToTray || next.startMinimized !== state.behavior.startMinimized) set({ behavior: next });
  };
  let stopStore: () => void = () => undefined;

  const writePreview = (key: string, value: unknown): void => {
    let ok: boolean;
    try {
      ok = layer.write(key, JSON.stringify(value));
    } catch {
      ok = false;
    }
    set({ message: ok ? "" : SESSION_ONLY_MESSAGE });
  };

  const queryFlag = (command: string, field: "monitor" | "memory") => {
    bridge.invoke(command, { enabled: null }).then((answer) => {
      if (typeof answer !== "boolean") throw TEXT.invalidAnswer;
      set({ [field]: flag(answer, false) });
    }, (error) => {
      set({ [field]: { ...flag(null, false), error: errorText(error) } });
    }).catch((error) => set({ [field]: { ...flag(null, false), error: errorText(error) } }));
  };

  const changeFlag = (command: string, field: "monitor" | "memory", on: boolean, previewKey: string) => {
    const current = state[field];
    if (!live) {
      set({ [field]: flag(on, false) });
      writePreview(previewKey, on);
      return;
    }
    if (current.busy || current.value === null) return;
    set({ [field]: { ...current, pending: on, busy: true, error: "" } });
    bridge.invoke(command, { enabled: on }).then((answer) => {
      if (typeof answer !== "boolean") throw TEXT.invalidAnswer;
      set({ [field]: flag(answer, false) });
    }).catch((error) => {
      set({ [field]: { ...state[field], pending: null, busy: false, error: errorText(error) } });
    });
  };

  return {
    state: () => state,
    subscribe(listener) {
      listeners.add(listener);
      return () => void listeners.delete(listener);
    },
    start() {
      if (!live) return () => undefined;
      stopStore();
      stopStore = store.subscribe(follow);
      follow();
      const stop = () => {
        stopStore();
        stopStore = () => undefined;
      };
      if (queried) return stop;
      queried = true;
      bridge.invoke("desktop_startup", { enabled: null }).then((answer) => {
        const status = readStartup(answer);
        if (!status) throw TEXT.invalidStartup;
        set({ startup: { status, pending: null, busy: false, error: "" } });
      }).catch((error) => {
        set({ startup: { status: null, pending: null, busy: false, error: errorText(error) } });
      });
      queryFlag("remember_monitor", "monitor");
      queryFlag("mini_memory_saver", "memory");
      return stop;
    },
    setStartup(on) {
      if (!live) {
        preview = { ...preview, startup: on };
        set({ startup: { status: { enabled: on, legacyConfigured: false }, pending: null, busy: false, error: "" } });
        writePreview(PREVIEW_DESKTOP_KEY, preview);
        return;
      }
      const s = state.startup;
      if (s.busy || s.status?.canConfigure === false) return;
      set({ startup: { ...s, pending: on, busy: true, error: "" } });
      bridge.invoke("desktop_startup", { enabled: on }).then((answer) => {
        const status = readStartup(answer);
        if (!status) throw TEXT.invalidStartup;
        set({
          startup: { status, pending: null, busy: false, error: "" },
          message: status.enabled ? TEXT.startupOn : TEXT.startupOff,
        });
      }).catch((error) => {
        set({ startup: { ...state.startup, pending: null, busy: false, error: errorText(error) } });
      });
    },
    setMonitor: (on) => changeFlag("remember_monitor", "monitor", on, PREVIEW_MONITOR_KEY),
    setMemory(on) {
      if (!state.behavior.closeToTray) return;
      changeFlag("mini_memory_saver", "memory", on, PREVIEW_MEMORY_KEY);
    },
    setBehavior(field, on) {
      if (!live) {
        preview = { ...preview, [field]: on };
        set({ behavior: { ...state.behavior, [field]: on } });
        writePreview(PREVIEW_DESKTOP_KEY, preview);
        return;
      }
      if (state.behaviorPending[field] !== undefined) return;
      set({ behaviorPending: { ...state.behaviorPending, [field]: on }, behaviorError: "" });
      const done = (patch: Partial<DesktopState>) => {
        const pending = { ...state.behaviorPending };
        delete pending[field];
        set({ ...patch, behaviorPending: pending, behavior: liveBehavior(store) });
      };
      store.dispatch({ type: "behavior", patch: { [field]: on } })
        .then(() => done({ message: TEXT.saved }), (error) => done({ behaviorError: errorText(error) }));
    },
    open: (name) => openSurface(name, { bridge }).then(() => set({ message: "" }), (e) => set({ message: errorText(e) })),
    report: (message) => set({ message }),
    dispose() {
      stopStore();
      listeners.clear();
    },
  };
}
