// The user's feature choices: which studios, the mini player and the theme
// environments are on, and which themes are disabled. Each window keeps its
// own copy and follows the others through the storage-change event.
import { useSyncExternalStore } from "react";

export const CHOICES_KEY = "qrv2.capabilities.v1";
const MAX_STORED_LENGTH = 1024;

/** The ten themes that may be disabled, in their canonical order. */
export const OPTIONAL_THEMES = [
  "ascii",
  "cyberpunk",
  "anime",
  "retro",
  "aero",
  "y2k",
  "myspace",
  "xp",
  "risograph",
  "orbital",
] as const;
export type OptionalTheme = (typeof OPTIONAL_THEMES)[number];
export const DEFAULT_THEME = "modern";

export type Feature = "playerStudio" | "visualizerStudio" | "mini" | "environments";
const FEATURES: readonly Feature[] = ["playerStudio", "visualizerStudio", "mini", "environments"];

export interface Choices {
  readonly playerStudio: boolean;
  readonly visualizerStudio: boolean;
  readonly mini: boolean;
  readonly environments: boolean;
  readonly disabledThemes: readonly OptionalTheme[];
}
export type ChoicesStatus = "readable" | "invalid" | "unreadable";

export const TEXT_UNREADABLE = "Plinkard could not read your choices. Your saved settings are unchanged.";
export const TEXT_NOT_SAVED = "Plinkard could not save this choice. The previous setting is still in use.";
export const TEXT_NOT_CONFIRMED = "Plinkard could not confirm this change. Check your choices again.";
export const TEXT_UNKNOWN_FEATURE = "Unknown feature setting.";
export const TEXT_UNKNOWN_THEME = "Unknown theme setting.";
export const TEXT_DEFAULT_THEME = "Default is always available.";
export const TEXT_RESET_CHANGED = "The saved choices changed. Review them before resetting.";
export const TEXT_RESET_FAILED = "Plinkard could not reset these choices. Your saved data is unchanged.";
export const TEXT_RESET_NOT_CONFIRMED = "Plinkard could not confirm the reset. Check your choices again.";

function freeze(record: Omit<Choices, "disabledThemes"> & { disabledThemes: readonly string[] }): Choices {
  const disabled = OPTIONAL_THEMES.filter((id) => record.disabledThemes.includes(id));
  return Object.freeze({
    playerStudio: record.playerStudio,
    visualizerStudio: record.visualizerStudio,
    mini: record.mini,
    environments: record.environments,
    disabledThemes: Object.freeze(disabled),
  });
}

export const DEFAULT_CHOICES: Choices = freeze({
  playerStudio: true,
  visualizerStudio: true,
  mini: true,
  environments: true,
  disabledThemes: [],
});
const FALLBACK_CHOICES: Choices = freeze({ ...DEFAULT_CHOICES, mini: false });

type Parsed = { kind: "valid"; choices: Choices } | { kind: "invalid" };

function isPlainObject(value: unknown): value is Record<string, unknown> {
  if (typeof value !== "object" || value === null || Array.isArray(value)) return false;
  const proto = Object.getPrototypeOf(value);
  return proto === Object.prototype || proto === null;
}

function isOptionalTheme(value: unknown): value is OptionalTheme {
  return typeof value === "string" && (OPTIONAL_THEMES as readonly string[]).includes(value);
}

export function parseChoices(text: string | null): Parsed {
  if (text === null) return { kind: "valid", choices: DEFAULT_CHOICES };
  if (text.length > MAX_STORED_LENGTH) return { kind: "invalid" };
  let value: unknown;
  try {
    value = JSON.parse(text);
  } catch {
    return { kind: "invalid" };
  }
  if (!isPlainObject(value)) return { kind: "invalid" };
  const keys = Object.keys(value);
  const members = [...FEATURES, "disabledThemes"];
  if (keys.length !== members.length || !members.every((m) => keys.includes(m))) return { kind: "invalid" };
  if (!FEATURES.every((f) => typeof value[f] === "boolean")) return { kind: "invalid" };
  const themes = value.disabledThemes;
  if (!Array.isArray(themes) || themes.length > OPTIONAL_THEMES.length || !themes.every(isOptionalTheme)) {
    return { kind: "invalid" };
  }
  return {
    kind: "valid",
    choices: freeze(value as unknown as Choices),
  };
}

export function sameChoices(a: Choices, b: Choices): boolean {
  return (
    FEATURES.every((f) => a[f] === b[f]) &&
    a.disabledThemes.length === b.disabledThemes.length &&
    a.disabledThemes.every((t, i) => b.disabledThemes[i] === t)
  );
}

interface Reading {
  status: ChoicesStatus;
  text: string | null;
  stored: Choices | null; // the stored record when readable
}

