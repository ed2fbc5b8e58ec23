// The live store: one per page inside the shell. It talks to the controller
// service through "controller_request" and follows the shell's events.
import type { Bridge } from "../../shell/bridge";
import {
  cutText,
  errorText,
  finite,
  INVALID_STATE,
  isInteger,
  isRecord,
  nonEmptyText,
  readFrame,
  readSnapshot,
  safeArtwork,
  validNotice,
} from "./checks";
import { createNoticeBus, type NoticeBus } from "./notices";
import { miniGeneration, pageTarget, type Target } from "./surface";
import {
  emptyFrame,
  type ControllerAction,
  type ControllerState,
  type ControllerStore,
  type Frame,
} from "./types";
import { createTrackedWork, type TrackedWork } from "./work";
import { callEach } from "./listeners";

export const TEXT = {
  starting: "Starting the Plinkard service…",
  reconnecting: "Reconnecting…",
  eventsUnavailable: "Controller events are unavailable",
  identityMissing: "Backend transport identity is missing",
  disconnectedAtStartup: "Backend disconnected during startup",
  slow: "The service is taking longer than expected. Wait for it to connect or restart the backend.",
  noResponse: "The Plinkard service did not respond. Restart the backend to try again.",
  changed: "The Plinkard service changed. Try again.",
  unavailable: "Plinkard service is unavailable",
  trackChanged: "Track changed before seeking",
  badAck: "Invalid volume acknowledgement",
  hotkeys: "Global shortcuts are handled by the Python backend",
} as const;

const TIMED_OUT = "Backend command timed out.";
const MAX_RETIRED = 32;
const MAX_WAITING = 3;
const FRAME_STALE_MS = 1000;

export function defaultState(): ControllerState {
  return {
    volume: null,
    available: false,
    connection: "connecting",
    error: TEXT.starting,
    presets: [2, 50, 70, 100],
    hotkeys: ["", "", "", ""],
    cycleLevels: [10, 25, 50, 75],
    cycleHotkey: "",
    cycleMode: "separate",
    cycleIndex: -1,
    playing: false,
    track: 0,
  };
}

/** Runs an action as tracked work; a failure becomes a notice and a display-ready error. */
export async function runAction(work: TrackedWork, bus: NoticeBus, task: () => Promise<void>): Promise<void> {
  const end = work.begin();
  try {
    await task();
  } catch (error) {
    const text = errorText(error);
    bus.publish({
      key: "error",
      title: "Action could not complete",
      detail: cutText(text, 240),
      category: "system",
      kind: "error",
    });
    throw error instanceof Error && error.message === text ? error : new Error(text);
  } finally {
    end();
  }
}

interface Waiting {
  revision: number;
  data: unknown;
}

interface Request {
  method: string;
  params: Record<string, unknown>;
  expectedSession?: string;
}

export interface LiveOptions {
  bridge: Bridge;
  /** The page address's query (for the target and the mini generation). */
  search?: string;
  /** Page clock in milliseconds, for frame ageing. */
  now?: () => number;
  work?: TrackedWork;
  notices?: NoticeBus;
}

function timedOut(text: string): boolean {
  return text.startsWith(TIMED_OUT);
}

function revisionOf(value: unknown): number | null {
  return typeof value === "number" && Number.isFinite(value) ? value : null;
}

