// Hooks through which the mini player and the tray panel follow their own
// window: status and visibility, pin and shade, drafts and checkpoints.
import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import { getBridge, type Bridge } from "../../shell/bridge";
import { errorText } from "../controller/checks";
import { controller, useController } from "../controller";
import { SAMPLE_TRACKS } from "../controller/preview";
import { openSurface, pageTarget, surfaceWindow as wrapSurfaceWindow } from "../controller/surface";
import type { ControllerAction, ControllerState, ControllerStore } from "../controller/types";
import { work as pageWork, type TrackedWork } from "../controller/work";
import { storageLayer } from "../storage/layer";
import { experience } from "../storage/experience";
import { themeStore } from "../theme/store";

export const WINDOW_STATUS_UNAVAILABLE = "Window status unavailable.";
export const DRAFT_UNAVAILABLE = "Mini player draft retention unavailable";
export const WINDOW_EVENTS_UNAVAILABLE = "Window events unavailable, using status on focus";
const TICKET = /^[1-9]\d{0,19}$/;

export interface SurfaceDeps {
  bridge: Bridge;
  work: TrackedWork;
  surfaceWindow(args: Record<string, unknown>): Promise<unknown>;
  anyUnsaved(): boolean;
}

export function surfaceDeps(overrides: Partial<SurfaceDeps> = {}): SurfaceDeps {
  const bridge = overrides.bridge ?? getBridge();
  return {
    bridge,
    work: overrides.work ?? pageWork,
    surfaceWindow: overrides.surfaceWindow ?? ((args) => wrapSurfaceWindow(args, bridge)),
    anyUnsaved: overrides.anyUnsaved ?? (() => storageLayer().anyUnsaved?.() ?? false),
  };
}

/** Runs a stop-listening function and ignores its failure. */
export function release(unlisten: (() => unknown) | null | undefined): void {
  try {
    const result = unlisten?.();
    if (result instanceof Promise) result.catch(() => undefined);
  } catch {
    // the listener is gone either way
  }
}

export interface SurfaceToggle {
  restore(value: boolean): void;
  change(value: boolean): Promise<void>;
  running(): boolean;
}

/** Pin or shade: the shell's value until the user changes it here; one change at a time. */
export function surfaceToggle(action: "pin" | "shade", apply: (value: boolean) => void,
  deps: SurfaceDeps = surfaceDeps()): SurfaceToggle {
  let userChanged = false;
  let current: Promise<void> | null = null;
  return {
    restore(value) {
      if (!userChanged) apply(value);
    },
    change(value) {
      if (current) return current;
      current = deps.work.runTracked(async () => {
        await deps.surfaceWindow({ action, enabled: value });
        userChanged = true;
        apply(value);
      }).finally(() => { current = null; });
      return current;
    },
    running: () => current !== null,
  };
}

/** Sends "mini-draft" one after another; each counts as tracked work until it settles. */
export function miniDraftSender(deps: SurfaceDeps = surfaceDeps()): (enabled: boolean) => Promise<void> {
  let chain: Promise<void> = Promise.resolve();
  return (enabled) => {
    const end = deps.work.begin();
    chain = chain
      .then(() => deps.surfaceWindow({ action: "mini-draft", enabled }))
      .then(() => undefined, () => console.error(DRAFT_UNAVAILABLE))
      .finally(end);
    return chain;
  };
}

export interface CheckpointConditions {
  native: boolean;
  visible: boolean | null;
  pinning: boolean;
  shading: boolean;
  unsaved: boolean;
}

/**
 * While the window is native, hidden, idle and saved, answers "mini-checkpoint"
 * tickets with "mini-saved". Returns the function that stops listening.
 */
export function checkpointWatcher(c: CheckpointConditions, deps: SurfaceDeps = surfaceDeps()): () => void {
  if (!c.native || c.visible !== false || c.pinning || c.shading || c.unsaved) return () => undefined;
  let subscribed = false;
  let closing = false;
  let unlisten: (() => void) | null = null;
  deps.bridge.listen<unknown>("mini-checkpoint", (ticket) => {
    if (!subscribed || closing) return;
    if (typeof ticket !== "string" || !TICKET.test(ticket)) return;
    if (deps.anyUnsaved() || deps.work.busy()) return;
    deps.surfaceWindow({ action: "mini-saved", ticket }).catch(() => undefined);
  }).then((stop) => {
    if (closing) release(stop);
    else {
      unlisten = stop;
      subscribed = true;
    }
  }, () => undefined);
  return () => {
    closing = true;
    subscribed = false;
    release(unlisten);
    unlisten = null;
  };
}

