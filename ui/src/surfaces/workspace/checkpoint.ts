// The page's half of the main window's open and checkpoint conversation: the
// shell numbers every request; the page carries out the newest one, confirms
// it, and reports where it stands when the shell wants to unload the window.
import type { Bridge } from "../../shell/bridge";
import { release } from "../../common/media/surface";
import { isPage, type Page } from "../../pages/workspace/pages";

export const CONNECT_FAILED = "Windows controls could not connect. Refocus Plinkard to retry.";
export const RESTORE_FAILED = "Couldn’t finish restoring this window. Open Plinkard again to retry.";
export const WITHDRAW_FAILED = "Window recovery could not be confirmed.";

export const DESTINATIONS = ["restore", "home", "settings", "player", "mini-home", "mini-settings", "quit"] as const;
export type Destination = (typeof DESTINATIONS)[number];
/** Destinations that leave the full-screen state. */
export const LEAVING: ReadonlySet<Destination> = new Set(["home", "settings", "mini-home", "mini-settings"]);

export const MAX_SCROLL = 10_000_000;
export interface SavedWorkspace { page: Page; scrollTop: number }
export interface OpenRequest { id: number; destination: Destination; workspace: SavedWorkspace | null }

const RETRY_DELAYS = [250, 500];

export const validId = (v: unknown): v is number => typeof v === "number" && Number.isSafeInteger(v) && v > 0;
export const validScroll = (v: unknown): v is number => typeof v === "number" && Number.isFinite(v) && v >= 0 && v <= MAX_SCROLL;

export function readWorkspace(v: unknown): SavedWorkspace | null {
  if (typeof v !== "object" || v === null) return null;
  const w = v as { page?: unknown; scrollTop?: unknown };
  return isPage(w.page) && validScroll(w.scrollTop) ? { page: w.page, scrollTop: w.scrollTop } : null;
}

export function readOpenRequest(v: unknown): OpenRequest | null {
  if (typeof v !== "object" || v === null) return null;
  const r = v as { id?: unknown; destination?: unknown; workspace?: unknown };
  if (!validId(r.id) || !(DESTINATIONS as readonly unknown[]).includes(r.destination)) return null;
  return { id: r.id, destination: r.destination as Destination, workspace: readWorkspace(r.workspace) };
}

/** `leaving` asks whether a newer queued request that leaves full screen may take over. */
export type StillCurrent = (leaving?: boolean) => boolean;

export interface CheckpointDeps {
  bridge: Bridge;
  /** Carries out an open request; rejects when it could not. */
  open(request: OpenRequest, current: StillCurrent): Promise<void>;
  /** Where the workspace stands, or null when it may not be saved now. */
  save(): SavedWorkspace | null;
  /** Calls back once at the first sign of activity; returns the remover. */
  watch(fired: () => void): () => void;
  report(text: string): void;
}

export interface CheckpointClient {
  start(): void;
  /** The window got focus: confirm again or reconnect. */
  focus(): void;
  /** A newer queued request that leaves full screen is waiting. */
  leavingQueued(): boolean;
  dispose(): void;
}

