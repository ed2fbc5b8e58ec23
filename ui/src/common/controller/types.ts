// Shapes shared by the live and the preview controller store.

export type ConnectionState = "connecting" | "ready" | "disconnected";

export interface Media {
  title: string;
  artist: string;
  album: string;
  durationSeconds: number;
  positionSeconds: number;
  connected: boolean;
  mediaAvailable: boolean;
  canPlayPause: boolean;
  canNext: boolean;
  canPrevious: boolean;
  canSeek: boolean;
  errorMessage: string;
  [member: string]: unknown;
}

export const BINDING_KEYS = [
  "mute",
  "stepUp",
  "stepDown",
  "duck",
  "cycleBack",
  "cycleReset",
  "ab",
  "fade",
  "fadeCancel",
] as const;
export type ListeningAction = (typeof BINDING_KEYS)[number];
export type Bindings = Record<ListeningAction, string>;

export interface Extras {
  step: number;
  duckPercent: number;
  duckSeconds: number;
  abA: number;
  abB: number;
  fadePercent: number;
  fadeSeconds: number;
  bindings: Bindings;
}

export type CycleMode = "separate" | "replacePreset4";

export interface ControllerState {
  volume: number | null;
  available: boolean;
  /** Absent in the preview store, which has no connection. */
  connection?: ConnectionState;
  error: string;
  presets: number[];
  hotkeys: string[];
  cycleLevels: number[];
  cycleHotkey: string;
  cycleMode: CycleMode;
  cycleIndex: number;
  playing: boolean;
  track: number;
  media?: Media;
  artwork?: string;
  capture?: unknown;
  behavior?: Record<string, unknown>;
  extras?: Extras;
  hotkeyStatus?: { capturingIndex?: number; [member: string]: unknown };
  duckRemaining?: number;
  fadeRemaining?: number;
  mode?: "simulation";
  _sessionId?: string;
  _revision?: number;
  [member: string]: unknown;
}

export interface Frame {
  source: string;
  timestamp: number;
  bands: number[];
  waveform: number[];
}

export type ControllerAction =
  | { type: "volume"; value: number; notify?: boolean }
  | { type: "preset"; index: number }
  | { type: "cycle" }
  | { type: "settings"; patch: Record<string, unknown> }
  | { type: "playPause" }
  | { type: "next" }
  | { type: "previous" }
  | { type: "seek"; seconds: number }
  | { type: "action"; action: string }
  | { type: "extras"; settings: unknown }
  | { type: "extraParameters"; patch: Record<string, unknown> }
  | { type: "captureStart"; index: number }
  | { type: "captureCancel" }
  | { type: "captureEnabled"; enabled: boolean }
  | { type: "behavior"; patch: Record<string, unknown> }
  | { type: "device"; action: string; index?: number }
  | { type: "hotkey"; chord: string };

export type NoticeCategory = "volume" | "actions" | "media" | "system";
export type NoticeKind = "info" | "success" | "error";

export interface Notice {
  id: string;
  key: string;
  title: string;
  detail: string;
  category: NoticeCategory;
  kind: NoticeKind;
}

/** What every surface uses; the same whether live or preview. */
export interface ControllerStore {
  readonly mode: "live" | "simulation";
  snapshot(): ControllerState;
  subscribe(listener: () => void): () => void;
  initialize(): Promise<void>;
  dispatch(action: ControllerAction): Promise<void>;
  frame(now: number): Frame;
  /** Live only. */
  restart?(): Promise<void>;
  /** Live only. */
  checkpointReady?(): boolean;
}

export function emptyFrame(): Frame {
  return {
    source: "spotify",
    timestamp: 0,
    bands: new Array<number>(36).fill(0),
    waveform: new Array<number>(96).fill(0),
  };
}