export interface WindowStatus { visible: boolean; shaded: boolean; pinned?: boolean }

export interface StatusCallbacks {
  restorePin?(pinned: boolean): void;
  restoreShade(shaded: boolean): void;
  visible(visible: boolean): void;
  /** The status error text, empty when cleared. */
  error(text: string): void;
  /** Nothing known yet and the status failed: shown and not shaded. */
  assumeShown(): void;
  /** The window was shown while the document is visible: re-read theme and settings. */
  shown(): void;
}

export interface StatusSync {
  synchronize(): void;
  dispose(): void;
}

function readStatus(answer: unknown, needsPin: boolean): WindowStatus {
  const a = answer as Partial<WindowStatus> | null;
  if (typeof a !== "object" || a === null || typeof a.visible !== "boolean" || typeof a.shaded !== "boolean"
    || (needsPin && typeof a.pinned !== "boolean")) throw new Error(WINDOW_STATUS_UNAVAILABLE);
  return { visible: a.visible, shaded: a.shaded, ...(needsPin ? { pinned: a.pinned } : {}) };
}

/** Status synchronisation of a compact window ("mini" or "tray"). */
export function statusSync(label: string, callbacks: StatusCallbacks, deps: SurfaceDeps = surfaceDeps(),
  win: Window = window): StatusSync {
  const isMini = label === "mini";
  let revision = 0;
  let running = false;
  let again = false;
  let needed = true;
  let retried = false;
  let subscribed = false;
  let disposed = false;
  let unlisten: (() => void) | null = null;
  let retryTimer: ReturnType<typeof setTimeout> | null = null;
  let fallback = false;

  const onFocus = () => synchronize();
  const installFallback = () => {
    if (fallback || disposed) return;
    fallback = true;
    win.addEventListener("focus", onFocus);
    win.addEventListener("blur", onFocus);
  };
  const dropFallback = () => {
    if (!fallback) return;
    fallback = false;
    win.removeEventListener("focus", onFocus);
    win.removeEventListener("blur", onFocus);
  };
  const shownNow = (visible: boolean) => {
    if (visible && win.document.visibilityState !== "hidden") callbacks.shown();
  };

  async function run() {
    running = true;
    const mine = ++revision;
    try {
      const status = readStatus(await deps.surfaceWindow({ action: "status" }), isMini);
      if (disposed) return;
      if (isMini && status.pinned !== undefined) callbacks.restorePin?.(status.pinned);
      callbacks.restoreShade(status.shaded);
      if (mine === revision) {
        callbacks.visible(status.visible);
        shownNow(status.visible);
      }
      callbacks.error("");
      needed = false;
      retried = false;
      if (subscribed) dropFallback();
    } catch (error) {
      if (disposed) return;
      installFallback();
      if (isMini && subscribed && !retried) {
        retried = true;
        retryTimer = setTimeout(() => { retryTimer = null; synchronize(); }, 250);
      } else {
        callbacks.error(errorText(error, WINDOW_STATUS_UNAVAILABLE));
        callbacks.assumeShown();
      }
    } finally {
      running = false;
      if (again && !disposed) {
        again = false;
        void run();
      }
    }
  }

  function synchronize() {
    if (disposed) return;
    if (running) {
      again = true;
      return;
    }
    void run();
  }

  deps.bridge.listen<unknown>("surface-visible", (payload) => {
    if (disposed || typeof payload !== "boolean") return;
    revision += 1;
    callbacks.visible(payload);
    shownNow(payload);
    if (needed) synchronize();
  }).then((stop) => {
    if (disposed) return release(stop);
    unlisten = stop;
    subscribed = true;
  }, () => {
    console.warn(WINDOW_EVENTS_UNAVAILABLE);
    installFallback();
  }).finally(() => synchronize());

  return {
    synchronize,
    dispose() {
      disposed = true;
      dropFallback();
      if (retryTimer !== null) clearTimeout(retryTimer);
      release(unlisten);
      unlisten = null;
    },
  };
}

