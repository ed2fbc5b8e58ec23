// The preview store: the live store's operations on simulated playback, so
// every surface runs in a plain browser without the shell or Spotify.
import {
  clamp,
  defaultExtras,
  isForbiddenKey,
  isRecord,
  safeRecord,
  validControllerSettings,
  validExtras,
  validLevels,
  type ControllerSettings,
} from "./checks";
import { read as readStored, write as writeStored } from "../../shell/storage";
import { runAction } from "./live";
import { createNoticeBus, type NoticeBus, type NoticeInput } from "./notices";
import {
  BINDING_KEYS,
  type ControllerAction,
  type ControllerState,
  type ControllerStore,
  type Extras,
  type Frame,
  type ListeningAction,
  type Media,
} from "./types";
import { createTrackedWork, type TrackedWork } from "./work";
import { callEach } from "./listeners";

export const CONTROLLER_KEY = "qrv2.controller.v1";
export const ACTIONS_KEY = "qrv2.actions.v2";
export const ACTIONS_KEY_V1 = "qrv2.actions.v1";

export const SAMPLE_TRACKS = [
  { title: "Tides Over Glass", artist: "Mara Vell", album: "Low Harbour", artwork: "/artwork/tides.svg", durationSeconds: 482 },
  { title: "Solstice Engine", artist: "The Quiet Relay", album: "Long Day", artwork: "/artwork/solstice.svg", durationSeconds: 317 },
  { title: "Prism Garden", artist: "Oda Lune", album: "Refractions", artwork: "/artwork/prism.svg", durationSeconds: 471 },
] as const;

/** What the preview store needs of storage (the shell's writer with its fallback fits). */
export interface PreviewStorage {
  read(key: string): string | null;
  write(key: string, text: string): boolean;
}

// The page's storage writer: a value storage refuses stays for this window and
// the key is registered as unsaved.
function pageStorage(): PreviewStorage {
  return {
    read(key) {
      try {
        return readStored(key);
      } catch {
        return null;
      }
    },
    write: (key, text) => writeStored(key, text),
  };
}

export interface PreviewOptions {
  storage?: PreviewStorage;
  /** Wall clock in milliseconds for the playback timeline. */
  now?: () => number;
  work?: TrackedWork;
  notices?: NoticeBus;
}

const TICK_MS = 1000;
const STEP_MS = 100;
const VOLUME_KEY_ACTIONS = new Set(["preset", "cycle", "stepUp", "stepDown", "mute", "ab", "cycleBack"]);
const VOLUME_CATEGORY = new Set(["preset", "cycle", "stepUp", "stepDown", "mute"]);

function parse(text: string | null): unknown {
  if (text === null) return undefined;
  try {
    return JSON.parse(text);
  } catch {
    return undefined;
  }
}

function normaliseShortcut(value: unknown): unknown {
  return typeof value === "string" ? value.trim().toLowerCase() : value;
}

function mergeExtras(base: Extras, patch: unknown): Record<string, unknown> {
  const out: Record<string, unknown> = { ...base, bindings: { ...base.bindings } };
  if (!isRecord(patch)) return out;
  for (const [key, value] of Object.entries(safeRecord(patch))) {
    if (key === "bindings") {
      if (isRecord(value)) out.bindings = { ...base.bindings, ...safeRecord(value) };
      else out.bindings = value;
    } else out[key] = value;
  }
  return out;
}

function normaliseBindings(extras: Record<string, unknown>): Record<string, unknown> {
  if (!isRecord(extras.bindings)) return extras;
  const bindings: Record<string, unknown> = {};
  for (const [key, value] of Object.entries(extras.bindings)) {
    if (!isForbiddenKey(key)) bindings[key] = normaliseShortcut(value);
  }
  return { ...extras, bindings };
}

export class PreviewStore implements ControllerStore {
  readonly mode = "simulation" as const;

  private readonly storage: PreviewStorage;
  private readonly now: () => number;
  private readonly work: TrackedWork;
  private readonly bus: NoticeBus;

  private state: ControllerState;
  private listeners = new Set<() => void>();
  private restoreVolume = 50;
  private fade: { from: number; to: number; start: number; end: number; timer: ReturnType<typeof setInterval> } | null = null;
  private duck: { restore: number; end: number; timer: ReturnType<typeof setInterval> } | null = null;
  private ticker: ReturnType<typeof setInterval> | null = null;
  private lastTick = 0;
  private initialized: Promise<void> | null = null;

