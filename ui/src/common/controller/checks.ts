// Checks of what arrives from the shell, the service and storage. Nothing here
// trusts its input: the shell forwards the main window's state unchecked.
import {
  BINDING_KEYS,
  type ControllerState,
  type CycleMode,
  type Extras,
  type Frame,
  type Media,
  type Notice,
} from "./types";

export const INVALID_STATE = "Invalid backend state";

const FORBIDDEN_KEYS = new Set(["__proto__", "constructor", "prototype"]);

export function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

export function isInteger(value: unknown, min: number, max: number): value is number {
  return typeof value === "number" && Number.isInteger(value) && value >= min && value <= max;
}

export function isText(value: unknown): value is string {
  return typeof value === "string";
}

export function nonEmptyText(value: unknown): value is string {
  return typeof value === "string" && value.length > 0;
}

/** NaN and ±Infinity read as 0. */
export function finite(value: unknown, fallback = 0): number {
  return typeof value === "number" && Number.isFinite(value) ? value : fallback;
}

export function clamp(value: number, min: number, max: number): number {
  return Math.min(max, Math.max(min, value));
}

/** A shallow copy without keys that could reach an object's prototype. */
export function safeRecord(value: Record<string, unknown>): Record<string, unknown> {
  const out: Record<string, unknown> = {};
  for (const key of Object.keys(value)) {
    if (!FORBIDDEN_KEYS.has(key)) out[key] = value[key];
  }
  return out;
}

/**
 * A copy of a JSON value without prototype keys at any depth, so a later
 * Object.assign or spread of any nested record cannot change a prototype.
 */
export function stripPrototypeKeys(value: unknown, depth = 0): unknown {
  if (typeof value !== "object" || value === null || depth > 32) return value;
  if (Array.isArray(value)) return value.map((v) => stripPrototypeKeys(v, depth + 1));
  const out: Record<string, unknown> = {};
  for (const key of Object.keys(value)) {
    if (!FORBIDDEN_KEYS.has(key)) out[key] = stripPrototypeKeys((value as Record<string, unknown>)[key], depth + 1);
  }
  return out;
}

export function isForbiddenKey(key: string): boolean {
  return FORBIDDEN_KEYS.has(key);
}

/** The display text of a failure: the shell rejects with plain texts. */
export function errorText(error: unknown, fallback = "Action could not complete"): string {
  if (typeof error === "string") return error || fallback;
  if (error instanceof Error) return error.message || fallback;
  if (isRecord(error) && typeof error.message === "string") return error.message || fallback;
  return fallback;
}

/** Cuts to at most `max` UTF-16 units without splitting a surrogate pair. */
export function cutText(text: string, max: number): string {
  if (text.length <= max) return text;
  let end = max;
  const last = text.charCodeAt(end - 1);
  if (last >= 0xd800 && last <= 0xdbff) end -= 1;
  return text.slice(0, Math.max(0, end));
}

const NOTICE_CATEGORIES = new Set(["volume", "actions", "media", "system"]);
const NOTICE_KINDS = new Set(["info", "success", "error"]);

export function validNotice(value: unknown): value is Notice {
  if (!isRecord(value)) return false;
  const { id, key, title, detail, category, kind } = value;
  return (
    isText(id) && id.length <= 80 &&
    isText(key) && key.length <= 64 &&
    isText(title) && title.length > 0 && title.length <= 80 &&
    isText(detail) && detail.length <= 240 &&
    isText(category) && NOTICE_CATEGORIES.has(category) &&
    isText(kind) && NOTICE_KINDS.has(kind)
  );
}

// Pictures come from the service; only inline images and the app's own files
// may reach an <img> or a style value.
const DATA_IMAGE = /^data:image\/[a-z0-9.+-]+(;[a-z0-9=.+-]+)*(;base64)?,/i;

export function safeArtwork(value: unknown): string {
  if (typeof value !== "string" || value.length === 0) return "";
  // eslint-disable-next-line no-control-regex
  if (/[\u0000-\u001f\u007f\\]/.test(value)) return "";
  if (DATA_IMAGE.test(value)) return value;
  if (value.startsWith("/") && !value.startsWith("//")) return value;
  return "";
}

/** A CSS url() value for an artwork address, or "none". */
export function cssUrl(value: unknown): string {
  const address = safeArtwork(value);
  if (!address) return "none";
  return `url("${address.replace(/["\\\n\r\f]/g, (c) => `\\${c.charCodeAt(0).toString(16)} `)}")`;
}