/** The display track: live from the media, in a preview the current sample track. */
export function displayTrack(state: ControllerState, mode: ControllerStore["mode"]) {
  if (mode === "simulation") {
    const sample = SAMPLE_TRACKS[((state.track % 3) + 3) % 3] ?? SAMPLE_TRACKS[0];
    return { title: sample.title, artist: sample.artist, album: sample.album, artwork: sample.artwork };
  }
  const media = state.media;
  return {
    title: (typeof media?.title === "string" && media.title) || "Waiting for Spotify",
    artist: (typeof media?.artist === "string" && media.artist) || "Open Spotify and play a track",
    album: (typeof media?.album === "string" && media.album) || "",
    artwork: state.artwork || "/artwork/empty.svg",
  };
}

export function useTrack(store: ControllerStore = controller) {
  const state = useController(store);
  const track = useMemo(() => displayTrack(state, store.mode), [state, store.mode]);
  return { state, track };
}

export interface UseSurfaceOptions {
  store?: ControllerStore;
  deps?: Partial<SurfaceDeps>;
  label?: "mini" | "tray";
  open?: (url: string, name: string) => unknown;
}

/** The compact window hook of the tray panel (and the base of the mini player's). */
export function useSurface(setPin?: (pinned: boolean) => void, onVisible?: () => void,
  options: UseSurfaceOptions = {}) {
  const store = options.store ?? controller;
  const live = store.mode === "live";
  const label = options.label ?? (pageTarget() === "mini" ? "mini" : "tray");
  const deps = useMemo(() => surfaceDeps(options.deps), [options.deps]);
  const [visible, setVisible] = useState<boolean | null>(live ? null : true);
  const [shaded, setShaded] = useState<boolean | null>(live ? null : false);
  const [shading, setShading] = useState(false);
  const [error, setError] = useState("");
  const [docVisible, setDocVisible] = useState(() => document.visibilityState !== "hidden");
  const latest = useRef({ setPin, onVisible });
  latest.current = { setPin, onVisible };

  const refresh = useCallback(() => {
    themeStore().refresh();
    experience().read();
    latest.current.onVisible?.();
  }, []);

  const shade = useMemo(() => surfaceToggle("shade", (v) => setShaded(v), deps), [deps]);

  useEffect(() => {
    if (!live) return;
    const sync = statusSync(label, {
      restorePin: (p) => latest.current.setPin?.(p),
      restoreShade: (s) => shade.restore(s),
      visible: setVisible,
      error: setError,
      assumeShown: () => {
        setVisible((v) => v ?? true);
        setShaded((s) => s ?? false);
      },
      shown: refresh,
    }, deps);
    return () => sync.dispose();
  }, [live, label, deps, shade, refresh]);

  useEffect(() => {
    const onChange = () => {
      const shown = document.visibilityState !== "hidden";
      setDocVisible(shown);
      if (shown) refresh();
    };
    document.addEventListener("visibilitychange", onChange);
    return () => document.removeEventListener("visibilitychange", onChange);
  }, [refresh]);

  const send = useCallback(async (action: ControllerAction) => {
    try {
      await store.dispatch(action);
      setError("");
    } catch (e) {
      setError(errorText(e));
    }
  }, [store]);

  const windowAction = useCallback(async (name: string, enabled?: boolean) => {
    try {
      if (name === "mini") await openSurface("mini", { bridge: deps.bridge });
      else if (!live) {
        if (name === "dismiss" || name === "quit") setVisible(false);
        else if (name === "open" || name === "settings" || name === "player") {
          const open = options.open ?? ((url: string, target: string) => window.open(url, target));
          open(`/?workspace=${name === "settings" ? "settings" : "home"}`, "quorvane-preview");
        }
      } else {
        await deps.surfaceWindow(enabled === undefined ? { action: name } : { action: name, enabled });
      }
      setError("");
    } catch (e) {
      setError(errorText(e));
    }
  }, [deps, live, options.open]);

  const toggleShade = useCallback(async () => {
    const next = !(shaded ?? false);
    if (!live) {
      setShaded(next);
      return;
    }
    if (shade.running()) return;
    setShading(true);
    try {
      await shade.change(next);
      setError("");
    } catch (e) {
      setError(errorText(e));
    } finally {
      setShading(false);
    }
  }, [live, shade, shaded]);

  const active = visible === true && docVisible && shaded !== null;
  return { active, visible, error, send, windowAction, shaded, shading, toggleShade };
}