function toRequest(action: ControllerAction, session: string | null, state: ControllerState): Request {
  switch (action.type) {
    case "volume": {
      if (typeof action.value !== "number" || !Number.isFinite(action.value)) throw new Error("Invalid volume");
      const percent = Math.min(100, Math.max(0, Math.round(action.value)));
      const params: Record<string, unknown> = { percent };
      if (typeof action.notify === "boolean") params.notify = action.notify;
      if (action.notify === false) params.queuedAck = true;
      return { method: "volume.set", params };
    }
    case "preset":
      return { method: "volume.preset", params: { index: action.index } };
    case "cycle":
      return { method: "volume.cycle", params: {} };
    case "settings":
      return { method: "settings.patch", params: { patch: action.patch } };
    case "playPause":
      return { method: "media.toggle", params: {} };
    case "next":
      return { method: "media.next", params: {} };
    case "previous":
      return { method: "media.previous", params: {} };
    case "seek": {
      const media = state.media;
      const track = media ? [media.title, media.artist, media.album, media.durationSeconds] : [];
      return {
        method: "media.seek",
        params: { seconds: action.seconds, track },
        expectedSession: session ?? undefined,
      };
    }
    case "action":
      return { method: "volume.action", params: { action: action.action } };
    case "extras":
      return { method: "extras.patch", params: { settings: action.settings } };
    case "extraParameters":
      return { method: "extras.patch", params: { patch: action.patch } };
    case "captureStart":
      return { method: "hotkey.capture", params: { index: action.index } };
    case "captureCancel":
      return { method: "hotkey.cancel", params: {} };
    case "captureEnabled":
      return { method: "capture.configure", params: { enabled: action.enabled } };
    case "behavior":
      return { method: "behavior.patch", params: { patch: action.patch } };
    case "device":
      return {
        method: `device.${action.action}`,
        params: action.index === undefined ? {} : { index: action.index },
      };
    case "hotkey":
      throw new Error(TEXT.hotkeys);
    default:
      throw new Error("Unsupported controller request");
  }
}

function sameTrack(a: ControllerState["media"], b: ControllerState["media"]): boolean {
  return (
    !!a && !!b &&
    a.title === b.title &&
    a.artist === b.artist &&
    a.album === b.album &&
    a.durationSeconds === b.durationSeconds
  );
}

export class LiveStore implements ControllerStore {
  readonly mode = "live" as const;
  readonly target: Target;
  readonly receivesFrames: boolean;

  private readonly bridge: Bridge;
  private readonly generationParam: string | null;
  private readonly now: () => number;
  private readonly work: TrackedWork;
  private readonly bus: NoticeBus;

  private state: ControllerState = defaultState();
  private listeners = new Set<() => void>();
  private session: string | null = null;
  private revision = -1;
  private accepting = false;
  private generation = 0;
  private retired: string[] = [];
  private waiting = new Map<string, Waiting>();
  private lateCheck: { session?: string } | null = null;
  private subscribed = false;
  private registered = new Set<string>();
  private subscribing: Promise<void> | null = null;
  private inFlight = 0;
  // Read by every painter each frame once frames stop: one silent frame, not one made per read.
  private readonly silentFrame: Frame = emptyFrame();
  private lastFrame: Frame = this.silentFrame;
  private frameAt = -Infinity;
  // The store's clock at the last pull: painters reading in the same instant share one.
  private pulledAt = NaN;
  private started: Promise<void> | null = null;
  private restarting: Promise<void> | null = null;

  constructor(options: LiveOptions) {
    this.bridge = options.bridge;
    const search = options.search ?? "";
    this.target = pageTarget(search);
    this.receivesFrames = this.target !== "tray";
    this.generationParam = miniGeneration(search);
    this.now = options.now ?? (() => performance.now());
    this.work = options.work ?? createTrackedWork();
    this.bus = options.notices ?? createNoticeBus();
  }

  snapshot(): ControllerState {
    return this.state;
  }

  subscribe(listener: () => void): () => void {
    this.listeners.add(listener);
    return () => void this.listeners.delete(listener);
  }

  /** The session whose snapshot is shown, or null. */
  currentSession(): string | null {
    return this.session;
  }

  initialize(): Promise<void> {
    this.started ??= this.connect();
    return this.started;
  }

  restart(): Promise<void> {
    if (!this.restarting) {
      this.restarting = this.runRestart().finally(() => {
        this.restarting = null;
      });
    }
    return this.restarting;
  }

  dispatch(action: ControllerAction): Promise<void> {
    return runAction(this.work, this.bus, () => this.execute(action));
  }