  constructor(options: PreviewOptions = {}) {
    this.storage = options.storage ?? pageStorage();
    this.now = options.now ?? (() => Date.now());
    this.work = options.work ?? createTrackedWork();
    this.bus = options.notices ?? createNoticeBus();

    let settings: ControllerSettings = {
      presets: [10, 25, 50, 100],
      hotkeys: ["ctrl+alt+1", "ctrl+alt+2", "ctrl+alt+3", "ctrl+alt+4"],
      cycleLevels: [10, 25, 50, 100],
      cycleHotkey: "ctrl+alt+c",
      cycleMode: "separate",
    };
    const stored = parse(this.storage.read(CONTROLLER_KEY));
    if (validControllerSettings(stored)) settings = pickSettings(stored);

    let extras = defaultExtras();
    const actionsText = this.storage.read(ACTIONS_KEY) ?? this.storage.read(ACTIONS_KEY_V1);
    const storedExtras = parse(actionsText);
    if (storedExtras !== undefined) {
      const merged = mergeExtras(extras, storedExtras);
      if (validExtras(merged, [...settings.hotkeys, settings.cycleHotkey])) extras = pickExtras(merged);
    }

    this.state = {
      mode: "simulation",
      volume: 50,
      available: true,
      error: "",
      ...settings,
      cycleIndex: -1,
      playing: true,
      track: 0,
      extras,
      duckRemaining: 0,
      fadeRemaining: 0,
      media: this.mediaFor(0, 0),
      artwork: SAMPLE_TRACKS[0].artwork,
    };
  }

  snapshot(): ControllerState {
    return this.state;
  }

  subscribe(listener: () => void): () => void {
    this.listeners.add(listener);
    if (this.initialized && !this.ticker) this.startTicker();
    return () => {
      this.listeners.delete(listener);
      if (this.listeners.size === 0) this.stopTicker();
    };
  }

  initialize(): Promise<void> {
    if (!this.initialized) {
      this.initialized = Promise.resolve();
      this.startTicker();
    }
    return this.initialized;
  }

  dispatch(action: ControllerAction): Promise<void> {
    return runAction(this.work, this.bus, async () => this.perform(action));
  }

  frame(now: number): Frame {
    return syntheticFrame(now / 1000, this.state.track, this.state.playing);
  }

  /** Stops every timer (tests, page unload). */
  dispose(): void {
    this.stopTicker();
    this.stopFade();
    this.stopDuck();
  }

  // --- timeline -----------------------------------------------------------

  private mediaFor(track: number, position: number): Media {
    const sample = SAMPLE_TRACKS[track];
    return {
      title: sample.title,
      artist: sample.artist,
      album: sample.album,
      durationSeconds: sample.durationSeconds,
      positionSeconds: position,
      connected: false,
      mediaAvailable: true,
      canPlayPause: true,
      canNext: true,
      canPrevious: true,
      canSeek: true,
      errorMessage: "",
    };
  }

  private startTicker(): void {
    this.lastTick = this.now();
    this.ticker = setInterval(() => {
      if (this.advance()) this.emit();
    }, TICK_MS);
  }

  private stopTicker(): void {
    if (this.ticker) clearInterval(this.ticker);
    this.ticker = null;
  }

  /** The position runs on from here: its ticks fall on whole seconds from now, not where the old ones fell. */
  private restartTicker(): void {
    this.lastTick = this.now();
    if (!this.ticker) return;
    this.stopTicker();
    this.startTicker();
  }

  /** Moves the position on by the time since the last tick; true when it changed. */
  private advance(): boolean {
    const now = this.now();
    const elapsed = Math.max(0, now - this.lastTick) / 1000;
    this.lastTick = now;
    const media = this.state.media;
    if (!this.state.playing || !media || elapsed === 0) return false;
    const position = Math.min(media.durationSeconds, media.positionSeconds + elapsed);
    const ended = position >= media.durationSeconds;
    this.state = { ...this.state, playing: !ended, media: { ...media, positionSeconds: position } };
    return true;
  }

  private emit(): void {
    callEach(this.listeners);
  }

  private set(patch: Partial<ControllerState>): void {
    this.state = { ...this.state, ...patch };
  }

  // --- volume actions -----------------------------------------------------

  private stopFade(): void {
    if (this.fade) clearInterval(this.fade.timer);
    this.fade = null;
  }

  private stopDuck(): void {
    if (this.duck) clearInterval(this.duck.timer);
    this.duck = null;
  }

  private cancelDuckAndFade(): void {
    this.stopFade();
    this.stopDuck();
    this.set({ duckRemaining: 0, fadeRemaining: 0 });
  }

