// The theme store: the selected theme, a finish per theme and the artwork
// palette, written onto the document root as data attributes and custom
// properties. Each window runs its own store and follows the others through
// the storage-change event.
import { useSyncExternalStore } from "react";
import { fromLocalArea, parseStored, storageLayer, type StorageLayer } from "../storage/layer";
import { isColour } from "../media/colour";
import { FONT_STACKS, accentColours, normaliseFinish, type Finish } from "./finish";
import {
  FINISH_PREFIX, LOW_VINYL_KEY, PALETTE_KEY, SKIN_KEY, THEME_IDS, isThemeId, type ThemeId,
} from "./themes";

export const THEME_NOT_ENABLED = "Enable this theme in Settings before selecting it.";
export const THEME_SESSION_ONLY = "Storage unavailable. This theme applies to this window until it closes.";
export const FINISH_SESSION_ONLY = "Storage unavailable. These changes apply only until this window closes.";
export const UNKNOWN_THEME = "Unknown theme setting.";

/** The feature choices that may disable themes (owned by the page shell). */
export interface ThemeChoices {
  allows(theme: ThemeId): boolean;
  subscribe(listener: () => void): () => void;
  refresh(): void;
}

const EVERY_THEME: ThemeChoices = { allows: () => true, subscribe: () => () => undefined, refresh: () => undefined };

export interface ThemeStoreOptions {
  root?: HTMLElement;
  layer?: () => StorageLayer;
  choices?: ThemeChoices;
  /** Whether the page is shown, for the lens-change animation. */
  visible?: () => boolean;
}

const ACCENT_PROPS = ["--sk-accent", "--sk-second", "--sk-on", "--sk-display", "--sk-radius"];

export interface ThemeStore {
  start(): void;
  stop(): void;
  refresh(): void;
  selectTheme(id: string): string;
  currentTheme(): ThemeId;
  effectiveTheme(): ThemeId;
  storedTheme(): ThemeId;
  finish(theme: ThemeId): Finish;
  saveFinish(theme: ThemeId, value: unknown): string;
  artworkPalette(): readonly string[];
  setArtworkPalette(colours: readonly unknown[], pinned?: boolean): void;
  lowVinyl(): boolean;
  setLowVinyl(on: boolean): string;
  setChoices(choices: ThemeChoices): void;
  onTheme(listener: () => void): () => void;
  onFinish(listener: () => void): () => void;
}