  frame(now: number): Frame {
    // The shell keeps the newest frame for a page that reads it when it paints, instead of sending each one.
    if (this.receivesFrames && this.registered.has("page-message")) {
      const t = this.now();
      if (t !== this.pulledAt) {
        this.pulledAt = t;
        this.bridge.pullPageMessages();
      }
    }
    if (this.state.connection !== "ready" || now - this.frameAt > FRAME_STALE_MS) return this.silentFrame;
    return this.lastFrame;
  }

  checkpointReady(): boolean {
    const s = this.state;
    return (
      this.subscribed &&
      this.accepting &&
      this.session !== null &&
      s.connection === "ready" &&
      !this.restarting &&
      this.inFlight === 0 &&
      (s.hotkeyStatus?.capturingIndex ?? -1) === -1 &&
      s.error === "" &&
      finite(s.duckRemaining) === 0 &&
      finite(s.fadeRemaining) === 0
    );
  }

  // --- connection -------------------------------------------------------

  private emit(): void {
    callEach(this.listeners);
  }

  private setState(next: ControllerState): void {
    this.state = next;
    this.emit();
  }

  private request(req: Request): Promise<unknown> {
    const args: Record<string, unknown> = { method: req.method, params: req.params };
    if (req.expectedSession !== undefined) args.expectedSession = req.expectedSession;
    if (this.generationParam) args.miniGeneration = this.generationParam;
    this.inFlight += 1;
    return this.bridge.invoke("controller_request", args).finally(() => {
      this.inFlight -= 1;
    });
  }

  private async connect(): Promise<void> {
    const generation = ++this.generation;
    try {
      await this.ensureSubscribed();
      let result: unknown;
      try {
        result = await this.request({ method: "state.get", params: {} });
      } catch (error) {
        if (!timedOut(errorText(error, "")) || generation !== this.generation) throw error;
        result = await this.request({ method: "state.get", params: {} });
      }
      this.handshake(result, generation);
    } catch (error) {
      this.connectionFailed(error, generation);
    }
  }

  private async runRestart(): Promise<void> {
    void this.initialize();
    const generation = ++this.generation;
    this.accepting = false;
    this.resetFrame();
    this.lateCheck = null;
    this.waiting.clear();
    const { media: _m, capture: _c, ...rest } = this.state;
    this.setState({
      ...rest,
      connection: "connecting",
      available: false,
      volume: null,
      playing: false,
      error: TEXT.reconnecting,
    });
    try {
      await this.ensureSubscribed();
      if (generation !== this.generation) return;
      const result = await this.bridge.invoke("controller_restart");
      this.handshake(result, generation);
    } catch (error) {
      this.connectionFailed(error, generation);
    }
  }

  private handshake(result: unknown, generation: number): void {
    if (generation !== this.generation) return;
    if (!this.subscribed) throw new Error(TEXT.eventsUnavailable);
    const data = isRecord(result) ? result : {};
    const session = data._sessionId;
    if (!nonEmptyText(session)) throw new Error(TEXT.identityMissing);
    if (this.retired.includes(session)) throw new Error(TEXT.disconnectedAtStartup);
    this.lateCheck = null;
    if (this.session !== null && this.session !== session) this.retire(this.session);
    const waiting = this.waiting.get(session);
    this.waiting.clear();
    this.session = session;
    this.revision = -1;
    this.apply(data, null, session, true);
    if (waiting) this.apply(waiting.data, waiting.revision, session);
    this.accepting = true;
  }

  private retire(session: string): void {
    if (this.retired.includes(session)) return;
    this.retired.push(session);
    while (this.retired.length > MAX_RETIRED) this.retired.shift();
    this.waiting.delete(session);
  }

  /** Throws "Invalid backend state" for a snapshot that fails its hard checks. */
  private apply(data: unknown, revision: number | null, session: string | null, fresh = false): void {
    const record = isRecord(data) ? data : null;
    const from = session ?? (record && typeof record._sessionId === "string" ? record._sessionId : null);
    if (from === null || from !== this.session) return;
    const rev = revision ?? revisionOf(record?._revision) ?? this.revision;
    if (rev < this.revision) return;
    const next = readSnapshot(data);
    const given = record && typeof record.artwork === "string" && record.artwork !== "" ? safeArtwork(record.artwork) : null;
    next.artwork = given ?? (fresh ? "" : this.state.artwork ?? "");
    next._sessionId = this.session;
    next.connection = "ready";
    this.revision = rev;
    this.setState(next);
  }