  private extras(): Extras {
    return this.state.extras ?? defaultExtras();
  }

  private startFade(): void {
    const extras = this.extras();
    const from = this.state.volume ?? 50;
    const start = this.now();
    const end = start + extras.fadeSeconds * 1000;
    const to = extras.fadePercent;
    const timer = setInterval(() => {
      const now = this.now();
      if (!this.fade) return;
      if (now >= end) {
        this.stopFade();
        this.set({ volume: to, fadeRemaining: 0 });
        this.emit();
        this.publish({
          key: "fade",
          title: "Gradual fade complete",
          detail: `Spotify volume · ${to}%`,
          category: "actions",
          kind: "success",
        });
        return;
      }
      const t = (now - start) / (end - start);
      this.set({ volume: Math.round(from + (to - from) * t), fadeRemaining: Math.ceil((end - now) / 1000) });
      this.emit();
    }, STEP_MS);
    this.fade = { from, to, start, end, timer };
    this.set({ fadeRemaining: extras.fadeSeconds });
  }

  private startDuck(): void {
    const extras = this.extras();
    this.stopFade();
    const restore = this.duck ? this.duck.restore : (this.state.volume ?? 50);
    if (this.duck) clearInterval(this.duck.timer);
    const end = this.now() + extras.duckSeconds * 1000;
    const timer = setInterval(() => {
      const now = this.now();
      if (!this.duck) return;
      if (now >= end) {
        const volume = this.duck.restore;
        this.stopDuck();
        this.set({ volume, duckRemaining: 0 });
        this.emit();
        this.publish({
          key: "duck",
          title: "Temporary duck finished",
          detail: `Restored Spotify volume · ${volume}%`,
          category: "actions",
          kind: "success",
        });
        return;
      }
      this.set({ duckRemaining: Math.ceil((end - now) / 1000) });
      this.emit();
    }, STEP_MS);
    this.duck = { restore, end, timer };
    this.set({
      volume: Math.min(this.state.volume ?? 50, extras.duckPercent),
      duckRemaining: extras.duckSeconds,
      fadeRemaining: 0,
    });
  }

  private listening(action: ListeningAction): void {
    const s = this.state;
    const extras = this.extras();
    if (action !== "duck" && action !== "cycleReset" && action !== "fadeCancel") this.cancelDuckAndFade();
    switch (action) {
      case "cycleReset":
        this.set({ cycleIndex: -1 });
        break;
      case "cycleBack": {
        const index = s.cycleIndex < 0 ? 3 : (s.cycleIndex + 3) % 4;
        this.set({ cycleIndex: index, volume: s.cycleLevels[index] });
        break;
      }
      case "stepUp":
      case "stepDown": {
        const delta = action === "stepUp" ? extras.step : -extras.step;
        this.set({ volume: clamp((s.volume ?? 0) + delta, 0, 100) });
        break;
      }
      case "mute":
        if (s.volume === 0) this.set({ volume: this.restoreVolume });
        else {
          this.restoreVolume = s.volume ?? 50;
          this.set({ volume: 0 });
        }
        break;
      case "ab":
        this.set({ volume: s.volume === extras.abA ? extras.abB : extras.abA });
        break;
      case "fadeCancel":
        this.stopFade();
        this.set({ fadeRemaining: 0 });
        break;
      case "fade":
        this.startFade();
        break;
      case "duck":
        this.startDuck();
        break;
    }
  }

  private cycle(): void {
    this.cancelDuckAndFade();
    const index = (this.state.cycleIndex + 1) % 4;
    this.set({ cycleIndex: index, volume: this.state.cycleLevels[index] });
  }

  private preset(index: number): void {
    this.cancelDuckAndFade();
    this.set({ volume: this.state.presets[index] });
  }

  private volumeNotice(action: string): NoticeInput {
    const s = this.state;
    const extras = this.extras();
    const titles: Record<string, string> = {
      preset: "Volume preset",
      cycle: "Volume cycle",
      mute: s.volume === 0 ? "Spotify muted" : "Volume restored",
      stepUp: "Volume increased",
      stepDown: "Volume decreased",
      ab: "A/B volume switched",
      cycleBack: "Previous cycle step",
      cycleReset: "Cycle position reset",
      fadeCancel: "Gradual fade stopped",
      duck: "Temporary duck started",
      fade: "Gradual fade started",
    };
    let detail: string;
    if (action === "duck") detail = `Up to ${extras.duckPercent}% for ${extras.duckSeconds}s`;
    else if (action === "fade") detail = `To ${extras.fadePercent}% over ${extras.fadeSeconds}s`;
    else if (action === "cycleReset") detail = "Next cycle press starts at step 1";
    else detail = s.volume === null ? "Spotify session unavailable" : `Spotify volume · ${s.volume}%`;
    return {
      key: VOLUME_KEY_ACTIONS.has(action) ? "volume" : action === "fadeCancel" ? "fade" : action,
      title: titles[action] ?? "Volume",
      detail,
      category: VOLUME_CATEGORY.has(action) ? "volume" : "actions",
      kind: "success",
    };
  }

