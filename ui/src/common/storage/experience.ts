// The experience settings record: interface motion, the launch intro, playback
// motion, player lighting, fullscreen controls and in-app notifications.
import { useSyncExternalStore } from "react";
import { inRange, isBool, isHexColour, isPlainObject, oneOf, optional } from "./checks";
import { parseStored, storageLayer, type StorageLayer } from "./layer";
import { onStorageKey, toJson } from "./validated";

export const EXPERIENCE_KEY = "qrv2.experience.v9";
export const EXPERIENCE_PREFIX = "qrv2.experience.v";
export const EXPERIENCE_MAX_TEXT = 131072;
export const EXPERIENCE_SESSION_MESSAGE = "Preferences apply for this session; device storage is unavailable.";
export const EXPERIENCE_INVALID_MESSAGE = "These settings could not be saved.";

export const INTRO_PALETTES = {
  rose: { name: "Rose milk", colors: ["#ffffff", "#ffd7e7", "#ff95bf", "#ff518c"] },
  candy: { name: "Cotton candy", colors: ["#ffffff", "#ffe7fb", "#ffb4ef", "#ed77c7"] },
  neon: { name: "Hot pink", colors: ["#ffffff", "#ffb6cb", "#ff4096", "#ff0080"] },
  spectrum: { name: "Chroma RGB", colors: ["#00edff", "#507aff", "#932aff", "#ff087d"] },
  snow: { name: "White", colors: ["#ffffff", "#ffffff", "#ffffff", "#ffffff"] },
  custom: { name: "Custom", colors: ["#ffffff", "#ffd7e7", "#ff95bf", "#ff518c"] },
} as const;
export type IntroPalette = keyof typeof INTRO_PALETTES;
const PALETTE_KEYS = Object.keys(INTRO_PALETTES) as IntroPalette[];

export const INTRO_STYLES = { shuffle: "Shuffle", mibbin: "Mibbin", dj: "ASCII DJ", orbit: "Mibbin Orbit" } as const;
export type IntroStyle = keyof typeof INTRO_STYLES;
const STYLE_KEYS = Object.keys(INTRO_STYLES) as IntroStyle[];

export const TRACK_MOTIONS = ["off", "fade", "slide", "blur"] as const;
export const ENTRANCES = ["off", "fade", "zoom", "artwork", "logo", "ascii-mibbin", "ascii-orbit"] as const;
export const EXITS = ["off", "fade", "zoom", "artwork", "ascii-mibbin", "ascii-orbit"] as const;
export const LIGHTING_STYLES = ["wash", "aurora", "edge", "water"] as const;
export const NOTICE_POSITIONS = ["bottom-right", "bottom-left", "top-right"] as const;

export interface MotionSettings {
  enabled: boolean;
  duration: number;
  distance: number;
  style?: "fade" | "slide" | "zoom";
  playerBar?: "locked" | "blend";
  intro?: boolean;
  introStyle?: IntroStyle;
  introPalette?: IntroPalette;
  introColors?: string[];
}

export interface PlayerMotion {
  track: (typeof TRACK_MOTIONS)[number];
  trackMs: number;
  visualizerMs: number;
  entrance: (typeof ENTRANCES)[number];
  exit: (typeof EXITS)[number];
  fullscreenMs: number;
}

export interface WaterReaction {
  sensitivity: number;
  decay: number;
  spread: number;
  impact: number;
  focus: "all" | "bass";
}

export interface PlayerLighting {
  fullscreen: boolean;
  home: boolean;
  style: (typeof LIGHTING_STYLES)[number];
  palette: "artwork" | "theme";
  strength: number;
  gain: number;
  release: number;
  colorMotion?: "still" | "beat" | "timed";
  colorFade?: number;
  colorInterval?: number;
  beatThreshold?: number;
  water?: WaterReaction;
}

export interface FullscreenSettings {
  autoHide: boolean;
  idleSeconds: number;
  systemFullscreen?: boolean;
  leaveSeconds?: number;
  fadeMs?: number;
}

export interface NotificationSettings {
  enabled: boolean;
  desktop: boolean;
  duration: number;
  position: (typeof NOTICE_POSITIONS)[number];
  categories: { volume: boolean; actions: boolean; media: boolean; system: boolean };
}

export interface ExperienceSettings {
  motion: MotionSettings;
  playerMotion?: PlayerMotion;
  playerLighting?: PlayerLighting;
  fullscreen?: FullscreenSettings;
  notifications: NotificationSettings;
}

export const DEFAULT_WATER: WaterReaction = Object.freeze({ sensitivity: 1, decay: 2.2, spread: 1, impact: 1, focus: "all" });