export function createThemeStore(options: ThemeStoreOptions = {}): ThemeStore {
  const root = () => options.root ?? document.documentElement;
  const layer = options.layer ?? storageLayer;
  const visible = options.visible
    ?? (() => document.visibilityState !== "hidden" && !root().hasAttribute("data-window-hidden"));
  let choices = options.choices ?? EVERY_THEME;
  let stopChoices: () => void = () => undefined;
  let stored: ThemeId = "modern";
  let applied: ThemeId | null = null;
  let choiceUnsaved = false;
  const cache = new Map<ThemeId, Finish>();
  const stale = new Set<ThemeId>();
  let palette: string[] = [];
  let pinned = false;
  let vinylLow = false;
  let followingVinyl = false;
  let started = false;
  const themeListeners = new Set<() => void>();
  const finishListeners = new Set<() => void>();
  const tell = (set: Set<() => void>) => { for (const l of [...set]) l(); };

  const read = (key: string): string | null | undefined => {
    try {
      return layer().read(key);
    } catch {
      return undefined;
    }
  };

  const readStoredTheme = () => {
    const text = read(SKIN_KEY);
    if (text === undefined) return; // unreadable: the previous choice stays
    stored = isThemeId(text) ? text : "modern";
  };

  const loadPalette = () => {
    const text = read(PALETTE_KEY);
    if (text === undefined) return;
    const value = text === null ? [] : parseStored(text);
    palette = Array.isArray(value) && value.length <= 2 ? value.filter(isColour) : [];
  };

  const readVinyl = () => {
    vinylLow = read(LOW_VINYL_KEY) === "1";
    if (vinylLow) root().setAttribute("data-vinyl-low", "");
    else root().removeAttribute("data-vinyl-low");
  };

  const finishOf = (theme: ThemeId): Finish => {
    const cached = cache.get(theme);
    if (cached && !stale.has(theme)) return cached;
    const text = read(FINISH_PREFIX + theme);
    let next: Finish;
    if (text === undefined) next = cached ?? normaliseFinish(theme, null);
    else if (text === null) next = normaliseFinish(theme, null);
    else {
      const value = parseStored(text);
      next = value === undefined && cached ? cached : normaliseFinish(theme, value);
    }
    cache.set(theme, next);
    stale.delete(theme);
    return next;
  };

  const effective = (): ThemeId => (choices.allows(stored) ? stored : "modern");

  const apply = (optics = true) => {
    const t = effective();
    const el = root();
    if (t === "risograph" && applied !== "risograph") {
      followingVinyl = true;
      readVinyl();
    } else if (t !== "risograph" && followingVinyl) {
      followingVinyl = false;
      vinylLow = false;
      el.removeAttribute("data-vinyl-low");
    }
    applied = t;
    if (t === "modern") el.removeAttribute("data-skin");
    else el.setAttribute("data-skin", t);

    for (const prop of ACCENT_PROPS) el.style.removeProperty(prop);
    const f = finishOf(t);
    const lens = t === "y2k" ? f.lens : "ice";
    if (!optics || t !== "y2k") el.removeAttribute("data-optics-ready");
    else {
      const shown = el.getAttribute("data-lens");
      if (shown !== null && shown !== lens && el.getAttribute("data-finish") === "y2k") {
        el.setAttribute("data-optics-ready", "");
      }
    }
    el.setAttribute("data-finish", t);
    if (el.getAttribute("data-sky") !== f.sky) el.setAttribute("data-sky", f.sky);
    el.setAttribute("data-lens", lens);
    el.style.setProperty("--meteor-rate", String(f.meteors / 100));
    el.setAttribute("data-variant", f.variant);
    el.setAttribute("data-heading", f.type);
    el.setAttribute("data-fx", f.fx ? "on" : "off");
    if (t !== "modern") {
      if (f.variant !== "signature") {
        const c = accentColours(t, f, palette);
        el.style.setProperty("--sk-accent", c.accent);
        el.style.setProperty("--sk-second", c.second);
        el.style.setProperty("--sk-on", c.on);
      }
      if (f.type !== "original") el.style.setProperty("--sk-display", FONT_STACKS[f.type]);
      if (f.radius >= 0) el.style.setProperty("--sk-radius", `${f.radius}px`);
      const k = f.amount / 100;
      el.style.setProperty("--finish-level", String(k));
      el.style.setProperty("--cosmic-density", String(k));
      el.style.setProperty("--step-size", `${5 + 15 * k}px`);
      el.style.setProperty("--cut-weight", `${1 + 4 * k}px`);
      el.style.setProperty("--vinyl-speed", `${4 - 2.67 * k}s`);
    }
    tell(themeListeners);
  };

  const onStorage = (event: StorageEvent) => {
    if (!fromLocalArea(event)) return;
    const key = event.key;
    let finishChanged = false;
    if (key === null) {
      if (!pinned) loadPalette();
      for (const t of THEME_IDS) stale.add(t);
      finishChanged = true;
    } else if (key === PALETTE_KEY) {
      if (pinned) return;
      loadPalette();
      finishChanged = true;
    } else if (key.startsWith(FINISH_PREFIX)) {
      const theme = key.slice(FINISH_PREFIX.length);
      if (!isThemeId(theme)) return;
      stale.add(theme);
      finishChanged = true;
    } else if (key === LOW_VINYL_KEY) {
      if (followingVinyl) readVinyl();
      return;
    } else if (key !== SKIN_KEY) {
      return;
    }
    if ((key === null || key === SKIN_KEY) && !choiceUnsaved) readStoredTheme();
    if (key === null && followingVinyl) readVinyl();
    apply(visible());
    if (finishChanged) tell(finishListeners);
  };

  const followChoices = () => {
    stopChoices();
    stopChoices = choices.subscribe(() => {
      if (started && effective() !== applied) apply();
    });
  };

  const store: ThemeStore = {
    start() {
      if (started) return;
      started = true;
      loadPalette();
      window.addEventListener("storage", onStorage);
      readStoredTheme();
      followChoices();
      apply();
    },
    stop() {
      if (!started) return;
      started = false;
      window.removeEventListener("storage", onStorage);
      stopChoices();
      stopChoices = () => undefined;
    },
    refresh() {
      if (!choiceUnsaved) readStoredTheme();
      for (const t of THEME_IDS) stale.add(t);
      if (!pinned) loadPalette();
      choices.refresh();
      if (followingVinyl) readVinyl();
      apply(false);
      tell(finishListeners);
    },
    selectTheme(id) {
      if (!isThemeId(id) || !choices.allows(id)) return THEME_NOT_ENABLED;
      stored = id;
      apply();
      const ok = layer().write(SKIN_KEY, id);
      choiceUnsaved = !ok;
      return ok ? "" : THEME_SESSION_ONLY;
    },
    currentTheme() {
      const skin = root().getAttribute("data-skin");
      return isThemeId(skin) ? skin : "modern";
    },
    effectiveTheme: effective,
    storedTheme: () => stored,
    finish: finishOf,
    saveFinish(theme, value) {
      if (!isThemeId(theme)) return UNKNOWN_THEME;
      const f = normaliseFinish(theme, value);
      cache.set(theme, f);
      stale.delete(theme);
      if (started && effective() === theme) apply();
      tell(finishListeners);
      return layer().write(FINISH_PREFIX + theme, JSON.stringify(f)) ? "" : FINISH_SESSION_ONLY;
    },
    artworkPalette: () => palette,
    setArtworkPalette(colours, pin = false) {
      if (pin) pinned = true;
      const next = colours.filter(isColour).slice(0, 2);
      if (next.length === palette.length && next.every((c, i) => c.toLowerCase() === palette[i].toLowerCase())) return;
      palette = next;
      if (started && finishOf(effective()).variant === "artwork") apply();
      tell(finishListeners);
      if (!pin) layer().write(PALETTE_KEY, JSON.stringify(next));
    },
    lowVinyl: () => vinylLow,
    setLowVinyl(on) {
      vinylLow = on;
      if (on) root().setAttribute("data-vinyl-low", "");
      else root().removeAttribute("data-vinyl-low");
      tell(themeListeners);
      return layer().write(LOW_VINYL_KEY, on ? "1" : null) ? "" : FINISH_SESSION_ONLY;
    },
    setChoices(next) {
      choices = next;
      if (started) {
        followChoices();
        if (effective() !== applied) apply();
      }
    },
    onTheme(listener) {
      themeListeners.add(listener);
      return () => void themeListeners.delete(listener);
    },
    onFinish(listener) {
      finishListeners.add(listener);
      return () => void finishListeners.delete(listener);
    },
  };
  return store;
}

let page: ThemeStore | null = null;

/** The page's one theme store. */
export function themeStore(): ThemeStore {
  if (!page) page = createThemeStore();
  return page;
}

/** Starts the page's store before the first render; the page shell passes its feature choices. */
export function startTheme(choices?: ThemeChoices): ThemeStore {
  const store = themeStore();
  if (choices) store.setChoices(choices);
  store.start();
  return store;
}

export function resetThemeForTests(): void {
  page?.stop();
  page = null;
}

export function useTheme(): ThemeId {
  const store = themeStore();
  return useSyncExternalStore(store.onTheme, store.effectiveTheme, store.effectiveTheme);
}

export function useFinish(theme: ThemeId): Finish {
  const store = themeStore();
  const get = () => store.finish(theme);
  return useSyncExternalStore(store.onFinish, get, get);
}

/** The low-vinyl flag of the "Vintage" theme while enabled, else false. */
export function useLowVinyl(enabled = true): boolean {
  const store = themeStore();
  const flag = useSyncExternalStore(store.onTheme, store.lowVinyl, store.lowVinyl);
  return enabled && flag;
}