  private publish(notice: NoticeInput): void {
    this.bus.publish(notice);
  }

  // --- dispatch -----------------------------------------------------------

  private perform(action: ControllerAction): void {
    let notice: NoticeInput | null = null;
    const s = this.state;
    switch (action.type) {
      case "hotkey": {
        const chord = typeof action.chord === "string" ? action.chord.trim().toLowerCase() : "";
        const extras = this.extras();
        const bound = chord ? BINDING_KEYS.find((k) => extras.bindings[k].trim().toLowerCase() === chord) : undefined;
        const keys = s.hotkeys.map((h) => h.trim().toLowerCase());
        if (bound) {
          this.listening(bound);
          notice = this.volumeNotice(bound);
        } else if (
          chord &&
          ((s.cycleMode === "replacePreset4" && keys[3] === chord) ||
            (s.cycleMode === "separate" && s.cycleHotkey.trim().toLowerCase() === chord))
        ) {
          this.cycle();
          notice = this.volumeNotice("cycle");
        } else if (chord && keys.includes(chord)) {
          this.preset(keys.indexOf(chord));
          notice = this.volumeNotice("preset");
        }
        break;
      }
      case "volume": {
        if (typeof action.value !== "number" || !Number.isFinite(action.value)) throw new Error("Invalid volume");
        this.cancelDuckAndFade();
        this.set({ volume: clamp(Math.round(action.value), 0, 100) });
        if (action.notify !== false) {
          notice = { key: "volume", title: "Spotify volume", detail: `${this.state.volume}%`, category: "volume", kind: "success" };
        }
        break;
      }
      case "preset":
        if (!Number.isInteger(action.index) || action.index < 0 || action.index > 3) throw new Error("Invalid preset");
        this.preset(action.index);
        notice = this.volumeNotice("preset");
        break;
      case "cycle":
        this.cycle();
        notice = this.volumeNotice("cycle");
        break;
      case "action": {
        const name = action.action as ListeningAction;
        if (!(BINDING_KEYS as readonly string[]).includes(name)) throw new Error("Unknown listening action");
        this.listening(name);
        notice = this.volumeNotice(name);
        break;
      }
      case "settings":
        this.patchSettings(action.patch);
        break;
      case "extraParameters": {
        // Parameters only: the bindings stay as they are.
        const patch = isRecord(action.patch) ? safeRecord(action.patch) : {};
        delete patch.bindings;
        this.patchExtras(mergeExtras(this.extras(), patch));
        break;
      }
      case "extras":
        this.patchExtras(action.settings);
        break;
      case "playPause":
        this.advance();
        this.set({ playing: !this.state.playing });
        if (this.state.playing) this.restartTicker();
        notice = {
          key: "media",
          title: this.state.playing ? "Playback resumed" : "Playback paused",
          detail: this.state.media?.title ?? "",
          category: "media",
          kind: "info",
        };
        break;
      case "seek": {
        if (typeof action.seconds !== "number" || !Number.isFinite(action.seconds)) {
          throw new Error("Invalid playback position");
        }
        this.advance();
        const media = this.state.media ?? this.mediaFor(this.state.track, 0);
        this.set({ media: { ...media, positionSeconds: clamp(action.seconds, 0, media.durationSeconds) } });
        this.restartTicker();
        break;
      }
      case "next":
      case "previous": {
        const count = SAMPLE_TRACKS.length;
        const track = (this.state.track + (action.type === "next" ? 1 : count - 1)) % count;
        this.restartTicker();
        this.set({ track, media: this.mediaFor(track, 0), artwork: SAMPLE_TRACKS[track].artwork });
        notice = { key: "media", title: "Track changed", detail: SAMPLE_TRACKS[track].title, category: "media", kind: "info" };
        break;
      }
      case "behavior":
        if (isRecord(action.patch)) this.set({ behavior: { ...(this.state.behavior ?? {}), ...safeRecord(action.patch) } });
        break;
      default:
        // Shortcut capture and audio devices have nothing to simulate.
        break;
    }
    this.emit();
    if (notice) this.publish(notice);
  }