function readStorage(): Reading {
  let text: string | null;
  try {
    text = window.localStorage.getItem(CHOICES_KEY);
  } catch {
    return { status: "unreadable", text: null, stored: null };
  }
  const parsed = parseChoices(text);
  if (parsed.kind === "invalid") return { status: "invalid", text, stored: null };
  return { status: "readable", text, stored: parsed.choices };
}

function writeStorage(choices: Choices): boolean {
  try {
    window.localStorage.setItem(CHOICES_KEY, JSON.stringify(choices));
    return true;
  } catch {
    return false;
  }
}

let current: Choices = DEFAULT_CHOICES;
let status: ChoicesStatus = "readable";
let snapshot: { choices: Choices; status: ChoicesStatus } = { choices: current, status };
const listeners = new Set<() => void>();

function apply(reading: Reading): void {
  const next = reading.stored ?? FALLBACK_CHOICES;
  if (reading.status === status && sameChoices(next, current)) return;
  current = next;
  status = reading.status;
  snapshot = { choices: current, status };
  for (const listener of [...listeners]) listener();
}

export function refresh(): void {
  apply(readStorage());
}

export const choices = (): Choices => current;
export const choicesStatus = (): ChoicesStatus => status;

export function subscribe(listener: () => void): () => void {
  listeners.add(listener);
  return () => void listeners.delete(listener);
}

function change(build: (stored: Choices) => Choices): string {
  const before = readStorage();
  if (before.status !== "readable" || !before.stored) {
    apply(before);
    return TEXT_UNREADABLE;
  }
  const next = build(before.stored);
  if (sameChoices(next, before.stored)) return "";
  if (!writeStorage(next)) {
    refresh();
    return TEXT_NOT_SAVED;
  }
  const after = readStorage();
  apply(after);
  return after.stored && sameChoices(after.stored, next) ? "" : TEXT_NOT_CONFIRMED;
}

export function setFeature(name: unknown, on: unknown): string {
  if (typeof name !== "string" || !(FEATURES as readonly string[]).includes(name) || typeof on !== "boolean") {
    return TEXT_UNKNOWN_FEATURE;
  }
  return change((stored) => freeze({ ...stored, [name as Feature]: on }));
}

export function setThemeEnabled(theme: unknown, on: unknown): string {
  if (theme === DEFAULT_THEME && typeof on === "boolean") return on ? "" : TEXT_DEFAULT_THEME;
  if (!isOptionalTheme(theme) || typeof on !== "boolean") return TEXT_UNKNOWN_THEME;
  return change((stored) =>
    freeze({
      ...stored,
      disabledThemes: on ? stored.disabledThemes.filter((t) => t !== theme) : [...stored.disabledThemes, theme],
    }),
  );
}

/** When the stored record is invalid, the operation that resets it; else null. */
export function resetInvalid(): (() => string) | null {
  const seen = readStorage();
  apply(seen);
  if (seen.status !== "invalid") return null;
  return () => {
    const now = readStorage();
    if (now.status !== "invalid" || now.text !== seen.text) {
      apply(now);
      return now.status === "invalid" ? TEXT_RESET_CHANGED : now.status === "readable" ? "" : TEXT_UNREADABLE;
    }
    try {
      window.localStorage.removeItem(CHOICES_KEY);
    } catch {
      refresh();
      return TEXT_RESET_FAILED;
    }
    const after = readStorage();
    apply(after);
    return after.stored && sameChoices(after.stored, DEFAULT_CHOICES) ? "" : TEXT_RESET_NOT_CONFIRMED;
  };
}

export function isThemeAllowed(theme: string, record: Choices = current): boolean {
  if (theme === DEFAULT_THEME) return true;
  return isOptionalTheme(theme) && !record.disabledThemes.includes(theme);
}

export function allowedTheme(theme: string, record: Choices = current): string {
  return isThemeAllowed(theme, record) ? theme : DEFAULT_THEME;
}

export function viewAllowed(view: string, record: Choices = current): boolean {
  if (view === "player") return record.playerStudio;
  if (view === "studio") return record.visualizerStudio;
  return true;
}

export function useChoices(): { choices: Choices; status: ChoicesStatus } {
  return useSyncExternalStore(subscribe, () => snapshot);
}

let started = false;

/** Reads the stored record and follows changes for the life of the page. */
export function startChoices(): void {
  refresh();
  if (started) return;
  started = true;
  window.addEventListener("storage", (e) => {
    let local: Storage | null = null;
    try {
      local = window.localStorage;
    } catch {
      local = null;
    }
    if (e.storageArea !== local) return;
    // A clear of the whole area arrives with a null key and null values.
    if (e.key === CHOICES_KEY || (e.key === null && e.newValue === null)) refresh();
  });
  window.addEventListener("focus", () => {
    if (status !== "readable") refresh();
  });
}

/** Tests only. */
export function resetChoicesState(): void {
  current = DEFAULT_CHOICES;
  status = "readable";
  snapshot = { choices: current, status };
  listeners.clear();
}