  private disconnect(error: string, late = false): void {
    this.generation += 1;
    this.lateCheck = late ? {} : null;
    this.accepting = false;
    const { media: _m, capture: _c, ...rest } = this.state;
    this.resetFrame();
    this.setState({
      ...rest,
      connection: "disconnected",
      available: false,
      volume: null,
      playing: false,
      error,
      artwork: "",
    });
  }

  private connectionFailed(error: unknown, generation: number): void {
    if (generation !== this.generation) return;
    const text = errorText(error, TEXT.unavailable);
    if (!timedOut(text)) {
      this.disconnect(text);
      return;
    }
    this.disconnect(TEXT.slow, true);
    const newest = [...this.waiting.keys()].pop();
    if (newest !== undefined) void this.runLateCheck(newest);
  }

  private async runLateCheck(session: string): Promise<void> {
    this.lateCheck = { session };
    const generation = this.generation;
    try {
      const result = await this.request({ method: "state.get", params: {}, expectedSession: session });
      if (!isRecord(result) || result._sessionId !== session) throw new Error(TEXT.changed);
      this.handshake(result, generation);
    } catch (error) {
      if (generation !== this.generation) return;
      const text = errorText(error, TEXT.unavailable);
      this.disconnect(timedOut(text) ? TEXT.noResponse : text);
    }
  }

  private resetFrame(): void {
    this.lastFrame = this.silentFrame;
    this.frameAt = -Infinity;
  }

  // --- events -------------------------------------------------------------

  private eventName(name: string): string {
    return this.target === "main" ? name : `${name}-${this.target}`;
  }

  private ensureSubscribed(): Promise<void> {
    if (this.subscribed) return Promise.resolve();
    this.subscribing ??= this.subscribeAll().catch((error) => {
      this.subscribing = null;
      throw error;
    });
    return this.subscribing;
  }

  private async subscribeAll(): Promise<void> {
    const b = this.bridge;
    // Each registration is made once, even when an earlier attempt failed half-way.
    const once = async (name: string, handler: (payload: unknown) => void) => {
      if (this.registered.has(name)) return;
      await b.listen(name, handler);
      this.registered.add(name);
    };
    if (this.target === "main") await once("controller-notification", (p) => this.onNotification(p));
    await once(this.eventName("controller-state"), (p) => this.onState(p));
    if (this.receivesFrames) {
      const name = this.eventName("controller-frame");
      await once(name, (p) => this.onFrame(p));
      if (!this.registered.has("page-message")) {
        b.onPageMessage((message, age) => {
          const data = typeof message === "string" ? parseJson(message) : message;
          if (isRecord(data) && data.plinkard === name) {
            this.onFrame(typeof data.payload === "string" ? parseJson(data.payload) : data.payload, age);
          }
        });
        this.registered.add("page-message");
        // Said at once: the shell keeps frames for a page that reads them when it paints instead of sending each,
        // so a page with nothing painting them (the home visualizer off, another page) is sent none.
        b.pullPageMessages();
      }
    }
    await once(this.eventName("controller-status"), (p) => this.onStatus(p));
    await once(this.eventName("controller-restarted"), (p) => this.onRestarted(p));
    this.subscribed = true;
  }

  private onNotification(payload: unknown): void {
    if (!this.accepting || !isRecord(payload) || payload.sessionId !== this.session) return;
    const notice = payload.notice;
    if (validNotice(notice)) this.bus.publish(notice);
  }