  private patchSettings(patch: unknown): void {
    const p = isRecord(patch) ? safeRecord(patch) : {};
    for (const key of ["presets", "cycleLevels"] as const) {
      if (key in p && !validLevels(p[key])) throw new Error("Use four volume levels from 0 to 100");
    }
    const s = this.state;
    const next: Record<string, unknown> = {
      presets: "presets" in p ? p.presets : s.presets,
      hotkeys: "hotkeys" in p ? p.hotkeys : s.hotkeys,
      cycleLevels: "cycleLevels" in p ? p.cycleLevels : s.cycleLevels,
      cycleHotkey: "cycleHotkey" in p ? p.cycleHotkey : s.cycleHotkey,
      cycleMode: "cycleMode" in p ? p.cycleMode : s.cycleMode,
    };
    if (Array.isArray(next.hotkeys)) next.hotkeys = next.hotkeys.map(normaliseShortcut);
    next.cycleHotkey = normaliseShortcut(next.cycleHotkey);
    if (!validControllerSettings(next)) throw new Error("That shortcut is already assigned, or a setting is invalid.");
    const settings = pickSettings(next);
    if (!validExtras(this.extras(), [...settings.hotkeys, settings.cycleHotkey])) {
      throw new Error("That shortcut is already assigned to a listening action.");
    }
    this.set({ ...settings });
    this.storage.write(CONTROLLER_KEY, JSON.stringify(settings));
  }

  private patchExtras(value: unknown): void {
    const s = this.state;
    const candidate = isRecord(value) ? normaliseBindings(safeRecord(value)) : value;
    if (!validExtras(candidate, [...s.hotkeys, s.cycleHotkey])) {
      throw new Error("That shortcut is already assigned, or an action setting is invalid.");
    }
    const extras = pickExtras(candidate);
    this.set({ extras });
    this.storage.write(ACTIONS_KEY, JSON.stringify(extras));
  }
}

function pickSettings(value: ControllerSettings): ControllerSettings {
  return {
    presets: [...value.presets],
    hotkeys: [...value.hotkeys],
    cycleLevels: [...value.cycleLevels],
    cycleHotkey: value.cycleHotkey,
    cycleMode: value.cycleMode,
  };
}

function pickExtras(value: Extras): Extras {
  const bindings = {} as Extras["bindings"];
  for (const k of BINDING_KEYS) bindings[k] = value.bindings[k];
  return {
    step: value.step,
    duckPercent: value.duckPercent,
    duckSeconds: value.duckSeconds,
    abA: value.abA,
    abB: value.abB,
    fadePercent: value.fadePercent,
    fadeSeconds: value.fadeSeconds,
    bindings,
  };
}

/** The synthetic spectrum of the preview at t seconds. */
export function syntheticFrame(t: number, track: number, playing: boolean): Frame {
  const bands = new Array<number>(64).fill(0);
  const waveform = new Array<number>(256).fill(0);
  const frame: Frame = { source: "simulation", timestamp: t * 1000, bands, waveform };
  if (!playing || !Number.isFinite(t)) return frame;
  const first = track === 0;
  const beat = first ? 1.35 : 0.5;
  const a = mod(t, beat);
  const kick = Math.exp(-a / (first ? 0.16 : 0.065));
  const snare = Math.exp(-mod(t + beat / 2, 2 * beat) / 0.045);
  const hat = Math.exp(-mod(t, beat / 2) / 0.025);
  for (let u = 0; u < 64; u++) {
    const m = u / 63;
    const value =
      Math.exp(-7 * m) * kick * (first ? 0.22 : 0.7) +
      Math.exp(-(((m - 0.45) / 0.22) ** 2)) * snare * (first ? 0.05 : 0.35) +
      m * m * hat * (first ? 0.035 : 0.18) +
      (0.05 + 0.04 * Math.sin(0.3 * u + 0.7 * t)) * (1 - 0.6 * m);
    bands[u] = clamp(value, 0, 1);
  }
  for (let u = 0; u < 256; u++) {
    waveform[u] = (Math.sin(0.12 * u + 2 * t) + 0.25 * Math.sin(0.31 * u + t)) * (0.06 + kick * (first ? 0.12 : 0.4));
  }
  return frame;
}

function mod(a: number, n: number): number {
  return ((a % n) + n) % n;
}

export function createPreviewStore(options: PreviewOptions = {}): PreviewStore {
  return new PreviewStore(options);
}