function texts4(value: unknown): value is string[] {
  return Array.isArray(value) && value.length === 4 && value.every(isText);
}

function levels4(value: unknown): value is number[] {
  return Array.isArray(value) && value.length === 4 && value.every((v) => isInteger(v, 0, 100));
}

function distinctShortcuts(shortcuts: string[]): boolean {
  const seen = new Set<string>();
  for (const s of shortcuts) {
    const key = s.trim().toLowerCase();
    if (!key) continue;
    if (seen.has(key)) return false;
    seen.add(key);
  }
  return true;
}

export interface ControllerSettings {
  presets: number[];
  hotkeys: string[];
  cycleLevels: number[];
  cycleHotkey: string;
  cycleMode: CycleMode;
}

export function validLevels(value: unknown): value is number[] {
  return levels4(value);
}

export function validControllerSettings(value: unknown): value is ControllerSettings {
  if (!isRecord(value)) return false;
  const { presets, hotkeys, cycleLevels, cycleHotkey, cycleMode } = value;
  if (!levels4(presets) || !levels4(cycleLevels) || !texts4(hotkeys)) return false;
  if (!isText(cycleHotkey) || cycleHotkey.length > 80) return false;
  if (hotkeys.some((h) => h.length > 80)) return false;
  if (cycleMode !== "separate" && cycleMode !== "replacePreset4") return false;
  return distinctShortcuts([...hotkeys, cycleHotkey]);
}

/** `shortcuts` are the controller's own (the four hotkeys and the cycle key). */
export function validExtras(value: unknown, shortcuts: string[]): value is Extras {
  if (!isRecord(value)) return false;
  const ranges: [keyof Extras, number, number][] = [
    ["step", 1, 25],
    ["duckPercent", 0, 100],
    ["duckSeconds", 1, 300],
    ["abA", 0, 100],
    ["abB", 0, 100],
    ["fadePercent", 0, 100],
    ["fadeSeconds", 1, 300],
  ];
  if (!ranges.every(([key, min, max]) => isInteger(value[key], min, max))) return false;
  const bindings = value.bindings;
  if (!isRecord(bindings)) return false;
  const keys = Object.keys(bindings);
  if (keys.length !== BINDING_KEYS.length || !BINDING_KEYS.every((k) => keys.includes(k))) return false;
  const texts = BINDING_KEYS.map((k) => bindings[k]);
  if (!texts.every((t) => isText(t) && t.length <= 80)) return false;
  return distinctShortcuts([...(texts as string[]), ...shortcuts]);
}

export function defaultExtras(): Extras {
  const bindings = {} as Extras["bindings"];
  for (const k of BINDING_KEYS) bindings[k] = "";
  return { step: 5, duckPercent: 10, duckSeconds: 15, abA: 25, abB: 50, fadePercent: 0, fadeSeconds: 20, bindings };
}

function readMedia(value: unknown): Media | undefined {
  if (!isRecord(value)) return undefined;
  const media = safeRecord(value) as Record<string, unknown>;
  const text = (v: unknown) => (typeof v === "string" ? v : "");
  const flag = (v: unknown) => v === true;
  return {
    ...media,
    title: text(media.title),
    artist: text(media.artist),
    album: text(media.album),
    errorMessage: text(media.errorMessage),
    durationSeconds: Math.max(0, finite(media.durationSeconds)),
    positionSeconds: Math.max(0, finite(media.positionSeconds)),
    connected: flag(media.connected),
    mediaAvailable: flag(media.mediaAvailable),
    canPlayPause: flag(media.canPlayPause),
    canNext: flag(media.canNext),
    canPrevious: flag(media.canPrevious),
    canSeek: flag(media.canSeek),
  };
}

function readExtras(value: Record<string, unknown>): Extras {
  const base = defaultExtras();
  const num = (v: unknown, min: number, max: number, fallback: number) =>
    typeof v === "number" && Number.isFinite(v) ? clamp(Math.round(v), min, max) : fallback;
  const bindings = { ...base.bindings };
  if (isRecord(value.bindings)) {
    for (const key of BINDING_KEYS) {
      const b = value.bindings[key];
      if (typeof b === "string") bindings[key] = b;
    }
  }
  return {
    ...value,
    step: num(value.step, 1, 25, base.step),
    duckPercent: num(value.duckPercent, 0, 100, base.duckPercent),
    duckSeconds: num(value.duckSeconds, 1, 300, base.duckSeconds),
    abA: num(value.abA, 0, 100, base.abA),
    abB: num(value.abB, 0, 100, base.abB),
    fadePercent: num(value.fadePercent, 0, 100, base.fadePercent),
    fadeSeconds: num(value.fadeSeconds, 1, 300, base.fadeSeconds),
    bindings,
  };
}