export const DEFAULT_PLAYER_MOTION: PlayerMotion = Object.freeze({
  track: "fade", trackMs: 600, visualizerMs: 360, entrance: "ascii-mibbin", exit: "ascii-orbit", fullscreenMs: 800,
});

export const DEFAULT_PLAYER_LIGHTING: PlayerLighting = Object.freeze({
  fullscreen: true, home: false, style: "wash", palette: "artwork", strength: 0.55, gain: 1.3, release: 600,
  colorMotion: "beat", colorFade: 0.65, colorInterval: 6, beatThreshold: 0.45,
});

export const DEFAULT_FULLSCREEN: FullscreenSettings = Object.freeze({
  autoHide: true, idleSeconds: 5, systemFullscreen: true, leaveSeconds: 0.35, fadeMs: 280,
});

export const DEFAULT_EXPERIENCE: ExperienceSettings = deepFreeze({
  motion: { enabled: true, duration: 240, distance: 6, style: "slide", playerBar: "locked" },
  playerMotion: { ...DEFAULT_PLAYER_MOTION },
  playerLighting: { ...DEFAULT_PLAYER_LIGHTING },
  fullscreen: { ...DEFAULT_FULLSCREEN },
  notifications: {
    enabled: true, desktop: false, duration: 2.6, position: "bottom-right",
    categories: { volume: true, actions: true, media: true, system: true },
  },
});

function deepFreeze<T>(value: T): T {
  if (value && typeof value === "object") {
    for (const v of Object.values(value)) deepFreeze(v);
    Object.freeze(value);
  }
  return value;
}

export function isWaterReaction(v: unknown): v is WaterReaction {
  return isPlainObject(v) && inRange(v.sensitivity, 0.5, 2.5) && inRange(v.decay, 0.8, 4)
    && inRange(v.spread, 0.5, 1.8) && inRange(v.impact, 0.3, 1.5) && oneOf(v.focus, ["all", "bass"]);
}

function isMotion(v: unknown): v is MotionSettings {
  return isPlainObject(v) && isBool(v.enabled) && inRange(v.duration, 100, 600) && inRange(v.distance, 0, 16)
    && optional(v, "style", (s) => oneOf(s, ["fade", "slide", "zoom"]))
    && optional(v, "playerBar", (s) => oneOf(s, ["locked", "blend"]))
    && optional(v, "intro", isBool)
    && optional(v, "introStyle", (s) => oneOf(s, STYLE_KEYS))
    && optional(v, "introPalette", (s) => oneOf(s, PALETTE_KEYS))
    && optional(v, "introColors", (c) => Array.isArray(c) && c.length === 4 && c.every(isHexColour));
}

function isPlayerMotion(v: unknown): v is PlayerMotion {
  return isPlainObject(v) && oneOf(v.track, TRACK_MOTIONS) && inRange(v.trackMs, 200, 1600)
    && inRange(v.visualizerMs, 0, 1000) && oneOf(v.entrance, ENTRANCES) && oneOf(v.exit, EXITS)
    && inRange(v.fullscreenMs, 200, 1600);
}

function isPlayerLighting(v: unknown): v is PlayerLighting {
  return isPlainObject(v) && isBool(v.fullscreen) && isBool(v.home) && oneOf(v.style, LIGHTING_STYLES)
    && oneOf(v.palette, ["artwork", "theme"]) && inRange(v.strength, 0, 1) && inRange(v.gain, 0.4, 3)
    && inRange(v.release, 250, 1800)
    && optional(v, "colorMotion", (s) => oneOf(s, ["still", "beat", "timed"]))
    && optional(v, "colorFade", (n) => inRange(n, 0.15, 3))
    && optional(v, "colorInterval", (n) => inRange(n, 2, 30))
    && optional(v, "beatThreshold", (n) => inRange(n, 0.1, 0.9))
    && optional(v, "water", isWaterReaction);
}

function isFullscreen(v: unknown): v is FullscreenSettings {
  return isPlainObject(v) && isBool(v.autoHide) && inRange(v.idleSeconds, 3, 60)
    && optional(v, "systemFullscreen", isBool)
    && optional(v, "leaveSeconds", (n) => inRange(n, 0, 5))
    && optional(v, "fadeMs", (n) => inRange(n, 0, 1200));
}

function isNotifications(v: unknown): v is NotificationSettings {
  if (!isPlainObject(v) || !isBool(v.enabled) || !isBool(v.desktop) || !inRange(v.duration, 1, 8)
    || !oneOf(v.position, NOTICE_POSITIONS)) return false;
  const c = v.categories;
  return isPlainObject(c) && isBool(c.volume) && isBool(c.actions) && isBool(c.media) && isBool(c.system);
}