export function checkpointClient(deps: CheckpointDeps): CheckpointClient {
  let latest = 0;
  let carried = 0;
  let acked = 0;
  let queued: OpenRequest | null = null;
  let processing = false;
  let connected = false;
  let connecting = false;
  let closed = false;
  const subscriptions: (() => void)[] = [];
  let retryTimer: ReturnType<typeof setTimeout> | null = null;
  let saved: { id: number; stop: () => void } | null = null;

  const acknowledge = async (id: number) => {
    if (id <= acked) return;
    await deps.bridge.invoke("main_opened", { id });
    acked = Math.max(acked, id);
  };

  const reAcknowledge = () => {
    if (carried > acked && !processing) {
      const id = carried;
      acknowledge(id).catch(() => {
        if (!closed && id === latest) deps.report(RESTORE_FAILED);
      });
    }
  };

  const dropSaved = () => {
    saved?.stop();
    saved = null;
  };

  const withdraw = (id: number) => {
    if (saved?.id !== id) return;
    dropSaved();
    if (closed) return;
    deps.bridge.invoke("main_checkpoint", { id, workspace: null }).catch(() => {
      if (!closed) deps.report(WITHDRAW_FAILED);
    });
  };

  const process = async () => {
    if (processing || closed) return;
    processing = true;
    try {
      while (queued && !closed) {
        const request = queued;
        queued = null;
        const current: StillCurrent = (leaving = false) => !closed && (request.id === latest
          || (leaving && queued !== null && queued.id === latest && LEAVING.has(queued.destination)));
        try {
          await deps.open(request, current);
          if (!current()) continue;
          carried = request.id;
          await acknowledge(request.id);
        } catch {
          if (current()) deps.report(RESTORE_FAILED);
        }
      }
    } finally {
      processing = false;
    }
  };

  const onOpen = (payload: unknown) => {
    if (closed) return;
    const request = readOpenRequest(payload);
    if (!request || request.id < latest) return;
    if (request.id === latest) {
      if (carried === request.id) reAcknowledge();
      return;
    }
    latest = request.id;
    dropSaved();
    queued = request;
    void process();
  };

  const onCheckpoint = (payload: unknown) => {
    if (closed || typeof payload !== "object" || payload === null) return;
    const { id, cancelOnly } = payload as { id?: unknown; cancelOnly?: unknown };
    if (!validId(id) || id <= latest) return;
    latest = id;
    queued = null;
    dropSaved();
    if (cancelOnly === true) return;
    let workspace: SavedWorkspace | null = null;
    let seen = false;
    let stop: (() => void) | null = null;
    if (connected && !processing) {
      stop = deps.watch(() => {
        if (saved?.id === id) withdraw(id);
        else seen = true;
      });
      try {
        workspace = deps.save();
      } catch {
        workspace = null;
      }
      if (seen || id !== latest) workspace = null;
    }
    if (workspace && stop) saved = { id, stop };
    else stop?.();
    deps.bridge.invoke("main_checkpoint", { id, workspace }).catch(() => {
      if (!closed) withdraw(id);
    });
  };

  const dropSubscriptions = () => {
    for (const stop of subscriptions.splice(0)) release(stop);
  };

  const connect = async (attempt: number) => {
    if (closed || connecting || connected) return;
    connecting = true;
    try {
      subscriptions.push(await deps.bridge.listen("main-open", onOpen));
      if (closed) return;
      subscriptions.push(await deps.bridge.listen("main-checkpoint", onCheckpoint));
      if (closed) return;
      const pending = await deps.bridge.invoke("main_ready");
      if (closed) return;
      connected = true;
      if (pending !== null && pending !== undefined) onOpen(pending);
      void process();
    } catch {
      dropSubscriptions();
      if (closed) return;
      if (attempt < RETRY_DELAYS.length) {
        retryTimer = setTimeout(() => {
          retryTimer = null;
          void connect(attempt + 1);
        }, RETRY_DELAYS[attempt]);
      } else deps.report(CONNECT_FAILED);
    } finally {
      connecting = false;
      if (closed) dropSubscriptions();
    }
  };

  return {
    start() {
      queueMicrotask(() => void connect(0));
    },
    focus() {
      if (closed) return;
      if (connected) {
        reAcknowledge();
        return;
      }
      if (connecting) return;
      if (retryTimer !== null) clearTimeout(retryTimer);
      retryTimer = null;
      void connect(0);
    },
    leavingQueued: () => queued !== null && LEAVING.has(queued.destination),
    dispose() {
      closed = true;
      if (retryTimer !== null) clearTimeout(retryTimer);
      retryTimer = null;
      dropSaved();
      dropSubscriptions();
    },
  };
}