function level(v: unknown): number {
  return clamp(Math.round(finite(v)), 0, 100);
}

/**
 * The one reading step for a snapshot from the shell or the service: the hard
 * checks fail with "Invalid backend state"; every other member is brought to the
 * type components render, so a stray value never reaches the screen as is.
 */
export function readSnapshot(data: unknown): ControllerState {
  if (!isRecord(data)) throw new Error(INVALID_STATE);
  const { presets, cycleLevels, hotkeys } = data;
  if (!Array.isArray(presets) || presets.length !== 4) throw new Error(INVALID_STATE);
  if (!Array.isArray(cycleLevels) || cycleLevels.length !== 4) throw new Error(INVALID_STATE);
  if (!Array.isArray(hotkeys) || hotkeys.length !== 4) throw new Error(INVALID_STATE);
  const state = stripPrototypeKeys(data) as ControllerState;
  state.presets = presets.map(level);
  state.cycleLevels = cycleLevels.map(level);
  state.hotkeys = hotkeys.map((h) => (typeof h === "string" ? h : ""));
  state.volume = data.volume === null || data.volume === undefined ? null : level(data.volume);
  state.available = data.available === true;
  state.playing = data.playing === true;
  state.error = typeof data.error === "string" ? data.error : "";
  state.cycleHotkey = typeof data.cycleHotkey === "string" ? data.cycleHotkey : "";
  state.cycleMode = data.cycleMode === "replacePreset4" ? "replacePreset4" : "separate";
  state.cycleIndex = isInteger(data.cycleIndex, -1, 3) ? data.cycleIndex : -1;
  state.track = Math.max(0, Math.trunc(finite(data.track)));
  const media = readMedia(state.media);
  if (media) state.media = media;
  else delete state.media;
  if ("duckRemaining" in data) state.duckRemaining = Math.max(0, finite(data.duckRemaining));
  if ("fadeRemaining" in data) state.fadeRemaining = Math.max(0, finite(data.fadeRemaining));
  if (isRecord(data.hotkeyStatus)) {
    const status = safeRecord(state.hotkeyStatus as Record<string, unknown>);
    // Slots run past the four presets (the cycle and the listening actions).
    status.capturingIndex = isInteger(status.capturingIndex, -1, Number.MAX_SAFE_INTEGER) ? status.capturingIndex : -1;
    state.hotkeyStatus = status as ControllerState["hotkeyStatus"];
  } else delete state.hotkeyStatus;
  if (!isRecord(state.behavior)) delete state.behavior;
  if (isRecord(state.extras)) state.extras = readExtras(state.extras);
  else delete state.extras;
  if ("_revision" in data && typeof data._revision !== "number") delete state._revision;
  if ("_sessionId" in data && typeof data._sessionId !== "string") delete state._sessionId;
  // artwork is decided by the caller (it may carry over); keep only a safe one here.
  if ("artwork" in data) state.artwork = safeArtwork(data.artwork);
  return state;
}

export const FRAME_LIMITS = { bands: 1024, waveform: 4096 } as const;

/** Writes each value of `list` clamped to lo..hi (anything not finite as 0) back where it was. */
function clampInPlace(list: unknown[], lo: number, hi: number): number[] {
  for (let i = 0; i < list.length; i += 1) {
    const v = list[i];
    const c = clamp(finite(v), lo, hi);
    if (c !== v) list[i] = c;
  }
  return list as number[];
}

/**
 * A frame from the service, clamped; null when it must be ignored. Its lists are the message's own,
 * parsed for this page 30 times a second, so they are clamped where they lie rather than copied.
 */
export function readFrame(value: unknown): Frame | null {
  if (!isRecord(value)) return null;
  const { source, timestamp, bands, waveform } = value;
  if (source !== "spotify") return null;
  if (typeof timestamp !== "number" || !Number.isFinite(timestamp)) return null;
  if (!Array.isArray(bands) || bands.length > FRAME_LIMITS.bands) return null;
  if (!Array.isArray(waveform) || waveform.length > FRAME_LIMITS.waveform) return null;
  return { source, timestamp, bands: clampInPlace(bands, 0, 1), waveform: clampInPlace(waveform, -1, 1) };
}