export function isExperience(v: unknown): v is ExperienceSettings {
  return isPlainObject(v) && isMotion(v.motion) && isNotifications(v.notifications)
    && optional(v, "playerMotion", isPlayerMotion)
    && optional(v, "playerLighting", isPlayerLighting)
    && optional(v, "fullscreen", isFullscreen);
}

export const playerMotionOf = (s: ExperienceSettings): PlayerMotion => s.playerMotion ?? DEFAULT_PLAYER_MOTION;
export const playerLightingOf = (s: ExperienceSettings): PlayerLighting => s.playerLighting ?? DEFAULT_PLAYER_LIGHTING;
export const fullscreenOf = (s: ExperienceSettings): FullscreenSettings => s.fullscreen ?? DEFAULT_FULLSCREEN;

/** Intro colours: the custom ones when chosen and present, else the palette's. */
export function introColours(motion: MotionSettings): readonly string[] {
  if (motion.introPalette === "custom" && motion.introColors) return motion.introColors;
  return INTRO_PALETTES[motion.introPalette ?? "rose"].colors;
}

/** The intro to play: shuffle picks one of the others, never the last one played. */
export function shufflePick(style: IntroStyle | undefined, last?: IntroStyle | null,
  random: () => number = Math.random): Exclude<IntroStyle, "shuffle"> {
  if (style && style !== "shuffle") return style;
  const all = STYLE_KEYS.filter((s): s is Exclude<IntroStyle, "shuffle"> => s !== "shuffle");
  const choices = all.filter((s) => s !== last);
  const pool = choices.length ? choices : all;
  return pool[Math.min(pool.length - 1, Math.floor(random() * pool.length))];
}

export function isExperienceKey(key: string | null): boolean {
  return key === null || /^qrv2\.experience\.v[1-9]$/.test(key);
}

/** The page-wide experience settings, read again when another window changes them. */
export interface ExperienceStore {
  current(): ExperienceSettings;
  /** The message of the last save: empty, or that it applies for this session only. */
  message(): string;
  subscribe(listener: () => void): () => void;
  /** Answers the empty text, or why the record did not reach storage. */
  save(record: ExperienceSettings): string;
  read(): void;
}

export function experienceStore(layer: () => StorageLayer = storageLayer): ExperienceStore {
  let current: ExperienceSettings = DEFAULT_EXPERIENCE;
  let message = "";
  const listeners = new Set<() => void>();
  const notify = () => { for (const l of [...listeners]) l(); };

  const read = () => {
    const storage = layer();
    try {
      if (storage.held(EXPERIENCE_KEY) || message) return;
      let text: string | null = null;
      for (let v = 9; v >= 1 && text === null; v -= 1) text = storage.read(`${EXPERIENCE_PREFIX}${v}`);
      if (text !== null && text.length > EXPERIENCE_MAX_TEXT) return;
      let next: ExperienceSettings;
      if (text === null) next = DEFAULT_EXPERIENCE;
      else {
        const value = parseStored(text);
        if (!isExperience(value)) return;
        next = value;
      }
      if (toJson(next) === toJson(current)) return;
      current = next;
      notify();
    } catch {
      // Storage unreadable: keep what this window has.
    }
  };

  return {
    current: () => current,
    message: () => message,
    subscribe(listener) {
      listeners.add(listener);
      return () => void listeners.delete(listener);
    },
    save(record) {
      if (!isExperience(record)) return EXPERIENCE_INVALID_MESSAGE;
      current = record;
      const text = toJson(record);
      const ok = text !== undefined && layer().write(EXPERIENCE_KEY, text);
      message = ok ? "" : EXPERIENCE_SESSION_MESSAGE;
      notify();
      return message;
    },
    read,
  };
}

let page: ExperienceStore | null = null;
let stopListening: (() => void) | null = null;

/** The page's store; the first use reads storage and starts following other windows. */
export function experience(): ExperienceStore {
  if (!page) {
    page = experienceStore();
    page.read();
    stopListening = onStorageKey(isExperienceKey, () => page?.read());
  }
  return page;
}

/** Tests start each case from a fresh page store. */
export function resetExperienceForTests(): void {
  stopListening?.();
  stopListening = null;
  page = null;
}

export const currentExperience = () => experience().current();
export const saveExperience = (record: ExperienceSettings) => experience().save(record);

/** [settings, save, message]. */
export function useExperience(): [ExperienceSettings, (record: ExperienceSettings) => string, string] {
  const store = experience();
  const settings = useSyncExternalStore(store.subscribe, store.current, store.current);
  const message = useSyncExternalStore(store.subscribe, store.message, store.message);
  return [settings, store.save, message];
}