  private onState(payload: unknown): void {
    if (!isRecord(payload)) return;
    const session = payload.sessionId;
    const revision = revisionOf(payload.revision);
    const data = payload.data;
    if (!this.accepting || session !== this.session) {
      if (!nonEmptyText(session) || this.retired.includes(session)) return;
      const rev = revision ?? (isRecord(data) ? revisionOf(data._revision) : null);
      if (rev === null) return;
      const earlier = this.waiting.get(session);
      if (earlier && rev <= earlier.revision) return;
      let kept = data;
      if (isRecord(data) && !("artwork" in data) && earlier && isRecord(earlier.data) && "artwork" in earlier.data) {
        kept = { ...data, artwork: earlier.data.artwork };
      }
      this.waiting.set(session, { revision: rev, data: kept });
      while (this.waiting.size > MAX_WAITING) {
        const oldest = this.waiting.keys().next().value as string;
        this.waiting.delete(oldest);
      }
      if (this.lateCheck && this.lateCheck.session === undefined) void this.runLateCheck(session);
      return;
    }
    try {
      this.apply(data, revision, this.session);
    } catch (error) {
      this.disconnect(errorText(error));
    }
  }

  /** `age`: how long before now the shell had the frame (it waited for the page to read it). */
  private onFrame(payload: unknown, age = 0): void {
    if (!this.accepting || !isRecord(payload) || payload.sessionId !== this.session) return;
    const frame = readFrame(payload.frame);
    if (!frame) return;
    this.lastFrame = frame;
    this.frameAt = this.now() - age;
  }

  private onStatus(payload: unknown): void {
    if (!isRecord(payload)) return;
    const session = payload.sessionId;
    if (nonEmptyText(session)) this.retire(session);
    const current = this.accepting && session === this.session;
    const checked = this.lateCheck !== null && this.lateCheck.session !== undefined && this.lateCheck.session === session;
    if (current || checked) {
      this.disconnect(nonEmptyText(payload.error) ? payload.error : TEXT.unavailable);
    }
  }

  private onRestarted(payload: unknown): void {
    if (!this.subscribed || !isRecord(payload)) return;
    const session = payload._sessionId;
    if (!nonEmptyText(session) || this.retired.includes(session) || session === this.session) return;
    this.resetFrame();
    const generation = ++this.generation;
    try {
      this.handshake(payload, generation);
    } catch (error) {
      this.disconnect(errorText(error));
    }
  }

  // --- actions ------------------------------------------------------------

  private async execute(action: ControllerAction): Promise<void> {
    if (this.state.connection !== "ready") throw new Error(this.state.error || TEXT.unavailable);
    const generation = this.generation;
    const session = this.session;
    const media = this.state.media;
    await this.initialize();
    if (generation !== this.generation || !this.accepting) throw new Error(TEXT.changed);
    if (action.type === "seek" && (!sameTrack(media, this.state.media) || session !== this.session)) {
      throw new Error(TEXT.trackChanged);
    }
    try {
      const req = toRequest(action, session, this.state);
      const answer = await this.request(req);
      if (generation !== this.generation || !this.accepting) return;
      if (isRecord(answer) && "queuedVolume" in answer) {
        const keys = Object.keys(answer);
        const ok =
          req.method === "volume.set" &&
          req.params.queuedAck === true &&
          answer._sessionId === this.session &&
          isInteger(answer.queuedVolume, 0, 100) &&
          answer.queuedVolume === req.params.percent &&
          keys.length === 2;
        if (!ok) throw new Error(TEXT.badAck);
        return;
      }
      // Anything else is a snapshot, and the shell gives every object its session.
      if (!isRecord(answer) || !nonEmptyText(answer._sessionId)) {
        throw new Error(INVALID_STATE);
      }
      this.apply(answer, null, null);
    } catch (error) {
      const text = errorText(error);
      if (generation === this.generation) this.setState({ ...this.state, error: text });
      throw new Error(text);
    }
  }
}

function parseJson(text: string): unknown {
  try {
    return JSON.parse(text);
  } catch {
    return null;
  }
}

export function createLiveStore(options: LiveOptions): LiveStore {
  return new LiveStore(options);
}
